// The free-space wipe: the free space of a drive filled with pattern-written temporary files (zeros, then
// 0xFF, then pseudo-random bytes over every chunk), so that what deleted files left on the disk is
// overwritten. The files are created delete-on-close in the drive's root: they vanish when the wipe ends, is
// stopped, or the program is ended, and the drive's free space comes back.
#pragma once
#include "app/scan_state.h"
#include <windows.h>
#include <functional>
#include <string>

namespace nv {

// The names of the wipe's files in the drive's root.
inline constexpr wchar_t kWipeFileName[] = L"SWAPFILE";
inline constexpr wchar_t kWipeTailFileName[] = L"SWAPFILES";

// Writes `length` bytes three times over the same place from the file pointer (zeros, 0xFF, pseudo-random),
// in blocks of 65,536 bytes. A failed write, or one that takes fewer bytes than asked, is a failure; on
// success the file pointer ends after the chunk. `lastPass` gets the bytes the last pass tried wrote (on a
// failure: what the disk took of the failing pass), `total` every byte written.
bool PatternWrite(HANDLE file, ULONGLONG length, ULONGLONG *lastPass = nullptr, ULONGLONG *total = nullptr);

enum class WipeEnd {
    Done,         // both phases ran; the free space was filled
    Stopped,      // a stop request was seen
    NoDrive,      // the drive could not be queried
    Quota,        // the user's free space is limited by a quota: a fill would not reach the whole disk
    CreateFailed, // the first file could not be made (read-only drive, no room for it)
};

struct WipeTotals {
    WipeEnd end = WipeEnd::NoDrive;
    ULONGLONG freeAtStart = 0;
    ULONGLONG filled = 0;       // bytes of free space filled by both files
    ULONGLONG bytesWritten = 0; // every byte written, all passes
};

// Wipes the free space of the drive whose root is given ("X:\"). Leftovers of an earlier wipe that did not end
// (its files in the root) are removed first. `progress` gets 0 ... 100 as the first phase fills the drive;
// `state` is polled before every chunk.
WipeTotals RunFreeSpaceWipe(const std::wstring &root, ScanState &state, const std::function<void(int)> &progress);

} // namespace nv
