// The free-space wipe: the free space of a drive filled with pattern-written temporary files (zeros, then
// 0xFF, then pseudo-random bytes over every chunk), so that what deleted files left on the disk is
// overwritten. The files are created delete-on-close in the drive's root: they vanish when the wipe ends, is
// stopped, or the program is ended, and the drive's free space comes back.
#pragma once
#include "app/scan_state.h"
#include <windows.h>
#include <functional>
#include <string>
#include <string_view>

namespace nv {

// The wipe's files in the drive's root: "Norvane free-space wipe 000001.tmp", numbered from 1. A name no
// user file has, so that only files of exactly such a name are ever removed as the wipe's.
std::wstring WipeFileName(unsigned number);
bool IsWipeFileName(std::wstring_view name);

// Removes what a wipe that did not end (a power loss) left in a drive's root: files of the wipe's names that
// have no other name (a hard link is another file's name too). Returns how many went.
size_t RemoveWipeLeftovers(const std::wstring &root);
// The same in the root of every drive of the drive table that answered; called once at the program's start.
void RemoveInterruptedWipes();

// Writes `length` bytes three times over the same place from the file pointer (zeros, 0xFF, pseudo-random),
// in blocks of 65,536 bytes, each pass flushed to the disk before the next. A failed write or flush, or a
// write that takes fewer bytes than asked, is a failure (what was taken is flushed all the same); on
// success the file pointer ends after the chunk. `lastPass` gets the bytes the last pass tried wrote (on a
// failure: what the disk took of the failing pass), `total` every byte written.
bool PatternWrite(HANDLE file, ULONGLONG length, ULONGLONG *lastPass = nullptr, ULONGLONG *total = nullptr);

enum class WipeEnd {
    Done,         // both phases ran; the free space was filled
    Partial,      // both phases ran, yet free space was left: no further file could grow or be made
    Stopped,      // a stop request was seen
    NoDrive,      // the drive could not be queried
    Quota,        // the user's free space is limited by a quota: a fill would not reach the whole disk
    CreateFailed, // the first file could not be made (read-only drive, no room for it)
};

struct WipeTotals {
    WipeEnd end = WipeEnd::NoDrive;
    ULONGLONG freeAtStart = 0;
    ULONGLONG filled = 0;       // bytes of free space filled by the wipe's files: what was really overwritten
    ULONGLONG leftFree = 0;     // free bytes left while the files held their space
    ULONGLONG bytesWritten = 0; // every byte written, all passes
};

// Wipes the free space of the drive whose root is given ("X:\"). Leftovers of an earlier wipe that did not end
// (its files in the root) are removed first. `progress` gets 0 ... 100 as the first phase fills the drive;
// `state` is polled before every chunk.
// A file that reaches the largest size a file may have on the drive is kept and the wipe goes on with
// another, until the drive is full.
WipeTotals RunFreeSpaceWipe(const std::wstring &root, ScanState &state, const std::function<void(int)> &progress);

// The share of the free space at the start that was overwritten, 0 ... 100 (cut, not rounded).
int OverwrittenPercent(const WipeTotals &totals);
// What the page tells at the end of a wipe of `drive` ("W:"): overwritten, the share when only a part was,
// stopped, or not wiped.
std::wstring WipeEndText(const WipeTotals &totals, const std::wstring &drive);

} // namespace nv
