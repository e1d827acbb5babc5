#include "app/installed_software.h"
#include "app/path_rules.h"
#include "platform/file_info.h"
#include "platform/registry.h"
#include <unordered_map>
#include <unordered_set>

namespace nv::uninst {

namespace {

bool ContainsNoCase(const std::wstring &text, const wchar_t *part) {
    std::wstring upper = text, upperPart = part;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    CharUpperBuffW(upperPart.data(), static_cast<DWORD>(upperPart.size()));
    return upper.find(upperPart) != std::wstring::npos;
}

bool IsBlank(const std::wstring &text) {
    return text.find_first_not_of(L" \t") == std::wstring::npos;
}

bool IsFile(const std::wstring &path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool HasCommand(const EntryValue &value) {
    return value.present && (!value.isText || !IsBlank(value.text));
}

} // namespace

EntryValue ReadEntryValue(HKEY key, const wchar_t *name) {
    EntryValue value;
    const std::optional<RegValue> raw = ReadRegValue(key, name);
    if (!raw) return value;
    value.present = true;
    value.isText = raw->type == REG_SZ || raw->type == REG_EXPAND_SZ;
    if (value.isText) value.text = RegDataToText(raw->data.data(), static_cast<DWORD>(raw->data.size()));
    return value;
}

int StateTextKey(EntryState state) {
    switch (state) {
    case EntryState::NoCommand: return 129;
    case EntryState::UninstallerGone: return 130;
    case EntryState::InstallerOnly: return 132;
    case EntryState::Present: break;
    }
    return 131;
}

const std::vector<UninstallSource> &SystemUninstallSources() {
    static const std::vector<UninstallSource> sources{
        {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
        {HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"}};
    return sources;
}

const EntryValue *ChosenCommand(const EntryValue &uninstall, const EntryValue &quiet) {
    // A text command comes first: an "UninstallString" of another type never hides a usable quiet one.
    for (const EntryValue *value : {&uninstall, &quiet})
        if (value->isText && HasCommand(*value)) return value;
    if (HasCommand(uninstall)) return &uninstall;
    if (HasCommand(quiet)) return &quiet;
    return nullptr;
}

EntryState JudgeEntry(const EntryValue &uninstall, const EntryValue &quiet, bool windowsInstaller,
                      const ExclusionSet &fileExclusions) {
    const EntryValue *command = ChosenCommand(uninstall, quiet);
    if (!command) {
        // An empty command is still a command the entry holds: nothing says its program is gone.
        if (uninstall.present || quiet.present) return EntryState::Present;
        return windowsInstaller ? EntryState::InstallerOnly : EntryState::NoCommand;
    }
    if (!command->isText) return EntryState::Present;
    const std::wstring text = ExpandEnvironmentText(command->text);
    if (ContainsNoCase(text, L"rundll32") || text.find(L":\\") == std::wstring::npos) return EntryState::Present;
    // A command the path rule rejects is not judged: what is left of it is no file name, and testing that
    // would call a working uninstaller gone.
    std::wstring path = text;
    if (!ExtractFilePath(path, fileExclusions)) return EntryState::Present;
    // The rule cuts at a comma, which may belong to a folder name ("Acme Software, Inc"): the whole command
    // and its parts that end at a blank are tried before the uninstaller counts as gone.
    return IsReferenceMissing(text, path) ? EntryState::UninstallerGone : EntryState::Present;
}

std::wstring EntryProgramFile(const EntryValue &displayIcon, const EntryValue &uninstall) {
    const EntryValue &source = displayIcon.isText && !IsBlank(displayIcon.text) ? displayIcon : uninstall;
    if (!source.isText || IsBlank(source.text)) return {};
    return ProgramFileOf(source.text);
}

UninstallEntryRow ReadUninstallEntry(HKEY sourceKey, const UninstallSource &source, const std::wstring &name,
                                     const FILETIME &lastWrite, const ExclusionSet &fileExclusions) {
    UninstallEntryRow row;
    row.keyName = name;
    row.lastWrite = lastWrite;
    row.keyText =
        std::wstring(RootFullName(source.root) ? RootFullName(source.root) : L"") + L'\\' + source.path + L'\\' + name;
    UniqueKey key = OpenRegKey(sourceKey, name, KEY_READ | kView64);
    if (!key) {
        row.name = L"No name";
        return row;
    }
    const EntryValue displayName = ReadEntryValue(key.get(), L"DisplayName");
    row.name = displayName.isText && !displayName.text.empty() ? displayName.text : L"No name";
    const EntryValue uninstall = ReadEntryValue(key.get(), L"UninstallString");
    const EntryValue quiet = ReadEntryValue(key.get(), L"QuietUninstallString");
    const bool installer = ReadEntryValue(key.get(), L"WindowsInstaller").present;
    row.state = JudgeEntry(uninstall, quiet, installer, fileExclusions);
    row.programFile = EntryProgramFile(ReadEntryValue(key.get(), L"DisplayIcon"), uninstall);
    return row;
}

int CountUninstallEntries(const std::vector<UninstallSource> &sources) {
    int total = 0;
    for (const UninstallSource &source : sources)
        if (UniqueKey key = OpenRegKey(source.root, source.path, KEY_READ | kView64))
            if (const auto counts = QueryRegKeyCounts(key.get())) total += static_cast<int>(counts->subkeys);
    return total;
}

void ListUninstallEntries(const std::vector<UninstallSource> &sources, const ExclusionSet &fileExclusions,
                          const ListedBatchSink &sink, const std::function<bool()> &stop, size_t batchRows) {
    std::vector<ListedEntry> batch;
    int position = 0;
    auto flush = [&](bool sortAfter) {
        sink(std::move(batch), position, sortAfter);
        batch.clear();
    };
    // Many entries name the same program: its version resource is read and its icon loaded once.
    std::unordered_map<std::wstring, VersionStrings> versions;
    std::unordered_set<std::wstring> iconsLoaded;
    for (const UninstallSource &source : sources) {
        UniqueKey key = OpenRegKey(source.root, source.path, KEY_READ | kView64);
        if (!key) {
            flush(true);
            continue;
        }
        wchar_t name[256];
        for (DWORD index = 0;; ++index) {
            if (stop && stop()) return flush(false);
            DWORD cch = 256;
            FILETIME time{};
            const LSTATUS rc = RegEnumKeyExW(key.get(), index, name, &cch, nullptr, nullptr, nullptr, &time);
            // Any other failure (the source key deleted meanwhile, say) ends this source: asking again would
            // get the same answer for ever.
            if (rc != ERROR_SUCCESS) break;
            ListedEntry entry;
            entry.row = ReadUninstallEntry(key.get(), source, std::wstring(name, cch), time, fileExclusions);
            if (const std::wstring &file = entry.row.programFile; !file.empty()) {
                std::wstring folded = file;
                CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
                auto known = versions.find(folded);
                if (known == versions.end()) known = versions.emplace(folded, ReadVersionStrings(file)).first;
                entry.row.description = known->second.description;
                entry.row.company = known->second.company;
                if (iconsLoaded.insert(folded).second) entry.icon = LoadSmallFileIcon(file);
            }
            batch.push_back(std::move(entry));
            ++position;
            if (batch.size() >= batchRows) flush(false);
        }
    }
    if (!batch.empty()) flush(false);
}

namespace {

// A program path as the platform takes it as an application name: forward slashes are separators.
std::wstring WithBackslashes(std::wstring path) {
    for (wchar_t &c : path)
        if (c == L'/') c = L'\\';
    return path;
}

UninstallLaunch SplitExpanded(const std::wstring &text) {
    if (text.empty()) return {};
    auto rest = [&](size_t from) {
        const size_t args = text.find_first_not_of(L" \t", from);
        return args == std::wstring::npos ? std::wstring() : text.substr(args);
    };
    // The program cut to its end, forward slashes as separators.
    auto cut = [&](size_t from, size_t end, size_t arguments) {
        return UninstallLaunch{WithBackslashes(text.substr(from, end - from)), rest(arguments)};
    };
    if (text[0] == L'"') {
        const size_t close = text.find(L'"', 1);
        if (close == std::wstring::npos) return cut(1, text.size(), text.size());
        return cut(1, close, close + 1);
    }
    const size_t firstBlank = text.find_first_of(L" \t");
    if (text.substr(0, firstBlank).find_first_of(L"\\/:") == std::wstring::npos) {
        // A program without a folder ("MsiExec.exe /X{...}") is found by the system along its search path.
        if (firstBlank == std::wstring::npos) return {text, {}};
        return {text.substr(0, firstBlank), rest(firstBlank)};
    }
    // A path: never cut it at a blank unless what comes before is an existing file.
    std::wstring upper = text;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    size_t exeEnd = std::wstring::npos;
    for (size_t exe = upper.find(L".EXE"); exe != std::wstring::npos; exe = upper.find(L".EXE", exe + 1))
        if (exe + 4 == text.size() || text[exe + 4] == L' ' || text[exe + 4] == L'\t') {
            exeEnd = exe + 4;
            break;
        }
    if (exeEnd != std::wstring::npos && IsFile(text.substr(0, exeEnd))) return cut(0, exeEnd, exeEnd);
    if (IsFile(text)) return cut(0, text.size(), text.size());
    for (size_t end = text.find_last_of(L" \t"); end != std::wstring::npos && end > 0;
         end = text.find_last_of(L" \t", end - 1))
        if (IsFile(text.substr(0, end))) return cut(0, end, end);
    // Nothing there: start what the command names as a whole, so the start fails instead of finding a
    // shorter program.
    if (exeEnd != std::wstring::npos) return cut(0, exeEnd, exeEnd);
    return {text, {}};
}

} // namespace

UninstallLaunch SplitUninstallCommand(const std::wstring &command) {
    // Blanks are passed over after the expansion: a variable that expands to nothing may stand first.
    const std::wstring expanded = ExpandEnvironmentText(command);
    const size_t start = expanded.find_first_not_of(L" \t");
    if (start == std::wstring::npos) return {};
    return SplitExpanded(expanded.substr(start));
}

std::wstring EntryKeyPath(const std::wstring &keyText) {
    const size_t slash = keyText.find(L'\\');
    return slash == std::wstring::npos ? std::wstring() : keyText.substr(slash + 1);
}

std::vector<UndoOutcome> RemoveUninstallEntries(const std::vector<std::wstring> &keyTexts, int firstSequence,
                                                UndoSet &set) {
    std::vector<UndoOutcome> outcomes;
    int sequence = firstSequence;
    for (const std::wstring &keyText : keyTexts) {
        const std::wstring path = EntryKeyPath(keyText);
        // With Undo off the entry goes without an undo entry, as every other removal of registry data does.
        outcomes.push_back(path.empty()
                               ? UndoOutcome::Missing
                               : RemoveKeyTreeWithUndo(HKEY_LOCAL_MACHINE, path, L"UninHKLM", sequence, true, set));
        --sequence;
    }
    return outcomes;
}

} // namespace nv::uninst
