// Checks the installer's work from inside the Wine prefix it ran in (tests/fixtures/installer.sh):
//   installed_check listing FILE     writes what an installation may touch: every file and folder below
//                                    Program Files\Norvane, the common Start menu's programs and the native
//                                    Uninstall key's entries with their values
//   installed_check entry            the installed-software engine lists Norvane as a working entry whose
//                                    uninstaller, version, maker and icon are the installation's own
//   installed_check runs EXE         EXE starts and shows its main window, and closes when asked
// Prints what is wrong and returns 1 on a fault.
#include "app/installed_software.h"
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Counts every Fault call for the process; Entry and Runs turn a nonzero count into exit status 1,
// so one check failing does not stop the checks after it.
int g_faults = 0;

void Fault(const std::wstring &text) {
    ++g_faults;
    wprintf(L"FAULT: %ls\n", text.c_str());
}

// The result of SHGetFolderPathW is not checked; the buffer starts empty, so a failed lookup
// yields an empty string rather than stale text.
std::wstring Known(int csidl) {
    wchar_t path[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::wstring InstallFolder() {
    return Known(CSIDL_PROGRAM_FILES) + L"\\Norvane";
}

// Walks depth first, writing each entry's line before the lines of its contents, in the order
// FindFirstFileW/FindNextFileW return them; a folder that cannot be opened adds nothing.
void ListFolder(const std::wstring &folder, std::vector<std::wstring> &lines) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        const bool isFolder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        lines.push_back((isFolder ? L"folder " : L"file ") + path);
        // Reparse-point folders are listed but not entered, so a link that points back up the tree
        // cannot make the walk recurse without end.
        if (isFolder && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) ListFolder(path, lines);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

void ListKey(HKEY parent, const std::wstring &path, std::vector<std::wstring> &lines) {
    HKEY key = nullptr;
    // KEY_WOW64_64KEY reads the native 64-bit view even when this program is built 32-bit; a
    // missing key adds no lines at all.
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return;
    lines.push_back(L"key " + path);
    // Value names are read into a buffer sized for the registry's longest name; data over 8192
    // bytes, or of a type other than string or DWORD, still gets a line, with empty text after the
    // '='.
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        DWORD cch = 16384;
        DWORD type = 0;
        BYTE value[8192];
        DWORD size = sizeof(value);
        const LONG status = RegEnumValueW(key, i, name, &cch, nullptr, &type, value, &size);
        if (status == ERROR_NO_MORE_ITEMS) break;
        std::wstring text;
        if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ))
            text.assign(reinterpret_cast<const wchar_t *>(value), size / sizeof(wchar_t));
        else if (status == ERROR_SUCCESS && type == REG_DWORD)
            text = std::to_wstring(*reinterpret_cast<const DWORD *>(value));
        lines.push_back(L"value " + path + L" " + name + L"=" + text.c_str());
    }
    // Subkey names are gathered and the key closed before recursing, so handles do not pile up
    // with depth; each subkey is reopened from the parent by its full path.
    std::vector<std::wstring> subkeys;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD cch = 256;
        if (RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subkeys.push_back(name);
    }
    RegCloseKey(key);
    for (const auto &name : subkeys) ListKey(parent, path + L"\\" + name, lines);
}

// The listing order is fixed: install folder, common Start menu programs, then the Uninstall key.
// The result is 1 only when the output stream has failed.
int Listing(const wchar_t *file) {
    std::vector<std::wstring> lines;
    ListFolder(InstallFolder(), lines);
    ListFolder(Known(CSIDL_COMMON_PROGRAMS), lines);
    ListKey(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", lines);
    std::wofstream out(file);
    for (const auto &line : lines) out << line << L"\n";
    return out ? 0 : 1;
}

int Entry() {
    CoInitialize(nullptr);
    std::vector<nv::uninst::ListedEntry> entries;
    // The batch callback gathers every batch into one vector, and the cancel predicate always
    // answers false, so the listing runs to its end.
    nv::uninst::ListUninstallEntries(
        nv::uninst::SystemUninstallSources(), nv::ExclusionSet({}),
        [&](std::vector<nv::uninst::ListedEntry> &&batch, int, bool) {
            for (auto &entry : batch) entries.push_back(std::move(entry));
        },
        [] { return false; }, 50);
    const std::wstring folder = InstallFolder();
    const nv::uninst::UninstallEntryRow *found = nullptr;
    // If more than one entry is named Norvane, the last one listed is the one checked.
    for (const auto &entry : entries)
        if (entry.row.name == L"Norvane") found = &entry.row;
    if (!found) {
        Fault(L"no installed-software entry named Norvane");
        return 1;
    }
    if (found->state != nv::uninst::EntryState::Present) Fault(L"the entry's uninstaller is not judged present");
    if (_wcsicmp(found->programFile.c_str(), (folder + L"\\Norvane.exe").c_str()) != 0)
        Fault(L"the entry's program file is " + found->programFile);
    if (found->company != L"Quillmark Software") Fault(L"the entry's maker is " + found->company);
    HKEY key = nullptr;
    // The open's status is ignored; on failure key stays null and the close below is skipped.
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, nv::uninst::EntryKeyPath(found->keyText).c_str(), 0,
                  KEY_READ | KEY_WOW64_64KEY, &key);
    const auto uninstall = nv::uninst::ReadEntryValue(key, L"UninstallString");
    const auto quiet = nv::uninst::ReadEntryValue(key, L"QuietUninstallString");
    const auto version = nv::uninst::ReadEntryValue(key, L"DisplayVersion");
    // size stays 0 if EstimatedSize is missing or unreadable, so the later check reports it as 0
    // KB, below the 100 KB floor.
    DWORD size = 0, sizeBytes = sizeof(size);
    RegQueryValueExW(key, L"EstimatedSize", nullptr, nullptr, reinterpret_cast<BYTE *>(&size), &sizeBytes);
    if (key) RegCloseKey(key);
    const auto launch = nv::uninst::SplitUninstallCommand(uninstall.text);
    if (_wcsicmp(launch.program.c_str(), (folder + L"\\uninstall.exe").c_str()) != 0 ||
        GetFileAttributesW(launch.program.c_str()) == INVALID_FILE_ATTRIBUTES)
        Fault(L"the uninstall command starts " + launch.program);
    const auto quietLaunch = nv::uninst::SplitUninstallCommand(quiet.text);
    // The quiet command must start the same program with exactly the argument /S.
    if (_wcsicmp(quietLaunch.program.c_str(), launch.program.c_str()) != 0 || quietLaunch.arguments != L"/S")
        Fault(L"the quiet uninstall command is " + quiet.text);
    // A version needs at least one dot: "1.4" passes, while "14" or an empty value is a fault.
    if (version.text.empty() || version.text.find(L'.') == std::wstring::npos)
        Fault(L"the entry's version is \"" + version.text + L"\"");
    if (size < 100) Fault(L"the entry's size is " + std::to_wstring(size) + L" KB");
    return g_faults ? 1 : 0;
}

struct WindowSearch {
    DWORD process = 0;
    HWND window = nullptr;
};

// EnumWindows callback; returning FALSE stops the enumeration at the first visible top-level
// NORVANECLASS window owned by the started process.
BOOL CALLBACK FindMainWindow(HWND window, LPARAM lParam) {
    auto *search = reinterpret_cast<WindowSearch *>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[64] = L"";
    // Class names are read into 64 characters, so a longer name is cut off and cannot match.
    GetClassNameW(window, name, 64);
    if (process == search->process && lstrcmpW(name, L"NORVANECLASS") == 0 && IsWindowVisible(window)) {
        search->window = window;
        return FALSE;
    }
    return TRUE;
}

int Runs(const wchar_t *exe) {
    // The path is quoted so that spaces in it stay one argument; CreateProcessW may write to the
    // command buffer, hence data() on a non-const string.
    std::wstring command = L"\"" + std::wstring(exe) + L"\"";
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        Fault(std::wstring(L"could not start ") + exe);
        return 1;
    }
    // Waits for the window or the program's end; the bound only keeps a broken program from hanging the run.
    WindowSearch search{process.dwProcessId};
    // 300000 ms is five minutes. Each pass waits up to 50 ms on the process, leaving the loop
    // early if it exits, then searches the windows again.
    const ULONGLONG giveUp = GetTickCount64() + 300000;
    while (!search.window && GetTickCount64() < giveUp) {
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
        EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&search));
    }
    if (!search.window) {
        Fault(std::wstring(L"no main window from ") + exe);
        TerminateProcess(process.hProcess, 1);
    } else {
        // WM_CLOSE is posted rather than sent so this program does not block on the window's
        // handler; the wait that follows allows five minutes for exit.
        PostMessageW(search.window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process.hProcess, 300000) != WAIT_OBJECT_0) {
            Fault(L"the program did not close when asked");
            TerminateProcess(process.hProcess, 1);
        }
    }
    // Both handles are closed on every path once the process has started.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return g_faults ? 1 : 0;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    // listing and runs need exactly one argument after the command, while entry accepts any extra
    // arguments; anything else prints usage and returns 2, kept apart from the fault status 1.
    if (command == L"listing" && argc == 3) return Listing(argv[2]);
    if (command == L"entry") return Entry();
    if (command == L"runs" && argc == 3) return Runs(argv[2]);
    fwprintf(stderr, L"usage: installed_check listing FILE | entry | runs EXE\n");
    return 2;
}
