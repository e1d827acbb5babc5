#include "junkfiles/shortcut_scan.h"
#include "junkfiles/junk_scan.h"
#include "platform/file_removal.h"
#include "platform/files.h"
#include "platform/shell_link.h"
#include "platform/tree_walk.h"
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <new>
#include <unordered_set>

namespace nv {

namespace {

constexpr wchar_t kShortcutMask[] = L"*.lnk";

// Only a full path on a fixed drive can be tested: a network target may be unreachable for a while, a
// removable or optical drive may have another medium in it, and a relative path would be looked up in
// whatever folder this program happens to be in.
bool OnFixedDriveOf(const std::wstring &target, const std::wstring &fixedDrives) {
    if (target.size() < 3 || target[1] != L':' || target[2] != L'\\') return false;
    const wchar_t letter = static_cast<wchar_t>(towupper(target[0]));
    return letter >= L'A' && letter <= L'Z' && fixedDrives.find(letter) != std::wstring::npos;
}

// Gone means the platform says so; a target it cannot look at (access denied, drive not ready) is not.
bool TargetIsGone(const std::wstring &target) {
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

} // namespace

std::vector<std::wstring> ShortcutShellFolders() {
    std::vector<std::wstring> folders;
    for (int csidl : {CSIDL_DESKTOP, CSIDL_STARTMENU, CSIDL_RECENT, CSIDL_APPDATA})
        if (std::wstring folder = SpecialFolderPath(csidl); !folder.empty()) folders.push_back(std::move(folder));
    return folders;
}

ShortcutCheck CheckShortcut(const std::wstring &path, const std::wstring &fixedDrives) {
    ShortcutCheck check;
    Shortcut shortcut;
    if (!shortcut.Load(path)) return check;
    // The stored target decides first, so that no resolution ever waits for a network or a drive that is
    // never tested.
    if (!OnFixedDriveOf(shortcut.Target(), fixedDrives)) {
        check.verdict = ShortcutVerdict::NotChecked;
        return check;
    }
    // Without a window and without questions; the platform may find a moved target and mend the link.
    if (FAILED(shortcut.Link()->Resolve(nullptr, SLR_NO_UI))) return check;
    const std::wstring target = shortcut.Target();
    if (!OnFixedDriveOf(target, fixedDrives)) {
        check.verdict = ShortcutVerdict::NotChecked;
        return check;
    }
    // Some platforms answer the resolution with success even when the target is gone: the target itself
    // is looked at.
    check.verdict = TargetIsGone(target) ? ShortcutVerdict::Broken : ShortcutVerdict::Fine;
    check.target = shortcut.Target(SLGP_SHORTPATH);
    if (check.target.empty()) check.target = target;
    return check;
}

ShortcutScanTotals RunShortcutScan(const ShortcutScanRequest &request, const ScanState &state,
                                   const ShortcutScanSink &sink) {
    ShortcutScanTotals totals;
    ShellLinkScope scope;
    // The shell folders lie inside each other (the Start menu and the recent items inside the application
    // data): a shortcut is listed once, from the first start folder that reaches it.
    std::unordered_set<std::wstring> listed;
    auto stopRequested = [&] { return state.load() == ScanStates::StopRequested; };
    auto status = [&](const std::wstring &folder) {
        if (sink.status) sink.status(folder);
    };
    WalkOptions options;
    options.stopRequested = stopRequested;
    options.listing = [&](const std::wstring &folder, size_t) { status(folder); };
    auto visit = [&](const WalkEntry &entry) {
        if (entry.IsFolder()) return SkippedInDriveWalk(entry.name) ? WalkAction::SkipFolder : WalkAction::Continue;
        // The start folder's own files are not examined; links are never opened.
        if (entry.depth == 0 || entry.IsReparsePoint() || !MaskSelects(kShortcutMask, entry.name))
            return WalkAction::Continue;
        if (stopRequested()) return WalkAction::Stop;
        ShortcutCheck check = CheckShortcut(entry.path, request.fixedDrives);
        // A file link made outside Windows would show, and on removal lose, the shortcut it points at.
        if (check.verdict != ShortcutVerdict::Broken || !ResolvesToItself(entry.path)) return WalkAction::Continue;
        std::wstring key = entry.path;
        CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
        if (!listed.insert(std::move(key)).second) return WalkAction::Continue;
        ++totals.rows;
        if (sink.row) sink.row({entry.path, std::move(check.target), entry.lastWriteTime});
        return WalkAction::Continue;
    };
    for (const std::wstring &root : request.roots) {
        try {
            if (WalkTree(root, options, visit) == WalkEnd::Stopped) break;
        } catch (const std::bad_alloc &) {
            if (sink.outOfMemory) sink.outOfMemory();
        }
        if (stopRequested()) break;
    }
    totals.stopped = stopRequested();
    return totals;
}

} // namespace nv
