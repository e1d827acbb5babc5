// The junk-file scan engine: log files of the Windows folder, empty folders of the Start menus, of
// Program Files and of the Windows folder, the content of the junk folders, and the chosen drives searched
// with the file masks. It runs on a worker thread of its own; rows, status texts and progress go to a sink
// and the page's ScanState is polled at fixed points. No window is touched here.
#pragma once
#include "app/file_masks.h"
#include "app/scan_state.h"
#include "junkfiles/junk_rules.h"
#include "platform/file_removal.h"
#include "platform/tree_walk.h"
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

struct ResultRow {
    std::wstring label; // the mask that matched or the label of the step that found the item
    std::wstring path;
    bool isFolder = false;
    bool emptyFolder = false; // found by an empty-folder step: only the folder itself is ever removed
    ULONGLONG size = 0;       // files only
    FILETIME lastWrite{};
};

// System folders the steps start from; an empty one skips its step.
struct JunkScanFolders {
    std::wstring windows;
    std::wstring startMenu, commonStartMenu;
    std::wstring startup, commonStartup; // never reported as empty folders
    std::wstring programFiles;
};
JunkScanFolders ResolveJunkScanFolders();

// What one scan works from: a copy taken from the page before the worker starts.
struct JunkScanRequest {
    bool logFiles = false, startMenu = false, programFiles = false, winSystem = false, cleanDir = false;
    std::vector<JunkRule> masks, junkFolders, exclusions;
    std::vector<std::wstring> driveRoots; // ticked drives in list order, as "C:"
    JunkScanFolders folders;
};

struct JunkScanSink {
    std::function<void(int range)> begin;                    // progress runs 0 ... range
    std::function<void(std::vector<ResultRow> &&rows)> rows; // in order, in batches
    std::function<void(const std::wstring &path)> status;    // the path being examined
    std::function<void()> step;                              // one step or drive done
    std::function<void()> outOfMemory;                       // a walk could not grow: it was abandoned
};

struct JunkScanTotals {
    ULONGLONG bytes = 0; // sum of the file rows' sizes
    size_t rows = 0;
    bool stopped = false;
    bool failed = false; // the run could not be completed: what it found may be incomplete
};

// The scan the stored settings ask for: the SFOPTIONS steps, the masks, the ticked junk folders and the
// exclusions, over the given drives.
JunkScanRequest StoredJunkScanRequest(std::vector<std::wstring> driveRoots);
// What a removal of rows found with `scanExclusions` keeps: those, and the exclusions stored now.
std::vector<JunkRule> RemovalExclusions(std::vector<JunkRule> scanExclusions);

// Runs the scan; sets `state` to Idle when it ends, whether normally or at a stop request.
JunkScanTotals RunJunkScan(const JunkScanRequest &request, ScanState &state, const JunkScanSink &sink);

// ---- tests shared with the shortcut scan -----------------------------------------------------------

// A folder with no entries besides "." and ".."; one that cannot be listed is not empty.
bool FolderIsEmpty(const std::wstring &folder);
// Inside a junk folder, names holding "recycle", "norvane" or "systemindex" are passed over.
bool SkippedInJunkFolder(std::wstring_view name);

// Removes the items of result rows, exactly as they were listed, and calls `done` once for every row with
// what became of it. A row that an exclusion covers now is kept. A file row removes its file; an empty-folder
// row removes the folder only while it is still empty; a folder row of a junk folder removes the rows listed
// below it that are among `rows` (the caller hands them in together), then the folders left empty: files
// that appeared since, or that were never listed, stay. When moving, the files of a folder row keep their
// places below a folder of its name.
using RowOutcomeSink = std::function<void(size_t index, RemoveOutcome outcome)>;
void RemoveJunkRows(const std::vector<ResultRow> &rows, RemoveMode mode, const std::wstring &moveFolder,
                    const ExclusionSet &exclusions, const RowOutcomeSink &done);

} // namespace nv
