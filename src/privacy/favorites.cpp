/*
 * Lists, deletes and copies the files of a Favorites folder through the tree walker, which never
 * enters a reparse point. Trimmed and Below give the path checks: deletion touches only paths
 * strictly inside the folder, and a copy refuses a resolved destination equal to or inside its
 * source. Results come back as counts and path lists for the caller to report.
 */
#include "privacy/favorites.h"
#include "app/text_format.h"
#include "platform/file_removal.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/tree_walk.h"
#include <shlobj.h>

namespace nv {

namespace {

// Keeps at least three characters, so "C:\" stays whole while "C:\Fav\\" becomes "C:\Fav".
std::wstring Trimmed(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    return path;
}

// The path lies strictly below the folder (both as given, compared without letter case).
bool Below(const std::wstring &path, const std::wstring &folder) {
    // The path needs a backslash right after the folder part and at least one character after
    // that. With folder "C:\F", "C:\F\a" qualifies, while "C:\Fa" and "C:\F\" do not.
    return path.size() > folder.size() + 1 && path[folder.size()] == L'\\' &&
           EqualsNoCase(std::wstring_view(path).substr(0, folder.size()), folder);
}

} // namespace

std::wstring FavoritesFolder() {
    return SpecialFolderPath(CSIDL_FAVORITES);
}

std::vector<FavoriteRow> ListFavorites(const std::wstring &folder) {
    std::vector<FavoriteRow> rows;
    if (folder.empty()) return rows;
    WalkOptions options;
    options.pathLengthRule = false;
    WalkTree(folder, options, [&](const WalkEntry &entry) {
        // A reparse point is neither entered nor listed.
        if (entry.IsReparsePoint()) return WalkAction::SkipFolder;
        if (!entry.IsFolder() && !EqualsNoCase(entry.name, L"desktop.ini"))
            rows.push_back(
                {std::wstring(entry.name), ListDateText(entry.lastWriteTime, ListDate::DayFirst), entry.path});
        return WalkAction::Continue;
    });
    return rows;
}

FavoritesRemoval DeleteFavorites(const std::vector<std::wstring> &paths, const std::wstring &folder) {
    FavoritesRemoval result;
    const std::wstring base = Trimmed(folder);
    for (const std::wstring &path : paths) {
        // A path outside the trimmed folder, or any path when the folder is empty, is kept without
        // a removal attempt.
        const RemoveOutcome outcome = base.empty() || !Below(path, base)
                                          ? RemoveOutcome::Failed
                                          : RemoveListedFile(path, RemoveMode::RecycleBin, L"").outcome;
        // NotFound counts as removed, since the file is gone either way.
        if (outcome == RemoveOutcome::Removed || outcome == RemoveOutcome::NotFound)
            ++result.removed;
        else
            result.kept.push_back(path);
    }
    return result;
}

FolderCopy CopyFolderInto(const std::wstring &sourcePath, const std::wstring &destinationPath) {
    FolderCopy result;
    const std::wstring source = Trimmed(sourcePath), destination = Trimmed(destinationPath);
    const size_t slash = source.find_last_of(L'\\');
    const std::wstring name = slash == std::wstring::npos ? L"" : source.substr(slash + 1);
    // For example, "C:\Fav" into "D:\Out" gives "D:\Out\Fav".
    result.target = destination + L"\\" + name;
    // Judged where both really are: a copy into the source itself would copy what it is making.
    const std::wstring realSource = Trimmed(ResolvedPath(source)), realDestination = Trimmed(ResolvedPath(destination));
    const DWORD attributes = GetFileAttributesW(source.c_str());
    const bool plainFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                             !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    // Any of these checks ends the copy with the target as its only failure; a target folder that
    // already exists is accepted.
    if (name.empty() || !plainFolder || realSource.empty() || realDestination.empty() ||
        !IsDirectoryPath(destination) || EqualsNoCase(realDestination, realSource) ||
        Below(realDestination, realSource) ||
        (!CreateDirectoryW(result.target.c_str(), nullptr) && !IsDirectoryPath(result.target))) {
        result.failed.push_back(result.target);
        return result;
    }
    WalkOptions options;
    options.pathLengthRule = false;
    const WalkEnd end = WalkTree(source, options, [&](const WalkEntry &entry) {
        if (entry.IsReparsePoint()) {
            result.links.push_back(entry.path);
            return WalkAction::SkipFolder;
        }
        // The source prefix is swapped for the target, so "C:\Fav\a\b.url" becomes
        // "D:\Out\Fav\a\b.url".
        const std::wstring target = result.target + entry.path.substr(source.size());
        if (entry.IsFolder()) {
            if (CreateDirectoryW(target.c_str(), nullptr) || IsDirectoryPath(target)) return WalkAction::Continue;
            result.failed.push_back(entry.path);
            // A folder that cannot be made is skipped together with its contents.
            return WalkAction::SkipFolder;
        }
        // The TRUE argument makes an existing target file fail the copy, and ERROR_FILE_EXISTS
        // sorts that case into existing instead of failed.
        if (CopyFileW(entry.path.c_str(), target.c_str(), TRUE))
            ++result.copied;
        else if (GetLastError() == ERROR_FILE_EXISTS)
            result.existing.push_back(entry.path);
        else
            result.failed.push_back(entry.path);
        return WalkAction::Continue;
    });
    // A walk that stops early adds the source itself to failed.
    if (end != WalkEnd::Completed) result.failed.push_back(source);
    return result;
}

} // namespace nv
