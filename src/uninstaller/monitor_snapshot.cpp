// The install monitor's scope and its baseline.
#include "uninstaller/install_monitor.h"
#include "app/drive_ticks.h"
#include "app/settings.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/strings.h"
#include "uninstaller/monitor_files.h"
#include <cwctype>

namespace nv::uninst {

namespace {

std::wstring &StartupFolderOverride() {
    // A function-local static, so it exists before first use. Empty means FindStartupFile searches
    // normally. Only SetStartupFileFolderForTests sets it.
    static std::wstring folder;
    return folder;
}

bool IsStartupCopy(const std::wstring &name) {
    // The case-folded name is searched for each upper-case stem anywhere in it. These are the
    // stems StartupFiles gives the copies TakeBaseline makes, so BaselineTime skips those copies.
    const std::wstring upper = FoldCase(name);
    for (const wchar_t *stem : {L"AUTOBAT", L"AUTONT", L"CONFNT", L"CONFSYS", L"SYSINI", L"WININI"})
        if (upper.find(stem) != std::wstring::npos) return true;
    return false;
}

// The files directly in the data folder, by name.
template <typename Visit> bool ForEachBaselineFile(const std::wstring &dataFolder, Visit visit) {
    WIN32_FIND_DATAW data;
    // The folder text must end with a backslash, because "*" and the file names are appended
    // directly.
    UniqueFind find(
        FindFirstFileExW((dataFolder + L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    // ERROR_FILE_NOT_FOUND counts as success with nothing visited. Other failures, such as a
    // missing folder, return false. Directories, including "." and "..", are never visited.
    if (!find) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) visit(data);
    } while (FindNextFileW(find.get(), &data));
    return true;
}

std::vector<std::wstring> TickedTexts(const std::vector<RuleRow> &rows) {
    std::vector<std::wstring> texts;
    // Order is kept, so SameWatchedScope also treats a reordering of ticked rows as a change.
    for (const RuleRow &row : rows)
        if (row.ticked) texts.push_back(row.text);
    return texts;
}

} // namespace

MonitorScope ReadMonitorScope(const std::vector<DriveInfo> &drives) {
    MonitorScope scope;
    for (const DriveInfo &drive : drives) {
        if (drive.root.empty()) continue;
        // The letter is upper-cased before the tick lookup, which uses the drive's type and
        // defaults to unticked. A watched drive is stored as letter plus colon, for example "C:".
        const wchar_t letter = static_cast<wchar_t>(towupper(drive.root[0]));
        if (ReadDriveTick(kUninstallDriveSection, letter, static_cast<UINT>(drive.type), false))
            scope.drives.push_back(std::wstring(1, letter) + L":");
    }
    scope.folders = ReadPlainRuleSection(kMonitorFolderSection);
    scope.keys = ReadPlainRuleSection(kMonitorKeySection);
    scope.systemFiles = ReadSettingInt(kSystemFilesSection, L"Check", 0) != 0;
    return scope;
}

bool SameWatchedScope(const MonitorScope &a, const MonitorScope &b) {
    // Texts are compared exactly, including case. Unticked rows do not count at all, so editing or
    // deleting one keeps the scope the same.
    return a.drives == b.drives && TickedTexts(a.folders) == TickedTexts(b.folders) &&
           TickedTexts(a.keys) == TickedTexts(b.keys) && a.systemFiles == b.systemFiles;
}

// Returns indices into scope.folders, not ticked numbers. A ticked folder is chosen when its first
// character, upper-cased, matches the first character of a watched drive. For example, "d:\\Tools"
// is chosen when "D:" is watched.
std::vector<size_t> FoldersOnTickedDrives(const MonitorScope &scope) {
    std::vector<size_t> rows;
    for (size_t i = 0; i < scope.folders.size(); ++i) {
        const RuleRow &row = scope.folders[i];
        if (!row.ticked || row.text.empty()) continue;
        const wchar_t letter = static_cast<wchar_t>(towupper(row.text[0]));
        for (const std::wstring &drive : scope.drives)
            if (drive[0] == letter) {
                rows.push_back(i);
                break;
            }
    }
    return rows;
}

std::wstring DriveBaselineName(wchar_t letter) {
    // The letter is upper-cased, so 'c' gives "Drive - C.pnt".
    return std::wstring(L"Drive - ") + static_cast<wchar_t>(towupper(letter)) + L".pnt";
}
std::wstring FolderBaselineName(size_t number) {
    return L"Folder - " + std::to_wstring(number) + L".pnt";
}
// Written instead of a snapshot for a ticked folder that did not exist when the baseline was
// taken. It uses the same number the folder's .pnt file would have.
std::wstring FolderAbsentName(size_t number) {
    return L"Folder - " + std::to_wstring(number) + L".none";
}
std::wstring RegistryBaselineName(size_t number) {
    return L"Registry-" + std::to_wstring(number) + L".pnt";
}

const std::array<StartupFile, 6> &StartupFiles() {
    // Each entry pairs the file name that is searched for with the stem used for its copy,
    // "<stem>.pnt", in the data folder.
    static const std::array<StartupFile, 6> files{{{L"autoexec.bat", L"autobat"},
                                                   {L"config.sys", L"confsys"},
                                                   {L"autoexec.nt", L"autont"},
                                                   {L"config.nt", L"confnt"},
                                                   {L"win.ini", L"winini"},
                                                   {L"system.ini", L"sysini"}}};
    return files;
}

std::wstring FindStartupFile(const wchar_t *name) {
    const std::wstring &folder = StartupFolderOverride();
    // With an override, only that folder is looked in, and a directory of that name does not
    // count.
    if (!folder.empty()) {
        const std::wstring path = WithoutTrailingBackslash(folder) + L"\\" + name;
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) ? path : L"";
    }
    wchar_t found[MAX_PATH + 1] = L"";
    const DWORD cch = SearchPathW(nullptr, name, nullptr, MAX_PATH + 1, found, nullptr);
    // SearchPathW returns the needed size when the buffer is too small, so any count above
    // MAX_PATH is treated as not found.
    return cch > 0 && cch <= MAX_PATH ? std::wstring(found, cch) : L"";
}

void SetStartupFileFolderForTests(const std::wstring &folder) {
    StartupFolderOverride() = folder;
}

bool SplitMonitorKey(const std::wstring &text, HKEY &root, std::wstring &rootName, std::wstring &path) {
    static const std::pair<const wchar_t *, HKEY> kRoots[] = {
        {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {L"HKEY_USERS", HKEY_USERS},
        {L"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
        {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        {L"HKEY_DYN_DATA", HKEY_DYN_DATA},
    };
    // The text before the first backslash must match a hive name exactly, including case.
    // "HKEY_CURRENT_USER\\Software" gives path "Software\\", and "HKEY_CURRENT_USER" alone gives
    // an empty path. On a mismatch, the outputs are left unchanged.
    const size_t slash = text.find(L'\\');
    const std::wstring name = text.substr(0, slash);
    for (const auto &[known, hive] : kRoots) {
        if (name != known) continue;
        root = hive;
        rootName = name;
        path = slash == std::wstring::npos ? L"" : text.substr(slash + 1);
        if (!path.empty() && path.back() != L'\\') path.push_back(L'\\');
        return true;
    }
    return false;
}

MonitorEnd WriteFileSnapshot(const std::wstring &root, const std::wstring &file, const MonitorRun &run) {
    LineWriter writer;
    if (!writer.Open(file, false)) return MonitorEnd::WriteFailed;
    const TreeWalkEnd end =
        WalkWatchedTree(root, run.dataFolder, run.stopRequested, [&](const std::wstring &path) { writer.Line(path); });
    // The writer is closed even after a stop. Stopped takes precedence over a failed write.
    const bool written = writer.Close();
    if (end == TreeWalkEnd::Stopped) return MonitorEnd::Stopped;
    return written ? MonitorEnd::Done : MonitorEnd::WriteFailed;
}

MonitorEnd WriteRegistrySnapshot(HKEY root, const std::wstring &path, const std::wstring &file, const MonitorRun &run) {
    LineWriter writer;
    if (!writer.Open(file, false)) return MonitorEnd::WriteFailed;
    // With a null root, nothing is walked and an empty file is written. TakeBaseline relies on
    // this for key texts it cannot parse.
    const bool completed = !root || WalkWatchedKey(root, path, run.stopRequested,
                                                   [&](std::wstring_view line, bool) { writer.Line(line); });
    const bool written = writer.Close();
    if (!completed) return MonitorEnd::Stopped;
    return written ? MonitorEnd::Done : MonitorEnd::WriteFailed;
}

void DeleteBaseline(const std::wstring &dataFolder) {
    std::vector<std::wstring> names;
    // Names are collected first and deleted afterwards, so nothing is deleted while the search is
    // still running. Only files directly in the folder are removed, and failed deletions are
    // ignored.
    ForEachBaselineFile(dataFolder, [&](const WIN32_FIND_DATAW &data) { names.push_back(data.cFileName); });
    for (const std::wstring &name : names)
        DeleteFileW((dataFolder + name).c_str());
}

bool BaselineTime(const std::wstring &dataFolder, FILETIME &lastWrite) {
    bool found = false;
    // Takes the write time of the first file, in search order, that is not a start-up copy.
    // Returns false when there is none.
    ForEachBaselineFile(dataFolder, [&](const WIN32_FIND_DATAW &data) {
        if (found || IsStartupCopy(data.cFileName)) return;
        lastWrite = data.ftLastWriteTime;
        found = true;
    });
    return found;
}

MonitorEnd TakeBaseline(const MonitorScope &scope, const MonitorRun &run) {
    // A folder that already exists is fine. What decides whether the run can go on is the check
    // after the old baseline has been cleared.
    CreateDirectoryW(run.dataFolder.c_str(), nullptr);
    DeleteBaseline(run.dataFolder);
    if (!IsDirectoryPath(run.dataFolder)) return MonitorEnd::NoDataFolder;
    auto step = [&](const std::wstring &shown) {
        if (run.step) run.step(shown);
    };
    MonitorEnd end = MonitorEnd::Done;
    // Records each result and returns true on anything but Done, which lets the drive loop break.
    auto failed = [&](MonitorEnd result) {
        end = result;
        return result != MonitorEnd::Done;
    };
    for (const std::wstring &drive : scope.drives) {
        step(drive);
        if (failed(WriteFileSnapshot(drive, run.dataFolder + DriveBaselineName(drive[0]), run))) break;
    }
    // Folders are numbered by their place among the ticked ones, so that a folder the setup makes does not
    // shift the numbers of the others.
    size_t number = 0;
    for (const RuleRow &folder : scope.folders) {
        // Each loop checks end first, so a failure with drives also skips folders, keys and
        // start-up files.
        if (end != MonitorEnd::Done) break;
        if (!folder.ticked) continue;
        // The number advances for every ticked folder, including absent ones, so absent folders
        // keep their place in the numbering.
        const size_t n = number++;
        const std::wstring root = WithoutTrailingBackslash(folder.text);
        step(root);
        if (!IsDirectoryPath(root)) {
            LineWriter absent;
            if (!absent.Open(run.dataFolder + FolderAbsentName(n), false) || !absent.Close())
                end = MonitorEnd::WriteFailed;
            continue;
        }
        failed(WriteFileSnapshot(root, run.dataFolder + FolderBaselineName(n), run));
    }
    number = 0;
    for (const RuleRow &key : scope.keys) {
        if (end != MonitorEnd::Done) break;
        if (!key.ticked) continue;
        const std::wstring file = run.dataFolder + RegistryBaselineName(number++);
        step(key.text);
        HKEY root = nullptr;
        std::wstring rootName, path;
        // An unparsable key still gets a file, empty because its root is null, so the numbers of
        // the keys after it do not shift.
        if (!SplitMonitorKey(key.text, root, rootName, path)) root = nullptr;
        failed(WriteRegistrySnapshot(root, path, file, run));
    }
    if (end == MonitorEnd::Done && scope.systemFiles) {
        step(L"");
        for (const StartupFile &startup : StartupFiles()) {
            const std::wstring found = FindStartupFile(startup.name);
            // Missing start-up files are skipped. A failed copy marks the run WriteFailed, but the
            // remaining files are still copied.
            if (!found.empty() && !CopyFileW(found.c_str(), (run.dataFolder + startup.stem + L".pnt").c_str(), FALSE))
                end = MonitorEnd::WriteFailed;
        }
    }
    // Any result other than Done removes every file again, so a partial baseline is never left
    // behind.
    if (end != MonitorEnd::Done) DeleteBaseline(run.dataFolder);
    return end;
}

} // namespace nv::uninst
