// Monitored installations: the records the comparison's report saves, their change files, and the removal
// of an installation's traces. No window here: questions go through hooks the page fills in.
//
// A record is a folder of the data folder named "<name> - <seconds since 1970>" holding the comparison's
// change files. Trace removal acts only on what those files name, and each item only while it is still what
// the record names: files through the listed-item removal (never a link's target, never a tree holding a
// link), registry entries with an undo entry first when the Undo option is on, start-up lines taken out of
// the files as they are now.
#pragma once
#include "app/registry_undo.h"
#include "uninstaller/install_monitor.h"
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace nv::uninst {

// ---- records ----
// The longest record name.
constexpr size_t kRecordNameLimit = 200;

enum class RecordNameCheck {
    Fine,
    Empty,
    BadCharacters, // "\", "/", ":", "*", "?", """, "<", ">", "|" or control characters
    DotsOnly,      // ".", ".." and the like, or a name ending in a dot or a space
    DeviceName,    // CON, PRN, AUX, NUL, COM1..9, LPT1..9, with or without an extension
    TooLong,
};
RecordNameCheck CheckRecordName(const std::wstring &name);

// The record folder a name gets at a time: data folder + name + " - " + seconds.
std::wstring RecordFolderFor(const std::wstring &dataFolder, const std::wstring &name, std::time_t seconds);
// Moves the Temp folder to the record's folder and makes an empty Temp folder again. False (and the changes
// left in Temp) when the name is refused, the record exists or the move fails.
bool SaveRecord(const std::wstring &dataFolder, const std::wstring &name, std::time_t seconds,
                std::wstring &recordFolder);

struct RecordInfo {
    std::wstring name; // the folder's name
    FILETIME lastWrite{};
};
// The record folders (every subfolder but Temp; links are no records).
std::vector<RecordInfo> ListRecords(const std::wstring &dataFolder);

// The rows of one change file; a missing file has none.
std::vector<std::wstring> LoadChangeFile(const std::wstring &path);

// The start-up views: win.ini, system.ini, autoexec (autoexec.bat and .nt), config (config.sys and .nt).
constexpr size_t kStartupViews = 4;
// The stems of the start-up files a view shows, in the order their lines are listed.
std::vector<const wchar_t *> StartupViewStems(size_t view);

struct RecordChanges {
    std::vector<std::wstring> files;
    std::vector<std::wstring> registry;
    std::vector<std::wstring> startup[kStartupViews];
};
RecordChanges LoadRecord(const std::wstring &recordFolder);
// Deletes the record's change files and its folder. A folder that still holds anything else is kept, and
// false is returned.
bool DeleteRecord(const std::wstring &recordFolder);

// ---- single rows ----
// A row of the registry change file: "[HIVE\path\]" for a key, "[HIVE\path\]name" for a value. Key rows end
// in "\]"; a value row is split at its last "\]", so a value named "x]" stays a value.
struct RegistryRow {
    HKEY root = nullptr;
    std::wstring path; // without a trailing backslash
    std::wstring valueName;
    bool isKey = false;
};
bool ParseRegistryRow(const std::wstring &row, RegistryRow &parsed);
// "HKEY_CURRENT_USER\path" of a row, for Registry Editor; empty when the row names no key.
std::wstring RegistryRowKeyText(const std::wstring &row);

// Whether a file row names the folder itself or something below it.
bool RowAtOrBelow(const std::wstring &row, const std::wstring &folder);
// Whether a registry row names the key of a key row, or a value or key below it.
bool RegistryRowAtOrBelow(const std::wstring &row, const std::wstring &keyRow);

struct TraceHooks {
    // A recorded folder holds files or folders the record does not name: true removes them as well.
    std::function<bool(const std::wstring &folder)> removeUnrecorded;
    // The installation added lines to the files of a start-up view: true takes them out.
    std::function<bool(size_t view)> fixStartupView;
    // Told each stage (0 programs, 1 files, 2 registry values, 3 registry keys, 4 start-up files) and item.
    std::function<void(int stage, const std::wstring &item)> progress;
};

enum class RowOutcome { Removed, Gone, Kept };
// Removes the item of one file row: a file, an empty folder, or a folder whose unrecorded content the hook
// allows to go as well. Links are removed as themselves or kept; nothing is removed through one.
RowOutcome RemoveFileRow(const std::wstring &path, const TraceHooks &hooks);
// Removes the value or key tree of one registry row (with an undo entry when the Undo option is on).
RowOutcome RemoveRegistryRow(const std::wstring &row, UndoSet &undo, int sequence);

// ---- trace removal ----
struct TraceResult {
    std::vector<std::wstring> programsNotEnded; // recorded programs still running
    size_t filesKept = 0, registryKept = 0;     // rows whose item is still there
    std::vector<std::wstring> startupNotFixed;  // start-up files whose added lines could not be taken out
    bool recordDeleted = false;
};
// Ends the installation's running programs (a process whose program file is a recorded path, started
// before), removes its files and folders, registry values and keys, and, where the hook agrees, its start-up
// lines. Rows whose item is gone leave the record; the record is deleted once nothing is left in it, and
// otherwise keeps what remains.
TraceResult RemoveTraces(const std::wstring &recordFolder, RecordChanges &changes, UndoSet &undo,
                         const TraceHooks &hooks);

// Takes one occurrence of each line out of a start-up file (the last one, since setups append); the other
// lines stay as they are now. False when the file cannot be read or written.
bool RemoveAddedLines(const std::wstring &file, const std::vector<std::string> &lines);
// The lines of a byte text (line ends CR LF or LF; a last line without one counts).
std::vector<std::string> ByteLines(const std::string &bytes);

} // namespace nv::uninst
