#include "junkfiles/junk_scan.h"
#include "platform/strings.h"
#include "app/settings.h"
#include "platform/files.h"
#include "platform/handles.h"
#include <shlobj.h>
#include <new>
#include <unordered_set>

namespace nv {

namespace {

// A junk folder is walked only from a full path: a relative one would be taken from the program's
// current folder, which the user never chose.
bool IsFullPath(const std::wstring &path) {
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    return (path.size() >= 3 && path[1] == L':' && separator(path[2])) ||
           (path.size() >= 2 && separator(path[0]) && separator(path[1]));
}

// The running scan: its rules prepared once, the rows waiting to go to the sink, the totals.
class Scan {
public:
    Scan(const JunkScanRequest &request, ScanState &state, const JunkScanSink &sink)
        : request_(request), state_(state), sink_(sink), exclusions_(request.exclusions) {
        for (size_t i = request.masks.size(); i-- > 0;)
            if (RuleUsable(request.masks[i], kRuleTextLimit)) masks_.push_back(request.masks[i].text);
    }

    bool StopRequested() const { return state_.load() == ScanStates::StopRequested; }
    void Status(const std::wstring &path) {
        if (sink_.status) sink_.status(path);
    }
    // A file row needs a file that opens for reading (one in use by another program does not) and that
    // resolves to its own path: a file link made outside Windows, or a link above the file, would list
    // something else than what the row shows.
    bool FileListable(const WalkEntry &entry) {
        UniqueFile file(CreateFileW(entry.path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        return file && HandleResolvesTo(file.get(), entry.path);
    }
    void OutOfMemory() {
        if (sink_.outOfMemory) sink_.outOfMemory();
    }
    void Step() {
        Flush();
        if (sink_.step) sink_.step();
    }

    void LogFiles();
    void EmptyFolders(const std::wstring &start, bool deep, const std::wstring &label);
    void JunkFolder(const JunkRule &rule);
    void Drive(const std::wstring &root);
    JunkScanTotals Finish(bool stopped);

private:
    // False when a row with the same path is already in the results.
    bool AddRow(std::wstring_view label, const WalkEntry &entry, bool emptyFolder = false) {
        if (!seen_.insert(Upper(entry.path)).second) return false;
        ResultRow row{std::wstring(label), entry.path, entry.IsFolder(), emptyFolder, entry.IsFolder() ? 0 : entry.size,
                      entry.lastWriteTime};
        totals_.bytes += row.size;
        ++totals_.rows;
        batch_.push_back(std::move(row));
        const ULONGLONG now = GetTickCount64();
        if (batch_.size() >= 256 || now - lastFlush_ >= 100) Flush();
        return true;
    }
    void Flush() {
        lastFlush_ = GetTickCount64();
        if (batch_.empty()) return;
        if (sink_.rows) sink_.rows(std::move(batch_));
        batch_.clear();
    }

    const JunkScanRequest &request_;
    ScanState &state_;
    const JunkScanSink &sink_;
    ExclusionSet exclusions_;
    std::vector<std::wstring> masks_; // usable ticked masks, the last row first
    std::unordered_set<std::wstring> seen_;
    std::vector<ResultRow> batch_;
    ULONGLONG lastFlush_ = GetTickCount64();
    JunkScanTotals totals_;
};

void Scan::LogFiles() {
    const std::wstring &windows = request_.folders.windows;
    if (windows.empty()) return;
    const std::wstring label = LanguageText(L"FILE", 99);
    ListFolder(windows, [&](const WalkEntry &entry) {
        if (entry.IsFolder() || entry.IsReparsePoint() || !MaskSelects(L"*.log", entry.name) ||
            exclusions_.Excludes(entry.path))
            return WalkAction::Continue;
        Status(entry.path);
        if (FileListable(entry)) AddRow(label, entry);
        return WalkAction::Continue;
    });
}

void Scan::EmptyFolders(const std::wstring &start, bool deep, const std::wstring &label) {
    if (start.empty()) return;
    Status(start);
    // Folders in the order found; links are neither listed nor entered.
    std::vector<std::wstring> found;
    std::vector<FILETIME> times;
    auto collect = [&](const WalkEntry &entry) {
        if (StopRequested()) return WalkAction::Stop;
        if (entry.IsFolder() && !entry.IsReparsePoint()) {
            found.push_back(entry.path);
            times.push_back(entry.lastWriteTime);
        }
        return WalkAction::Continue;
    };
    if (deep) {
        if (WalkTree(start, {}, collect) == WalkEnd::Stopped) return;
    } else {
        ListFolder(start, collect);
        if (StopRequested()) return;
    }
    for (size_t i = found.size(); i-- > 0;) {
        if (StopRequested()) return;
        const std::wstring &path = found[i];
        if (deep) {
            if (EqualsNoCase(path, request_.folders.startup) || EqualsNoCase(path, request_.folders.commonStartup))
                continue;
        } else if (EqualsNoCase(path.substr(path.find_last_of(L'\\') + 1), L"Temp")) {
            // Programs and installers expect an empty Temp folder of their own to be there.
            continue;
        }
        if (!FolderIsEmpty(path) || exclusions_.ExcludesFolder(path)) continue;
        const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
        const WalkEntry entry{folder, {}, path, FILE_ATTRIBUTE_DIRECTORY, 0, {}, {}, times[i], 0};
        AddRow(label, entry, true);
    }
}

void Scan::JunkFolder(const JunkRule &rule) {
    std::wstring path = rule.text;
    Status(path);
    std::wstring label = rule.description;
    if (!label.empty() && label[0] == L'*') label.erase(0, std::min<size_t>(2, label.size()));
    if (!IsFullPath(path) && !IsDriveRoot(path)) return;
    // The folder as the file system names it: "..", "/", a trailing dot or a short name would otherwise
    // give rows whose paths no exclusion text matches.
    path = FullLongPath(path);
    if (!path.empty() && path.back() == L'\\' && !IsDriveRoot(path)) path.pop_back();
    // A junk folder reached through a link names another folder than the one shown: nothing in it is listed.
    if (path.empty() || (!IsDriveRoot(path) && !ResolvesToItself(path))) return;
    WalkTree(path, {}, [&](const WalkEntry &entry) {
        if (StopRequested()) return WalkAction::Stop;
        if (entry.IsReparsePoint() || SkippedInJunkFolder(entry.name)) return WalkAction::SkipFolder;
        if (entry.IsFolder() ? exclusions_.ExcludesFolder(entry.path) : exclusions_.Excludes(entry.path))
            return WalkAction::Continue;
        if (entry.IsFolder()) {
            Status(entry.path);
            // A folder some program is using cannot be renamed: it is not listed.
            const std::wstring moved = entry.path + L"+";
            if (MoveFileW(entry.path.c_str(), moved.c_str())) {
                bool back = MoveFileW(moved.c_str(), entry.path.c_str()) != 0;
                for (int retry = 0; !back && retry < 20; ++retry) {
                    Sleep(50);
                    back = MoveFileW(moved.c_str(), entry.path.c_str()) != 0;
                }
                if (back)
                    AddRow(label, entry);
                else
                    return WalkAction::SkipFolder;
            }
        } else if (FileListable(entry)) {
            AddRow(label, entry);
        }
        return WalkAction::Continue;
    });
}

void Scan::Drive(const std::wstring &root) {
    Status(root);
    WalkOptions options;
    options.stopRequested = [this] { return StopRequested(); };
    options.listing = [this](const std::wstring &folder, size_t depth) {
        if (depth > 0) Status(folder);
    };
    WalkTree(root, options, [&](const WalkEntry &entry) {
        if (entry.IsFolder()) return SkippedInDriveWalk(entry.name) ? WalkAction::SkipFolder : WalkAction::Continue;
        // Files lying directly in the drive's root are never examined; links are never listed.
        if (entry.depth == 0 || entry.IsReparsePoint()) return WalkAction::Continue;
        for (const std::wstring &mask : masks_) {
            if (!MaskSelects(mask, entry.name)) continue;
            // The mask that comes later in the list labels a file that several masks match.
            if (!exclusions_.Excludes(entry.path) && !seen_.count(Upper(entry.path)) && FileListable(entry))
                AddRow(mask, entry);
            break;
        }
        return WalkAction::Continue;
    });
}

JunkScanTotals Scan::Finish(bool stopped) {
    Flush();
    totals_.stopped = stopped;
    state_.store(ScanStates::Idle);
    return totals_;
}

} // namespace

JunkScanFolders ResolveJunkScanFolders() {
    JunkScanFolders folders;
    folders.windows = SpecialFolderPath(CSIDL_WINDOWS);
    folders.startMenu = SpecialFolderPath(CSIDL_STARTMENU);
    folders.commonStartMenu = SpecialFolderPath(CSIDL_COMMON_STARTMENU);
    folders.startup = SpecialFolderPath(CSIDL_STARTUP);
    folders.commonStartup = SpecialFolderPath(CSIDL_COMMON_STARTUP);
    if (folders.commonStartup.empty()) folders.commonStartup = folders.startup;
    folders.programFiles = SpecialFolderPath(CSIDL_PROGRAM_FILES);
    return folders;
}

JunkScanRequest StoredJunkScanRequest(std::vector<std::wstring> driveRoots) {
    const JunkFilesOptions options = ReadJunkFilesOptions();
    JunkScanRequest request;
    request.logFiles = options.logFiles;
    request.startMenu = options.startMenu;
    request.programFiles = options.programFiles;
    request.winSystem = options.winSystem;
    request.cleanDir = options.cleanDir;
    request.masks = ReadRuleSection(kMaskSection);
    if (options.cleanDir) request.junkFolders = LoadJunkFolders();
    request.exclusions = ReadRuleSection(kExclusionSection);
    request.driveRoots = std::move(driveRoots);
    request.folders = ResolveJunkScanFolders();
    return request;
}

std::vector<JunkRule> RemovalExclusions(std::vector<JunkRule> scanExclusions) {
    for (JunkRule &rule : ReadRuleSection(kExclusionSection))
        scanExclusions.push_back(std::move(rule));
    return scanExclusions;
}

JunkScanTotals RunJunkScan(const JunkScanRequest &request, ScanState &state, const JunkScanSink &sink) {
    Scan scan(request, state, sink);
    const int steps = 1 + static_cast<int>(request.driveRoots.size()) + request.logFiles + request.startMenu +
                      request.programFiles + request.winSystem + request.cleanDir;
    if (sink.begin) sink.begin(steps);
    // Each walk that cannot get memory for its folder list is abandoned; the scan goes on with the next.
    auto guarded = [&](auto &&work) {
        try {
            work();
        } catch (const std::bad_alloc &) {
            scan.OutOfMemory();
        }
    };
    if (request.logFiles) {
        guarded([&] { scan.LogFiles(); });
        scan.Step();
    }
    if (request.startMenu) {
        const std::wstring label = LanguageText(L"FILE", 88);
        guarded([&] { scan.EmptyFolders(request.folders.startMenu, true, label); });
        guarded([&] { scan.EmptyFolders(request.folders.commonStartMenu, true, label); });
        if (scan.StopRequested()) return scan.Finish(true);
        scan.Step();
    }
    if (request.programFiles) {
        guarded([&] { scan.EmptyFolders(request.folders.programFiles, false, LanguageText(L"FILE", 89)); });
        if (scan.StopRequested()) return scan.Finish(true);
        scan.Step();
    }
    if (request.winSystem) {
        guarded([&] { scan.EmptyFolders(request.folders.windows, false, LanguageText(L"FILE", 90)); });
        if (scan.StopRequested()) return scan.Finish(true);
        scan.Step();
    }
    if (request.cleanDir) {
        // Junk folders are walked as they are on the disk, not as a 32-bit program would see them.
        FsRedirectionOff redirection;
        for (const JunkRule &rule : request.junkFolders) {
            if (!RuleUsable(rule, kJunkFolderTextLimit)) continue;
            guarded([&] { scan.JunkFolder(rule); });
            if (scan.StopRequested()) return scan.Finish(true);
        }
        scan.Step();
    }
    for (const std::wstring &root : request.driveRoots) {
        guarded([&] { scan.Drive(root); });
        if (scan.StopRequested()) return scan.Finish(true);
        scan.Step();
    }
    return scan.Finish(false);
}

bool FolderIsEmpty(const std::wstring &folder) {
    bool empty = true;
    const bool listed = ListFolder(
        folder,
        [&](const WalkEntry &) {
            empty = false;
            return WalkAction::Stop;
        },
        false);
    return listed && empty;
}

bool SkippedInJunkFolder(std::wstring_view name) {
    const std::wstring upper = Upper(name);
    for (const wchar_t *part : {L"RECYCLE", L"NORVANE", L"SYSTEMINDEX"})
        if (upper.find(part) != std::wstring::npos) return true;
    return false;
}

} // namespace nv
