// Control points: the registry lists that keep traces of use, saved at a clean moment into a folder of
// "Prvc" beside the program, listed, returned to and deleted. No window here: the page calls these and
// shows what they report; the tests call them on fixture keys.
//
// A control point is the folder "Control Point - <seconds since 1970>" holding one registry file per key of
// its table that existed, "Reg_<seconds>-<NN>.reg" (NN the key's two-digit number, the seconds taken anew for
// each file), written inside the program in Registry Editor's Unicode format. Returning to it imports only
// those files, and only when each is whole, only adds, and holds nothing but its own key's tree.
#pragma once
#include "privacy/privacy_clean.h"
#include <windows.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

// One key a control point saves: its root and path (no leading backslash).
struct ControlPointKey {
    HKEY root;
    std::wstring path;
};
// The eighteen keys in number order (01 first).
const std::vector<ControlPointKey> &ControlPointKeys();

// "Prvc" beside the program, without a trailing backslash (not created here).
std::wstring ControlPointsFolder();

struct CreatedControlPoint {
    std::wstring name;                // the folder's name; empty when it could not be made
    size_t written = 0;               // registry files written
    size_t missing = 0;               // keys that do not exist: no file, as Registry Editor does
    std::vector<std::wstring> failed; // full key names that could not be saved (unreadable, a value a
                                      // registry file cannot carry, or the file not written)
};
// Makes "Prvc" when it is missing, then a new control point folder in it, and writes one file per key of
// `keys` that exists. `step` is called after each key.
CreatedControlPoint CreateControlPoint(const std::vector<ControlPointKey> &keys,
                                       const std::function<void()> &step = {});
CreatedControlPoint CreateControlPoint(const std::function<void()> &step = {});

// One row of the control-point list.
struct ControlPointRow {
    std::wstring name;
    std::wstring time;   // the folder's last-write time, "dd.mm.yyyy hh:mm" in local time
    bool isLink = false; // a link where a folder was expected: listed, never entered
};
// Every folder of "Prvc", sorted by name; none when "Prvc" is missing.
std::vector<ControlPointRow> ListControlPoints();

// A control point's entries split into the files it wrote itself (full paths, in name order) and everything
// else (names): other files, subfolders, links, and files named like its own that are not whole, delete
// something, or hold a key outside the key their number names.
struct ControlPointContent {
    bool entered = false; // the folder exists, is no link, and could be listed
    std::vector<std::wstring> files;
    std::vector<std::wstring> refused;
};
ControlPointContent ReadControlPoint(const std::wstring &name, const std::vector<ControlPointKey> &keys);

// The extra steps run after the import, each a bit: E1 (bit 0) empty the Recycle Bin, E2 the clipboard,
// E3 recycle the cookies' subfolders, E4 those of the cache folder the registry names, E5 the history's,
// E6 delete the files of the recent-items folder.
constexpr unsigned kExtraStepCount = 6;
unsigned CountExtraSteps(unsigned ticked);

struct ReturnOutcome {
    bool entered = false;              // false: nothing was done
    size_t imported = 0;               // files imported
    std::vector<std::wstring> refused; // entries not imported because they are not the control point's own
    std::vector<std::wstring> failed;  // own files the import failed on
};
// Imports the control point's own files, one at a time, each waited for while `disable` is disabled; then
// runs the ticked extra steps in order. `step` is called after each file and before each extra step (the
// page's progress has ReadControlPoint's file count + CountExtraSteps steps).
ReturnOutcome ReturnToControlPoint(const std::wstring &name, const std::vector<ControlPointKey> &keys,
                                   unsigned extraSteps, const PrivacyPlaces &places, HWND disable,
                                   const std::function<void()> &step = {});
ReturnOutcome ReturnToControlPoint(const std::wstring &name, unsigned extraSteps, HWND disable,
                                   const std::function<void()> &step = {});

// Deletes a control point for good: its own files (named as it names them, each still itself) and then the
// folder once empty; a control point that is a link loses only the link. Returns the names of what is still
// there (the other entries, and the folder holding them); empty when the control point is gone.
std::vector<std::wstring> DeleteControlPoint(const std::wstring &name);

// The cache folder named by HKLM "...\Internet Settings\Cache\Paths" value "Directory" (environment strings
// expanded), when it is the user's internet cache folder or lies below it, or lies below the local
// application data folder; empty otherwise. Both are judged by where the folders really resolve to.
std::wstring ExtraStepCacheFolder(const PrivacyPlaces &places);

// Runs one extra step (0 for E1 ... 5 for E6).
void RunExtraStep(unsigned index, const PrivacyPlaces &places);

} // namespace nv
