/*
 * Lists and edits shell entries found under a classes key: the verbs of classes whose names
 * contain "file", the New-menu templates, and screen saver files. The registry lists open the
 * classes key in the 64-bit view and collect subkey names first. They then visit each name,
 * checking the optional stop flag between names, and finally stable-sort the rows
 * case-insensitively. Removals go through the undo helpers and record into the caller's UndoSet. A
 * template is a NullFile, FileName or Command value, and a trailing "-" marks its disabled form.
 */
#include "tweaks/shell_lists.h"
#include "tweaks/drivers.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include <algorithm>
#include <cstring>

namespace nv {

namespace {

// The two lists pair up index by index. RemoveTemplate walks three names from each.
constexpr const wchar_t *kActiveNames[] = {L"NullFile", L"FileName", L"Command"};
constexpr const wchar_t *kDisabledNames[] = {L"NullFile-", L"FileName-", L"Command-"};

// A plain substring search that compares FoldCase of each character. "txtfile" contains "FILE",
// and an empty part is always found.
bool ContainsNoCase(std::wstring_view text, std::wstring_view part) {
    if (part.size() > text.size()) return false;
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < part.size() && FoldCase(text[i + k]) == FoldCase(part[k]))
            ++k;
        if (k == part.size()) return true;
    }
    return false;
}

// A null flag means the listing is never stopped.
bool Stopped(const std::atomic<bool> *stop) {
    return stop && stop->load();
}

std::optional<std::wstring> DefaultText(HKEY key, const wchar_t *subkey) {
    // The default value of a class: text of any length, nothing when missing or not text. Most are short:
    // one call reads them.
    constexpr DWORD kFlags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    std::wstring text(128, L'\0');
    // Up to four tries are made. On ERROR_MORE_DATA, cb holds the needed byte count, and the
    // buffer grows to that many characters plus two. RRF_NOEXPAND keeps expandable strings as
    // stored.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        const LSTATUS status = RegGetValueW(key, subkey, nullptr, kFlags, nullptr, text.data(), &cb);
        if (status == ERROR_SUCCESS) {
            // The result is cut at the first NUL within the bytes returned, so a terminator or
            // padding never ends up in the text.
            text.resize(wcsnlen(text.c_str(), cb / sizeof(wchar_t)));
            return text;
        }
        if (status != ERROR_MORE_DATA) return std::nullopt;
        text.assign(cb / sizeof(wchar_t) + 2, L'\0');
    }
    return std::nullopt;
}

// Which of the template names a ShellNew key holds: active ones, disabled ones.
void ShellNewState(HKEY classes, const std::wstring &path, bool &active, bool &disabled) {
    active = disabled = false;
    UniqueKey key = OpenRegKey(classes, path, KEY_QUERY_VALUE | kView64);
    // If the key cannot be opened, both flags stay false.
    if (!key) return;
    for (const wchar_t *name : kActiveNames)
        active = active || RegQueryValueExW(key.get(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    for (const wchar_t *name : kDisabledNames)
        disabled = disabled || RegQueryValueExW(key.get(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Used for the ShellNew key nested under the extension. A key holding both forms yields two rows.
void AddTemplateRows(std::vector<TemplateRow> &rows, HKEY classes, const std::wstring &shellNew,
                     const std::wstring &name, const std::wstring &description) {
    bool active = false, disabled = false;
    ShellNewState(classes, shellNew, active, disabled);
    if (active) rows.push_back({name, description, true});
    if (disabled) rows.push_back({name, description, false});
}

} // namespace

bool IsFileClassName(std::wstring_view name) {
    // "txtfile" qualifies. ".txt" does not because of the dot, and "Folder" does not because it
    // lacks "file".
    return name.find(L'.') == std::wstring_view::npos && ContainsNoCase(name, L"file");
}

bool IsListedVerb(std::wstring_view verb) {
    // "printto" holds "print".
    for (const wchar_t *common : {L"open", L"play", L"add", L"edit", L"print"})
        if (ContainsNoCase(verb, common)) return false;
    return true;
}

std::vector<FileVerbRow> ListFileVerbs(const ClassesPlace &classes, const std::atomic<bool> *stop) {
    std::vector<FileVerbRow> rows;
    UniqueKey base = OpenRegKey(classes.root, classes.path, KEY_READ | kView64);
    if (!base) return rows;
    std::vector<std::wstring> names;
    ForEachRegSubkey(base.get(), [&](std::wstring_view name) {
        if (IsFileClassName(name)) names.emplace_back(name);
        // Enumeration ends early once stop is set, and the loop below then breaks before opening
        // any class.
        return !Stopped(stop);
    });
    for (const std::wstring &name : names) {
        if (Stopped(stop)) break;
        UniqueKey shell = OpenRegKey(base.get(), name + L"\\Shell", KEY_READ | kView64);
        if (!shell) continue;
        ForEachRegSubkey(shell.get(), [&](std::wstring_view verb) {
            if (IsListedVerb(verb)) rows.push_back({name, std::wstring(verb)});
            // The verbs of one class are always enumerated to the end; stop is only checked
            // between classes.
            return true;
        });
    }
    // Rows are sorted by class alone, so the verbs of one class keep their enumeration order.
    std::stable_sort(rows.begin(), rows.end(), [](const FileVerbRow &a, const FileVerbRow &b) {
        return CompareStringOrdinal(a.fileClass.c_str(), -1, b.fileClass.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    });
    return rows;
}

UndoOutcome RemoveFileVerb(const ClassesPlace &classes, const FileVerbRow &row, UndoSet &set) {
    // The class and command names come from the registry's own enumeration; a name that would reach
    // another key through a separator is refused.
    if (row.fileClass.empty() || row.verb.empty() || row.fileClass.find(L'\\') != std::wstring::npos ||
        row.verb.find(L'\\') != std::wstring::npos)
        return UndoOutcome::CannotCarry;
    return RemoveKeyTreeWithUndo(classes.root, classes.Sub(row.fileClass + L"\\shell\\" + row.verb), L"Verb", 1, true,
                                 set, false);
}

std::vector<TemplateRow> ListTemplates(const ClassesPlace &classes, const std::atomic<bool> *stop) {
    std::vector<TemplateRow> rows;
    UniqueKey base = OpenRegKey(classes.root, classes.path, KEY_READ | kView64);
    if (!base) return rows;
    std::vector<std::wstring> names;
    ForEachRegSubkey(base.get(), [&](std::wstring_view name) {
        names.emplace_back(name);
        return !Stopped(stop);
    });
    for (const std::wstring &name : names) {
        if (Stopped(stop)) break;
        // The default value of an extension names its class: for ".txt" it might be "txtfile",
        // whose own default becomes the description.
        const std::optional<std::wstring> type = DefaultText(base.get(), name.c_str());
        std::wstring description;
        bool active = false, disabled = false;
        ShellNewState(base.get(), name + L"\\ShellNew", active, disabled);
        // The class description is read only when this key will add a row.
        if ((active || disabled) && type && !type->empty())
            description = DefaultText(base.get(), type->c_str()).value_or(L"");
        if (active) rows.push_back({name, description, true});
        if (disabled) rows.push_back({name, description, false});
        // Templates can also sit under the extension in a key named after its class, such as
        // .txt\txtfile\ShellNew. These rows get an empty description, and a type holding a
        // separator is skipped.
        if (type && !type->empty() && type->find(L'\\') == std::wstring::npos)
            AddTemplateRows(rows, base.get(), name + L'\\' + *type + L"\\ShellNew", name, L"");
    }
    std::stable_sort(rows.begin(), rows.end(), [](const TemplateRow &a, const TemplateRow &b) {
        return CompareStringOrdinal(a.name.c_str(), -1, b.name.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    });
    return rows;
}

std::vector<UndoOutcome> RemoveTemplate(const ClassesPlace &classes, const std::wstring &name, UndoSet &set) {
    std::vector<UndoOutcome> outcomes;
    // An empty name, or one holding a separator, removes nothing and returns no outcomes.
    if (name.empty() || name.find(L'\\') != std::wstring::npos) return outcomes;
    std::vector<std::wstring> keys{classes.Sub(name + L"\\ShellNew")};
    UniqueKey base = OpenRegKey(classes.root, classes.path, KEY_READ | kView64);
    if (const std::optional<std::wstring> type = base ? DefaultText(base.get(), name.c_str()) : std::nullopt;
        type && !type->empty() && type->find(L'\\') == std::wstring::npos)
        keys.push_back(classes.Sub(name + L'\\' + *type + L"\\ShellNew"));
    // Every attempt takes a sequence number, up to 12 (two keys times six names). Values that are
    // Missing are left out of the outcomes.
    int sequence = 1;
    for (const std::wstring &path : keys)
        for (const wchar_t *const *names : {kActiveNames, kDisabledNames})
            for (size_t i = 0; i < 3; ++i) {
                const UndoOutcome outcome =
                    RemoveValueWithUndo(classes.root, path, names[i], L"Template", sequence++, true, set, false);
                if (outcome != UndoOutcome::Missing) outcomes.push_back(outcome);
            }
    return outcomes;
}

// "C:\a\b.txt" gives ".txt"; "b." and "a.b\c" give none. Forward slashes and colons also count as
// separators.
std::optional<std::wstring> TemplateExtension(const std::wstring &path) {
    const size_t slash = path.find_last_of(L"\\/:");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of(L'.');
    if (dot == std::wstring::npos || dot + 1 == name.size()) return std::nullopt;
    return name.substr(dot);
}

TweakApplyReport AddTemplate(const ClassesPlace &classes, const std::wstring &extension, const std::wstring &path,
                             const TweakApplyOptions &options) {
    // REG_SZ data includes the terminating NUL, so the byte count covers size + 1 characters.
    std::vector<BYTE> data((path.size() + 1) * sizeof(wchar_t));
    memcpy(data.data(), path.c_str(), data.size());
    // The file path is written as the FileName value under <extension>\ShellNew, through the same
    // write engine as the other tweaks.
    const TweakValueWrite write{93, classes.root, classes.Sub(extension + L"\\ShellNew"), L"FileName", REG_SZ, data};
    return WriteTweakValues({&write, 1}, options);
}

std::vector<std::wstring> ScreenSaverFolders() {
    std::vector<std::wstring> folders;
    wchar_t folder[MAX_PATH] = {};
    const UINT cch = GetWindowsDirectoryW(folder, MAX_PATH);
    // The Windows folder is listed first, and only when its path fits. The applet folders follow.
    if (cch && cch < MAX_PATH) folders.emplace_back(folder, cch);
    for (std::wstring &system : AppletFolders())
        folders.push_back(std::move(system));
    return folders;
}

std::vector<ScreenSaverRow> ListScreenSavers(const std::vector<std::wstring> &folders) {
    std::vector<ScreenSaverRow> rows;
    // The system folder as it is, not the 32-bit one a redirection would show.
    FsRedirectionOff redirection;
    for (const std::wstring &folder : folders) {
        WIN32_FIND_DATAW found{};
        UniqueFind find(FindFirstFileExW((folder + L"\\*.scr").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                         nullptr, 0));
        if (!find) continue;
        do {
            // Directories whose names match *.scr are skipped.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            // The size is joined from its two halves: high 1 and low 0 make 4294967296 bytes.
            const unsigned long long size =
                (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            rows.push_back({found.cFileName, size, folder + L'\\' + found.cFileName});
        } while (FindNextFileW(find.get(), &found));
    }
    // Rows are sorted by file name. The same name found in two folders stays as two rows, each
    // with its own path.
    std::stable_sort(rows.begin(), rows.end(), [](const ScreenSaverRow &a, const ScreenSaverRow &b) {
        return CompareStringOrdinal(a.name.c_str(), -1, b.name.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    });
    return rows;
}

} // namespace nv
