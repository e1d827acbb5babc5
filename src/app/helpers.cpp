// Size texts, program starts, the pickers, the busy bar and Registry Editor at a key.
#include "app/helpers.h"
#include "app/page_host.h"
#include "app/ask.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/registry.h"
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>
#include <cwchar>
#include <vector>

namespace nv {

namespace {

// The widest FormatSize text is "17179869184.0 GB".
constexpr size_t kFormatSizeChars = 32;
// Row texts longer than this are cut by ListView_GetItemText, so a longer path in a row opens a
// shorter one.
constexpr size_t kRowTextChars = 1024;
constexpr size_t kProgramFileChars = 1024;
// Thirty steps of 10 ms give the bar about 0.3 s plus painting time, during which the calling
// thread does nothing else.
constexpr int kBusySteps = 30;
constexpr DWORD kBusyStepMs = 10;

// Registry Editor's settings key under HKEY_CURRENT_USER, where OpenRegistryEditorAt writes
// LastKey.
constexpr wchar_t kRegeditKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";

// COM for the shell's pickers, for as long as a picker is open on this thread.
class ComScope {
public:
    // ok_ records whether CoInitializeEx succeeded, S_FALSE for a thread already in an apartment
    // included, so the destructor balances only calls that counted; a thread in another apartment
    // mode gets no CoUninitialize.
    ComScope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope() {
        if (ok_) CoUninitialize();
    }
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;

private:
    bool ok_;
};

} // namespace

// Example: 5000000000 is at least 1073741824, so the divisor is 107374182, giving 46 tenths and
// "4.6 GB".
const wchar_t *FormatSize(unsigned long long size) {
    thread_local wchar_t text[kFormatSizeChars];
    if (size < 1024) {
        swprintf(text, kFormatSizeChars, L"%llu bytes", size);
        return text;
    }
    // The divisors are a tenth of the unit, rounded up for M and down for K and G: 1048576 bytes show as
    // 0.9 MB. The tenths are cut, not rounded.
    unsigned long long divisor = 102;
    wchar_t unit = L'K';
    if (size >= 1073741824ull) {
        divisor = 107374182;
        unit = L'G';
    } else if (size >= 1048576ull) {
        divisor = 104858;
        unit = L'M';
    }
    const unsigned long long tenths = size / divisor;
    swprintf(text, kFormatSizeChars, L"%llu.%llu %lcB", tenths / 10, tenths % 10, unit);
    return text;
}

// Example: 2500000 is below 1000000000, so it shows 2500000 / 1048576 = 2.38418 as "2.384 MB".
std::wstring SizeText(unsigned long long size) {
    wchar_t text[kFormatSizeChars];
    const double n = static_cast<double>(size);
    if (size < 1000ull)
        swprintf(text, kFormatSizeChars, L"%llu bytes", size);
    else if (size < 1000000ull)
        swprintf(text, kFormatSizeChars, L"%.4g KB", n / 1024.0);
    else if (size < 1000000000ull)
        swprintf(text, kFormatSizeChars, L"%.4g MB", n / 1048576.0);
    else if (size < 1000000000000ull)
        swprintf(text, kFormatSizeChars, L"%.4g GB", n / 1073741824.0);
    else if (size < 1000000000000000ull)
        swprintf(text, kFormatSizeChars, L"%.4g TB", n / 1099511627776.0);
    else
        swprintf(text, kFormatSizeChars, L"%.4g PB", n / 1125899906842624.0);
    // The local buffer is copied into the returned string, so nothing is shared between calls or
    // threads.
    return text;
}

bool RunProgram(const std::wstring &file, const std::wstring &parameters, const std::wstring &verb,
                const std::wstring &folder) {
    LaunchRequest request;
    request.file = file;
    request.parameters = parameters;
    request.verb = verb;
    request.directory = folder;
    request.owner = Host().mainWindow;
    request.show = SW_SHOWNORMAL;
    request.extended = true;
    // The result is only whether the shell started the file, not how the started program fares.
    return Launch(request).started();
}

bool OpenRowPath(int listControlId, int column) {
    HWND list = GetDlgItem(Host().mainWindow, listControlId);
    if (!list) return false;
    int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    // With no selection the first row is used; an empty list leaves the text empty, which ends
    // below with false.
    if (row < 0) row = 0;
    wchar_t text[kRowTextChars] = L"";
    ListView_GetItemText(list, row, column, text, static_cast<int>(kRowTextChars));
    const std::wstring path = text;
    // An empty row names nothing; handing the shell an empty path would open some folder of its choice.
    if (path.empty()) return false;
    std::wstring folder;
    // A folder is its own working folder; for a file the text before the last backslash is used
    // ("C:\Tools\x.exe" gives "C:\Tools"), and a path without a backslash gets an empty folder.
    if (IsDirectoryPath(path)) {
        folder = path;
    } else if (const size_t slash = path.find_last_of(L'\\'); slash != std::wstring::npos) {
        folder = path.substr(0, slash);
    }
    return RunProgram(path, L"", L"open", folder);
}

namespace {
// A function-local static, so the hook exists on first use whatever order statics are built in.
FolderPickerHook &PickerHook() {
    static FolderPickerHook hook;
    return hook;
}
} // namespace

void SetFolderPickerHook(FolderPickerHook hook) {
    PickerHook() = std::move(hook);
}

std::optional<std::wstring> BrowseForFolder(const std::wstring &title) {
    // An installed hook answers without COM or any dialog.
    if (PickerHook()) return PickerHook()(title);
    // The new-style picker needs COM on this thread; the scope ends when the function returns.
    ComScope com;
    BROWSEINFOW info{};
    info.hwndOwner = Host().mainWindow;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen) return std::nullopt;
    wchar_t path[MAX_PATH] = L"";
    const bool ok = SHGetPathFromIDListW(chosen, path) != FALSE;
    // The item list is freed whether or not it had a file-system path.
    CoTaskMemFree(chosen);
    // A chosen virtual folder (no file-system path) gives nothing, as a cancel does.
    if (!ok || !path[0]) return std::nullopt;
    return std::wstring(path);
}

std::optional<std::wstring> ChooseExistingFile(const std::wstring &title) {
    // The zeroed buffer starts the dialog with no file name and lets an empty first character mean
    // nothing was chosen.
    std::vector<wchar_t> path(kProgramFileChars, L'\0');
    OPENFILENAMEW ofn{sizeof(ofn)};
    ofn.hwndOwner = Host().mainWindow;
    // Filter pairs end with an extra NUL; the literal's own terminator supplies the second one.
    ofn.lpstrFilter = L"All Files (*.*)\0*.*\0";
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = static_cast<DWORD>(path.size());
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!ChooseOpenFile(ofn) || !path[0]) return std::nullopt;
    return std::wstring(path.data());
}

void ChooseProgramFile(int mode) {
    const std::optional<std::wstring> path = ChooseExistingFile(L"Select a file to execute");
    // Mode 0 writes even on cancel, clearing the field; modes other than 0 and 1 show the dialog
    // and do nothing with its answer.
    if (mode == 0) {
        SetDlgItemTextW(Host().mainWindow, kSetupPathField, path.value_or(L"").c_str());
    } else if (mode == 1 && path) {
        RunProgram(*path, L"", L"", L"");
    }
}

void ShowBusyBar() {
    const PageHost &app = Host();
    if (!app.mainWindow) return;
    RECT client{}, part{};
    GetClientRect(app.mainWindow, &client);
    SendMessageW(app.statusBar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    const int partHeight = part.bottom - part.top;
    // Placed over status part 0, inset 2 pixels: with a client bottom of 500 and a part 22 high,
    // the bar sits at y 480 and is 18 high and 306 wide.
    HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 2, client.bottom - partHeight + 2, 306,
                               partHeight - 4, app.mainWindow, nullptr, app.instance, nullptr);
    if (!bar) return;
    // Raised above its siblings so the status bar does not cover it.
    SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, kBusySteps));
    SendMessageW(bar, PBM_SETSTEP, 1, 0);
    // No messages are handled in this loop, so UpdateWindow paints each step itself.
    for (int step = 0; step < kBusySteps; ++step) {
        SendMessageW(bar, PBM_STEPIT, 0, 0);
        UpdateWindow(bar);
        Sleep(kBusyStepMs);
    }
    DestroyWindow(bar);
}

int CountTickedRows(HWND list) {
    const int rows = ListView_GetItemCount(list);
    int ticked = 0;
    for (int row = 0; row < rows; ++row) {
        // State image 2 is the ticked box, 1 the empty one.
        if ((ListView_GetItemState(list, row, LVIS_STATEIMAGEMASK) >> 12) == 2) ++ticked;
    }
    return ticked;
}

void AddShellTypeIcon(HIMAGELIST images, const wchar_t *name, DWORD attributes) {
    SHFILEINFOW info{};
    // With SHGFI_USEFILEATTRIBUTES the name need not exist: the icon comes from its extension and
    // the attributes.
    if (SHGetFileInfoW(name, attributes, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES) &&
        info.hIcon) {
        ImageList_AddIcon(images, info.hIcon);
        // The image list keeps its own copy, so the shell's icon is destroyed here.
        DestroyIcon(info.hIcon);
    } else {
        // The shared system icon is added instead, so each call still adds an image; it is not
        // destroyed, being a shared icon.
        ImageList_AddIcon(images, LoadIconW(nullptr, IDI_APPLICATION));
    }
}

void OpenRegistryEditorAt(const std::wstring &fullKeyPath) {
    // A running Registry Editor would keep its own key: end it first so that the new one reads LastKey.
    if (HWND running = FindWindowW(L"RegEdit_RegEdit", nullptr)) {
        // WM_QUIT ends the editor's message loop; the wait is a fixed time, not a check that it
        // has closed.
        PostMessageW(running, WM_QUIT, 0, 0);
        Sleep(kRegistryEditorQuitWaitMs);
    }
    // Opened or created for writing; if that fails the editor still starts, at whatever key it
    // last held.
    if (UniqueKey key = CreateRegKey(HKEY_CURRENT_USER, kRegeditKey, KEY_SET_VALUE))
        WriteRegText(key.get(), L"LastKey", fullKeyPath);
    RunProgram(SystemProgramPath(L"regedit.exe"), L"", L"", L"");
}

} // namespace nv
