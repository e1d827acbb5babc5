#include "platform/file_removal.h"
#include "platform/files.h"
#include "platform/handles.h"
#include <shellapi.h>
#include <vector>

namespace nv {

namespace {

// The file operation's path lists end with two NULs; a wildcard in a path would widen the operation to
// every name it matches, so such a path is never handed over.
bool FitForFileOperation(const std::wstring &path) {
    return !path.empty() && path.size() <= kRemovePathLimit && path.find_first_of(L"*?") == std::wstring::npos;
}

std::wstring DoubleNulList(const std::wstring &path) {
    std::wstring list = path;
    list.push_back(L'\0');
    list.push_back(L'\0');
    return list;
}

// A name not yet taken in `folder`: "name.ext", then "name (2).ext", "name (3).ext", ...
std::wstring FreeNameIn(const std::wstring &folder, const std::wstring &name) {
    std::wstring target = folder + L"\\" + name;
    if (!PathExists(target)) return target;
    const size_t dot = name.find_last_of(L'.');
    const std::wstring stem = dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
    const std::wstring extension = stem.size() == name.size() ? L"" : name.substr(dot);
    for (int n = 2; n < 10000; ++n) {
        target = folder + L"\\" + stem + L" (" + std::to_wstring(n) + L")" + extension;
        if (!PathExists(target)) return target;
    }
    return {};
}

int RunFileOperation(const std::wstring &path, RemoveMode mode, const std::wstring &target) {
    const std::wstring from = DoubleNulList(path);
    const std::wstring to = DoubleNulList(target);
    SHFILEOPSTRUCTW operation{};
    operation.pFrom = from.c_str();
    switch (mode) {
    case RemoveMode::RecycleBin:
        // Where the platform cannot recycle an item it asks before destroying it for good, rather than
        // deleting it silently.
        operation.wFunc = FO_DELETE;
        operation.fFlags = FOF_ALLOWUNDO | FOF_WANTNUKEWARNING | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
        break;
    case RemoveMode::DeletePermanently:
        operation.wFunc = FO_DELETE;
        operation.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
        break;
    case RemoveMode::MoveToFolder:
        operation.wFunc = FO_MOVE;
        operation.pTo = to.c_str();
        operation.fFlags = FOF_NOCONFIRMATION | FOF_RENAMEONCOLLISION | FOF_SILENT | FOF_NOERRORUI;
        break;
    }
    return SHFileOperationW(&operation);
}

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool RemoveEmptyFolder(const std::wstring &path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return RemoveDirectoryW(path.c_str()) != 0;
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

bool OpensAsItself(const std::wstring &path) {
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return false;
    std::wstring folder = ResolvedPath(path.substr(0, slash == 2 ? 3 : slash));
    const std::wstring self = ResolvedPath(path);
    if (folder.empty() || self.empty()) return false;
    if (folder.back() != L'\\') folder.push_back(L'\\');
    folder.append(path, slash + 1);
    return CompareStringOrdinal(folder.c_str(), -1, self.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool FileIsInUse(const std::wstring &path) {
    UniqueFile file(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return !file && GetLastError() == ERROR_SHARING_VIOLATION;
}

RemoveResult RemoveListedFile(const std::wstring &path, RemoveMode mode, const std::wstring &moveFolder) {
    RemoveResult result;
    if (!FitForFileOperation(path)) return result;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (IsMissing(GetLastError())) result.outcome = RemoveOutcome::NotFound;
        return result;
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT) || !OpensAsItself(path)) return result;
    std::wstring target;
    if (mode == RemoveMode::MoveToFolder) {
        // Without an existing destination folder a move would rename the file to the folder's name.
        if (moveFolder.empty() || !IsDirectoryPath(moveFolder)) return result;
        std::wstring folder = moveFolder;
        if (folder.back() == L'\\') folder.pop_back();
        target = FreeNameIn(folder, path.substr(path.find_last_of(L'\\') + 1));
        if (!FitForFileOperation(target)) return result;
    }
    if (FileIsInUse(path)) {
        result.outcome = RemoveOutcome::StillThere;
        return result;
    }
    const int status = RunFileOperation(path, mode, target);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        result.outcome = RemoveOutcome::Removed;
        result.removed = 1;
    } else {
        result.outcome = status == 0 ? RemoveOutcome::StillThere : RemoveOutcome::Failed;
    }
    return result;
}

RemoveResult RemoveListedFolder(const std::wstring &path, RemoveMode mode, const std::wstring &moveFolder,
                                const ListedEntryTest &wouldList) {
    RemoveResult result;
    if (!FitForFileOperation(path) || IsDriveRoot(path)) return result;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (IsMissing(GetLastError())) result.outcome = RemoveOutcome::NotFound;
        return result;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !OpensAsItself(path))
        return result;

    std::vector<std::wstring> files, folders;
    WalkTree(path, {}, [&](const WalkEntry &entry) {
        if (entry.IsReparsePoint() || !wouldList(entry)) {
            ++result.kept;
            return WalkAction::SkipFolder;
        }
        (entry.IsFolder() ? folders : files).push_back(entry.path);
        return WalkAction::Continue;
    });
    for (const std::wstring &file : files) {
        const RemoveResult one = RemoveListedFile(file, mode, moveFolder);
        if (one.outcome == RemoveOutcome::Removed)
            ++result.removed;
        else if (one.outcome != RemoveOutcome::NotFound)
            ++result.kept;
    }
    // Breadth-first order puts every folder before its subfolders: backwards, each is tried after them.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        if (RemoveEmptyFolder(*it)) ++result.removed;
    if (RemoveEmptyFolder(path)) {
        ++result.removed;
        result.outcome = RemoveOutcome::Removed;
    } else {
        result.outcome = PathExists(path) ? RemoveOutcome::StillThere : RemoveOutcome::Removed;
    }
    return result;
}

} // namespace nv
