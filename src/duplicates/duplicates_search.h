// The duplicate search: files of equal size whose whole content is equal, found in the chosen folders and
// their subfolders. No windows here: the page hands in a request and a sink and runs this on its worker.
//
// A file is searched once, whatever reaches it: a folder listed twice, or inside another listed folder, is
// dropped; two paths of one file (hard links, a file link, a folder reached through two drive letters) count
// as that one file, never as a copy of itself; the walk never enters a junction or directory link. Only files sharing a
// size are opened, each once: the members of a size group are read side by side, block by block, and split wherever
// their bytes differ, so a group is made only of files whose every byte is equal. The CRC-32 of a group names it in the
// list and decides nothing.
#pragma once
#include "app/scan_state.h"
#include "platform/file_removal.h"
#include <windows.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nv::dup {

struct DuplicateFile {
    std::wstring folder; // the folder as searched, without a trailing backslash
    std::wstring name;
    ULONGLONG size = 0;
    FILETIME lastWriteTime{}; // as the search saw it; removal checks it again
    std::wstring Path() const { return folder + L"\\" + name; }
};

struct DuplicateGroup {
    std::wstring checksum;              // CRC-32 of the content, "%X"
    std::vector<DuplicateFile> members; // two or more, in the order they were found
};

struct DuplicateSearchRequest {
    std::vector<std::wstring> folders; // the ticked folder rows, in list order
    ULONGLONG minimumSize = 0;         // smaller files are not considered; empty files never are
};

// Why a listed folder took no part.
enum class DroppedReason { Missing, Repeated, Nested };
struct DroppedFolder {
    std::wstring folder;
    DroppedReason reason;
};

// The steps the page shows: 1 sizes, 2 duplicated sizes, 3 candidates, 7 content comparison, 8 grouping,
// 9 end (4 to 6, the sample stages of a two-pass search, are passed by: the comparison reads each file once).
enum SearchStep {
    StepSizes = 1,
    StepDuplicateSizes = 2,
    StepCandidates = 3,
    StepContent = 7,
    StepGroups = 8,
    StepEnd = 9
};

struct DuplicateSearchTotals {
    bool stopped = false;
    size_t items = 0;          // entries seen by the walk
    size_t duplicateSizes = 0; // sizes held by two or more files
    size_t candidates = 0;     // files sharing a size
    size_t sameFile = 0;       // further paths of a file already found (hard links): not copies
    size_t unreadable = 0;     // candidates that could not be opened or read, or changed while searched
    size_t groups = 0;
    size_t groupedFiles = 0;
    std::vector<DroppedFolder> dropped;
};

struct DuplicateSearchSink {
    std::function<void(int step, size_t itemCount)> step; // a step begins; itemCount: its items (0: unknown)
    std::function<void(size_t item)> progress;            // item index within the step, now and then
    // Called once with the totals of steps 1 to 3 (for the step texts).
    std::function<void(const DuplicateSearchTotals &)> counted;
};

// The folders a search walks, in list order: blank, missing and non-folder rows are dropped, and so is a
// folder that repeats one kept before it or lies inside another listed folder (a link above a folder is
// followed to tell).
std::vector<std::wstring> SearchRoots(const std::vector<std::wstring> &folders, std::vector<DroppedFolder> *dropped);

// Runs the search. `state` is polled throughout; once it is StopRequested the search ends with no groups.
// Groups come in the order of their first member's discovery.
DuplicateSearchTotals RunDuplicateSearch(const DuplicateSearchRequest &request, ScanState &state,
                                         const DuplicateSearchSink &sink, std::vector<DuplicateGroup> &groups);

// Standard CRC-32 (IEEE 802.3, reflected), continued from `crc` (start with 0); and its "%X" text.
uint32_t Crc32(uint32_t crc, const void *data, size_t cb);
std::wstring Crc32Text(uint32_t crc);

// The minimum size typed in the options: leading spaces skipped, then decimal digits up to the first other
// character. Text that does not start with a digit (a negative number too) counts as 0; a number too large
// for a 64-bit size counts as the largest size, so that nothing is considered.
ULONGLONG ParseMinimumSize(const std::wstring &text);

// Removal of one listed file, only while it is what the search saw: the same size and last-write time. When
// copies of it are to be kept (`keptCopies`, the rows of its group that stay), it is removed only while one of
// them is still there as the search saw it, is another file and holds the same bytes: removing a copy never
// removes the last one (NoCopyKept, and the file stays).
enum class DuplicateRemoval { Removed, AlreadyGone, Changed, NoCopyKept, Failed };
DuplicateRemoval RemoveDuplicateFile(const DuplicateFile &file, RemoveMode mode, const std::wstring &moveFolder,
                                     const std::vector<DuplicateFile> &keptCopies = {});

// True when the chosen rows take every listed row of some group: `rowGroups` holds the group of each row
// still listed, `chosen` whether that row is to be removed.
bool TakesWholeGroup(const std::vector<size_t> &rowGroups, const std::vector<bool> &chosen);

} // namespace nv::dup
