// The installed software: the entries of the local machine's two Uninstall keys (native and 32-bit), what
// each entry's state is, which command its uninstaller is started with, and removing entries with undo. No
// window code here; installed_view.cpp shows the entries and runs the commands.
#pragma once
#include "app/registry_undo.h"
#include "app/rule_list.h"
#include <windows.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nv::uninst {

// The state column. A command that names no file the program can judge (no drive path, rundll32, an
// excluded or unparsable text, a value that is not a string) counts as present.
enum class EntryState {
    NoCommand,       // neither uninstall command nor a Windows Installer mark
    UninstallerGone, // the file the uninstall command names is truly gone
    Present,
    InstallerOnly, // no uninstall command, but the entry is marked as a Windows Installer entry
};
// The language key (section REG) of the state's text.
int StateTextKey(EntryState state);

struct UninstallSource {
    HKEY root = HKEY_LOCAL_MACHINE;
    std::wstring path; // the Uninstall key, without a trailing backslash
};
// The native Uninstall key, then the 32-bit one, both read in the 64-bit view.
const std::vector<UninstallSource> &SystemUninstallSources();

// One string value of an entry as the registry holds it.
struct EntryValue {
    bool present = false;
    bool isText = false; // REG_SZ or REG_EXPAND_SZ
    std::wstring text;   // up to its first NUL
};

// Reads one value of an entry's key (of any type: only string types give a text).
EntryValue ReadEntryValue(HKEY key, const wchar_t *name);

// The command the entry's uninstaller runs with: "UninstallString", else "QuietUninstallString"; a value
// that is empty or only blanks counts as missing, and a text command comes before one of another type.
const EntryValue *ChosenCommand(const EntryValue &uninstall, const EntryValue &quiet);

// The state of an entry from its values (environment strings expanded); file texts that one of the
// exclusions holds are never judged.
EntryState JudgeEntry(const EntryValue &uninstall, const EntryValue &quiet, bool windowsInstaller,
                      const ExclusionSet &fileExclusions);

// The program file of an entry (its icon and version strings): "DisplayIcon", else "UninstallString", cut
// to the program it names and looked up along the search path; empty when neither is a text.
std::wstring EntryProgramFile(const EntryValue &displayIcon, const EntryValue &uninstall);

struct UninstallEntryRow {
    std::wstring name;    // "DisplayName", or "No name"
    std::wstring keyName; // the entry's key name
    EntryState state = EntryState::Present;
    FILETIME lastWrite{};              // of the entry's key, as the registry gives it (UTC)
    std::wstring description, company; // version strings of the program file
    std::wstring keyText;              // "HKEY_LOCAL_MACHINE\<path of the entry's key>"
    std::wstring programFile;          // where the row's icon comes from; empty: none
};

// Reads one entry (the key `name` below the open source key); the version strings are read by the caller.
UninstallEntryRow ReadUninstallEntry(HKEY sourceKey, const UninstallSource &source, const std::wstring &name,
                                     const FILETIME &lastWrite, const ExclusionSet &fileExclusions);

// One listed entry with its program's icon (loaded for the first entry of each program file only; the
// receiver owns it).
struct ListedEntry {
    UninstallEntryRow row;
    HICON icon = nullptr;
};
// Hands out the entries in batches: `position` counts the entries read so far; `sortAfter` tells that a
// source key could not be opened (the entries so far are then sorted by name before the next source).
using ListedBatchSink = std::function<void(std::vector<ListedEntry> &&batch, int position, bool sortAfter)>;
// The number of entries of the sources (the progress range).
int CountUninstallEntries(const std::vector<UninstallSource> &sources);
// Reads every entry of the sources in the registry's order with its version strings and icon (each
// program file's read once), until `stop` says so. Needs COM on the calling thread for the icons.
void ListUninstallEntries(const std::vector<UninstallSource> &sources, const ExclusionSet &fileExclusions,
                          const ListedBatchSink &sink, const std::function<bool()> &stop, size_t batchRows);

// How the uninstall command is started: the program file and its arguments apart, so that the blanks of
// an unquoted path can never split it into a shorter program ("C:\Program.exe"). Environment strings are
// expanded first, and the program's forward slashes are folder separators ("C:/App Dir/un.exe" is
// "C:\App Dir\un.exe"). A quoted program is taken as quoted, a program without a folder ends at the first
// blank. An unquoted path ends after its first
// ".exe" that ends a word when that file exists, else at the longest run of words that names an existing
// file; when none does, the whole path up to that ".exe" (or the whole text) is the program, and its start
// fails.
struct UninstallLaunch {
    std::wstring program;
    std::wstring arguments;
};
UninstallLaunch SplitUninstallCommand(const std::wstring &command);

// The key path under HKEY_LOCAL_MACHINE that a row's key text names (the text after its first "\"); empty
// when it holds no "\".
std::wstring EntryKeyPath(const std::wstring &keyText);

// Removes the entries' keys in the order given, each written to the undo set first (tag "UninHKLM") when
// the Undo option is on, numbered from `firstSequence` downward. An outcome per entry, in order.
std::vector<UndoOutcome> RemoveUninstallEntries(const std::vector<std::wstring> &keyTexts, int firstSequence,
                                                UndoSet &set);

} // namespace nv::uninst
