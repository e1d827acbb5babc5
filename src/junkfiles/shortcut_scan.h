// The broken-shortcut scan engine: walks start folders (the user's shell folders or the chosen drives) with
// the safe tree walker, opens every shortcut file ("*.lnk") found below them through the shell's link
// object and reports those whose target on a fixed drive no longer exists. Rows and status texts go to a
// sink; the page's ScanState is polled at fixed points. No window is touched here.
#pragma once
#include "app/scan_state.h"
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace nv {

struct ShortcutRow {
    std::wstring path;   // the shortcut file
    std::wstring target; // the target it names, in its short form when the platform gives one
    FILETIME lastWrite{};
};

// What one scan works from: a copy taken before the worker starts, so the worker reads no shared table.
struct ShortcutScanRequest {
    std::vector<std::wstring> roots; // start folders in order: shell folders, or drives as "C:"
    std::wstring fixedDrives;        // upper-case letters of the fixed drives (and the system drive)
};

struct ShortcutScanSink {
    std::function<void(const std::wstring &folder)> status; // the folder being searched
    std::function<void(ShortcutRow &&row)> row;             // one broken shortcut
    std::function<void()> outOfMemory;                      // a walk could not grow: its start folder was abandoned
};

struct ShortcutScanTotals {
    size_t rows = 0;
    bool stopped = false;
};

// The start folders of the shell-folder search that resolve on this system, in the order searched: the
// desktop, the Start menu, the recent items and the roaming application data.
std::vector<std::wstring> ShortcutShellFolders();

// Runs the scan on the calling thread (COM is initialised for it here). The state is only read: the
// caller sets it back to Idle once it has shown the end of the scan.
ShortcutScanTotals RunShortcutScan(const ShortcutScanRequest &request, const ScanState &state,
                                   const ShortcutScanSink &sink);

// What one shortcut file says about its target.
enum class ShortcutVerdict {
    Broken,     // the target lies on a fixed drive and is gone
    Fine,       // the target is there
    NotChecked, // no file-system target (a shell item), a relative or network target, or one on a drive
                // that is not fixed: such shortcuts are never listed
    Unreadable, // not a shortcut the shell can load or resolve
};
struct ShortcutCheck {
    ShortcutVerdict verdict = ShortcutVerdict::Unreadable;
    std::wstring target;
};
// Checks one shortcut file. COM must be initialised on the calling thread.
ShortcutCheck CheckShortcut(const std::wstring &path, const std::wstring &fixedDrives);

} // namespace nv
