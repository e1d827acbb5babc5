// The file shredder: files overwritten with zeros over their whole length, flushed to the disk, and deleted
// when the user asks for it. No window here: the page runs this on its worker.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace nv {

struct ShredRow {
    std::wstring path;
    ULONGLONG size = 0;
    FILETIME lastWriteTime{}; // as listed: a shred checks it again
};

// The files at every depth below a folder, breadth-first, by the scans' path length rule. Links are neither
// entered nor listed (a file link made outside Windows looks like a plain file: it is left out too, since
// overwriting it would overwrite its target). Stops early when `stop` answers true.
std::vector<ShredRow> FilesBelow(const std::wstring &folder, const std::function<bool()> &stop = {});
// The same files handed over in batches of at most `batchRows` as the walk finds them; `batch` answers
// false to stop the walk.
void FilesBelow(const std::wstring &folder, size_t batchRows,
                const std::function<bool(std::vector<ShredRow> &&rows)> &batch);

enum class ShredOutcome {
    Shredded,    // overwritten, flushed and (when asked) deleted
    NotFound,    // the file is gone
    InUse,       // another program holds it: untouched
    Refused,     // read-only, access denied, a folder, a file with other hard links, or no longer the listed
                 // file: untouched
    WriteFailed, // a write or the flush failed, or the delete: the file stays
    Changed,     // its size or last-write time is no longer what was listed: untouched
};

// Tests look at the file through this hook after the overwrite is flushed and before it is deleted.
using ShredInspector = std::function<void(HANDLE file)>;
void SetShredInspector(ShredInspector inspector);

// Overwrites one listed file with zeros from its start over its whole length, flushes it, puts its time
// stamps back and, when `deleteAfter`, deletes it. The file is opened without sharing and without following
// a link at its end, and must still resolve to its own listed path.
ShredOutcome ShredFile(const std::wstring &path, bool deleteAfter);
// The same for a listed row, only while the file still has the size and last-write time it was listed with.
ShredOutcome ShredFile(const ShredRow &listed, bool deleteAfter);

} // namespace nv
