// The registry search: a text looked for in key paths, value names and string data of the chosen hives,
// breadth-first like the scanner's walk, and the removal of chosen hits with undo. No window code here;
// the search tab of the Registry Cleaner page runs these on its workers.
#pragma once
#include "app/scan_state.h"
#include "app/registry_undo.h"
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace nv::regclean {

enum class SearchHitKind { KeyPath, ValueName, ValueData };

struct SearchHit {
    SearchHitKind kind = SearchHitKind::KeyPath;
    std::wstring key;   // short notation ("HKCU: Software\Vendor\"), ending with a backslash
    std::wstring value; // value name (empty for a key hit)
    std::wstring data;  // the value's text as it was read (empty for a key hit)
};

// The hives in the order they are searched: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
// HKEY_USERS.
inline constexpr int kSearchHives = 4;
HKEY SearchHiveRoot(int hive);

struct RegistrySearchRequest {
    std::wstring text;
    bool hives[kSearchHives] = {true, true, true, true};
    bool keyPaths = true, valueNames = true, valueData = true;
    // Where each hive's walk starts; empty: its root. Tests point it at scratch keys.
    std::wstring startPaths[kSearchHives];
};

struct RegistrySearchSink {
    std::function<void(int hive)> hive;                      // the walk of a hive (ticked or not) begins
    std::function<void(std::vector<SearchHit> &&hits)> hits; // hits in batches, in walk order
    std::function<void()> outOfMemory;
};

struct RegistrySearchTotals {
    size_t hits = 0;
    bool stopped = false;
};

// Searches until done or until `state` becomes StopRequested (tested before each key). Case is ignored;
// the text is plain text (no wildcards). Only REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ data take part (of
// a multi-string its first string). Subkeys named like "WOW6432Node" are not entered.
RegistrySearchTotals RunRegistrySearch(const RegistrySearchRequest &request, ScanState &state,
                                       const RegistrySearchSink &sink);

// True when a key is a hive root or stands for a whole hive or a whole part of one (a key right under a
// root such as HKU\<SID>, HKLM\SOFTWARE or HKCR\CLSID, or the classes keys "Software\Classes"): removing
// it from a search hit is never allowed.
bool IsProtectedSearchKey(const std::wstring &shortKey);

// What removing one hit came to.
enum class HitRemoval {
    Removed,   // gone, with its undo entry written first when undo was on
    Protected, // a hive root or a first-level key: left alone
    Vanished,  // the key or value is no longer there: nothing removed
    Changed,   // the value no longer holds what the list showed: left alone
    Kept,      // the undo entry could not be written, or the registry refused: see `outcome`
};
struct HitRemovalResult {
    HitRemoval removal = HitRemoval::Kept;
    UndoOutcome outcome = UndoOutcome::Missing;
};
// Removes the hits in order (key hits as whole trees, the others value by value), numbered 0, 1, ... in
// the set with the scanner's hive tags. `step` is called after each.
std::vector<HitRemovalResult> RemoveSearchHits(const std::vector<SearchHit> &hits, bool withUndo, UndoSet &set,
                                               const std::function<void()> &step = {});

} // namespace nv::regclean
