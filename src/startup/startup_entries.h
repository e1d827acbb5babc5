// Changing startup entries: moving an entry between its place and the place's twin (enable, disable),
// deleting it, writing a new one and editing one. Every change writes the new place before it removes the
// old one, never overwrites an entry already at the new place, and moves an entry exactly as it is (a
// value's type and bytes, a file as it is). No window here.
#pragma once
#include "startup/startup_locations.h"
#include <string>
#include <vector>

namespace nv {

// Where one of the sixteen locations lies on this machine (tests give places of their own).
struct StartupPlace {
    int location = 0;
    LocationKind kind = LocationKind::Folder;
    std::wstring folder; // Startup folders: the folder's full path (empty when Windows has none)
    HKEY root = nullptr; // Run keys
    std::wstring key;
    REGSAM view = 0;
    std::wstring iniLine; // win.ini lines of section "windows"
};
StartupPlace PlaceOf(int location);
// Every entry of a place and of its twin.
std::vector<StartupEntry> ReadPlace(const StartupPlace &place);

enum class EntryChange {
    Done,
    Unchanged, // nothing to do
    Missing,   // the entry is no longer where it was listed
    NameTaken, // the new place holds an entry of that name already: both are kept
    Refused,   // a new command for a file that is not a shortcut, or a command with a blank for win.ini
    // A shortcut's working folder, hot key or window state, which a Run key or win.ini cannot keep: it stays
    // where it is
    CannotCarry,
    TwinIsLink, // the folder of disabled entries is a link to another place: nothing is moved through it
    Failed,     // the platform refused; nothing was lost
};

// Moves the entry from the place it was listed from to the other one (enable: from the twin into the place).
EntryChange MoveEntry(const StartupPlace &place, const StartupEntry &entry, bool enable);
// Removes the entry from the place it was listed from.
EntryChange DeleteEntry(const StartupPlace &place, const StartupEntry &entry);

// A new entry as the entry dialog gives it.
struct NewEntry {
    std::wstring name;
    std::wstring command;
    bool enabled = true;
};
// Writes a new entry into the place (or its twin): a shortcut in a folder, a REG_SZ value, a win.ini word.
EntryChange CreateEntry(const StartupPlace &place, const NewEntry &entry);
// Changes only what differs from the listed entry: a new place or tick moves it as it is, a new command is
// set on the loaded shortcut (target and arguments, nothing of the old command kept) or written as the
// value's data, a new name renames it. A shortcut moved to a Run key or win.ini takes its arguments along
// (its target quoted); one whose working folder, hot key or window state would be lost stays where it is.
// The new entry is written before the old one goes.
EntryChange EditEntry(const StartupPlace &from, const StartupEntry &entry, const StartupPlace &to,
                      const NewEntry &edited);

// The name of the shortcut file a folder entry named `name` gets: ".lnk" appended once.
std::wstring ShortcutFileName(const std::wstring &name);
// The address of a web search for the file name of the command's program (UTF-8, percent-encoded).
std::wstring WebSearchAddress(const std::wstring &command);
// The address of a web search for the text.
std::wstring WebSearchTermAddress(const std::wstring &term);

} // namespace nv
