// The broken-shortcut tab of the Junk Files page: its own Scan and Stop, the list of shortcuts whose target
// is gone, the removal of all or the selected ones, and the choice between the user's shell folders and
// the ticked drives. The scan and the removals run on worker threads of their own; everything they show
// is done on the user-interface thread through a message of the shortcut list.
#include "app/page_host.h"
#include "app/page_controls.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "junkfiles/junk_page.h"
#include "app/workers.h"
#include "junkfiles/junk_page_parts.h"
#include "junkfiles/junk_rules.h"
#include "junkfiles/shortcut_scan.h"
#include "platform/file_removal.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "res/resource.h"
#include "ui/button_ex.h"
#include "ui/menu_banner.h"
#include <commctrl.h>
#include <cwchar>
#include <functional>
#include <thread>

namespace nv::junk {

namespace {

// Controls of the scan part that this tab shows and uses too.
constexpr int kDriveList = 10102;
constexpr int kHelpButton = 10094;
constexpr int kProgressBar = 10151;
constexpr WORD kRefreshDrives = 10631;

// Asks the shortcut list to run a piece of work on the thread that owns it (lParam: std::function<void()>).
constexpr UINT kRunOnUiThread = WM_APP + 147;

constexpr int kColumnWidths[] = {490, 180, 104};

// The last status text of the shortcut scan, shown again whenever the tab is entered.
std::wstring g_statusText;

HWND Control(int id) {
    return GetDlgItem(Host().mainWindow, id);
}
HWND List() {
    return Control(IDC_SHORTCUT_LIST);
}

void Enable(std::initializer_list<int> ids, bool enable) {
    for (int id : ids)
        if (HWND control = Control(id)) EnableWindow(control, enable);
}

void Show(int id, bool show) {
    if (HWND control = Control(id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

bool OnShortcutTab() {
    return Host().currentPage == JunkFilesPage && JunkTabs().shownTab == ShortcutsTab;
}

LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == kRunOnUiThread) {
        try {
            (*reinterpret_cast<const std::function<void()> *>(lParam))();
        } catch (...) {
        }
        return 1;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// Runs `work` on the user-interface thread and waits for it; false when the list is gone (shutdown).
bool OnUiThread(const std::function<void()> &work) {
    HWND list = List();
    return list && SendMessageW(list, kRunOnUiThread, 0, reinterpret_cast<LPARAM>(&work)) == 1;
}

// ---- texts and the list ---------------------------------------------------------------------------------

void ShowStatus(const std::wstring &part1) {
    g_statusText = part1;
    if (!OnShortcutTab()) return;
    SetStatusText(0, ReadLanguageText(L"FILE", 101));
    SetStatusText(1, g_statusText.c_str());
}

std::wstring CountText(int key, size_t count) {
    return FormatText(LanguageText(L"FILE", key), {static_cast<long long>(count)});
}

void AddRow(const ShortcutRow &row) {
    HWND list = List();
    const std::wstring date = ListDateText(row.lastWrite, ListDate::YearFirst);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iImage = 0;
    item.iItem = ListView_GetItemCount(list);
    item.pszText = const_cast<wchar_t *>(row.path.c_str());
    const int index = ListView_InsertItem(list, &item);
    if (index < 0) return;
    ListView_SetItemText(list, index, 1, const_cast<wchar_t *>(row.target.c_str()));
    ListView_SetItemText(list, index, 2, const_cast<wchar_t *>(date.c_str()));
    ListView_EnsureVisible(list, index, FALSE);
}

std::wstring RowPath(int row) {
    wchar_t text[kRemovePathLimit + 2] = L"";
    ListView_GetItemText(List(), row, 0, text, static_cast<int>(std::size(text)));
    return text;
}

int SelectedRow() {
    return ListView_GetNextItem(List(), -1, LVNI_SELECTED);
}

void SelectFirstRow() {
    HWND list = List();
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (ListView_GetItemCount(list) > 0)
        ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// An empty list is disabled and its first two columns share the window's extra width.
void DisableEmptyList() {
    Enable({IDC_SHORTCUT_REMOVE_ALL, IDC_SHORTCUT_REMOVE_SELECTED, IDC_SHORTCUT_MENU, IDC_SHORTCUT_LIST}, false);
    ListView_SetColumnWidth(List(), 0, 395 + Host().extraWidth / 2);
    ListView_SetColumnWidth(List(), 1, 180 + Host().extraWidth / 2);
}

// After a scan or a removal: buttons for the rows that are listed, or an empty, disabled list.
void ShowListEnd(bool selectFirst) {
    if (ListView_GetItemCount(List()) > 0) {
        Enable({IDC_SHORTCUT_REMOVE_ALL, IDC_SHORTCUT_REMOVE_SELECTED, IDC_SHORTCUT_MENU, IDC_SHORTCUT_LIST}, true);
        if (selectFirst) SelectFirstRow();
    } else {
        DisableEmptyList();
    }
}

void ShowScanOrStop() {
    const bool scanning =
        ShortcutScanState().load() == ScanStates::Running || ShortcutScanState().load() == ScanStates::StopRequested;
    Show(IDC_SHORTCUT_SCAN, !scanning);
    Show(IDC_SHORTCUT_STOP, scanning);
}

// The drive list serves this tab only while the scan searches the drives rather than the shell folders.
void EnableDriveList(bool onShortcutTab) {
    const bool enable = !onShortcutTab || !ReadJunkFilesOptions().shortcutDesktop;
    if (HWND drives = Control(kDriveList)) EnableWindow(drives, enable);
}

// ---- the scan ---------------------------------------------------------------------------------------------

// The ticked drives of the drive list, in its order; from the settings when the list is not there.
std::vector<std::wstring> TickedDriveRoots() {
    const std::vector<DriveInfo> &drives = Drives();
    HWND list = Control(kDriveList);
    if (!list || ListView_GetItemCount(list) != static_cast<int>(drives.size())) return StoredScanDriveRoots();
    std::vector<std::wstring> roots;
    for (size_t i = 0; i < drives.size(); ++i)
        if (drives[i].root.size() >= 2 && ListView_GetCheckState(list, static_cast<int>(i)))
            roots.push_back(drives[i].root.substr(0, 2));
    return roots;
}

std::wstring FixedDriveLetters() {
    std::wstring letters;
    for (const DriveInfo &drive : Drives())
        if (!drive.root.empty() && (drive.type == DRIVE_FIXED || drive.type == SystemDrive))
            letters.push_back(static_cast<wchar_t>(towupper(drive.root[0])));
    return letters;
}

void EndScan(const ShortcutScanTotals &totals, bool failed) {
    const size_t rows = static_cast<size_t>(ListView_GetItemCount(List()));
    if (failed) {
        ShowStatus(LanguageText(L"FILE", 119));
        ShowListEnd(true);
    } else if (totals.stopped || ShortcutScanState().load() == ScanStates::StopRequested) {
        // A stop asked for after the scan's last check still counts as a stop.
        ShowStatus(CountText(rows ? 102 : 103, rows));
        ShowListEnd(true);
    } else {
        ShowStatus(CountText(100, rows));
        ShowListEnd(false);
    }
    // Stop disables both buttons until the worker has ended; they come back whatever the end was.
    Enable({IDC_SHORTCUT_SCAN, IDC_SHORTCUT_STOP}, true);
    ShortcutScanState().store(ScanStates::Idle);
    if (OnShortcutTab()) ShowScanOrStop();
}

void ScanWorker(WorkerScope, ShortcutScanRequest request) {
    ULONGLONG lastStatus = 0;
    ShortcutScanSink sink;
    sink.status = [&](const std::wstring &folder) {
        // Folders go by far faster than anyone can read them.
        const ULONGLONG now = GetTickCount64();
        if (now - lastStatus < 50) return;
        lastStatus = now;
        OnUiThread([&] { ShowStatus(FormatText(LanguageText(L"FILE", 94), {folder})); });
    };
    sink.row = [](ShortcutRow &&row) { OnUiThread([&] { AddRow(row); }); };
    sink.outOfMemory = [] {
        OnUiThread([] { Ask(Host().mainWindow, L"No free memory.", L"Error 23", MB_OK | MB_ICONERROR); });
    };
    ShortcutScanTotals totals;
    bool failed = false;
    try {
        totals = RunShortcutScan(request, ShortcutScanState(), sink);
    } catch (...) {
        failed = true;
    }
    if (!OnUiThread([&] { EndScan(totals, failed); })) ShortcutScanState().store(ScanStates::Idle);
}

void StartScan() {
    if (ShortcutScanState().load() != ScanStates::Idle) return;
    ShortcutScanRequest request;
    request.roots = ReadJunkFilesOptions().shortcutDesktop ? ShortcutShellFolders() : TickedDriveRoots();
    request.fixedDrives = FixedDriveLetters();
    ShortcutScanState().store(ScanStates::Running);
    if (OnShortcutTab()) ShowScanOrStop();
    Enable({IDC_SHORTCUT_REMOVE_ALL, IDC_SHORTCUT_REMOVE_SELECTED, IDC_SHORTCUT_MENU}, false);
    Enable({IDC_SHORTCUT_LIST}, true);
    ListView_DeleteAllItems(List());
    if (!StartWorker(ScanWorker, std::move(request))) EndScan(ShortcutScanTotals{}, true);
}

void StopScan() {
    if (ShortcutScanState().load() != ScanStates::Running) return;
    ShortcutScanState().store(ScanStates::StopRequested);
    if (OnShortcutTab()) {
        Show(IDC_SHORTCUT_STOP, false);
        Show(IDC_SHORTCUT_SCAN, true);
    }
    Enable({IDC_SHORTCUT_SCAN, IDC_SHORTCUT_STOP}, false);
}

// ---- removal ---------------------------------------------------------------------------------------------

struct RemovalRequest {
    std::vector<std::wstring> paths; // the rows to remove, top first
    RemoveMode mode = RemoveMode::RecycleBin;
    std::wstring moveFolder;
    bool all = false;
};

// The progress bar belongs to the junk-file scan as well: it is left alone while that scan uses it.
void Progress(UINT message, WPARAM wParam, LPARAM lParam) {
    if (FileScanState().load() != ScanStates::Idle) return;
    if (HWND bar = Control(kProgressBar)) SendMessageW(bar, message, wParam, lParam);
}

// A shortcut that is gone leaves the list; one that is still there stays listed.
bool DropRowIfGone(const std::wstring &path, RemoveOutcome outcome) {
    if (outcome != RemoveOutcome::Removed && outcome != RemoveOutcome::NotFound) return false;
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    find.psz = path.c_str();
    const int row = ListView_FindItem(List(), -1, &find);
    if (row >= 0) ListView_DeleteItem(List(), row);
    return true;
}

void EndRemoval(const RemovalRequest &request, size_t kept) {
    if (request.all) {
        Progress(PBM_SETPOS, 0, 0);
        if (FileScanState().load() == ScanStates::Idle) Show(kProgressBar, false);
    }
    ShowStatus(kept ? CountText(140, kept) : LanguageText(L"FILE", request.all ? 105 : 107));
    ShowListEnd(true);
    // Free space has changed; the stored drive ticks stay as they are while this worker is not idle.
    if (const PageOps &ops = JunkPageOps(); ops.command) ops.command(kRefreshDrives, 0);
    ShortcutScanState().store(ScanStates::Idle);
}

void RemovalWorker(WorkerScope, RemovalRequest request) {
    size_t kept = 0;
    for (const std::wstring &path : request.paths) {
        RemoveOutcome outcome = RemoveOutcome::Failed;
        try {
            outcome = RemoveListedFile(path, request.mode, request.moveFolder).outcome;
        } catch (...) {
        }
        OnUiThread([&] {
            if (!DropRowIfGone(path, outcome)) ++kept;
            if (request.all) Progress(PBM_STEPIT, 0, 0);
        });
    }
    if (!OnUiThread([&] { EndRemoval(request, kept); })) ShortcutScanState().store(ScanStates::Idle);
}

void StartRemoval(bool all) {
    if (ShortcutScanState().load() != ScanStates::Idle) return;
    HWND list = List();
    RemovalRequest request;
    request.all = all;
    for (int row = -1; (row = ListView_GetNextItem(list, row, all ? LVNI_ALL : LVNI_SELECTED)) >= 0;)
        request.paths.push_back(RowPath(row));
    if (request.paths.empty()) return;
    const JunkFilesOptions options = ReadJunkFilesOptions();
    if (!RemovalFolderReady(options)) return;
    // Shortcut removal asks only when the user asked for questions (no Confirm key: no question).
    if (ReadSettingInt(kJunkOptionSection, L"Confirm", 0) == 1 &&
        Ask(Host().mainWindow, LanguageText(L"FILE", all ? 104 : 106), LanguageText(L"FILE", 86),
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    request.mode = RemoveModeFromSetting(options.remove);
    request.moveFolder = options.folder;
    ShortcutScanState().store(ScanStates::Removing);
    Enable({IDC_SHORTCUT_REMOVE_ALL, IDC_SHORTCUT_REMOVE_SELECTED, IDC_SHORTCUT_MENU}, false);
    if (all) {
        ListView_EnsureVisible(list, 0, FALSE);
        Progress(PBM_SETRANGE32, 0, static_cast<LPARAM>(request.paths.size()));
        Progress(PBM_SETSTEP, 1, 0);
        Progress(PBM_SETPOS, 0, 0);
    }
    if (!StartWorker(RemovalWorker, request)) EndRemoval(request, request.paths.size());
}

// ---- menus and actions --------------------------------------------------------------------------------

void RunOnSelected(bool notepad) {
    const int row = SelectedRow();
    if (row < 0) return;
    const std::wstring path = RowPath(row);
    if (path.empty()) return;
    if (notepad)
        RunProgram(SystemProgramPath(L"notepad.exe"), QuoteArgument(path), L"open", L"");
    else
        RunProgram(path, L"", L"properties", L"");
}

void ShowViewMenu() {
    POINT at;
    GetCursorPos(&at);
    ShowListMenu({{IDM_SHORTCUT_PROPERTIES, L"CLEANUN", 113}, {IDM_SHORTCUT_NOTEPAD, L"CLEANUN", 112}}, L"View", at);
}

void ToggleShortcutDesktop() {
    const bool shellFolders = ToggleJunkOption(L"ShortcutDesktop");
    if (HWND box = Control(IDC_SHORTCUT_DESKTOP)) SendMessageW(box, BM_SETCHECK, shellFolders ? BST_CHECKED : 0, 0);
    EnableDriveList(true);
}

// ---- the part's operations ------------------------------------------------------------------------------

struct Place {
    int id;
    int x, y, width, height;
    bool growsRight, growsDown, movesRight;
};
// The tab's area is the tab control (108, 8, 719 x 264); the buttons and the list lie below it.
constexpr Place kPlaces[] = {
    {IDC_SHORTCUT_GROUP, 118, 36, 699, 224, true, false, false},
    {IDC_SHORTCUT_SCAN, 687, 56, 120, 34, false, false, true},
    {IDC_SHORTCUT_STOP, 687, 56, 120, 34, false, false, true},
    {IDC_SHORTCUT_DESKTOP_FRAME, 567, 170, 240, 78, false, false, true},
    {IDC_SHORTCUT_DESKTOP, 577, 188, 222, 52, false, false, true},
    {IDC_SHORTCUT_REMOVE_ALL, 108, 278, 130, 28, false, false, false},
    {IDC_SHORTCUT_REMOVE_SELECTED, 244, 278, 130, 28, false, false, false},
    {IDC_SHORTCUT_MENU, 380, 278, 100, 28, false, false, false},
    {IDC_SHORTCUT_LIST, 108, 312, 719, 245, true, true, false},
};

void Layout() {
    const PageHost &app = Host();
    for (const Place &place : kPlaces)
        if (HWND control = Control(place.id))
            SetWindowPos(control, nullptr, place.x + (place.movesRight ? app.extraWidth : 0), place.y,
                         place.width + (place.growsRight ? app.extraWidth : 0),
                         place.height + (place.growsDown ? app.extraHeight : 0), SWP_NOZORDER | SWP_NOACTIVATE);
}

void MakeButton(int id, int caption, int tooltip, bool enabled) {
    HWND button = CreateButtonEx(LanguageText(L"FILE", caption).c_str(), BxShowFocus | BxTabStop | Host().buttonLook, 0,
                                 0, 0, 0, Host().mainWindow, id);
    if (!button) return;
    SetButtonTooltip(button, LanguageText(L"FILE", tooltip).c_str());
    EnableWindow(button, enabled);
}

void Create() {
    CreatePageControl(WC_BUTTONW, LanguageText(L"FILE", 64), BS_GROUPBOX, IDC_SHORTCUT_GROUP);
    MakeButton(IDC_SHORTCUT_SCAN, 6, 49, true);
    MakeButton(IDC_SHORTCUT_STOP, 8, 9, true);
    MakeButton(IDC_SHORTCUT_REMOVE_ALL, 10, 50, false);
    MakeButton(IDC_SHORTCUT_REMOVE_SELECTED, 12, 51, false);
    MakeButton(IDC_SHORTCUT_MENU, 14, 52, false);
    CreatePageControl(WC_BUTTONW, L"", BS_GROUPBOX, IDC_SHORTCUT_DESKTOP_FRAME);
    HWND box = CreatePageControl(WC_BUTTONW, LanguageText(L"FILE", 46), BS_CHECKBOX | BS_MULTILINE | WS_TABSTOP,
                                 IDC_SHORTCUT_DESKTOP);
    if (box) SendMessageW(box, BM_SETCHECK, ReadJunkFilesOptions().shortcutDesktop ? BST_CHECKED : 0, 0);
    HWND list = CreatePageControl(
        WC_LISTVIEWW, L"", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_DISABLED, IDC_SHORTCUT_LIST);
    if (list) {
        ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
        const int headers[] = {47, 48, 116};
        for (int column = 0; column < 3; ++column) {
            std::wstring header = LanguageText(L"FILE", headers[column]);
            LVCOLUMNW info{};
            info.mask = LVCF_TEXT | LVCF_WIDTH;
            info.pszText = header.data();
            info.cx = kColumnWidths[column];
            ListView_InsertColumn(list, column, &info);
        }
        // Every row shows the shell's shortcut icon.
        static HIMAGELIST images = nullptr;
        if (!images && (images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0)) != nullptr)
            AddShellTypeIcon(images, L"item.lnk", FILE_ATTRIBUTE_NORMAL);
        ListView_SetImageList(list, images, LVSIL_SMALL);
        SetWindowSubclass(list, ListProc, 0, 0);
    }
    AddTabControls(ShortcutsTab, {IDC_SHORTCUT_GROUP, IDC_SHORTCUT_SCAN, IDC_SHORTCUT_STOP, IDC_SHORTCUT_REMOVE_ALL,
                                  IDC_SHORTCUT_REMOVE_SELECTED, IDC_SHORTCUT_MENU, IDC_SHORTCUT_DESKTOP_FRAME,
                                  IDC_SHORTCUT_DESKTOP, IDC_SHORTCUT_LIST, kDriveList, kHelpButton});
    Layout();
}

bool Command(WORD id, WORD) {
    switch (id) {
    case IDC_SHORTCUT_SCAN: StartScan(); return true;
    case IDC_SHORTCUT_STOP: StopScan(); return true;
    case IDC_SHORTCUT_REMOVE_ALL: StartRemoval(true); return true;
    case IDC_SHORTCUT_REMOVE_SELECTED: StartRemoval(false); return true;
    case IDC_SHORTCUT_MENU: ShowViewMenu(); return true;
    case IDC_SHORTCUT_DESKTOP: ToggleShortcutDesktop(); return true;
    case IDM_SHORTCUT_NOTEPAD: RunOnSelected(true); return true;
    case IDM_SHORTCUT_PROPERTIES: RunOnSelected(false); return true;
    default: return false;
    }
}

bool Notify(NMHDR *header, LRESULT &result) {
    if (header->idFrom != IDC_SHORTCUT_LIST) return false;
    if (header->code == LVN_ITEMACTIVATE) {
        // A double-click shows the properties of the row it was on.
        const int row = reinterpret_cast<NMITEMACTIVATE *>(header)->iItem;
        if (row >= 0) {
            ListView_SetItemState(List(), -1, 0, LVIS_SELECTED);
            ListView_SetItemState(List(), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            RunOnSelected(false);
        }
    }
    result = 0;
    return true;
}

bool ContextMenu(HWND control, POINT screen) {
    if (control != List() || SelectedRow() < 0) return false;
    ShowListMenu({{IDM_SHORTCUT_PROPERTIES, L"CLEANUN", 113},
                  {IDM_SHORTCUT_NOTEPAD, L"CLEANUN", 112},
                  {0, nullptr, 0},
                  {IDC_SHORTCUT_REMOVE_SELECTED, L"FILE", 51}},
                 L"Shortcut", screen);
    return true;
}

void Status(int tab) {
    const bool shortcuts = tab == ShortcutsTab;
    EnableDriveList(shortcuts);
    if (!shortcuts) return;
    ShowScanOrStop();
    Show(kProgressBar, false);
    SetStatusText(1, g_statusText.c_str());
}

} // namespace

const Part &ShortcutsPart() {
    static const Part part{Create, Command, Notify, ContextMenu, Layout, Status};
    return part;
}

} // namespace nv::junk
