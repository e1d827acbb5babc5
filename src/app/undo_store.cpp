#include "app/undo_store.h"
#include "app/paths.h"
#include "app/registry_undo.h"
#include "platform/file_removal.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/reg_file.h"
#include "platform/registry.h"
#include "platform/tree_walk.h"
#include <algorithm>
#include <ctime>

namespace nv::regclean {

namespace {

std::wstring WithoutSlash(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    return path;
}

std::wstring EnsuredFolder(const std::wstring &path) {
    const std::wstring folder = WithoutSlash(path);
    if (!folder.empty() && !IsDirectoryPath(folder)) CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

bool NoCaseLess(const StoredItem &a, const StoredItem &b) {
    return CompareStringOrdinal(a.name.c_str(), static_cast<int>(a.name.size()), b.name.c_str(),
                                static_cast<int>(b.name.size()), TRUE) == CSTR_LESS_THAN;
}

bool EndsWithReg(std::wstring_view name) {
    return name.size() > 4 && CompareStringOrdinal(name.data() + name.size() - 4, 4, L".reg", 4, TRUE) == CSTR_EQUAL;
}

// A name taken from a list row: one plain entry of the folder, nothing that climbs out of it.
bool PlainName(const std::wstring &name) {
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:*?\"<>|") == std::wstring::npos;
}

// Starts Registry Editor and waits for it; true when it ran and ended with code 0.
bool RunRegistryEditor(const std::wstring &parameters, int show, HWND disable) {
    LaunchRequest request;
    request.file = SystemProgramPath(L"regedit.exe");
    request.parameters = parameters;
    request.owner = disable;
    request.show = show;
    request.suspendRedirection = true;
    request.extended = true;
    LaunchResult result = Launch(request);
    if (!result.started() || !result.process) return false;
    return WaitForProcessHandlingMessages(result.process.get(), disable) == 0;
}

// Registry Editor cannot make a registry link: the links a file records are made here, after its keys are
// back. A link that is there already counts as made; a plain key in its place is a failure.
bool RestoreLinks(const std::wstring &text) {
    bool made = true;
    for (const RegFileLink &link : RegFileLinks(text)) {
        HKEY root = nullptr;
        std::wstring path;
        if (!ParseKeyText(link.key, root, path) || path.empty()) {
            made = false;
            continue;
        }
        if (ReadRegLinkTarget(root, path) == link.target) continue;
        made = CreateRegLink(root, path, link.target) && made;
    }
    return made;
}

// A switch entry takes back a key the switch made, and the switch made it empty: a key it would remove
// that holds anything now (a value or subkey added since, or a key that was never the switch's) is not
// emptied by a restore. A key that is gone already is fine.
bool RemovedKeysEmpty(std::wstring_view text) {
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring_view::npos) end = text.size();
        const std::wstring_view line = text.substr(start, end - start);
        start = end + 2;
        if (line.size() < 4 || line.substr(0, 2) != L"[-" || line.back() != L']') continue;
        HKEY root = nullptr;
        std::wstring path;
        if (!ParseKeyText(line.substr(2, line.size() - 3), root, path) || path.empty()) return false;
        LSTATUS opened = ERROR_SUCCESS;
        UniqueKey key = OpenRegKeyItself(root, path, KEY_READ | kView64, &opened);
        if (!key) {
            if (opened == ERROR_FILE_NOT_FOUND) continue;
            return false;
        }
        DWORD subkeys = 0, values = 0;
        if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            subkeys || values)
            return false;
    }
    return true;
}

ULONGLONG FileSize(const std::wstring &path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

} // namespace

std::wstring BackupFolderPath() {
    return EnsuredFolder(Paths().BackupFolder);
}

std::wstring UndoFolderPath() {
    return EnsuredFolder(Paths().UndoFolder);
}

std::vector<StoredItem> ListBackups() {
    std::vector<StoredItem> items;
    ListFolder(
        BackupFolderPath(),
        [&](const WalkEntry &entry) {
            if (!entry.IsFolder()) items.push_back({std::wstring(entry.name), entry.lastWriteTime, entry.size});
            return WalkAction::SkipFolder;
        },
        false);
    std::sort(items.begin(), items.end(), NoCaseLess);
    return items;
}

std::vector<StoredItem> ListUndoSets() {
    std::vector<StoredItem> items;
    const std::wstring undo = UndoFolderPath();
    ListFolder(
        undo,
        [&](const WalkEntry &entry) {
            if (!entry.IsFolder()) return WalkAction::SkipFolder;
            StoredItem item{std::wstring(entry.name), entry.lastWriteTime, 0, entry.IsReparsePoint()};
            // A link is shown as what it is and never entered.
            if (!item.isLink) {
                ListFolder(
                    entry.path,
                    [&](const WalkEntry &inner) {
                        if (!inner.IsFolder() && !inner.IsReparsePoint() && ResolvesToItself(inner.path))
                            item.size += inner.size;
                        return WalkAction::SkipFolder;
                    },
                    false);
            }
            items.push_back(std::move(item));
            return WalkAction::SkipFolder;
        },
        false);
    std::sort(items.begin(), items.end(), NoCaseLess);
    return items;
}

std::vector<std::wstring> UndoSetFiles(const std::wstring &setName) {
    std::vector<std::wstring> files;
    if (!PlainName(setName)) return files;
    const std::wstring set = UndoFolderPath() + L"\\" + setName;
    ListFolder(
        set,
        [&](const WalkEntry &entry) {
            // A file link made outside Windows looks like a plain file: it is the set's own file only when
            // it resolves to its own path.
            if (!entry.IsFolder() && !entry.IsReparsePoint() && EndsWithReg(entry.name) && ResolvesToItself(entry.path))
                files.push_back(entry.path);
            return WalkAction::SkipFolder;
        },
        false);
    std::sort(files.begin(), files.end(), [](const std::wstring &a, const std::wstring &b) {
        return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                    TRUE) == CSTR_LESS_THAN;
    });
    return files;
}

RestoreOutcome RestoreUndoSet(const std::wstring &setName, HWND disable, const std::function<void()> &step) {
    RestoreOutcome outcome;
    const std::vector<std::wstring> files = UndoSetFiles(setName);
    outcome.files = files.size();
    for (const std::wstring &file : files) {
        // Only an entry of our own naming, written whole by us and only adding keys and values, is imported:
        // a cut file would bring back part of a value as if it were all, a file placed here by someone else
        // could delete keys (the program runs elevated).
        const std::wstring name = file.substr(file.find_last_of(L'\\') + 1);
        const std::optional<std::wstring> text = ReadRegFileText(file);
        const bool mayRemove = MayRemoveOnRestore(name);
        const bool ours = text && IsUndoEntryName(name) && IsWholeRegFile(*text, mayRemove) &&
                          (!mayRemove || RemovedKeysEmpty(*text));
        if (!ours || !ImportRegFile(file, disable) || !RestoreLinks(*text)) outcome.failed.push_back(name);
        if (step) step();
    }
    return outcome;
}

bool ImportRegFile(const std::wstring &file, HWND disable) {
    return RunRegistryEditor(L"/s " + QuoteArgument(file), SW_HIDE, disable);
}

BackupOutcome BackUpNow(HWND disable) {
    BackupOutcome outcome;
    const std::wstring folder = BackupFolderPath();
    // Two backups in one second would share a name: the later one takes the next free number.
    long long t = static_cast<long long>(std::time(nullptr));
    std::wstring path;
    for (int tries = 0; tries < 1000; ++tries, ++t) {
        outcome.fileName = L"BkUp_" + std::to_wstring(t) + L".reg";
        path = folder + L"\\" + outcome.fileName;
        if (!PathExists(path)) break;
    }
    outcome.parameters = QuoteArgument(path) + L" \"HKEY_LOCAL_MACHINE\\SOFTWARE\"";
    if (PathExists(path)) return outcome;
    RunRegistryEditor(L"/e " + outcome.parameters, SW_SHOWNORMAL, disable);
    // Registry Editor's exit code says nothing about the export: the file does.
    outcome.written = FileSize(path) > 0;
    return outcome;
}

bool RestoreBackup(const std::wstring &fileName, HWND disable) {
    if (!PlainName(fileName)) return false;
    const std::wstring path = BackupFolderPath() + L"\\" + fileName;
    if (!PathExists(path)) return false;
    RunRegistryEditor(QuoteArgument(path), SW_SHOWNORMAL, disable);
    return true;
}

std::vector<std::wstring> DeleteBackups(const std::vector<std::wstring> &names) {
    std::vector<std::wstring> kept;
    const std::wstring folder = BackupFolderPath();
    for (const std::wstring &name : names) {
        if (!PlainName(name)) {
            kept.push_back(name);
            continue;
        }
        const RemoveOutcome outcome =
            RemoveListedFile(folder + L"\\" + name, RemoveMode::DeletePermanently, L"").outcome;
        if (outcome != RemoveOutcome::Removed && outcome != RemoveOutcome::NotFound) kept.push_back(name);
    }
    return kept;
}

namespace {

// Removes one set: links inside it as links, the rest as the walk listed it, never through a link.
bool DeleteUndoSet(const std::wstring &set, RemoveMode mode) {
    std::vector<ListedEntry> entries;
    std::vector<std::wstring> links;
    WalkOptions options;
    options.pathLengthRule = false;
    const WalkEnd end = WalkTree(set, options, [&](const WalkEntry &entry) {
        if (entry.IsReparsePoint()) {
            links.push_back(entry.path);
            return WalkAction::SkipFolder;
        }
        if (!entry.IsFolder() && !ResolvesToItself(entry.path)) {
            links.push_back(entry.path); // a file link that looks like a plain file
            return WalkAction::SkipFolder;
        }
        entries.push_back({entry.path, entry.IsFolder()});
        return WalkAction::Continue;
    });
    if (end == WalkEnd::RootRefused) {
        // The set itself is a link (or vanished): only the link goes.
        if (GetFileAttributesW(set.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
        return RemoveLinkItself(set) != RemoveOutcome::Failed;
    }
    // A link never goes to the Recycle Bin: moving it there could move what it points at.
    for (const std::wstring &link : links)
        RemoveLinkItself(link);
    const RemoveOutcome outcome = RemoveListedTree(set, entries, mode, L"").folder.outcome;
    return outcome == RemoveOutcome::Removed || outcome == RemoveOutcome::NotFound;
}

} // namespace

std::vector<std::wstring> DeleteUndoSets(const std::vector<std::wstring> &names, bool toRecycleBin) {
    std::vector<std::wstring> kept;
    const std::wstring undo = UndoFolderPath();
    const RemoveMode mode = toRecycleBin ? RemoveMode::RecycleBin : RemoveMode::DeletePermanently;
    for (const std::wstring &name : names)
        if (!PlainName(name) || !DeleteUndoSet(undo + L"\\" + name, mode)) kept.push_back(name);
    return kept;
}

} // namespace nv::regclean
