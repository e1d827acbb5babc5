// The registry scan engine: the breadth-first registry walker, the fourteen check families, the stages
// of a scan, the quick probes and the health count of the status meter. It runs on a worker thread of its
// own; findings and progress go to a sink and the stop request is polled at fixed points. No window is
// touched here.
#pragma once
#include "app/rule_list.h"
#include "app/scan_state.h"
#include <windows.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nv {

// The families, in the order of the methods list (the row number is the family and its icon).
enum CheckFamily : int {
    ValueNameFamily = 0,
    ValueDataFamily,
    CurVerFamily,
    TypeLibFamily,
    ClassProgIdFamily,
    ProgIdClassFamily,
    SharedDllFamily,
    EmptyKeyFamily,
    FileTypeFamily,
    FontFamily,
    UninstallFamily,
    AppPathFamily,
    MuiCacheFamily,
    InstallerFolderFamily,
    ClassesWalkMethod, // row 14: both file-reference tests over the whole of HKEY_CLASSES_ROOT
    MethodCount
};

struct RegistryFinding {
    std::wstring key;   // ShortKeyText
    std::wstring value; // the value name; empty for a whole-key finding (the list shows the key marker)
    std::wstring data;  // the data, the extracted path or the referenced name; empty for most whole keys
    int family = 0;
    bool wholeKey = false; // the finding designates the key, not one value: kept with the row
    // What the scan saw of the entry (RegValueDigest of the value, RegTreeDigest of a whole key): a fix
    // removes it only while it is still the same. None: the finding was not made by a scan.
    std::optional<unsigned long long> seen;
};

// A key place: root, path (ending with a backslash, or empty for the root itself), the view to open in.
struct KeyPlace {
    HKEY root = nullptr;
    std::wstring path;
};

// Where the families look. The default is the system's registry; tests point it at scratch keys.
struct RegistryLocations {
    std::vector<KeyPlace> valueWalks;    // rows 0 and 1: HKEY_USERS, HKEY_CURRENT_USER\Software, HKLM\Software
    KeyPlace classesWalk;                // row 14: the whole of HKEY_CLASSES_ROOT
    std::vector<std::wstring> walkSkips; // queued paths of the walks not entered (the current user under HKU)
    KeyPlace classes;                    // families 2, 4, 5: where the class keys with CurVer, CLSID... live
    std::vector<KeyPlace> classLookups;  // where a class name or "CLSID\{id}" may be registered
    std::vector<std::pair<KeyPlace, KeyPlace>> typeLibs; // family 3: (class or interface ids, TypeLib key)
    std::vector<KeyPlace> sharedDlls;
    std::vector<KeyPlace> emptyKeyBases; // family 7
    KeyPlace fileTypes;                  // family 8: the first level of the classes root
    KeyPlace fileExts;                   // family 8: Explorer's FileExts
    std::vector<KeyPlace> fonts;
    std::wstring fontsFolder; // empty: the shell's fonts folder
    std::vector<KeyPlace> uninstall;
    KeyPlace appPaths;
    std::vector<KeyPlace> muiCache;
    std::vector<KeyPlace> installerFolders;
};
const RegistryLocations &SystemRegistryLocations();

// What one scan works from: a copy taken from the page before the worker starts.
struct RegistryScanRequest {
    bool methods[MethodCount] = {};
    bool fixedDrivesOnly = true;
    std::vector<RuleRow> keyExclusions, fileExclusions;
    const RegistryLocations *locations = nullptr; // nullptr: the system's
};

struct RegistryScanSink {
    std::function<void(int range)> begin;
    std::function<void(int stageTextKey)> stage; // REG/<key> is the stage's text; the progress bar steps
    std::function<void(std::vector<RegistryFinding> &&findings)> findings; // in order, in batches
    std::function<void(int errorNumber)> outOfMemory;                      // a walk was abandoned
};

struct RegistryScanTotals {
    size_t findings = 0;
    bool stopped = false;
};

// The settings of the Registry Cleaner's scan.
namespace regclean {
inline constexpr wchar_t kMethodSection[] = L"SCANREGMETHODS";
inline constexpr wchar_t kOptionSection[] = L"SROPTIONS";
inline constexpr wchar_t kKeyExclusionSection[] = L"EXCLUDEREGISTRY";
inline constexpr wchar_t kFileExclusionSection[] = L"EXCLUDEREGISTRYLNK";
} // namespace regclean

// The scan the stored settings ask for: the ticked families (a missing key is ticked), the drive option and
// the key and file exclusions, over the system's registry.
RegistryScanRequest StoredRegistryScanRequest();

// Runs the stages of the scan. It ends early when `state` becomes StopRequested; the state is left for
// the caller to set.
RegistryScanTotals RunRegistryScan(const RegistryScanRequest &request, const ScanState &state,
                                   const RegistryScanSink &sink);

// ---- pieces the tests, the probes and other tools reach ----

// The walker's rule for subkeys it does not enter: names holding "WOW6432Node", "System" or "UserData".
bool WalkerSkipsSubkey(std::wstring_view name);
// The walker's value limit: data larger than this is not tested.
constexpr DWORD kWalkDataLimit = 1024;

// The result of a probe.
enum class ProbeResult { Clean, ProblemFound, Stopped };
// Runs one family in probe mode at one place (families 2, 5, 6, 7, 10, 12, 13); its own stop flag. The key
// exclusions hold as in a scan (an excluded empty key still counts).
ProbeResult ProbeFamily(int family, const KeyPlace &place, const RegistryLocations &locations,
                        const std::atomic<bool> &stop, const std::vector<RuleRow> &keyExclusions = {});
// The thirteen probes of the status meter with the key exclusions of the settings; the count of those that
// found a problem, at most 4.
int RegistryHealthCount(const RegistryLocations &locations = SystemRegistryLocations());

} // namespace nv
