/*
 * Carries out changes to startup entries in three kinds of places: files in a folder, values under
 * a registry key, and blank-separated words on a win.ini line of section "windows". Each place has
 * a twin, named by TwinName, that holds its disabled entries. PlaceOf turns a location index into
 * a place and ReadPlace lists it. MoveEntry, DeleteEntry and CreateEntry switch on the place's
 * kind. EditEntry passes same-kind edits to a per-kind helper and does cross-kind edits as
 * CreateEntry followed by DeleteEntry, so the new entry is written before the old one goes, and a
 * name already in use gives NameTaken rather than an overwrite. Folder changes go through
 * ListedFile and ReadyFolder, which refuse a twin folder that is a reparse point, and then remove
 * a twin that has been left empty.
 */
#include "startup/startup_entries.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/registry.h"
#include "platform/shell_link.h"
#include <cwctype>

namespace nv {

namespace {

std::wstring Trimmed(const std::wstring &text) {
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return L"";
    // The length runs from the first to the last non-blank character inclusive, which is why one
    // is added.
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// A name that stays inside its folder: no folder separators, no device or wildcard characters.
bool IsPlainFileName(const std::wstring &name) {
    // "." and ".." are rejected because they would resolve to the folder itself or to its parent.
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:*?\"<>|") == std::wstring::npos;
}

// A value name the registry functions can be given: they end a name at its first NUL.
bool IsPlainValueName(const std::wstring &name) {
    return name.find(L'\0') == std::wstring::npos;
}

// Any failure to read attributes counts as absent, not only a path that does not exist.
bool Exists(const std::wstring &path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool EnsureFolder(const std::wstring &folder) {
    if (IsDirectoryPath(folder)) return true;
    // Exists is checked first so that a file at this path is not taken for a usable folder.
    // CreateDirectoryW makes only the last level, so the parent must already exist.
    return !Exists(folder) && CreateDirectoryW(folder.c_str(), nullptr);
}

bool IsLink(const std::wstring &path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // Any reparse point counts here, whether it is a junction or a symbolic link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The twin folder goes once it is empty; a link is never removed (it may lead anywhere).
void RemoveTwinIfEmpty(const StartupPlace &place) {
    if (place.folder.empty()) return;
    const std::wstring twin = TwinName(place.folder);
    const DWORD attributes = GetFileAttributesW(twin.c_str());
    // A missing path, a plain file or a reparse point is left alone.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return;
    RemoveDirectoryW(twin.c_str()); // fails while anything is in it
}

std::wstring FolderOf(const StartupPlace &place, bool enabled) {
    return enabled ? place.folder : TwinName(place.folder);
}

// The folder an entry goes to, made when missing. A twin that is a link leads to another folder (the
// all-users Startup folder, say, where a "disabled" entry would start for everyone): it is never made,
// entered or moved through.
EntryChange ReadyFolder(const StartupPlace &place, bool enabled, std::wstring &folder) {
    // A place with no folder cannot take entries. This happens when Windows reports none, or when
    // PlaceOf was given an index out of range.
    if (place.folder.empty()) return EntryChange::Failed;
    folder = FolderOf(place, enabled);
    // Only the twin is tested, because the enabled folder is the place itself.
    if (!enabled && IsLink(folder)) return EntryChange::TwinIsLink;
    return EnsureFolder(folder) ? EntryChange::Done : EntryChange::Failed;
}

std::wstring KeyOf(const StartupPlace &place, bool enabled) {
    return enabled ? place.key : TwinName(place.key);
}
std::wstring LineOf(const StartupPlace &place, bool enabled) {
    return enabled ? place.iniLine : TwinName(place.iniLine);
}

// The file of a folder entry where it was listed; a folder in a Startup folder is never moved or removed
// (a link would take its target along).
EntryChange ListedFile(const StartupPlace &place, const StartupEntry &entry, std::wstring &path) {
    // Names with separators or wildcards are refused before any path is built, so the path stays
    // inside the folder.
    if (place.folder.empty() || !IsPlainFileName(entry.name)) return EntryChange::Failed;
    // Checked before the path is built, so nothing is looked up through a linked twin.
    if (!entry.enabled && IsLink(TwinName(place.folder))) return EntryChange::TwinIsLink;
    path = FolderOf(place, entry.enabled) + L"\\" + entry.name;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The file has gone since it was listed. This gives Missing rather than Failed, so callers can
    // tell that the list was stale.
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryChange::Missing;
    // A directory listed as an entry is refused and never moved or deleted.
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? EntryChange::Failed : EntryChange::Done;
}

bool WriteIniLine(const std::wstring &line, const std::wstring &text) {
    return WriteProfileStringW(L"windows", line.c_str(), text.c_str()) != FALSE;
}

std::wstring AppendWord(const std::wstring &line, const std::wstring &word) {
    // Words are joined by one blank. "a.exe" plus "b.exe" gives "a.exe b.exe", and a line that
    // already ends in a blank gets no second one.
    if (line.empty()) return word;
    return line.back() == L' ' ? line + word : line + L" " + word;
}

std::vector<BYTE> TextBytes(const std::wstring &text) {
    const BYTE *bytes = reinterpret_cast<const BYTE *>(text.c_str());
    // The terminating NUL is included in the bytes. For example, "ab" becomes 3 characters, which
    // is 6 bytes.
    return std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

bool WriteValue(HKEY key, const std::wstring &name, const RegValue &value) {
    if (RegSetValueExW(key, name.c_str(), 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size())) !=
        ERROR_SUCCESS)
        return false;
    // The value is read back and compared by type and bytes, so a write that stored something
    // different is reported as a failure.
    const std::optional<RegValue> written = ReadRegValue(key, name.c_str());
    return written && written->type == value.type && written->data == value.data;
}

bool HasValue(HKEY key, const std::wstring &name) {
    // Only whether the value exists is asked; its type and data are not read. Any error, not only
    // not-found, gives false.
    return RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// A command split into its program and the arguments after it.
struct SplitCommand {
    std::wstring program, arguments;
};
SplitCommand Split(const std::wstring &command) {
    const std::wstring text = Trimmed(command);
    // A leading quote ends at the next quote. `"C:\My App\a.exe" -x` gives the program C:\My
    // App\a.exe and the arguments "-x". An unclosed quote falls through to the unquoted rule.
    if (!text.empty() && text[0] == L'"') {
        const size_t close = text.find(L'"', 1);
        if (close != std::wstring::npos) return {text.substr(1, close - 1), Trimmed(text.substr(close + 1))};
    }
    std::wstring upper = text;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    // Without quotes, the program ends at the first ".exe" followed by a blank. This is searched
    // on an upper-cased copy of the same length, so the indexes fit the original text.
    // `C:\Tools\App.exe /min` gives `C:\Tools\App.exe` and "/min".
    const size_t exe = upper.find(L".EXE ");
    if (exe != std::wstring::npos) return {text.substr(0, exe + 4), Trimmed(text.substr(exe + 5))};
    // With no ".exe " in the text, all of it is the program, for example `a.cmd x`.
    return {text, L""};
}

// The command line a shortcut stands for where only a command can be kept (a Run value, a win.ini word):
// its target, quoted when it has a blank or arguments follow, then its arguments as stored. A shortcut whose
// working folder, hot key or window state would be lost, or that names no file, cannot be carried.
EntryChange ShortcutCommand(const std::wstring &path, std::wstring &command) {
    // Declared before the shortcut so that it is destroyed after it, since locals are destroyed in
    // reverse order.
    ShellLinkScope com;
    Shortcut shortcut;
    // A file named ".lnk" that is no shortcut is moved by its own name, as any other file.
    if (!shortcut.Load(path)) return EntryChange::Done;
    const std::wstring target = shortcut.Target();
    // These buffers are filled by the shell link calls: up to MAX_PATH characters for the working
    // folder and 32768 for the arguments. Both are cut at their first NUL below.
    std::wstring folder(MAX_PATH, L'\0'), arguments(32768, L'\0');
    WORD hotKey = 0;
    int show = SW_SHOWNORMAL;
    // An empty target or any getter that fails means the shortcut cannot be read completely, so it
    // stays where it is.
    if (target.empty() || FAILED(shortcut.Link()->GetWorkingDirectory(folder.data(), MAX_PATH)) ||
        FAILED(shortcut.Link()->GetArguments(arguments.data(), static_cast<int>(arguments.size()))) ||
        FAILED(shortcut.Link()->GetHotkey(&hotKey)) || FAILED(shortcut.Link()->GetShowCmd(&show)))
        return EntryChange::CannotCarry;
    folder.resize(wcslen(folder.c_str()));
    arguments.resize(wcslen(arguments.c_str()));
    // The show command stored in the file, as StoredShowCommand reads it, must also be normal,
    // besides the one the link reports.
    if (!folder.empty() || hotKey != 0 || show != SW_SHOWNORMAL || StoredShowCommand(path) != SW_SHOWNORMAL)
        return EntryChange::CannotCarry;
    const std::wstring args = Trimmed(arguments);
    // When there are arguments the target is always quoted, so Split later finds where the program
    // ends. Target C:\a.exe with "-x" gives "C:\a.exe" -x with the quotes included.
    command = args.empty() ? QuoteArgument(target) : L"\"" + target + L"\" " + args;
    return EntryChange::Done;
}

EntryChange EditFolderEntry(const StartupPlace &from, const StartupEntry &entry, const StartupPlace &to,
                            const NewEntry &edited, bool sameCommand) {
    std::wstring source;
    if (const EntryChange listed = ListedFile(from, entry, source); listed != EntryChange::Done) return listed;
    ShellLinkScope com;
    Shortcut shortcut;
    // A file counts as a shortcut only if its name contains ".lnk" and it loads as one. A misnamed
    // file is handled as a plain file.
    const bool isShortcut = ContainsNoCase(entry.name, L".lnk") && shortcut.Load(source);
    // A plain file ("backup.cmd") has no command of its own to change.
    if (!sameCommand && !isShortcut) return EntryChange::Refused;
    // A shortcut's new name gets ".lnk" through ShortcutFileName. A plain file keeps the name
    // exactly as typed.
    const std::wstring fileName = isShortcut ? ShortcutFileName(edited.name) : edited.name;
    if (!IsPlainFileName(fileName)) return EntryChange::Failed;
    std::wstring folder;
    if (const EntryChange ready = ReadyFolder(to, edited.enabled, folder); ready != EntryChange::Done) return ready;
    const std::wstring target = folder + L"\\" + fileName;
    // The comparison ignores case, so renaming "app.lnk" to "App.lnk" is the same path and is not
    // reported as taken by itself.
    const bool samePath = EqualsNoCase(target, source);
    if (!samePath && Exists(target)) return EntryChange::NameTaken;
    if (sameCommand) {
        // Flag 0 neither replaces an existing file nor copies across volumes, so a file that
        // appeared at the target after the check is not overwritten.
        if (!MoveFileExW(source.c_str(), target.c_str(), 0)) return EntryChange::Failed;
    } else {
        // The command shown is the shortcut's target alone: what the user typed is the whole new command, and
        // arguments the old one kept out of sight do not stay behind.
        const SplitCommand command = Split(edited.command);
        if (!shortcut.SetTarget(command.program) || FAILED(shortcut.Link()->SetArguments(command.arguments.c_str())))
            return EntryChange::Failed;
        // The changed shortcut is written beside the old one first and takes its place after.
        const std::wstring written = samePath ? target + L".new" : target;
        // A ".new" file left over from before is not overwritten; the edit fails instead.
        if (Exists(written) || !shortcut.SaveAs(written)) return EntryChange::Failed;
        // For the same path, the new file replaces the old one in a single move. For a new path,
        // the new file is already in place and only the old one is deleted. If that step fails,
        // the new copy is removed so the entry does not appear twice.
        if (samePath ? !MoveFileExW(written.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)
                     : !DeleteFileW(source.c_str())) {
            DeleteFileW(written.c_str());
            return EntryChange::Failed;
        }
    }
    // Both places are checked, since the entry may have left one twin and entered the other.
    RemoveTwinIfEmpty(from);
    RemoveTwinIfEmpty(to);
    return EntryChange::Done;
}

EntryChange EditRunEntry(const StartupPlace &from, const StartupEntry &entry, const StartupPlace &to,
                         const NewEntry &edited, bool sameCommand) {
    // A name holding a NUL would be cut short by the registry functions and would name a different
    // value.
    if (!IsPlainValueName(entry.name) || !IsPlainValueName(edited.name)) return EntryChange::Failed;
    const std::wstring fromKeyPath = KeyOf(from, entry.enabled), toKeyPath = KeyOf(to, edited.enabled);
    // The key is opened, not created, so a missing key means the entry is gone.
    UniqueKey fromKey = OpenRegKey(from.root, fromKeyPath, KEY_QUERY_VALUE | KEY_SET_VALUE | from.view);
    if (!fromKey) return EntryChange::Missing;
    std::optional<RegValue> value = ReadRegValue(fromKey.get(), entry.name.c_str());
    if (!value) return EntryChange::Missing;
    if (!sameCommand) {
        // A new command keeps an expandable value expandable; anything else becomes a plain string.
        value->type = value->type == REG_EXPAND_SZ ? REG_EXPAND_SZ : REG_SZ;
        value->data = TextBytes(edited.command);
    }
    // The destination key, which may be a twin key that does not exist yet, is created when
    // missing.
    UniqueKey toKey = CreateRegKey(to.root, toKeyPath, KEY_ALL_ACCESS | to.view);
    if (!toKey) return EntryChange::Failed;
    // Registry key paths and value names ignore case. When root, view, key path and name all
    // match, the value is rewritten in place and nothing is deleted.
    const bool sameValue = from.root == to.root && from.view == to.view && EqualsNoCase(fromKeyPath, toKeyPath) &&
                           EqualsNoCase(entry.name, edited.name);
    if (!sameValue && HasValue(toKey.get(), edited.name)) return EntryChange::NameTaken;
    if (!WriteValue(toKey.get(), edited.name, *value)) {
        // A failed write under a new name is undone. In place, there is no second copy to remove.
        if (!sameValue) RegDeleteValueW(toKey.get(), edited.name.c_str());
        return EntryChange::Failed;
    }
    // The old value is deleted only after the new one has been verified. If the delete fails, both
    // remain and Failed is reported.
    if (!sameValue && RegDeleteValueW(fromKey.get(), entry.name.c_str()) != ERROR_SUCCESS) return EntryChange::Failed;
    return EntryChange::Done;
}

EntryChange EditIniEntry(const StartupPlace &from, const StartupEntry &entry, const StartupPlace &to,
                         const NewEntry &edited) {
    const std::wstring word = Trimmed(edited.command);
    // A blank would split the command into two words on the line.
    if (word.find(L' ') != std::wstring::npos) return EntryChange::Refused;
    const std::wstring fromLine = LineOf(from, entry.enabled), toLine = LineOf(to, edited.enabled);
    const std::wstring fromText = ReadWinIniLine(fromLine);
    // The listed command is the word itself. It must still be on its line, or the entry counts as
    // gone.
    if (!IniLineHasWord(fromText, entry.command)) return EntryChange::Missing;
    if (EqualsNoCase(fromLine, toLine)) {
        // A rename that differs only in case is allowed; any other new word that is already on the
        // line would appear twice.
        if (!EqualsNoCase(word, entry.command) && IniLineHasWord(fromText, word)) return EntryChange::NameTaken;
        // One write: the old word goes as the new one comes.
        return WriteIniLine(fromLine, AppendWord(IniLineWithout(fromText, entry.command), word)) ? EntryChange::Done
                                                                                                 : EntryChange::Failed;
    }
    const std::wstring toText = ReadWinIniLine(toLine);
    if (IniLineHasWord(toText, word)) return EntryChange::NameTaken;
    // The new line is written first and the old one second. If the second write fails, the word
    // sits on both lines and nothing is lost.
    if (!WriteIniLine(toLine, AppendWord(toText, word))) return EntryChange::Failed;
    return WriteIniLine(fromLine, IniLineWithout(fromText, entry.command)) ? EntryChange::Done : EntryChange::Failed;
}

} // namespace

StartupPlace PlaceOf(int location) {
    StartupPlace place;
    // An index out of range gives the default place: kind Folder with an empty folder, so every
    // change on it returns Failed.
    if (location < 0 || location >= kStartupLocationCount) return place;
    const StartupLocation &l = StartupLocations()[location];
    place.location = location;
    place.kind = l.kind;
    switch (l.kind) {
    case LocationKind::Folder: place.folder = SpecialFolderPath(l.csidl); break;
    case LocationKind::RunKey:
        place.root = l.root;
        place.key = l.subkey;
        place.view = l.view;
        break;
    case LocationKind::WinIniLine: place.iniLine = l.iniLine; break;
    }
    return place;
}

std::vector<StartupEntry> ReadPlace(const StartupPlace &place) {
    switch (place.kind) {
    case LocationKind::Folder: return ReadFolderEntries(place.location, place.folder);
    case LocationKind::RunKey: {
        // A copy of the location, so that root, subkey and view come from the place, which tests
        // may set. The subkey points into place.key, which stays alive for the call.
        StartupLocation location = StartupLocations()[place.location];
        location.root = place.root;
        location.subkey = place.key.c_str();
        location.view = place.view;
        return ReadRunKeyEntries(location);
    }
    case LocationKind::WinIniLine: return ReadWinIniEntries(place.location, place.iniLine);
    }
    return {};
}

EntryChange MoveEntry(const StartupPlace &place, const StartupEntry &entry, bool enable) {
    // Enabling an entry that is already enabled, or disabling one that is already disabled, does
    // nothing.
    if (enable == entry.enabled) return EntryChange::Unchanged;
    switch (place.kind) {
    case LocationKind::Folder: {
        std::wstring source;
        if (const EntryChange listed = ListedFile(place, entry, source); listed != EntryChange::Done) return listed;
        std::wstring folder;
        if (const EntryChange ready = ReadyFolder(place, enable, folder); ready != EntryChange::Done) return ready;
        const std::wstring target = folder + L"\\" + entry.name;
        // NameTaken tells the user why the move stops. MoveFileExW with flag 0 would also refuse
        // to overwrite.
        if (Exists(target)) return EntryChange::NameTaken;
        // A rename within one drive: the file is at its new place the moment it leaves the old one.
        const bool moved = MoveFileExW(source.c_str(), target.c_str(), 0) != FALSE;
        // This runs even when the move failed, so a twin that ReadyFolder just made is removed
        // again.
        RemoveTwinIfEmpty(place);
        return moved ? EntryChange::Done : EntryChange::Failed;
    }
    case LocationKind::RunKey: {
        if (!IsPlainValueName(entry.name)) return EntryChange::Failed;
        UniqueKey from =
            OpenRegKey(place.root, KeyOf(place, entry.enabled), KEY_QUERY_VALUE | KEY_SET_VALUE | place.view);
        if (!from) return EntryChange::Missing;
        UniqueKey to = CreateRegKey(place.root, KeyOf(place, enable), KEY_ALL_ACCESS | place.view);
        if (!to) return EntryChange::Failed;
        // Each result of MoveRegValue maps to its EntryChange, and any other result becomes
        // Failed.
        switch (MoveRegValue(from.get(), to.get(), entry.name)) {
        case RegMoveResult::Moved: return EntryChange::Done;
        case RegMoveResult::Missing: return EntryChange::Missing;
        case RegMoveResult::NameTaken: return EntryChange::NameTaken;
        default: return EntryChange::Failed;
        }
    }
    case LocationKind::WinIniLine: {
        const std::wstring fromLine = LineOf(place, entry.enabled), toLine = LineOf(place, enable);
        const std::wstring fromText = ReadWinIniLine(fromLine), toText = ReadWinIniLine(toLine);
        if (!IniLineHasWord(fromText, entry.command)) return EntryChange::Missing;
        // A word already on the target line would appear twice.
        if (IniLineHasWord(toText, entry.command)) return EntryChange::NameTaken;
        // As in EditIniEntry, the target line is written before the source line.
        if (!WriteIniLine(toLine, AppendWord(toText, entry.command))) return EntryChange::Failed;
        return WriteIniLine(fromLine, IniLineWithout(fromText, entry.command)) ? EntryChange::Done
                                                                               : EntryChange::Failed;
    }
    }
    return EntryChange::Failed;
}

EntryChange DeleteEntry(const StartupPlace &place, const StartupEntry &entry) {
    switch (place.kind) {
    case LocationKind::Folder: {
        std::wstring path;
        if (const EntryChange listed = ListedFile(place, entry, path); listed != EntryChange::Done) return listed;
        const bool deleted = DeleteFileW(path.c_str()) != FALSE;
        // Deleting the last disabled file also removes the now empty twin.
        RemoveTwinIfEmpty(place);
        return deleted ? EntryChange::Done : EntryChange::Failed;
    }
    case LocationKind::RunKey: {
        if (!IsPlainValueName(entry.name)) return EntryChange::Failed;
        UniqueKey key = OpenRegKey(place.root, KeyOf(place, entry.enabled), KEY_SET_VALUE | place.view);
        if (!key) return EntryChange::Missing;
        const LSTATUS status = RegDeleteValueW(key.get(), entry.name.c_str());
        // A value that has already gone is reported as Missing, not as a failure.
        return status == ERROR_SUCCESS          ? EntryChange::Done
               : status == ERROR_FILE_NOT_FOUND ? EntryChange::Missing
                                                : EntryChange::Failed;
    }
    case LocationKind::WinIniLine: {
        const std::wstring line = LineOf(place, entry.enabled);
        const std::wstring text = ReadWinIniLine(line);
        // Only the listed word is removed; the other words on the line stay.
        if (!IniLineHasWord(text, entry.command)) return EntryChange::Missing;
        return WriteIniLine(line, IniLineWithout(text, entry.command)) ? EntryChange::Done : EntryChange::Failed;
    }
    }
    return EntryChange::Failed;
}

EntryChange CreateEntry(const StartupPlace &place, const NewEntry &entry) {
    switch (place.kind) {
    case LocationKind::Folder: {
        // New folder entries are always shortcuts, with ".lnk" added once.
        const std::wstring fileName = ShortcutFileName(entry.name);
        if (!IsPlainFileName(entry.name)) return EntryChange::Failed;
        std::wstring folder;
        if (const EntryChange ready = ReadyFolder(place, entry.enabled, folder); ready != EntryChange::Done)
            return ready;
        const std::wstring path = folder + L"\\" + fileName;
        if (Exists(path)) return EntryChange::NameTaken;
        const SplitCommand command = Split(entry.command);
        ShellLinkScope com;
        const bool written =
            WriteShortcut(path, command.program, command.arguments, fileName.substr(0, fileName.size() - 4));
        // This runs even after a failure, so a twin made for this entry does not stay empty.
        RemoveTwinIfEmpty(place);
        return written ? EntryChange::Done : EntryChange::Failed;
    }
    case LocationKind::RunKey: {
        if (!IsPlainValueName(entry.name)) return EntryChange::Failed;
        UniqueKey key = CreateRegKey(place.root, KeyOf(place, entry.enabled), KEY_ALL_ACCESS | place.view);
        if (!key) return EntryChange::Failed;
        if (HasValue(key.get(), entry.name)) return EntryChange::NameTaken;
        // New values are always REG_SZ; only an edit keeps REG_EXPAND_SZ.
        return WriteValue(key.get(), entry.name, RegValue{REG_SZ, TextBytes(entry.command)}) ? EntryChange::Done
                                                                                             : EntryChange::Failed;
    }
    case LocationKind::WinIniLine: {
        // The line is a list of blank-separated words: a command with a blank would become two entries.
        const std::wstring word = Trimmed(entry.command);
        if (word.find(L' ') != std::wstring::npos) return EntryChange::Refused;
        const std::wstring line = LineOf(place, entry.enabled);
        const std::wstring text = ReadWinIniLine(line);
        if (IniLineHasWord(text, word)) return EntryChange::NameTaken;
        return WriteIniLine(line, AppendWord(text, word)) ? EntryChange::Done : EntryChange::Failed;
    }
    }
    return EntryChange::Failed;
}

EntryChange EditEntry(const StartupPlace &from, const StartupEntry &entry, const StartupPlace &to,
                      const NewEntry &edited) {
    // The comparison is exact and case-sensitive, so a change of case alone counts as a new
    // command.
    const bool sameCommand = edited.command == entry.command;
    // The same place means the same location index and the same enabled state. A change in either
    // moves the entry.
    const bool samePlace = from.location == to.location && edited.enabled == entry.enabled;
    // When nothing differs, the result is Unchanged and neither disk nor registry is touched.
    if (sameCommand && samePlace && edited.name == entry.name) return EntryChange::Unchanged;
    if (from.kind != to.kind) {
        // Another kind of place: a new entry there, then the old one goes.
        NewEntry carried = edited;
        if (from.kind == LocationKind::Folder) {
            std::wstring path;
            if (const EntryChange listed = ListedFile(from, entry, path); listed != EntryChange::Done) return listed;
            // Only an unchanged command is replaced by the shortcut's own command line; a command
            // the user typed is carried as typed. A ".lnk" file that does not load keeps its
            // listed command.
            if (sameCommand && ContainsNoCase(entry.name, L".lnk"))
                if (const EntryChange shortcut = ShortcutCommand(path, carried.command); shortcut != EntryChange::Done)
                    return shortcut;
        }
        // If the new entry cannot be made, the old one has not been touched.
        if (const EntryChange created = CreateEntry(to, carried); created != EntryChange::Done) return created;
        const EntryChange deleted = DeleteEntry(from, entry);
        // The new entry exists, so an old one that vanished meanwhile is not an error. Any other
        // failure to delete leaves the entry in both places.
        return deleted == EntryChange::Missing ? EntryChange::Done : deleted;
    }
    switch (from.kind) {
    case LocationKind::Folder: return EditFolderEntry(from, entry, to, edited, sameCommand);
    case LocationKind::RunKey: return EditRunEntry(from, entry, to, edited, sameCommand);
    case LocationKind::WinIniLine: return EditIniEntry(from, entry, to, edited);
    }
    return EntryChange::Failed;
}

std::wstring ShortcutFileName(const std::wstring &name) {
    std::wstring stem = name;
    // A name containing ".lnk" in any case is cut at its last dot. "Tool" gives "Tool.lnk", and
    // "Tool.LNK" also gives "Tool.lnk".
    if (ContainsNoCase(stem, L".lnk")) stem.resize(stem.find_last_of(L'.'));
    return stem + L".lnk";
}

std::wstring WebSearchAddress(const std::wstring &command) {
    std::wstring term = ProgramFileOf(command);
    // Only the part after the last backslash is searched for. For example, C:\Tools\app.exe gives
    // app.exe.
    if (const size_t slash = term.find_last_of(L'\\'); slash != std::wstring::npos) term.erase(0, slash + 1);
    return WebSearchTermAddress(term);
}

std::wstring WebSearchTermAddress(const std::wstring &term) {
    std::string utf8;
    if (!term.empty()) {
        const int cb =
            WideCharToMultiByte(CP_UTF8, 0, term.c_str(), static_cast<int>(term.size()), nullptr, 0, nullptr, nullptr);
        // A failed conversion leaves the bytes empty, which gives the search address with no term.
        utf8.resize(cb > 0 ? cb : 0);
        if (cb > 0)
            WideCharToMultiByte(CP_UTF8, 0, term.c_str(), static_cast<int>(term.size()), utf8.data(), cb, nullptr,
                                nullptr);
    }
    std::wstring address = L"https://duckduckgo.com/?q=";
    const wchar_t hex[] = L"0123456789ABCDEF";
    // Letters, digits and "-", "_", ".", "~" are kept as they are, and every other byte is
    // percent-encoded with upper-case hex. "a b" gives "a%20b", and é, whose UTF-8 bytes are C3
    // A9, gives "%C3%A9".
    for (const unsigned char c : utf8) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            address += static_cast<wchar_t>(c);
        } else {
            address += L'%';
            address += hex[c >> 4];
            address += hex[c & 15];
        }
    }
    return address;
}

} // namespace nv
