// Removal of listed items, one at a time: to the Recycle Bin, for good, or moved to a chosen folder.
//
// An item is removed only while it is still what was listed: it is opened without following a link at its
// end, and the path that handle resolves to must be the listed path itself. A junction or directory link
// that appears anywhere above the item after it was listed makes it resolve elsewhere, and it is refused.
// Deleting and moving act through that same handle, so nothing can be swapped in between the check and the
// removal. Nothing here ever hands a reparse point, or a folder that holds anything, to a recursive delete:
// a folder goes only once it is empty.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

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
    size_t kept = 0;    // listed entries below a folder that are still there
};

// The longest path handed to the platform's file operation.
constexpr size_t kRemovePathLimit = 1023;

RemoveMode RemoveModeFromSetting(int value); // anything unknown is the Recycle Bin

// Removes one file. Refused (Failed) when the path is too long, holds a wildcard, is a folder or a reparse
// point, does not resolve to itself, or when moving and the destination is not an existing folder. A file
// another program holds open is kept (StillThere). Moving never overwrites: a name taken in the destination
// becomes "name (2).ext".
RemoveResult RemoveListedFile(const std::wstring &path, RemoveMode mode, const std::wstring &moveFolder);

// Removes a listed folder while it is empty (StillThere when it holds anything). Moving it to a destination
// that already has a folder of its name merges it there: the empty folder is simply removed.
RemoveResult RemoveListedEmptyFolder(const std::wstring &path, RemoveMode mode, const std::wstring &moveFolder);

// One entry listed below a folder.
struct ListedEntry {
    std::wstring path;
    bool isFolder = false;
};
struct ListedTreeResult {
    RemoveResult folder;                // the folder itself; `removed` and `kept` count the entries too
    std::vector<RemoveOutcome> entries; // one per listed entry, in the order given
};
// Removes a listed folder together with the entries that were listed below it, and nothing else: each
// listed file, then each listed folder left empty (deepest first), then the folder itself when left empty.
// What appeared in it since, or was never listed, stays and keeps its folders. When moving, the entries keep
// their places below a folder of the folder's name in `moveFolder`. An entry that does not lie below the
// folder is refused.
ListedTreeResult RemoveListedTree(const std::wstring &folder, const std::vector<ListedEntry> &entries, RemoveMode mode,
                                  const std::wstring &moveFolder);

// The path of a file or folder as the platform resolves it (links followed), without the "\\?\" prefix;
// empty when it cannot be opened.
std::wstring ResolvedPath(const std::wstring &path);
std::wstring ResolvedPath(HANDLE handle);
// The path in its full form: made absolute, "." and ".." folded, "/" turned to "\", short (8.3) names
// expanded where the item exists. Empty when the path is not valid.
std::wstring FullLongPath(const std::wstring &path);
// True when the entry, opened without following a link at its end, resolves to its own full path. A file
// link made outside Windows looks like a plain file, and removing or moving it would remove or move the
// file it points at; a link above the entry redirects it elsewhere. Neither is itself.
bool ResolvesToItself(const std::wstring &path);
// The same test for an open handle and the path it was opened by.
bool HandleResolvesTo(HANDLE handle, const std::wstring &path);

// Whether another program holds the file open in a way that keeps it from being removed.
bool FileIsInUse(const std::wstring &path);

// Removes a link itself (a directory link, junction or file link), never what it points at and never
// anything below it: only through a handle opened on the link that shows it as a reparse point. A link the
// platform cannot open as itself (Wine opens the target of a link made outside it) is kept (Failed).
RemoveOutcome RemoveLinkItself(const std::wstring &path);

} // namespace nv
