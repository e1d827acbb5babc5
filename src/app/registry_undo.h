// Removing registry values and key trees with an undo entry written first. Every tool that removes
// registry data the user can take back calls these; they touch no window.
//
// An undo set is a folder in the undo folder, named when the run that fills it starts; each removal writes
// one .reg file into it (the removed value, or the whole key tree, as it was, in Registry Editor's Unicode
// export format) before anything is removed. Importing the set's files brings the keys back.
#pragma once
#include <windows.h>
#include "app/text_format.h"
#include <string>
#include <vector>

namespace nv {

struct UndoSet {
    std::wstring undoFolder; // the folder the sets live in, with a trailing backslash
    std::wstring name;       // "InvalidEntries-1767225600", unique among the sets there
    std::wstring folder;     // the set's own folder with a trailing backslash; empty until the first export
    int undoSetting = -1;    // SROPTIONS/Undo as the set's first removal read it; -1 until then
};

// Names a new set "<kind>Entries-<seconds since 1970>"; when a set of that name exists or was named
// before in this run, "-2", "-3" ... is added, so two runs in the same second never share a set. Nothing is
// created yet. An empty undo folder means the program's.
UndoSet NewUndoSet(const std::wstring &kind, const std::wstring &undoFolder = {});

// SROPTIONS/Undo, 1 when absent.
bool UndoEnabled();

enum class UndoOutcome {
    Removed,     // the undo entry (when asked for) was written completely, then the entry was removed
    Missing,     // nothing to remove (the key or value is not there); nothing written
    NotWritten,  // the undo entry could not be written (folder missing and not creatable, disk, rights):
                 // nothing removed
    CannotCarry, // a value or name of the key cannot be carried by a .reg file: nothing written or removed
    Unreadable,  // a key of the subtree cannot be read: nothing written or removed
    Failed,      // the undo entry was written but the registry refused the deletion (partly or wholly)
    Changed,     // the entry is no longer what was listed (told by the caller's own check): left alone
};

// True when the entry is gone from the registry.
inline bool EntryRemoved(UndoOutcome outcome) {
    return outcome == UndoOutcome::Removed || outcome == UndoOutcome::Missing;
}

// Writes one undo entry "<tag><seconds>-<sequence>.reg" with the whole key `path` of `hive` into the set,
// creating the undo folder and the set's folder when they are missing. An existing file is never
// overwritten. Returns Removed when the entry was written (nothing is removed here).
UndoOutcome ExportForUndo(HKEY hive, const std::wstring &path, const std::wstring &tag, int sequence, UndoSet &set);

// Writes a whole registry file text (header, key sections, final blank line) as one undo entry of the set,
// named like ExportForUndo's. Used where what is undone is a change rather than a removal.
UndoOutcome WriteUndoText(const std::wstring &text, const std::wstring &tag, int sequence, UndoSet &set);

// Undo entries whose name starts with this tag take back switches that were set: besides adding, they may
// delete the keys and values the switch added ("[-key]", "name"=-), and a restore lets them.
inline constexpr wchar_t kSwitchUndoTag[] = L"Switch";
bool MayRemoveOnRestore(const std::wstring &entryName);

// Removes one value (an empty name is the default value), then the keys left empty above it (none with
// `pruneEmptyKeys` false: a place the value was listed from stays, emptied or not). With undo
// (withUndo and the Undo option) the value is exported first (its key's line and the value alone), and
// nothing is removed unless that export was written completely. A key of HKEY_CLASSES_ROOT is handled in the hive that
// really holds it (the user's or the machine's classes).
UndoOutcome RemoveValueWithUndo(HKEY hive, const std::wstring &path, const std::wstring &valueName,
                                const std::wstring &tag, int sequence, bool withUndo, UndoSet &set,
                                bool pruneEmptyKeys = true);
// Removes a key with all its subkeys, then the keys left empty above it (none with `pruneEmptyKeys` false).
// Refused, with nothing written or removed, when any key of the subtree cannot be opened for reading.
UndoOutcome RemoveKeyTreeWithUndo(HKEY hive, const std::wstring &path, const std::wstring &tag, int sequence,
                                  bool withUndo, UndoSet &set, bool pruneEmptyKeys = true);

// Where a key of HKEY_CLASSES_ROOT really lives: HKCU\Software\Classes\<path> when the user's classes hold
// it (for a value: hold that value), else HKLM\Software\Classes\<path>. Other hives stay as they are.
void ResolveClassesKey(HKEY &hive, std::wstring &path, const std::wstring *valueName);

// Why entries of a removal run were kept, one paragraph per reason (the undo entry could not be written, a
// .reg file cannot carry one of the key's values, the registry would not give the key up, the entry changed
// since it was listed); `unhandled`
// entries never reached count as refused. Empty when nothing was kept.
std::wstring KeptEntriesText(const std::vector<UndoOutcome> &outcomes, size_t unhandled,
                             const std::wstring &undoFolder);

// Adds one paragraph to such a text: language text REG/key filled with the count (and `more`), nothing when
// the count is 0.
void AddKeptParagraph(std::wstring &text, size_t count, int key, std::vector<FormatArg> more = {});

} // namespace nv
