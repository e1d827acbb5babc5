// Registry access shared by every tool.
#pragma once
#include "platform/handles.h"
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

// Opens a key; a predefined root is never wrapped, so callers pass roots as they are.
UniqueKey OpenRegKey(HKEY root, const std::wstring &path, REGSAM access);
// The same, telling why it failed: ERROR_FILE_NOT_FOUND when the key is not there, ERROR_ACCESS_DENIED...
UniqueKey OpenRegKey(HKEY root, const std::wstring &path, REGSAM access, LSTATUS &status);
UniqueKey CreateRegKey(HKEY root, const std::wstring &path, REGSAM access);
UniqueKey CreateRegKey(HKEY root, const std::wstring &path, REGSAM access, LSTATUS &status);

// Turns raw REG_SZ / REG_EXPAND_SZ data into text: the data may lack its terminating NUL, hold an odd
// byte count or several NUL-separated strings; the text ends at the first NUL.
std::wstring RegDataToText(const BYTE *data, DWORD cbData);

// Reads a string value of any length (retrying while the value grows); nullopt when the value is
// missing or is not a string type.
std::optional<std::wstring> ReadRegText(HKEY key, const wchar_t *valueName);
std::optional<DWORD> ReadRegDword(HKEY key, const wchar_t *valueName);
bool WriteRegDword(HKEY key, const wchar_t *valueName, DWORD value);
bool WriteRegText(HKEY key, const wchar_t *valueName, const std::wstring &text);

// ---- views ----
// The 64-bit and the 32-bit (WOW64) view of the keys that have both; added to the access of an open.
constexpr REGSAM kView64 = KEY_WOW64_64KEY;
constexpr REGSAM kView32 = KEY_WOW64_32KEY;

// ---- raw values ----
struct RegValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data; // exactly the stored bytes, of any size
};
// Reads a value of any type and size (retrying while it grows); nullopt when it is missing or unreadable.
std::optional<RegValue> ReadRegValue(HKEY key, const wchar_t *valueName);

// Moves a value exactly (type and bytes) from one open key to another, under the same name: the new place
// is written and read back first, the old one deleted after. A name already taken at the destination is
// never overwritten.
enum class RegMoveResult { Moved, Missing, NameTaken, WriteFailed, DeleteFailed };
RegMoveResult MoveRegValue(HKEY from, HKEY to, const std::wstring &name);

// Moves a key with all its values and subkeys from `from` to `to` under the same root (64-bit view): the
// whole tree is copied exactly and read back first, and only a complete copy lets the old key go. A copy
// that fails or differs is removed again, leaving the old key as it was. A key already at `to` is never
// touched. Values whose names hold a NUL cannot be written under their name: such a tree is not moved.
enum class RegKeyMoveResult {
    Moved,
    Missing,      // nothing at `from`
    NameTaken,    // `to` exists already
    Unreadable,   // a key of the tree cannot be read: nothing was copied
    CopyFailed,   // the copy could not be made completely: it was removed, the old key is untouched
    DeleteFailed, // the copy is complete, but the old key could not be removed (wholly or partly)
};
RegKeyMoveResult MoveRegKeyTree(HKEY root, const std::wstring &from, const std::wstring &to);
// Lets tests make the copy fail: called with each key of the copy before it is written; false refuses it.
void SetRegCopyFaultHook(std::function<bool(const std::wstring &key)> hook);

// ---- enumeration ----
struct RegKeyCounts {
    DWORD subkeys = 0;
    DWORD values = 0;
    DWORD cchMaxSubkeyName = 0;
    DWORD cchMaxValueName = 0;
    DWORD cbMaxValueData = 0;
};
std::optional<RegKeyCounts> QueryRegKeyCounts(HKEY key);

// The enumerations below read until the key says there is no more; given a count (from QueryRegKeyCounts)
// they stop after that many items instead, which spares the closing call.
constexpr DWORD kAllRegItems = 0xFFFFFFFF;

// Calls `visit` with each subkey name in index order until it returns false. Buffers are sized from what
// the key reports and grown when a name turns out longer (the key may change meanwhile). Returns false
// when the visitor stopped the enumeration or it failed.
bool ForEachRegSubkey(HKEY key, const std::function<bool(std::wstring_view name)> &visit, DWORD count = kAllRegItems);
std::vector<std::wstring> RegSubkeyNames(HKEY key);

// One value met by ForEachRegValue. The name may hold NULs; `data` is valid only during the call and only
// when `fits` (the data was not larger than the enumeration's data limit).
struct RegValueView {
    std::wstring_view name;
    DWORD type = REG_NONE;
    const BYTE *data = nullptr;
    DWORD cbData = 0;
    bool fits = true;
};
// Calls `visit` with each value in index order until it returns false; data larger than cbDataLimit is
// not read (the view says it did not fit). Returns false when stopped by the visitor or on failure.
bool ForEachRegValue(HKEY key, DWORD cbDataLimit, const std::function<bool(const RegValueView &value)> &visit,
                     DWORD count = kAllRegItems);

// ---- what an entry holds ----
// A 64-bit digest of one value (type and bytes), or of a whole key tree (every key's path below the top,
// every value's name, type and bytes); nullopt when the value or a key of the tree cannot be read. A
// removal compares it with what a scan saw, so that only an entry still as it was listed is removed.
std::optional<unsigned long long> RegValueDigest(HKEY key, const std::wstring &valueName);
std::optional<unsigned long long> RegTreeDigest(HKEY root, const std::wstring &path);

// ---- key texts ----
// A root written as "HKEY_LOCAL_MACHINE", "HKLM" and so on (case ignored); nullptr when unknown.
HKEY ParseRootName(std::wstring_view name);
// "HKEY_LOCAL_MACHINE" and so on; nullptr for a root without a name.
const wchar_t *RootFullName(HKEY root);
// Splits "ROOT\path" (full or short root names, or the six-character short prefix "HKLM: ") into root
// and path. False when the text names no root.
bool ParseKeyText(std::wstring_view text, HKEY &root, std::wstring &path);

// The short key notation: a six-character prefix "HKLM: ", "HKCU: ", "HKUS: " or "HKCR: " and the path.
const wchar_t *ShortKeyPrefix(HKEY root); // nullptr for other roots
std::wstring ShortKeyText(HKEY root, std::wstring_view path);
// The root a short key text names, from its fourth character; nullptr when none.
HKEY ShortKeyRoot(std::wstring_view shortText);
std::wstring_view ShortKeyPath(std::wstring_view shortText);
// "HKEY_LOCAL_MACHINE\path" without a trailing backslash; empty when the text names no root.
std::wstring ShortToFullKeyText(std::wstring_view shortText);
// A text beginning with a full root prefix gets the short prefix; any other text is returned as it is.
std::wstring FullToShortKeyText(std::wstring_view text);

// ---- links ----
// A registry link is a key made with REG_OPTION_CREATE_LINK whose "SymbolicLinkValue" (REG_LINK) names
// another key ("\REGISTRY\MACHINE\..."). Walks and removals never go through one: a link is read,
// exported and removed as itself.
// Opens the key itself, a link included (REG_OPTION_OPEN_LINK: not the key a link names).
UniqueKey OpenRegKeyItself(HKEY root, const std::wstring &path, REGSAM access, LSTATUS *status = nullptr);
// The target of a key opened itself when it is a link; nullopt for a plain key.
std::optional<std::wstring> RegLinkTarget(HKEY key);
// The target of root\path when that key is a link; nullopt when it is a plain key or not there.
std::optional<std::wstring> ReadRegLinkTarget(HKEY root, const std::wstring &path);
// Makes root\path a new link to `target`; false when the key exists already or cannot be made.
bool CreateRegLink(HKEY root, const std::wstring &path, const std::wstring &target);

// ---- removal (64-bit view) ----
enum class RegRemoval {
    Removed,
    Missing,    // the key (or value) is not there
    Unreadable, // a key of the subtree cannot be opened for reading: nothing was deleted
    Failed,     // the deletion was refused (rights, or a subkey appeared meanwhile)
};

// Deletes exactly the named value (an empty name is the key's default value).
RegRemoval DeleteRegValue(HKEY root, const std::wstring &path, const std::wstring &valueName);

// The key and every key below it, breadth-first, the key itself first; nullopt when any of them cannot be
// opened for reading (so that a removal can refuse before it changes anything). A link is listed, never
// entered.
std::optional<std::vector<std::wstring>> CollectRegKeyTree(HKEY root, const std::wstring &path);
// Deletes collected keys (each listed before its subkeys) in reverse order, so each goes after its subkeys.
// A link is deleted itself, never the key it names.
RegRemoval DeleteCollectedRegKeys(HKEY root, const std::vector<std::wstring> &keys);
// Collects and deletes in one: refused, with nothing deleted, when any subkey cannot be read.
RegRemoval DeleteRegKeyTree(HKEY root, const std::wstring &path);

// Deletes the key while it is empty (no values, no subkeys) and then each parent left empty, up to the
// first that holds something. The first `keptLevels` levels below the root are never deleted (by default
// the keys right under it; 3 keeps "Software\Classes\<class>"). A trailing backslash names the same key.
void PruneEmptyParents(HKEY root, std::wstring path, size_t keptLevels = 1);

} // namespace nv
