/*
 * Manages install records, which are folders in the data folder that each hold the change lists of
 * one monitored installation, and removes the traces they list. SaveRecord renames the
 * comparison's Temp folder into a named, time-stamped record. ListRecords and LoadRecord read
 * records back as rows of files, registry entries and added start-up lines. RemoveTraces works
 * through one record in stages: it ends recorded programs, sends files and folders to the recycle
 * bin, removes registry values and then keys with undo, and takes added lines out of start-up
 * files. Finally it rewrites the change files with the rows that stayed and deletes the record
 * when nothing is left.
 */
#include "uninstaller/install_records.h"
#include "app/helpers.h"
#include "platform/file_removal.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/tree_walk.h"
#include "uninstaller/monitor_files.h"
#include <algorithm>

namespace nv::uninst {

namespace {

// Tag given to every undo entry that RemoveRegistryRow makes.
constexpr wchar_t kUndoTag[] = L"Trace";

// Takes the name by value because it is cut down: the part before the first dot, with trailing
// spaces dropped, is case-folded and matched against the device names and COM1 to COM9, LPT1 to
// LPT9. "LPT1 .txt" is cut to "LPT1" before the comparison; "COM10" and "LPT0" never match.
bool IsDeviceName(std::wstring name) {
    const size_t dot = name.find(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    while (!name.empty() && name.back() == L' ')
        name.pop_back();
    name = FoldCase(name);
    for (const wchar_t *device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (name == device) return true;
    return name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT")) && name[3] >= L'1' &&
           name[3] <= L'9';
}

// Stage numbers in use: 0 programs, 1 files, 2 registry values, 3 registry keys, 4 start-up files.
// Without a hook nothing is reported.
void Progress(const TraceHooks &hooks, int stage, const std::wstring &item) {
    if (hooks.progress) hooks.progress(stage, item);
}

// Everything below a folder, as entries for the listed-tree removal: links are entries of their own and
// never walked, so a link keeps its folder.
std::vector<ListedEntry> ContentOf(const std::wstring &folder) {
    std::vector<ListedEntry> entries;
    WalkOptions options;
    options.pathLengthRule = false;
    WalkTree(folder, options, [&](const WalkEntry &entry) {
        entries.push_back({entry.path, entry.IsFolder()});
        return WalkAction::Continue;
    });
    return entries;
}

// Ends the running programs whose program file is one of the recorded files.
void EndRecordedPrograms(const std::vector<std::wstring> &files, const TraceHooks &hooks, TraceResult &result) {
    // Any recorded path whose folded text contains ".EXE" counts as a program, wherever that text
    // stands in the path.
    std::vector<std::wstring> programs;
    for (const std::wstring &path : files)
        if (FoldCase(path).find(L".EXE") != std::wstring::npos) programs.push_back(path);
    if (programs.empty()) return;
    const std::vector<ProcessInfo> processes = TakeProcessSnapshot(true);
    // Programs are handled from the last recorded path back. A path is added to programsNotEnded
    // once for each matching process that is protected or could not be ended.
    for (auto program = programs.rbegin(); program != programs.rend(); ++program) {
        Progress(hooks, 0, *program);
        for (const ProcessInfo &process : processes) {
            // The full program path, never the file name alone: another "setup.exe" of the user is not ours.
            if (process.imagePath.empty() || !EqualsNoCase(process.imagePath, *program)) continue;
            if (IsProtectedProcess(process) || EndListedProcess(process, EndMode::Force) == 0)
                result.programsNotEnded.push_back(*program);
        }
    }
}

// The registry rows a removed key takes with it leave the view.
void DropRowsBelow(std::vector<std::wstring> &rows, const std::wstring &keyRow) {
    std::erase_if(rows, [&](const std::wstring &row) { return RegistryRowAtOrBelow(row, keyRow); });
}

} // namespace

// The checks run in order and the first failure wins: empty, longer than kRecordNameLimit, a
// control or path character, a trailing dot or space or nothing but dots and spaces, then a device
// name. "a:b" is BadCharacters and "x." is DotsOnly.
RecordNameCheck CheckRecordName(const std::wstring &name) {
    if (name.empty()) return RecordNameCheck::Empty;
    if (name.size() > kRecordNameLimit) return RecordNameCheck::TooLong;
    for (wchar_t c : name)
        if (c < 32 || wcschr(L"\\/:*?\"<>|", c)) return RecordNameCheck::BadCharacters;
    if (name.back() == L'.' || name.back() == L' ' || name.find_first_not_of(L". ") == std::wstring::npos)
        return RecordNameCheck::DotsOnly;
    if (IsDeviceName(name)) return RecordNameCheck::DeviceName;
    return RecordNameCheck::Fine;
}

// dataFolder must end in a backslash: name "App" and 1000 seconds give dataFolder + "App - 1000".
std::wstring RecordFolderFor(const std::wstring &dataFolder, const std::wstring &name, std::time_t seconds) {
    return dataFolder + name + L" - " + std::to_wstring(static_cast<long long>(seconds));
}

// Makes a record by renaming Temp, then creates an empty Temp again. Fails when the name is
// refused, the path is too long, or the move fails, for instance because a record of that name and
// time already exists.
bool SaveRecord(const std::wstring &dataFolder, const std::wstring &name, std::time_t seconds,
                std::wstring &recordFolder) {
    if (CheckRecordName(name) != RecordNameCheck::Fine) return false;
    const std::wstring temp = dataFolder + kTempFolderName;
    recordFolder = RecordFolderFor(dataFolder, name, seconds);
    // Files inside the record must keep within the path limit ("\registry.dog" and the like).
    if (recordFolder.size() + 14 >= MAX_PATH) return false;
    if (!MoveFileExW(temp.c_str(), recordFolder.c_str(), 0)) return false;
    CreateDirectoryW(temp.c_str(), nullptr);
    return true;
}

// Each subfolder of the data folder is a record, except Temp and links; each is listed with its
// name and last-write time.
std::vector<RecordInfo> ListRecords(const std::wstring &dataFolder) {
    std::vector<RecordInfo> records;
    ListFolder(dataFolder, [&](const WalkEntry &entry) {
        if (entry.IsFolder() && !entry.IsReparsePoint() && !EqualsNoCase(entry.name, kTempFolderName))
            records.push_back({std::wstring(entry.name), entry.lastWriteTime});
        return WalkAction::Continue;
    });
    return records;
}

// A missing or unreadable file gives no rows, the same as an empty one.
std::vector<std::wstring> LoadChangeFile(const std::wstring &path) {
    std::string bytes;
    std::vector<std::wstring> rows;
    if (!ReadWholeFile(path, bytes)) return rows;
    const std::wstring text = DecodeLineFile(bytes);
    for (std::wstring_view line : SplitLines(text))
        rows.emplace_back(line);
    return rows;
}

// Maps a start-up view index to the stems of its change files. Views 2 and 3 each merge two files;
// indexes past 3 have none.
std::vector<const wchar_t *> StartupViewStems(size_t view) {
    switch (view) {
    case 0: return {L"winini"};
    case 1: return {L"sysini"};
    case 2: return {L"autobat", L"autont"};
    case 3: return {L"confsys", L"confnt"};
    default: return {};
    }
}

// A missing change file leaves its list empty. Each start-up view holds the rows of its stems one
// after the other.
RecordChanges LoadRecord(const std::wstring &recordFolder) {
    RecordChanges changes;
    const std::wstring folder = recordFolder + L"\\";
    changes.files = LoadChangeFile(folder + kFileChanges);
    changes.registry = LoadChangeFile(folder + kRegistryChanges);
    for (size_t view = 0; view < kStartupViews; ++view)
        for (const wchar_t *stem : StartupViewStems(view)) {
            std::vector<std::wstring> rows = LoadChangeFile(folder + stem + L".chn");
            changes.startup[view].insert(changes.startup[view].end(), rows.begin(), rows.end());
        }
    return changes;
}

// Each listed file is deleted permanently and failures are ignored; the result only says whether
// RemoveDirectoryW then removed the folder.
bool DeleteRecord(const std::wstring &recordFolder) {
    // Only the change files a record is made of: anything else found there is not the program's to delete,
    // and keeps the folder.
    std::vector<std::wstring> names{kFileChanges, kRegistryChanges};
    for (const StartupFile &startup : StartupFiles()) {
        names.push_back(std::wstring(startup.stem) + L".dog");
        names.push_back(std::wstring(startup.stem) + L".chn");
    }
    for (const std::wstring &name : names)
        RemoveListedFile(recordFolder + L"\\" + name, RemoveMode::DeletePermanently, L"");
    return RemoveDirectoryW(recordFolder.c_str()) != 0;
}

// Splits "[ROOT\path\]value". "[HKEY_LOCAL_MACHINE\SOFTWARE\App\]Ver" gives that root, path
// "SOFTWARE\App" and value "Ver"; a row ending in "\]" is a key row. "[HKEY_CURRENT_USER\]x" is a
// value at the root. The last "\]" is the split point.
bool ParseRegistryRow(const std::wstring &row, RegistryRow &parsed) {
    if (row.size() < 3 || row[0] != L'[') return false;
    const size_t slash = row.find(L'\\');
    if (slash == std::wstring::npos) return false;
    HKEY root = nullptr;
    std::wstring rootName, ignored;
    if (!SplitMonitorKey(row.substr(1, slash - 1), root, rootName, ignored)) return false;
    const size_t split = row.rfind(L"\\]");
    if (split == std::wstring::npos || split < slash) return false;
    parsed.root = root;
    parsed.isKey = split + 2 == row.size();
    parsed.path = split > slash ? row.substr(slash + 1, split - slash - 1) : L"";
    parsed.valueName = parsed.isKey ? L"" : row.substr(split + 2);
    // A key row names a key of its own; the root itself is never one.
    return !(parsed.isKey && parsed.path.empty());
}

// The row's key without brackets, such as "HKEY_CURRENT_USER\App" for a value or key row at that
// key; empty when the row does not parse.
std::wstring RegistryRowKeyText(const std::wstring &row) {
    RegistryRow parsed;
    if (!ParseRegistryRow(row, parsed)) return {};
    const std::wstring root = row.substr(1, row.find(L'\\') - 1);
    return parsed.path.empty() ? root : root + L"\\" + parsed.path;
}

// Case-insensitive path containment: "C:\A" covers itself and "C:\A\b", but not "C:\AB".
bool RowAtOrBelow(const std::wstring &row, const std::wstring &folder) {
    if (EqualsNoCase(row, folder)) return true;
    return row.size() > folder.size() + 1 && row[folder.size()] == L'\\' &&
           EqualsNoCase(std::wstring_view(row).substr(0, folder.size()), folder);
}

bool RegistryRowAtOrBelow(const std::wstring &row, const std::wstring &keyRow) {
    // "[ROOT\path\]" covers "[ROOT\path\]value", "[ROOT\path\sub\]" and what lies below that.
    if (keyRow.size() < 2 || keyRow.back() != L']') return false;
    // Dropping only the closing bracket keeps the trailing backslash, so
    // "[HKEY_CURRENT_USER\App\]" does not cover "[HKEY_CURRENT_USER\Apps\]".
    const std::wstring_view prefix = std::wstring_view(keyRow).substr(0, keyRow.size() - 1);
    return row.size() >= prefix.size() && EqualsNoCase(std::wstring_view(row).substr(0, prefix.size()), prefix);
}

// Gone means already absent, Removed means it went now, and Kept means anything else, including
// attribute errors other than not-found. A link is removed as itself; a file or an empty folder
// goes to the recycle bin.
RowOutcome RemoveFileRow(const std::wstring &path, const TraceHooks &hooks) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? RowOutcome::Gone : RowOutcome::Kept;
    }
    RemoveOutcome outcome = RemoveOutcome::Failed;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        outcome = RemoveLinkItself(path);
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        outcome = RemoveListedFile(path, RemoveMode::RecycleBin, L"").outcome;
    } else {
        outcome = RemoveListedEmptyFolder(path, RemoveMode::RecycleBin, L"").outcome;
        // What the record does not name goes only when the user says so, and then only what a walk that
        // never enters a link finds there.
        if (outcome == RemoveOutcome::StillThere && hooks.removeUnrecorded && hooks.removeUnrecorded(path))
            outcome = RemoveListedTree(path, ContentOf(path), RemoveMode::RecycleBin, L"").folder.outcome;
    }
    if (outcome == RemoveOutcome::Removed) return RowOutcome::Removed;
    return outcome == RemoveOutcome::NotFound ? RowOutcome::Gone : RowOutcome::Kept;
}

// A row that does not parse is Kept, so it stays in the record. Each removal enters undo under the
// given sequence number.
RowOutcome RemoveRegistryRow(const std::wstring &row, UndoSet &undo, int sequence) {
    RegistryRow parsed;
    if (!ParseRegistryRow(row, parsed)) return RowOutcome::Kept;
    const UndoOutcome outcome =
        parsed.isKey ? RemoveKeyTreeWithUndo(parsed.root, parsed.path, kUndoTag, sequence, true, undo)
                     : RemoveValueWithUndo(parsed.root, parsed.path, parsed.valueName, kUndoTag, sequence, true, undo);
    if (outcome == UndoOutcome::Removed) return RowOutcome::Removed;
    return outcome == UndoOutcome::Missing ? RowOutcome::Gone : RowOutcome::Kept;
}

// Splits a byte file into lines without their CR LF or LF. Empty lines inside are kept, and a last
// line without a line end counts; "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string> ByteLines(const std::string &bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\n') continue;
        std::string line = bytes.substr(start, i - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (i < bytes.size() || !line.empty()) lines.push_back(std::move(line));
        start = i + 1;
    }
    return lines;
}

// For each added line, removes the last line of the file that equals it without its line end, one
// occurrence per added line; every other line stays byte for byte. An unchanged file is not
// rewritten. Returns false when the file cannot be read or rewritten.
bool RemoveAddedLines(const std::wstring &file, const std::vector<std::string> &lines) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) return false;
    // The file's lines with their own line ends, so that every line left stays byte for byte.
    std::vector<std::string> kept;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find('\n', start);
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        kept.push_back(bytes.substr(start, next - start));
        start = next;
    }
    auto bare = [](const std::string &line) {
        std::string text = line;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (!text.empty() && text.back() == '\r') text.pop_back();
        return text;
    };
    bool changed = false;
    for (const std::string &line : lines) {
        for (size_t i = kept.size(); i-- > 0;) {
            if (bare(kept[i]) != line) continue;
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
            break;
        }
    }
    if (!changed) return true;
    std::string text;
    for (const std::string &line : kept)
        text += line;
    // TRUNCATE_EXISTING rewrites the file in place and fails if it has gone. An empty result
    // leaves an empty file.
    UniqueFile out(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr));
    DWORD written = 0;
    return out &&
           (text.empty() || (WriteFile(out.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                             written == text.size()));
}

// Works on changes in place: afterwards it holds only the rows that could not be removed, and
// those rows are also written back to the record's change files.
TraceResult RemoveTraces(const std::wstring &recordFolder, RecordChanges &changes, UndoSet &undo,
                         const TraceHooks &hooks) {
    TraceResult result;
    const std::wstring folder = recordFolder + L"\\";
    EndRecordedPrograms(changes.files, hooks, result);

    // Sorted, a folder's content comes after the folder: from the last row back, the content goes first.
    std::sort(changes.files.begin(), changes.files.end());
    std::vector<std::wstring> filesLeft;
    for (auto row = changes.files.rbegin(); row != changes.files.rend(); ++row) {
        Progress(hooks, 1, *row);
        // Walking backwards and inserting at the front keeps filesLeft in sorted order.
        if (RemoveFileRow(*row, hooks) == RowOutcome::Kept) filesLeft.insert(filesLeft.begin(), *row);
    }
    changes.files = std::move(filesLeft);
    result.filesKept = changes.files.size();

    std::sort(changes.registry.begin(), changes.registry.end());
    int sequence = 0;
    // Values (stage 2) go in a first pass and keys (stage 3) in a second, each from the last
    // sorted row back. One sequence number rises across both passes.
    for (int stage : {2, 3}) {
        const bool keys = stage == 3;
        for (size_t i = changes.registry.size(); i-- > 0;) {
            // DropRowsBelow can take out several rows at once, so the index may now lie past the
            // end.
            if (i >= changes.registry.size()) continue;
            const std::wstring row = changes.registry[i];
            RegistryRow parsed;
            if (!ParseRegistryRow(row, parsed) || parsed.isKey != keys) continue;
            Progress(hooks, stage, row);
            if (RemoveRegistryRow(row, undo, ++sequence) == RowOutcome::Kept) continue;
            // A key that is removed or already gone takes every row below it out of the list; a
            // value takes only its own row.
            if (keys)
                DropRowsBelow(changes.registry, row);
            else
                changes.registry.erase(changes.registry.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    result.registryKept = changes.registry.size();

    for (size_t view = 0; view < kStartupViews; ++view) {
        if (changes.startup[view].empty()) continue;
        Progress(hooks, 4, StartupViewStems(view)[0]);
        // A view is changed only when the hook agrees. Without a hook, or after a refusal, its
        // rows stay.
        if (!hooks.fixStartupView || !hooks.fixStartupView(view)) continue;
        bool fixed = true;
        for (const wchar_t *stem : StartupViewStems(view)) {
            std::string added;
            if (!ReadWholeFile(folder + stem + L".chn", added) || added.empty()) continue;
            for (const StartupFile &startup : StartupFiles()) {
                if (wcscmp(startup.stem, stem) != 0) continue;
                const std::wstring current = FindStartupFile(startup.name);
                // A start-up file that is found nowhere is skipped and does not count as not
                // fixed.
                if (!current.empty() && !RemoveAddedLines(current, ByteLines(added))) {
                    result.startupNotFixed.push_back(current);
                    fixed = false;
                }
            }
        }
        if (fixed) changes.startup[view].clear();
    }

    RewriteLineFile(folder + kFileChanges, changes.files);
    RewriteLineFile(folder + kRegistryChanges, changes.registry);
    // The record folder is deleted only when every program ended and no file, registry row or
    // start-up file was left behind.
    if (result.programsNotEnded.empty() && changes.files.empty() && changes.registry.empty() &&
        result.startupNotFixed.empty())
        result.recordDeleted = DeleteRecord(recordFolder);
    return result;
}

} // namespace nv::uninst
