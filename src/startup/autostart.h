// Everything that starts at logon or is loaded into Explorer, in sixty-nine fixed groups: the Run keys, the
// Startup folders and win.ini lines, protocol filters and handlers, Active Setup components, shell service
// objects, shell extension handlers, icon overlays and language-bar add-ins. Each registry group is read
// from its key (enabled entries) and from the key's twin, its name followed by "-" (disabled entries), the
// convention the startup list shares. Entries are enabled, disabled and deleted here. No window here.
#pragma once
#include "app/registry_undo.h"
#include "platform/file_info.h"
#include <windows.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace nv {

constexpr int kAutostartGroupCount = 69;

// The header of a group: "Logon: HKCU\Software\...\Run", "Explorer: HKLM\Software\Classes\..." and so on.
std::wstring AutostartGroupHeader(int group);

// Where a registry entry lies: a value of a key, or a subkey of a parent key.
enum class AutostartKind { None, Value, Key };

struct AutostartRow {
    int group = 0;
    bool enabled = true; // listed from the place itself or from its twin
    std::wstring name;   // the entry's name (value, subkey, label, file or word)
    std::wstring command;
    std::wstring file; // the program file behind the entry, looked up; empty when none
    std::wstring description, company;
    AutostartKind kind = AutostartKind::None;
    HKEY root = nullptr;
    std::wstring key;  // the key holding the value, or the parent of the subkey (the twin when disabled)
    std::wstring item; // the value's or subkey's name
};

// The registry place as the list shows it: "HKEY_CURRENT_USER\path\subkey" for keys,
// "HKEY_CURRENT_USER\path|value" for values, empty for folder and win.ini entries.
std::wstring AutostartPlaceText(const AutostartRow &row);

// Reads the groups, resolving each command or server to its program file once and reading each file's
// version strings once, however many entries share it.
class AutostartReader {
public:
    // The entries of one group, from its place and its twin.
    std::vector<AutostartRow> ReadGroup(int group);

private:
    struct Program {
        std::wstring file;
        VersionStrings strings;
    };
    const Program &ProgramOf(const std::wstring &command, bool classServer);
    void Complete(AutostartRow &row, bool classServer);
    std::unordered_map<std::wstring, Program> programs_;        // by command, and by server with a leading "*"
    std::unordered_map<std::wstring, VersionStrings> versions_; // by upper-case file
};

enum class AutostartChange {
    Done,
    Unchanged,  // the entry is already where the tick puts it
    NotMovable, // a Startup-folder or win.ini entry: ticks here change nothing
    Missing,    // the entry is no longer where it was listed
    NameTaken,  // the other place holds an entry of that name: both are kept
    Failed,     // the copy or the removal was refused; the entry is where it was (see MoveRegKeyTree)
};
// Moves the entry to its key (enable) or to the twin (disable) exactly as it is: a value with its type and
// bytes, a key with its whole tree, copied completely before the old place goes. On Done the row names its
// new place.
AutostartChange SetAutostartEnabled(AutostartRow &row, bool enable);

// Deletes the entry with an undo entry written first (tag "Startup"), into `set`.
UndoOutcome DeleteAutostartEntry(const AutostartRow &row, UndoSet &set);

} // namespace nv
