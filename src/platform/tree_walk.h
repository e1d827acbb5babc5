// The safe folder walker: breadth-first, each folder listed once, never through a reparse point.
// Every tool that walks folders (junk files, duplicates, privacy traces, the install monitor, the shredder)
// goes through WalkTree, so that none of them can reach through a junction, a directory link or a mount
// point into a folder the user never chose.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <string_view>

namespace nv {

// The path length rule of the scans: a child path is formed only when
// length(parent) + length(name) + 4 < kScanPathLimit; longer entries are skipped silently.
constexpr size_t kScanPathLimit = 260;
inline bool ChildPathAllowed(size_t cchParent, size_t cchName) {
    return cchParent + cchName + 4 < kScanPathLimit;
}

struct WalkEntry {
    const std::wstring &folder; // the folder being listed, without a trailing backslash
    std::wstring_view name;
    const std::wstring &path; // folder + "\" + name
    DWORD attributes;
    ULONGLONG size;
    FILETIME creationTime;
    FILETIME lastAccessTime;
    FILETIME lastWriteTime;
    size_t depth; // 0 for the entries of the start folder

    bool IsFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    // Junctions, directory links and mount points: reported, never descended into.
    bool IsReparsePoint() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
};

enum class WalkAction {
    Continue,   // a folder entry is queued and listed later
    SkipFolder, // a folder entry is not queued (same as Continue for a file)
    Stop,       // the walk ends at once
};

enum class WalkEnd {
    Completed,
    Stopped,     // the visitor returned Stop or the stop test answered true
    RootRefused, // the start folder is missing, not a folder, or a reparse point
};

struct WalkOptions {
    bool pathLengthRule = true; // skip entries whose path would break the scan path limit
    // Asked before each folder is listed; true ends the walk.
    std::function<bool()> stopRequested;
    // Told about each folder just before it is listed (the start folder with depth 0, its subfolders 1, ...).
    std::function<void(const std::wstring &folder, size_t depth)> listing;
};

using WalkVisitor = std::function<WalkAction(const WalkEntry &entry)>;

// Walks everything below `root` breadth-first. The start folder itself is not reported. "." and ".." are
// never reported. A folder that cannot be listed (vanished, access denied) yields nothing and the walk
// goes on. `root` may be a drive given as "C:" or "C:\"; one trailing backslash is dropped.
WalkEnd WalkTree(const std::wstring &root, const WalkOptions &options, const WalkVisitor &visit);

// Lists one folder (not its subfolders) through the same rules; returns false when it cannot be listed.
bool ListFolder(const std::wstring &folder, const WalkVisitor &visit, bool pathLengthRule = true);

// The folders a walk over whole drives or user-chosen trees does not enter: "LCU", "winsxs", and names
// holding "recycle", "norvane", "systemindex" or "prefetch" (any letter case).
bool SkippedInDriveWalk(std::wstring_view name);
// "LCU" and "winsxs" (any letter case): names those walks pass over even as files.
bool SkippedAlways(std::wstring_view name);

// True for "C:" and "C:\".
bool IsDriveRoot(const std::wstring &path);

} // namespace nv
