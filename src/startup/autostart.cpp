/*
 * Lists and changes the places from which programs and extensions are loaded at logon or by the
 * shell. MakeGroups builds a fixed table of 69 groups, built once by Groups(), and a group's index
 * is its number everywhere else; the first 18 are the logon places. AutostartReader::ReadGroup
 * reads one group into rows, each naming the registry place of its entry, and fills the program
 * columns through a cache of resolved files and version strings. Disabled entries live under a
 * twin key; SetAutostartEnabled moves an entry between the two, and DeleteAutostartEntry removes
 * it with undo.
 */
#include "startup/autostart.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "startup/startup_entries.h"
#include "startup/startup_locations.h"
#include <shlobj.h>
#include <algorithm>

namespace nv {

namespace {

// How ReadGroup reads a group; None yields no rows.
enum class Reader { RunKey, Folder, WinIni, Protocol, None, ActiveSetup, ValueList, Handler };

struct Group {
    Reader reader;
    HKEY root;
    std::wstring path; // registry groups; for folders and win.ini the CSIDL or line in `extra`
    int extra = 0;
};

constexpr wchar_t kVersion[] = L"Microsoft\\Windows\\CurrentVersion\\";

// "Software\X" -> "Software\Wow6432Node\X".
std::wstring Wow(const std::wstring &path) {
    return L"Software\\Wow6432Node\\" + path.substr(9);
}

// The order of the push_back calls fixes each group's number, which rows carry and
// AutostartGroupHeader uses, so inserting a group shifts every later one. both adds a key and its
// Wow6432Node mirror, pair adds a key under HKCU and HKLM, and triple adds the HKLM mirror to a
// pair.
std::vector<Group> MakeGroups() {
    std::vector<Group> groups;
    const HKEY cu = HKEY_CURRENT_USER, lm = HKEY_LOCAL_MACHINE;
    auto both = [&](Reader reader, HKEY root, const std::wstring &path) {
        groups.push_back({reader, root, path});
        groups.push_back({reader, root, Wow(path)});
    };
    const std::wstring version = std::wstring(L"Software\\") + kVersion;
    both(Reader::RunKey, cu, version + L"Run");
    both(Reader::RunKey, cu, version + L"RunOnce");
    for (const wchar_t *name : {L"Run", L"RunOnce", L"RunOnceEx", L"RunServices", L"RunServicesOnce"})
        both(Reader::RunKey, lm, version + name);
    groups.push_back({Reader::Folder, nullptr, L"", CSIDL_STARTUP});
    groups.push_back({Reader::Folder, nullptr, L"", CSIDL_COMMON_STARTUP});
    // The section name sits in path; extra is what the header compares to tell Run from Load, and
    // it is handed to ReadWinIniEntries.
    groups.push_back({Reader::WinIni, nullptr, L"run", 14});
    groups.push_back({Reader::WinIni, nullptr, L"load", 15});
    for (const wchar_t *name : {L"Filter", L"Handler"})
        for (HKEY root : {cu, lm})
            groups.push_back({Reader::Protocol, root, std::wstring(L"Software\\Classes\\Protocols\\") + name});
    groups.push_back({Reader::None, cu, L"SOFTWARE\\Microsoft\\Internet Explorer\\Desktop\\Components"});
    both(Reader::ActiveSetup, lm, L"Software\\Microsoft\\Active Setup\\Installed Components");
    both(Reader::ValueList, lm, version + L"Explorer\\SharedTaskScheduler");
    both(Reader::ValueList, lm, version + L"ShellServiceObjectDelayLoad");
    groups.push_back({Reader::ValueList, cu, version + L"ShellServiceObjectDelayLoad"});
    auto pair = [&](const std::wstring &path) {
        groups.push_back({Reader::Handler, cu, path});
        groups.push_back({Reader::Handler, lm, path});
    };
    auto triple = [&](const std::wstring &path) {
        pair(path);
        groups.push_back({Reader::Handler, lm, Wow(path)});
    };
    for (const wchar_t *name : {L"ContextMenuHandlers", L"PropertySheetHandlers"})
        pair(std::wstring(L"Software\\Classes\\*\\ShellEx\\") + name);
    for (const wchar_t *name : {L"ContextMenuHandlers", L"DragDropHandlers", L"PropertySheetHandlers"})
        pair(std::wstring(L"Software\\Classes\\AllFileSystemObjects\\ShellEx\\") + name);
    pair(L"Software\\Classes\\Directory\\ShellEx\\ContextMenuHandlers");
    for (const wchar_t *name : {L"DragDropHandlers", L"PropertySheetHandlers", L"CopyHookHandlers"})
        triple(std::wstring(L"Software\\Classes\\Directory\\Shellex\\") + name);
    pair(L"Software\\Classes\\Directory\\Background\\ShellEx\\ContextMenuHandlers");
    triple(L"Software\\Classes\\Folder\\Shellex\\ColumnHandlers");
    for (const wchar_t *name :
         {L"ContextMenuHandlers", L"DragDropHandlers", L"ExtShellFolderViews", L"PropertySheetHandlers"})
        pair(std::wstring(L"Software\\Classes\\Folder\\ShellEx\\") + name);
    triple(version + L"Explorer\\ShellIconOverlayIdentifiers");
    pair(L"Software\\Microsoft\\Ctf\\LangBarAddin");
    return groups;
}

const std::vector<Group> &Groups() {
    // Built on first use and shared afterwards; C++ runs this initialisation once even across
    // threads.
    static const std::vector<Group> groups = MakeGroups();
    return groups;
}

// Subkeys with this one name are skipped when a key's subkeys are listed.
bool IsParked(std::wstring_view name) {
    return EqualsNoCase(std::wstring(name), L"AutorunsDisabled");
}

std::wstring Text(HKEY key, const wchar_t *valueName) {
    return ReadRegText(key, valueName).value_or(L"");
}

// The server of a class: the default value of its InprocServer32 key; empty when there is none.
std::wstring ServerOf(HKEY root, const std::wstring &classes, const std::wstring &clsid) {
    // An empty class id, or one holding a NUL, gives no server, because a registry name would stop
    // at the NUL.
    if (clsid.empty() || clsid.find(L'\0') != std::wstring::npos) return {};
    UniqueKey key = OpenRegKey(root, classes + clsid + L"\\InprocServer32", KEY_QUERY_VALUE | kView64);
    return key ? Text(key.get(), nullptr) : std::wstring();
}

// The key's own rows and its twin's.
template <typename Visit> void ForKeyAndTwin(const Group &group, Visit visit) {
    // Rows from the named key are enabled and rows from its twin disabled; a key that cannot be
    // opened is skipped.
    for (const bool enabled : {true, false}) {
        const std::wstring path = enabled ? group.path : TwinName(group.path);
        if (UniqueKey key = OpenRegKey(group.root, path, KEY_READ | kView64)) visit(key.get(), path, enabled);
    }
}

AutostartRow Placed(int group, bool enabled, AutostartKind kind, HKEY root, const std::wstring &key,
                    const std::wstring &item) {
    AutostartRow row;
    row.group = group;
    row.enabled = enabled;
    row.kind = kind;
    row.root = root;
    row.key = key;
    row.item = item;
    return row;
}

} // namespace

// Folders show their path and win.ini groups their section. Registry groups show HKCU or HKLM with
// the path, labelled Logon below group 18 and Explorer from there on.
std::wstring AutostartGroupHeader(int group) {
    if (group < 0 || group >= kAutostartGroupCount) return {};
    const Group &g = Groups()[group];
    switch (g.reader) {
    case Reader::Folder: return L"Logon: " + SpecialFolderPath(g.extra);
    case Reader::WinIni:
        return g.extra == 14 ? L"Logon: Win.ini: \"Run\" Section" : L"Logon: Win.ini: \"Load\" Section";
    default: break;
    }
    const std::wstring hive = g.root == HKEY_CURRENT_USER ? L"HKCU\\" : L"HKLM\\";
    return (group < 18 ? L"Logon: " : L"Explorer: ") + hive + g.path;
}

// Value rows join key and value name with "|", and key rows use a backslash, e.g.
// hive\...\Run|Name. Rows of kind None, or with a root that has no full name, give empty text.
std::wstring AutostartPlaceText(const AutostartRow &row) {
    const wchar_t *hive = RootFullName(row.root);
    if (row.kind == AutostartKind::None || !hive) return {};
    return std::wstring(hive) + L"\\" + row.key + (row.kind == AutostartKind::Value ? L"|" : L"\\") + row.item;
}

// Caches by command, with a "*" prefix for class servers so that the same text resolved both ways
// keeps separate entries. A class server's path is lengthened with GetLongPathNameW, which returns
// the needed size when the buffer is short. The buffer then grows and the call is tried again, up
// to three times; on failure the path stays as found. Version strings are cached by upper-cased
// path, so differently cased paths share one read.
const AutostartReader::Program &AutostartReader::ProgramOf(const std::wstring &command, bool classServer) {
    const std::wstring cacheKey = classServer ? L"*" + command : command;
    if (auto known = programs_.find(cacheKey); known != programs_.end()) return known->second;
    Program program;
    program.file = ProgramFileOf(command);
    if (classServer && !program.file.empty()) {
        std::vector<wchar_t> buffer(MAX_PATH);
        for (int attempt = 0; attempt < 3; ++attempt) {
            const DWORD cch = GetLongPathNameW(program.file.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
            if (cch == 0) break;
            if (cch < buffer.size()) {
                program.file.assign(buffer.data(), cch);
                break;
            }
            buffer.resize(cch + 1);
        }
    }
    if (!program.file.empty()) {
        std::wstring upper = program.file;
        CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
        auto strings = versions_.find(upper);
        if (strings == versions_.end()) strings = versions_.emplace(upper, ReadVersionStrings(program.file)).first;
        program.strings = strings->second;
    }
    return programs_.emplace(cacheKey, std::move(program)).first->second;
}

// Fills the program columns: a class's server shows as its long file path, a command as it is stored.
void AutostartReader::Complete(AutostartRow &row, bool classServer) {
    const Program &program = ProgramOf(row.command, classServer);
    row.file = program.file;
    if (classServer && !program.file.empty()) row.command = program.file;
    row.company = program.strings.company;
    row.description = program.strings.description;
    // Without a description the file name is used: "C:\Tools\app.exe" gives "app.exe". With no
    // backslash, npos + 1 wraps to 0 and the whole path is used.
    if (row.description.empty() && !program.file.empty())
        row.description = program.file.substr(program.file.find_last_of(L'\\') + 1);
}

std::vector<AutostartRow> AutostartReader::ReadGroup(int group) {
    std::vector<AutostartRow> rows;
    if (group < 0 || group >= kAutostartGroupCount) return rows;
    const Group &g = Groups()[group];
    switch (g.reader) {
    case Reader::None: break;
    case Reader::RunKey: {
        // A run key is read through the shared startup reader, and each row points at the named
        // key or its twin according to the entry's enabled flag.
        const StartupLocation location{0, LocationKind::RunKey, 0, 0, 0, g.root, g.path.c_str(), kView64, nullptr, 0};
        for (StartupEntry &entry : ReadRunKeyEntries(location)) {
            AutostartRow row = Placed(group, entry.enabled, AutostartKind::Value, g.root,
                                      entry.enabled ? g.path : TwinName(g.path), entry.name);
            row.name = entry.name;
            row.command = entry.command;
            Complete(row, false);
            rows.push_back(std::move(row));
        }
        break;
    }
    case Reader::Folder:
    case Reader::WinIni: {
        const std::vector<StartupEntry> entries = g.reader == Reader::Folder
                                                      ? ReadFolderEntries(0, SpecialFolderPath(g.extra))
                                                      : ReadWinIniEntries(g.extra, g.path);
        for (const StartupEntry &entry : entries) {
            // Folder and win.ini rows get no root, key or item here.
            AutostartRow row;
            row.group = group;
            row.enabled = entry.enabled;
            row.name = entry.name;
            row.command = entry.command;
            Complete(row, false);
            rows.push_back(std::move(row));
        }
        break;
    }
    case Reader::Protocol:
    case Reader::ActiveSetup:
    case Reader::Handler:
        ForKeyAndTwin(g, [&](HKEY key, const std::wstring &path, bool enabled) {
            ForEachRegSubkey(key, [&](std::wstring_view name) {
                // Parked subkeys, and ones that cannot be opened for reading, produce no row.
                if (IsParked(name)) return true;
                const std::wstring subName(name);
                UniqueKey sub = OpenRegKey(key, subName, KEY_QUERY_VALUE | kView64);
                if (!sub) return true;
                AutostartRow row = Placed(group, enabled, AutostartKind::Key, g.root, path, subName);
                bool classServer = true;
                if (g.reader == Reader::Protocol) {
                    row.name = subName;
                    // A protocol names its class in the CLSID value, and its server is looked up
                    // under HKLM's classes.
                    row.command =
                        ServerOf(HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID\\", Text(sub.get(), L"CLSID"));
                } else if (g.reader == Reader::ActiveSetup) {
                    row.command = Text(sub.get(), L"StubPath");
                    // "N/A" is used only when ReadRegText returns no value; an empty text stays
                    // and is replaced by the description below. StubPath is a command, so it is
                    // not lengthened as a class server.
                    const std::optional<std::wstring> label = ReadRegText(sub.get(), nullptr);
                    row.name = label ? *label : L"N/A";
                    classServer = false;
                } else {
                    const std::wstring value = Text(sub.get(), nullptr);
                    // A default value starting with a brace is the class id and the subkey name is
                    // the label; otherwise the subkey is the class id and the value is the label.
                    // The server is sought under CLSID, then under Wow6432Node\CLSID.
                    const bool valueIsClass = !value.empty() && value[0] == L'{';
                    const std::wstring clsid = valueIsClass ? value : subName;
                    row.name = valueIsClass ? subName : value;
                    row.command = ServerOf(HKEY_CLASSES_ROOT, L"CLSID\\", clsid);
                    if (row.command.empty()) row.command = ServerOf(HKEY_CLASSES_ROOT, L"Wow6432Node\\CLSID\\", clsid);
                }
                // Entries whose server or command cannot be found are left out.
                if (row.command.empty()) return true;
                Complete(row, classServer);
                if (row.name.empty()) row.name = row.description;
                rows.push_back(std::move(row));
                return true;
            });
        });
        break;
    case Reader::ValueList:
        ForKeyAndTwin(g, [&](HKEY key, const std::wstring &path, bool enabled) {
            ForEachRegValue(key, 1u << 16, [&](const RegValueView &value) {
                const std::wstring name(value.name);
                // Only REG_SZ or REG_EXPAND_SZ data flagged as fitting is turned into text; other
                // data counts as empty.
                const bool text = value.fits && (value.type == REG_SZ || value.type == REG_EXPAND_SZ);
                const std::wstring data = text ? RegDataToText(value.data, value.cbData) : std::wstring();
                // A value name starting with a brace is the class id and its data the label;
                // otherwise the data is the class id.
                const bool nameIsClass = !name.empty() && name[0] == L'{';
                // Kept in the value form, so that disabling and deleting act on the value itself.
                AutostartRow row = Placed(group, enabled, AutostartKind::Value, g.root, path, name);
                row.name = nameIsClass ? data : name;
                row.command = ServerOf(HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID\\", nameIsClass ? name : data);
                if (row.command.empty()) return true;
                Complete(row, true);
                rows.push_back(std::move(row));
                return true;
            });
        });
        break;
    }
    return rows;
}

// Moves the entry between its key and the twin. Enabling needs a key name ending in "-" and strips
// it, so "...\Run-" becomes "...\Run"; disabling uses TwinName. The row's key and enabled flag
// change on success, and also for a key tree whose old copy could not be deleted.
AutostartChange SetAutostartEnabled(AutostartRow &row, bool enable) {
    if (row.kind == AutostartKind::None) return AutostartChange::NotMovable;
    if (enable == row.enabled) return AutostartChange::Unchanged;
    // The registry takes names only up to a NUL: such an entry would be looked for under another name.
    if (row.item.find(L'\0') != std::wstring::npos || row.key.empty()) return AutostartChange::Failed;
    std::wstring target = row.key;
    if (enable) {
        if (target.back() != L'-') return AutostartChange::Failed;
        target.pop_back();
    } else {
        target = TwinName(target);
    }
    // A twin made only for this move goes again when the move fails.
    const bool hadTarget = static_cast<bool>(OpenRegKey(row.root, target, KEY_READ | kView64));
    auto dropNewTarget = [&] {
        if (!hadTarget)
            PruneEmptyParents(row.root, target, static_cast<size_t>(std::count(target.begin(), target.end(), L'\\')));
    };
    if (row.kind == AutostartKind::Value) {
        UniqueKey from = OpenRegKey(row.root, row.key, KEY_QUERY_VALUE | KEY_SET_VALUE | kView64);
        if (!from) return AutostartChange::Missing;
        UniqueKey to = CreateRegKey(row.root, target, KEY_ALL_ACCESS | kView64);
        if (!to) return AutostartChange::Failed;
        const RegMoveResult moved = MoveRegValue(from.get(), to.get(), row.item);
        // The new key's handle is closed before dropNewTarget may remove that key.
        to.reset();
        switch (moved) {
        case RegMoveResult::Moved: break;
        case RegMoveResult::Missing: dropNewTarget(); return AutostartChange::Missing;
        // A name already taken at the target is left alone: nothing is moved and nothing is
        // pruned.
        case RegMoveResult::NameTaken: return AutostartChange::NameTaken;
        case RegMoveResult::DeleteFailed:
            // Written and read back at the new place, but still at the old one too: told as a failure.
            return AutostartChange::Failed;
        default: dropNewTarget(); return AutostartChange::Failed;
        }
    } else {
        // Key rows move the whole item subtree from key\item to target\item.
        switch (MoveRegKeyTree(row.root, row.key + L"\\" + row.item, target + L"\\" + row.item)) {
        case RegKeyMoveResult::Moved: break;
        case RegKeyMoveResult::DeleteFailed:
            // The complete copy is the entry now; the remains of the old place are told as a failure.
            row.key = target;
            row.enabled = enable;
            return AutostartChange::Failed;
        case RegKeyMoveResult::NameTaken: return AutostartChange::NameTaken;
        case RegKeyMoveResult::Missing: dropNewTarget(); return AutostartChange::Missing;
        default: dropNewTarget(); return AutostartChange::Failed;
        }
    }
    row.key = target;
    row.enabled = enable;
    return AutostartChange::Done;
}

// Uses the same checks as a move. Value rows lose the value and key rows the item subtree, both
// recorded in the undo set under Startup.
UndoOutcome DeleteAutostartEntry(const AutostartRow &row, UndoSet &set) {
    if (row.kind == AutostartKind::None || row.item.find(L'\0') != std::wstring::npos || row.key.empty())
        return UndoOutcome::Failed;
    // The place the entry was listed from (Run, RunOnce, a twin ...) is Windows' own key: it stays, emptied
    // or not.
    if (row.kind == AutostartKind::Value)
        return RemoveValueWithUndo(row.root, row.key, row.item, L"Startup", 0, true, set, false);
    return RemoveKeyTreeWithUndo(row.root, row.key + L"\\" + row.item, L"Startup", 0, true, set, false);
}

} // namespace nv
