#include "app/registry_undo.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "platform/reg_file.h"
#include "platform/registry.h"
#include <ctime>
#include <cwctype>
#include <mutex>
#include <set>

namespace nv {

namespace {

// Set names handed out in this run: a second run in the same second must not take the first one's set
// before that one has made its folder.
std::mutex g_namesLock;
std::set<std::wstring> g_namedSets;

bool FolderExists(const std::wstring &path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathTaken(const std::wstring &path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring SetName(const std::wstring &base, int attempt) {
    return attempt <= 1 ? base : base + L'-' + std::to_wstring(attempt);
}

// Creates the set's folder under a name no set has yet; the name moves on when another run (or a file)
// holds it.
bool MakeSetFolder(UndoSet &set) {
    if (!CreateDirectoryW(set.undoFolder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    if (!FolderExists(set.undoFolder)) return false;
    const std::wstring base = set.name;
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::wstring name = attempt == 1 ? base : SetName(base, attempt);
        const std::wstring folder = set.undoFolder + name;
        if (CreateDirectoryW(folder.c_str(), nullptr)) {
            set.name = name;
            set.folder = folder + L'\\';
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

UndoOutcome FromExport(RegExportStatus status) {
    switch (status) {
    case RegExportStatus::Written: return UndoOutcome::Removed;
    case RegExportStatus::Missing: return UndoOutcome::Missing;
    case RegExportStatus::Unreadable: return UndoOutcome::Unreadable;
    case RegExportStatus::CannotCarry: return UndoOutcome::CannotCarry;
    }
    return UndoOutcome::NotWritten;
}

std::wstring KeyPath(const std::wstring &path) {
    if (!path.empty() && path.back() == L'\\') return path.substr(0, path.size() - 1);
    return path;
}

// Whether a value is there as far as can be told: a key that cannot be read may still hold it, so only "not
// found" counts as gone.
bool ValueThere(HKEY hive, const std::wstring &keyPath, const std::wstring &valueName) {
    LSTATUS opened = ERROR_SUCCESS;
    UniqueKey key = OpenRegKey(hive, keyPath, KEY_QUERY_VALUE | kView64, opened);
    if (!key) return opened != ERROR_FILE_NOT_FOUND;
    return RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, nullptr, nullptr) != ERROR_FILE_NOT_FOUND;
}

std::wstring ParentPath(const std::wstring &path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

} // namespace

// A class key of HKEY_CLASSES_ROOT lives at "Software\Classes\<class>" of its hive: like a key right under
// a root, it is never pruned.
constexpr size_t kClassesKeptLevels = 3;

UndoSet NewUndoSet(const std::wstring &kind, const std::wstring &undoFolder) {
    UndoSet set;
    set.undoFolder = undoFolder.empty() ? Paths().UndoFolder : undoFolder;
    if (!set.undoFolder.empty() && set.undoFolder.back() != L'\\') set.undoFolder += L'\\';
    const std::wstring base = kind + L"Entries-" + std::to_wstring(static_cast<long long>(std::time(nullptr)));
    std::lock_guard lock(g_namesLock);
    for (int attempt = 1;; ++attempt) {
        set.name = SetName(base, attempt);
        if (!g_namedSets.count(set.name) && !PathTaken(set.undoFolder + set.name)) break;
    }
    g_namedSets.insert(set.name);
    return set;
}

bool UndoEnabled() {
    return ReadSettingInt(L"SROPTIONS", L"Undo", 1) != 0;
}

namespace {

// The setting is read once per set: a run does not reopen the settings file for every removal.
bool UndoOn(UndoSet &set) {
    if (set.undoSetting < 0) set.undoSetting = UndoEnabled() ? 1 : 0;
    return set.undoSetting != 0;
}

// Writes an export into the set as "<tag><seconds>-<sequence>.reg", making the folders on first use; a
// name already taken gets "-2", "-3" ... so that nothing is ever overwritten.
UndoOutcome WriteUndoEntry(const RegExport &exported, const std::wstring &tag, int sequence, UndoSet &set) {
    if (exported.status != RegExportStatus::Written) return FromExport(exported.status);
    const bool madeFolder = set.folder.empty();
    if (madeFolder && !MakeSetFolder(set)) return UndoOutcome::NotWritten;
    const std::wstring stem = set.folder + tag + std::to_wstring(static_cast<long long>(std::time(nullptr))) + L'-' +
                              std::to_wstring(sequence);
    bool written = false;
    for (int attempt = 1; attempt < 1000 && !written; ++attempt) {
        DWORD error = ERROR_SUCCESS;
        const std::wstring file = attempt == 1 ? stem + L".reg" : stem + L'-' + std::to_wstring(attempt) + L".reg";
        written = WriteNewRegFile(file, exported.text, &error);
        if (!written && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    if (!written && madeFolder) {
        // A set folder that holds nothing would be listed as an undo set that restores nothing.
        RemoveDirectoryW(set.folder.c_str());
        set.folder.clear();
    }
    return written ? UndoOutcome::Removed : UndoOutcome::NotWritten;
}

} // namespace

UndoOutcome WriteUndoText(const std::wstring &text, const std::wstring &tag, int sequence, UndoSet &set) {
    RegExport exported;
    exported.status = RegExportStatus::Written;
    exported.text = text;
    return WriteUndoEntry(exported, tag, sequence, set);
}

bool MayRemoveOnRestore(const std::wstring &entryName) {
    const size_t cch = std::wstring_view(kSwitchUndoTag).size();
    return entryName.size() > cch &&
           CompareStringOrdinal(entryName.c_str(), static_cast<int>(cch), kSwitchUndoTag, static_cast<int>(cch),
                                TRUE) == CSTR_EQUAL &&
           iswdigit(entryName[cch]);
}

UndoOutcome ExportForUndo(HKEY hive, const std::wstring &path, const std::wstring &tag, int sequence, UndoSet &set) {
    return WriteUndoEntry(ExportRegKey(hive, KeyPath(path)), tag, sequence, set);
}

void ResolveClassesKey(HKEY &hive, std::wstring &path, const std::wstring *valueName) {
    // The root of the classes is not one class: it stays as it is.
    if (hive != HKEY_CLASSES_ROOT || KeyPath(path).empty()) return;
    const std::wstring classesPath = L"Software\\Classes\\" + path;
    if (UniqueKey user = OpenRegKey(HKEY_CURRENT_USER, KeyPath(classesPath), KEY_QUERY_VALUE | kView64)) {
        // The user's value hides the machine's one of the same name; a key the user's classes hold
        // without the value leaves the value to the machine's classes.
        if (!valueName ||
            RegQueryValueExW(user.get(), valueName->c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
            hive = HKEY_CURRENT_USER;
            path = classesPath;
            return;
        }
    }
    hive = HKEY_LOCAL_MACHINE;
    path = classesPath;
}

UndoOutcome RemoveValueWithUndo(HKEY hive, const std::wstring &path, const std::wstring &valueName,
                                const std::wstring &tag, int sequence, bool withUndo, UndoSet &set,
                                bool pruneEmptyKeys) {
    std::wstring keyPath = KeyPath(path);
    const size_t keptLevels = hive == HKEY_CLASSES_ROOT ? kClassesKeptLevels : 1;
    ResolveClassesKey(hive, keyPath, &valueName);
    {
        // One handle serves the check, the export and the deletion.
        UniqueKey key = OpenRegKey(hive, keyPath, KEY_READ | KEY_SET_VALUE | kView64);
        if (!key) return ValueThere(hive, keyPath, valueName) ? UndoOutcome::Failed : UndoOutcome::Missing;
        if (withUndo && UndoOn(set)) {
            // The entry holds the value alone: a restore brings it back without setting the key's other values
            // and subkeys back to what they were at the removal.
            const UndoOutcome exported =
                WriteUndoEntry(ExportRegValue(key.get(), hive, keyPath, valueName), tag, sequence, set);
            if (exported != UndoOutcome::Removed) return exported;
        } else if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, nullptr, nullptr) !=
                   ERROR_SUCCESS) {
            return UndoOutcome::Missing;
        }
        const LSTATUS rc = RegDeleteValueW(key.get(), valueName.c_str());
        if (rc == ERROR_FILE_NOT_FOUND) return UndoOutcome::Missing;
        if (rc != ERROR_SUCCESS) return UndoOutcome::Failed;
    }
    if (pruneEmptyKeys) PruneEmptyParents(hive, keyPath, keptLevels);
    return UndoOutcome::Removed;
}

UndoOutcome RemoveKeyTreeWithUndo(HKEY hive, const std::wstring &path, const std::wstring &tag, int sequence,
                                  bool withUndo, UndoSet &set, bool pruneEmptyKeys) {
    std::wstring keyPath = KeyPath(path);
    // The root of a hive is never removed as a tree.
    if (keyPath.empty()) return UndoOutcome::Missing;
    const size_t keptLevels = hive == HKEY_CLASSES_ROOT ? kClassesKeptLevels : 1;
    ResolveClassesKey(hive, keyPath, nullptr);
    {
        // A key that is there but cannot be read is refused, never taken for gone.
        LSTATUS opened = ERROR_SUCCESS;
        // The key itself: a link to a key that is not there is still a key to remove.
        if (!OpenRegKeyItself(hive, keyPath, KEY_READ | kView64, &opened))
            return opened == ERROR_FILE_NOT_FOUND ? UndoOutcome::Missing : UndoOutcome::Unreadable;
    }
    std::vector<std::wstring> keys;
    if (withUndo && UndoOn(set)) {
        // The export reads every key of the tree and refuses an unreadable one: its list of keys serves the
        // deletion, each key listed before its subkeys.
        RegExport exported = ExportRegKey(hive, keyPath);
        const UndoOutcome written = WriteUndoEntry(exported, tag, sequence, set);
        if (written != UndoOutcome::Removed) return written;
        keys = std::move(exported.keys);
    } else {
        auto collected = CollectRegKeyTree(hive, keyPath);
        if (!collected) return UndoOutcome::Unreadable;
        keys = std::move(*collected);
    }
    if (DeleteCollectedRegKeys(hive, keys) != RegRemoval::Removed) return UndoOutcome::Failed;
    if (pruneEmptyKeys) PruneEmptyParents(hive, ParentPath(keyPath), keptLevels);
    return UndoOutcome::Removed;
}

std::wstring KeptEntriesText(const std::vector<UndoOutcome> &outcomes, size_t unhandled,
                             const std::wstring &undoFolder) {
    size_t notWritten = 0, cannotCarry = 0, changed = 0, refused = unhandled;
    for (UndoOutcome outcome : outcomes) {
        if (outcome == UndoOutcome::NotWritten)
            ++notWritten;
        else if (outcome == UndoOutcome::CannotCarry)
            ++cannotCarry;
        else if (outcome == UndoOutcome::Changed)
            ++changed;
        else if (outcome == UndoOutcome::Unreadable || outcome == UndoOutcome::Failed)
            ++refused;
    }
    std::wstring text;
    AddKeptParagraph(text, notWritten, 206, {undoFolder});
    AddKeptParagraph(text, cannotCarry, 207);
    AddKeptParagraph(text, refused, 208);
    AddKeptParagraph(text, changed, 216);
    return text;
}

void AddKeptParagraph(std::wstring &text, size_t count, int key, std::vector<FormatArg> more) {
    if (!count) return;
    if (!text.empty()) text += L"\n\n";
    more.insert(more.begin(), FormatArg(std::to_wstring(count)));
    text += FormatText(LanguageText(L"REG", key), more);
}

} // namespace nv
