// The install monitor's engine: what it watches, the baseline taken before an installation and the
// comparison after it. No window here: the page hands in the scope and a stop test, and gets back what was
// found and what went wrong.
//
// The baseline lives in the data folder as flat UTF-16LE text files (no byte-order mark, CR LF), one path
// per line: "Drive - C.pnt" for a drive, "Folder - n.pnt" for the n-th ticked folder, "Registry-n.pnt" for
// the n-th ticked key, and byte copies of the old start-up files. A ticked folder that did not exist when the
// baseline was taken gets "Folder - n.none" instead, so that the comparison knows the setup made it.
#pragma once
#include "app/helpers.h"
#include "app/rule_list.h"
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nv::uninst {

inline constexpr wchar_t kMonitorFolderSection[] = L"UNINSTALLFOLDERS";
inline constexpr wchar_t kMonitorKeySection[] = L"UNINSTALLREGISTRY";
inline constexpr wchar_t kSystemFilesSection[] = L"SYSFILES";

struct MonitorScope {
    std::vector<std::wstring> drives; // the ticked drives in list order, each as its letter and a colon ("C:")
    std::vector<RuleRow> folders;     // every row of the folder list, ticked or not
    std::vector<RuleRow> keys;        // every row of the registry-key list
    bool systemFiles = false;         // SYSFILES/Check: the start-up files are copied and compared too
};

// The scope as stored: the drives of the table ticked in UNINSTALLDRIVES, the two rule lists, SYSFILES/Check.
MonitorScope ReadMonitorScope(const std::vector<DriveInfo> &drives);
// Whether two scopes watch the same things: the same ticked drives, folders and keys in the same order, and
// the same start-up file choice. Rows that are not ticked do not count.
bool SameWatchedScope(const MonitorScope &a, const MonitorScope &b);

// Rows of the folder list that are ticked and lie on a ticked drive: the drive's walk covers them.
std::vector<size_t> FoldersOnTickedDrives(const MonitorScope &scope);

// Baseline file names (in the data folder).
std::wstring DriveBaselineName(wchar_t letter);
std::wstring FolderBaselineName(size_t number);
std::wstring FolderAbsentName(size_t number);
std::wstring RegistryBaselineName(size_t number);

// The watched start-up files, in the order they are compared: the file's name and the stem of its
// baseline copy (".pnt"), comparison copy (".dog") and added lines (".chn").
struct StartupFile {
    const wchar_t *name;
    const wchar_t *stem;
};
const std::array<StartupFile, 6> &StartupFiles();
// Where a start-up file is found (SearchPathW), empty when nowhere. Tests name a folder to look in instead.
std::wstring FindStartupFile(const wchar_t *name);
void SetStartupFileFolderForTests(const std::wstring &folder); // empty: the system's search again

// A registry key text of the lists, "HKEY_LOCAL_MACHINE\SOFTWARE": the full root name (exactly one of the
// seven the lists know) and the path with a trailing backslash ("" for the whole root). False when the text
// names no known root.
bool SplitMonitorKey(const std::wstring &text, HKEY &root, std::wstring &rootName, std::wstring &path);

struct MonitorRun {
    std::wstring dataFolder;                        // with a trailing backslash
    std::function<bool()> stopRequested;            // asked at every entry
    std::function<void(const std::wstring &)> step; // told the root about to be walked
};

enum class MonitorEnd { Done, Stopped, NoDataFolder, WriteFailed, NoBaseline };

// Writes the walk of a folder tree (or "C:" for a drive) as a baseline file. Links are listed and never
// entered; the program's data folder is neither listed nor entered.
MonitorEnd WriteFileSnapshot(const std::wstring &root, const std::wstring &file, const MonitorRun &run);
// Writes the walk of a key (root and path as SplitMonitorKey gives them) as a baseline file.
MonitorEnd WriteRegistrySnapshot(HKEY root, const std::wstring &path, const std::wstring &file, const MonitorRun &run);

// Deletes the baseline: every file directly in the data folder (its subfolders are records).
void DeleteBaseline(const std::wstring &dataFolder);
// The last-write time of the baseline (one of its files other than the start-up copies); false when there
// is none.
bool BaselineTime(const std::wstring &dataFolder, FILETIME &lastWrite);

// Takes the whole baseline of the scope (whose folders on ticked drives the caller has unticked). A failed
// or stopped baseline leaves none behind.
MonitorEnd TakeBaseline(const MonitorScope &scope, const MonitorRun &run);

// ---- comparison ----
// What kept a root from being compared, for the message after the comparison.
enum class RootProblem {
    MissingBaseline, // its baseline file is not there
    BadBaseline,     // its baseline file is damaged or was written for another root
    RootGone,        // it cannot be listed now (a drive that vanished, a folder removed)
};
struct RootIssue {
    RootProblem problem;
    std::wstring root;
};
struct CompareResult {
    MonitorEnd end = MonitorEnd::Done;
    size_t newFiles = 0;
    size_t newRegistry = 0;
    std::vector<RootIssue> issues;
};

// Names of the comparison's work files in the Temp folder.
inline constexpr wchar_t kTempFolderName[] = L"Temp";
inline constexpr wchar_t kFileChanges[] = L"harddisk.dog";
inline constexpr wchar_t kRegistryChanges[] = L"registry.dog";

// The baseline lines of one root, looked up as the walk meets entries in the same order (a forward cursor),
// and through a hash of all lines when the order differs.
class BaselineLines {
public:
    // Reads the file; false when it cannot be read, is no UTF-16 text, or holds a line not below `prefix`.
    bool Load(const std::wstring &file, const std::wstring &prefix);
    bool Contains(std::wstring_view line);

private:
    std::wstring text_;
    std::vector<std::wstring_view> lines_;
    size_t cursor_ = 0;
    bool hashed_ = false; // the hash is built on the cursor's first miss
    std::unordered_map<std::wstring_view, size_t> index_;
};

// Splits UTF-16 text at CR and LF; empty lines are dropped, a last line without a line end counts.
std::vector<std::wstring_view> SplitLines(std::wstring_view text);

// Compares the scope with the baseline and writes the work files into data\Temp (emptied first).
CompareResult CompareWithBaseline(const MonitorScope &scope, const MonitorRun &run);

// Writes the lines of `current` that `older` does not hold (each occurrence counted once), each with CR LF,
// in the order they stand in `current`. Lines compare byte for byte without their line end; a last line
// without a line end counts. False when the output cannot be written.
bool LineDiff(const std::wstring &older, const std::wstring &current, const std::wstring &output);

// Empties and removes the Temp folder (a stopped comparison, a cancelled report).
void RemoveTempFolder(const std::wstring &dataFolder);

} // namespace nv::uninst
