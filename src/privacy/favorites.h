// The favorites manager: the files of the Favorites folder listed at every depth, deleted to the Recycle Bin,
// and the folder copied out (export) or another folder copied in (import). No window here: the page shows
// the rows and what each command reports.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace nv {

// The user's Favorites folder; empty when the system names none.
std::wstring FavoritesFolder();

struct FavoriteRow {
    std::wstring name;
    std::wstring time; // last-write time, "dd.mm.yyyy hh:mm" in local time
    std::wstring path;
};
// Every file below the folder, breadth-first, except "desktop.ini" in any letter case; a directory link is
// neither entered nor listed.
std::vector<FavoriteRow> ListFavorites(const std::wstring &folder);

struct FavoritesRemoval {
    size_t removed = 0;
    std::vector<std::wstring> kept; // paths still there: in use, no longer what was listed, outside the folder
};
// Moves each listed file to the Recycle Bin (where there is none usable, the platform asks before deleting
// it for good). Only files below `folder` are taken, each only while it is still itself.
FavoritesRemoval DeleteFavorites(const std::vector<std::wstring> &paths, const std::wstring &folder);

struct FolderCopy {
    std::wstring target;                // the copy: the destination + "\" + the source folder's name
    size_t copied = 0;                  // files copied
    std::vector<std::wstring> failed;   // paths below the source that were not copied, or the target when it
                                        // could not be made (or would lie inside the source)
    std::vector<std::wstring> existing; // files the target already had: never overwritten
    std::vector<std::wstring> links;    // directory links below the source: not followed, not copied
    bool Complete() const { return failed.empty() && existing.empty(); }
};
// Copies `source` with everything below it into `destination` (which must exist), through the safe walker.
// Export copies the Favorites folder into a chosen folder; import a chosen folder into the Favorites folder.
FolderCopy CopyFolderInto(const std::wstring &source, const std::wstring &destination);

} // namespace nv
