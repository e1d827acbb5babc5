#include "platform/file_removal.h"
#include "platform/strings.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/tree_walk.h"
#include <shellapi.h>
#include <algorithm>
#include <string_view>

namespace nv {

namespace {

// The file operation's path lists end with two NULs; a wildcard in a path would widen the operation to
// every name it matches, so such a path is never handed over.
bool FitForFileOperation(const std::wstring &path) {
    return !path.empty() && path.size() <= kRemovePathLimit && path.find_first_of(L"*?") == std::wstring::npos;
}

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::wstring WithoutTrailingBackslash(std::wstring path) {
    if (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

std::wstring NameOf(const std::wstring &path) {
    return path.substr(path.find_last_of(L'\\') + 1);
}

// A name not yet taken in `folder`: "name.ext", then "name (2).ext", "name (3).ext", ...
std::wstring FreeNameIn(const std::wstring &folder, const std::wstring &name, bool isFolder) {
    std::wstring target = folder + L"\\" + name;
    if (!PathExists(target)) return target;
    const size_t dot = isFolder ? std::wstring::npos : name.find_last_of(L'.');
    const std::wstring stem = dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
    const std::wstring extension = stem.size() == name.size() ? L"" : name.substr(dot);
    for (int n = 2; n < 10000; ++n) {
        target = folder + L"\\" + stem + L" (" + std::to_wstring(n) + L")" + extension;
        if (!PathExists(target)) return target;
    }
    return {};
}

// What kind of item a handle holds, read from the handle itself.
struct HandleFacts {
    bool ok = false;
    bool folder = false;
    bool reparsePoint = false;
    DWORD attributes = 0;
};
HandleFacts FactsOf(HANDLE handle) {
    HandleFacts facts;
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof(info))) return facts;
    facts.ok = true;
    facts.attributes = info.FileAttributes;
    facts.folder = (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.reparsePoint = (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return facts;
}

// Opens a listed item for its removal: never through a link at its end; sharing everything, so that holding
// it open keeps nobody else from working.
UniqueFile OpenListed(const std::wstring &path, DWORD access) {
    return UniqueFile(CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The outcome of an item that could not be opened.
RemoveOutcome UnopenedOutcome(DWORD error) {
    if (IsMissing(error)) return RemoveOutcome::NotFound;
    if (error == ERROR_SHARING_VIOLATION) return RemoveOutcome::StillThere;
    return RemoveOutcome::Failed;
}

bool DeleteThrough(HANDLE handle, const HandleFacts &facts) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition))) return true;
    // A read-only file is deleted too, as the shell would: its attribute is cleared first, and put back when
    // the deletion still fails.
    if (GetLastError() != ERROR_ACCESS_DENIED || !(facts.attributes & FILE_ATTRIBUTE_READONLY)) return false;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof(basic))) return false;
    const DWORD old = basic.FileAttributes;
    basic.FileAttributes = (old & ~FILE_ATTRIBUTE_READONLY) ? (old & ~FILE_ATTRIBUTE_READONLY) : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic))) return false;
    if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition))) return true;
    const DWORD error = GetLastError();
    basic.FileAttributes = old;
    SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic));
    SetLastError(error);
    return false;
}

// Renames the item the handle holds to `target`, which must not exist.
bool RenameThrough(HANDLE handle, const std::wstring &target) {
    std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + (target.size() + 1) * sizeof(wchar_t));
    auto *info = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), info->FileName);
    info->FileName[target.size()] = L'\0';
    return SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

// Another volume: the content is copied from the checked handle to a new file, which keeps the times and
// attributes, and the original is deleted through the handle only once the copy is complete on the disk.
bool CopyThenDelete(HANDLE source, const HandleFacts &facts, const std::wstring &target) {
    UniqueFile copy(
        CreateFileW(target.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!copy) return false;
    bool ok = SetFilePointerEx(source, LARGE_INTEGER{}, nullptr, FILE_BEGIN) != 0;
    std::vector<BYTE> buffer(1 << 20);
    while (ok) {
        DWORD read = 0, written = 0;
        if (!ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) ok = false;
        if (!ok || read == 0) break;
        ok = WriteFile(copy.get(), buffer.data(), read, &written, nullptr) && written == read;
    }
    FILE_BASIC_INFO basic{};
    ok = ok && FlushFileBuffers(copy.get()) &&
         GetFileInformationByHandleEx(source, FileBasicInfo, &basic, sizeof(basic)) &&
         SetFileInformationByHandle(copy.get(), FileBasicInfo, &basic, sizeof(basic)) && DeleteThrough(source, facts);
    if (!ok) {
        FILE_DISPOSITION_INFO disposition{TRUE};
        SetFileInformationByHandle(copy.get(), FileDispositionInfo, &disposition, sizeof(disposition));
    }
    return ok;
}

bool RecycleByPath(const std::wstring &path) {
    std::wstring from = path;
    from.append(2, L'\0');
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // Where the platform cannot recycle an item it asks before destroying it for good, rather than deleting
    // it silently.
    operation.fFlags = FOF_ALLOWUNDO | FOF_WANTNUKEWARNING | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    return SHFileOperationW(&operation) == 0;
}

// Read through the folder's own handle: a second open for a listing would clash with the handle's access.
// A folder that cannot be listed counts as holding something.
bool FolderHoldsAnything(HANDLE folder) {
    alignas(8) BYTE buffer[4096];
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(folder, kind, buffer, sizeof(buffer))) {
        kind = FileIdBothDirectoryInfo;
        for (const BYTE *at = buffer;;) {
            const auto *entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO *>(at);
            const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") return true;
            if (!entry->NextEntryOffset) break;
            at += entry->NextEntryOffset;
        }
    }
    return GetLastError() != ERROR_NO_MORE_FILES;
}

RemoveResult Gone() {
    return {RemoveOutcome::Removed, 1, 0};
}

RemoveResult Outcome(RemoveOutcome outcome) {
    return {outcome, 0, 0};
}

// The outcome of a removal handed to the shell, read back from the disk.
RemoveResult CheckedOnDisk(const std::wstring &path, bool operationSucceeded) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && IsMissing(GetLastError())) return Gone();
    return Outcome(operationSucceeded ? RemoveOutcome::StillThere : RemoveOutcome::Failed);
}

bool UsableMoveFolder(const std::wstring &folder) {
    return !folder.empty() && IsDirectoryPath(folder);
}

} // namespace

RemoveMode RemoveModeFromSetting(int value) {
    if (value == 2) return RemoveMode::DeletePermanently;
    if (value == 3) return RemoveMode::MoveToFolder;
    return RemoveMode::RecycleBin;
}

std::wstring ResolvedPath(HANDLE handle) {
    std::vector<wchar_t> buffer(MAX_PATH + 8);
    for (;;) {
        const DWORD cch = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (cch == 0) return {};
        if (cch < buffer.size()) {
            std::wstring path(buffer.data(), cch);
            if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + path.substr(7);
            if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
            return path;
        }
        buffer.resize(cch + 1);
    }
}

std::wstring ResolvedPath(const std::wstring &path) {
    // No access asked: this opens even what another program holds without sharing.
    UniqueFile handle(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return handle ? ResolvedPath(handle.get()) : std::wstring();
}

std::wstring FullLongPath(const std::wstring &path) {
    if (path.empty()) return {};
    std::vector<wchar_t> buffer(MAX_PATH + 8);
    DWORD cch = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (cch >= buffer.size()) {
        buffer.resize(cch + 1);
        cch = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    }
    if (cch == 0 || cch >= buffer.size()) return {};
    const std::wstring full(buffer.data(), cch);
    // Only a name with "~" can be a short name: everything else is kept as it is, with no calls.
    if (full.find(L'~') == std::wstring::npos) return full;
    cch = GetLongPathNameW(full.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (cch >= buffer.size()) {
        buffer.resize(cch + 1);
        cch = GetLongPathNameW(full.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    }
    return cch == 0 || cch >= buffer.size() ? full : std::wstring(buffer.data(), cch);
}

bool HandleResolvesTo(HANDLE handle, const std::wstring &path) {
    const std::wstring resolved = ResolvedPath(handle);
    if (resolved.empty()) return false;
    const std::wstring listed = WithoutTrailingBackslash(path);
    if (EqualsNoCase(resolved, listed)) return true;
    const std::wstring full = WithoutTrailingBackslash(FullLongPath(listed));
    return !full.empty() && EqualsNoCase(resolved, full);
}

bool ResolvesToItself(const std::wstring &path) {
    UniqueFile handle = OpenListed(path, 0);
    return handle && HandleResolvesTo(handle.get(), path);
}

bool FileIsInUse(const std::wstring &path) {
    UniqueFile file(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return !file && GetLastError() == ERROR_SHARING_VIOLATION;
}

RemoveResult RemoveListedFile(const std::wstring &path, RemoveMode mode, const std::wstring &moveFolder) {
    if (!FitForFileOperation(path) || IsDriveRoot(path)) return {};
    std::wstring target;
    if (mode == RemoveMode::MoveToFolder) {
        // Without an existing destination folder a move would rename the file to the folder's name.
        if (!UsableMoveFolder(moveFolder)) return {};
        target = FreeNameIn(WithoutTrailingBackslash(moveFolder), NameOf(path), false);
        if (!FitForFileOperation(target)) return {};
    }
    // The Recycle Bin is the shell's: it needs to open the file itself, so this handle only holds and checks.
    const DWORD access = mode == RemoveMode::RecycleBin     ? 0
                         : mode == RemoveMode::MoveToFolder ? DELETE | FILE_READ_DATA | FILE_WRITE_ATTRIBUTES
                                                            : DELETE | FILE_WRITE_ATTRIBUTES;
    UniqueFile handle = OpenListed(path, access);
    if (!handle) return Outcome(UnopenedOutcome(GetLastError()));
    const HandleFacts facts = FactsOf(handle.get());
    if (!facts.ok || facts.folder || facts.reparsePoint || !HandleResolvesTo(handle.get(), path)) return {};

    switch (mode) {
    case RemoveMode::DeletePermanently:
        return DeleteThrough(handle.get(), facts) ? Gone() : Outcome(RemoveOutcome::Failed);
    case RemoveMode::MoveToFolder:
        if (RenameThrough(handle.get(), target)) return Gone();
        if (GetLastError() == ERROR_NOT_SAME_DEVICE && CopyThenDelete(handle.get(), facts, target)) return Gone();
        return {};
    case RemoveMode::RecycleBin: break;
    }
    if (FileIsInUse(path)) return Outcome(RemoveOutcome::StillThere);
    return CheckedOnDisk(path, RecycleByPath(path));
}

RemoveResult RemoveListedEmptyFolder(const std::wstring &path, RemoveMode mode, const std::wstring &moveFolder) {
    const std::wstring folder = WithoutTrailingBackslash(path);
    if (!FitForFileOperation(folder) || IsDriveRoot(folder)) return {};
    if (mode == RemoveMode::MoveToFolder && !UsableMoveFolder(moveFolder)) return {};
    UniqueFile handle = OpenListed(folder, (mode == RemoveMode::RecycleBin ? 0 : DELETE) | FILE_LIST_DIRECTORY);
    if (!handle) return Outcome(UnopenedOutcome(GetLastError()));
    const HandleFacts facts = FactsOf(handle.get());
    if (!facts.ok || !facts.folder || facts.reparsePoint || !HandleResolvesTo(handle.get(), folder)) return {};

    if (mode == RemoveMode::DeletePermanently) {
        // The platform deletes a folder only while it is empty: no second look is needed.
        if (DeleteThrough(handle.get(), facts)) return Gone();
        return Outcome(GetLastError() == ERROR_DIR_NOT_EMPTY ? RemoveOutcome::StillThere : RemoveOutcome::Failed);
    }
    if (FolderHoldsAnything(handle.get())) return Outcome(RemoveOutcome::StillThere);
    if (mode == RemoveMode::RecycleBin) return CheckedOnDisk(folder, RecycleByPath(folder));

    const std::wstring destination = WithoutTrailingBackslash(moveFolder) + L"\\" + NameOf(folder);
    if (!IsDirectoryPath(destination)) {
        if (RenameThrough(handle.get(), destination)) return Gone();
        if (GetLastError() != ERROR_NOT_SAME_DEVICE || !CreateDirectoryW(destination.c_str(), nullptr)) return {};
    }
    // Its place in the destination is there (its entries were moved into it, or it was made on the other
    // volume): the empty folder itself is no longer needed.
    if (DeleteThrough(handle.get(), facts)) return Gone();
    return Outcome(GetLastError() == ERROR_DIR_NOT_EMPTY ? RemoveOutcome::StillThere : RemoveOutcome::Failed);
}

ListedTreeResult RemoveListedTree(const std::wstring &folderPath, const std::vector<ListedEntry> &entries,
                                  RemoveMode mode, const std::wstring &moveFolder) {
    ListedTreeResult result;
    result.entries.assign(entries.size(), RemoveOutcome::Failed);
    const std::wstring folder = WithoutTrailingBackslash(folderPath);
    if (!FitForFileOperation(folder) || IsDriveRoot(folder)) return result;
    if (mode == RemoveMode::MoveToFolder && !UsableMoveFolder(moveFolder)) return result;
    {
        UniqueFile handle = OpenListed(folder, 0);
        if (!handle) {
            const RemoveOutcome outcome = UnopenedOutcome(GetLastError());
            result.folder.outcome = outcome;
            if (outcome == RemoveOutcome::NotFound) result.entries.assign(entries.size(), outcome);
            return result;
        }
        const HandleFacts facts = FactsOf(handle.get());
        if (!facts.ok || !facts.folder || facts.reparsePoint || !HandleResolvesTo(handle.get(), folder)) return result;
    }
    const std::wstring prefix = folder + L"\\";
    auto below = [&](const ListedEntry &entry) {
        return entry.path.size() > prefix.size() && EqualsNoCase(entry.path.substr(0, prefix.size()), prefix);
    };
    // When moving, "folder\a\b.tmp" goes to "moveFolder\<folder's name>\a\b.tmp".
    const std::wstring moveRoot =
        mode == RemoveMode::MoveToFolder ? WithoutTrailingBackslash(moveFolder) + L"\\" + NameOf(folder) : L"";
    const std::wstring moveBase = WithoutTrailingBackslash(moveFolder);
    auto destinationOf = [&](const std::wstring &path) -> std::wstring {
        if (moveRoot.empty()) return {};
        const std::wstring destination =
            moveRoot + path.substr(folder.size(), path.find_last_of(L'\\') - folder.size());
        for (size_t at = moveBase.size(); (at = destination.find(L'\\', at + 1)) != std::wstring::npos;)
            CreateDirectoryW(destination.substr(0, at).c_str(), nullptr);
        CreateDirectoryW(destination.c_str(), nullptr);
        return destination;
    };
    auto tally = [&](RemoveOutcome outcome) {
        if (outcome == RemoveOutcome::Removed)
            ++result.folder.removed;
        else if (outcome != RemoveOutcome::NotFound)
            ++result.folder.kept;
    };

    std::vector<size_t> folders;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!below(entries[i])) continue;
        if (entries[i].isFolder) {
            folders.push_back(i);
            continue;
        }
        result.entries[i] = RemoveListedFile(entries[i].path, mode, destinationOf(entries[i].path)).outcome;
        tally(result.entries[i]);
    }
    // Deeper folders first: each is tried once the folders below it have gone.
    std::stable_sort(folders.begin(), folders.end(), [&](size_t a, size_t b) {
        return std::count(entries[a].path.begin(), entries[a].path.end(), L'\\') >
               std::count(entries[b].path.begin(), entries[b].path.end(), L'\\');
    });
    for (size_t i : folders) {
        result.entries[i] = RemoveListedEmptyFolder(entries[i].path, mode, destinationOf(entries[i].path)).outcome;
        tally(result.entries[i]);
    }
    const RemoveResult self = RemoveListedEmptyFolder(folder, mode, moveRoot.empty() ? L"" : moveFolder);
    result.folder.outcome = self.outcome;
    result.folder.removed += self.removed;
    return result;
}

RemoveOutcome RemoveLinkItself(const std::wstring &path) {
    if (!FitForFileOperation(path) || IsDriveRoot(path)) return RemoveOutcome::Failed;
    // Deleted only through a handle that is the link itself. Where the platform opens the target in its
    // place (Wine on a link made outside it, whose handle shows no reparse point), deleting through the
    // path or the handle would delete what the link points at: such a link is kept.
    UniqueFile handle = OpenListed(path, DELETE);
    if (!handle) return UnopenedOutcome(GetLastError());
    const HandleFacts facts = FactsOf(handle.get());
    if (!facts.ok || !facts.reparsePoint) return RemoveOutcome::Failed;
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition, sizeof(disposition))
               ? RemoveOutcome::Removed
               : RemoveOutcome::Failed;
}

} // namespace nv
