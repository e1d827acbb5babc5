// Removal of listed items, one at a time: to the Recycle Bin, for good, or moved to a chosen folder.
// Nothing here ever hands a reparse point, or a folder that holds anything but what was listed, to a
// recursive delete: a folder is emptied entry by entry and removed only when it is left empty.
#pragma once
#include "platform/tree_walk.h"
#include <functional>
#include <string>

namespace nv {

// Values as stored in SFOPTIONS/Remove.
enum class RemoveMode { RecycleBin = 1, DeletePermanently = 2, MoveToFolder = 3 };

// What became of one item.
enum class RemoveOutcome {
    Removed,    // it is gone from where it was (recycled, deleted or moved)
    NotFound,   // it was already gone
    StillThere, // it is kept: in use, or (a folder) it still holds what was not to be removed
    Failed,     // refused or failed: the item is untouched
};

struct RemoveResult {
    RemoveOutcome outcome = RemoveOutcome::Failed;
    size_t removed = 0; // files and folders removed (the item itself included)
    size_t kept = 0;    // entries left in place below a folder
};

// The longest path handed to the platform's file operation.
constexpr size_t kRemovePathLimit = 1023;

RemoveMode RemoveModeFromSetting(int value); // anything unknown is the Recycle Bin

// Removes one file. Refused (Failed) when the path is too long, holds a wildcard, is a folder or a reparse
// point, or when moving and the destination is not an existing folder. A file another program holds open
// is kept (StillThere). Moving never overwrites: a name taken in the destination becomes "name (2).ext".
RemoveResult RemoveListedFile(const std::wstring &path, RemoveMode mode, const std::wstring &moveFolder);

// Removes a listed folder: first the entries below it that `wouldList` accepts (files one by one through
// RemoveListedFile; subfolders it accepts are entered, others are left with all they hold), then every
// folder that was left empty, the listed folder last. Reparse points below it are never entered and never
// removed. A reparse point given as the folder itself is refused.
using ListedEntryTest = std::function<bool(const WalkEntry &entry)>;
RemoveResult RemoveListedFolder(const std::wstring &path, RemoveMode mode, const std::wstring &moveFolder,
                                const ListedEntryTest &wouldList);

// The path of a file or folder as the platform resolves it (links followed), without the "\\?\" prefix;
// empty when it cannot be opened.
std::wstring ResolvedPath(const std::wstring &path);
std::wstring ResolvedPath(HANDLE handle);
// True when the entry opens as itself: its resolved path is its folder's resolved path and its own name.
// A file link made outside Windows looks like a plain file, and removing or moving it would remove or move
// the file it points at; such an entry is not itself.
bool OpensAsItself(const std::wstring &path);

// Whether another program holds the file open in a way that keeps it from being removed.
bool FileIsInUse(const std::wstring &path);

} // namespace nv
