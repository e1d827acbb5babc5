// The registry backups ("bkup\" beside the program: one Registry Editor export of
// HKEY_LOCAL_MACHINE\SOFTWARE per file) and the undo sets ("undo\": one folder per fix run, one .reg file
// per removal): listing them, making, importing and deleting. No window code here: every tool that removes
// registry data with undo reaches the sets through these functions, and the Registry Cleaner page shows them.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace nv::regclean {

// One row of the backup list (a file) or of the undo list (a set folder).
struct StoredItem {
    std::wstring name;
    FILETIME lastWrite{};
    ULONGLONG size = 0;  // a backup's size; for a set the sum of the sizes of its files
    bool isLink = false; // a link where a set folder was expected: listed, never entered
};

// The folders themselves, without a trailing backslash; made when missing.
std::wstring BackupFolderPath();
std::wstring UndoFolderPath();

// Every file (not folder) of the backup folder, sorted by name.
std::vector<StoredItem> ListBackups();
// Every folder of the undo folder, sorted by name.
std::vector<StoredItem> ListUndoSets();

// The registry files of a set that an import may take: files named "*.reg" lying in the set folder itself
// (no subfolder, nothing reached through a link), in name order, as full paths.
std::vector<std::wstring> UndoSetFiles(const std::wstring &setName);

// Imports the set's files with Registry Editor ("/s"), one at a time, each waited for while the window
// `disable` is disabled and the user-interface thread keeps handling messages. An import counts only when
// Registry Editor was started and ended with code 0. `step` is called after each file.
struct RestoreOutcome {
    size_t files = 0;
    std::vector<std::wstring> failed; // file names
};
RestoreOutcome RestoreUndoSet(const std::wstring &setName, HWND disable, const std::function<void()> &step = {});

// Imports one registry file with Registry Editor ("/s"), waited for as a set's files are. True when Registry
// Editor was started and ended with code 0. It imports whatever it is given: the caller checks the file first.
bool ImportRegFile(const std::wstring &file, HWND disable);

// Registry Editor's export of HKEY_LOCAL_MACHINE\SOFTWARE to "BkUp_<seconds since 1970>.reg" in the backup
// folder (the next free number when that name is taken), waited for, and judged by the file it left.
struct BackupOutcome {
    std::wstring fileName;   // what was asked for
    std::wstring parameters; // the command line after "/e "
    bool written = false;    // the file is there and holds something
};
BackupOutcome BackUpNow(HWND disable);
// Registry Editor, visible, with the backup file, so that it asks the user itself; waited for.
bool RestoreBackup(const std::wstring &fileName, HWND disable);

// Deletes backups for good; returns the names that are still there afterwards.
std::vector<std::wstring> DeleteBackups(const std::vector<std::wstring> &names);
// Deletes sets: their files and folders as listed now, for good or to the Recycle Bin. A link inside a
// set (or a set that is a link) is never entered: it is removed as a link where the platform can, and
// otherwise kept. Returns the names of the sets that are still there afterwards.
std::vector<std::wstring> DeleteUndoSets(const std::vector<std::wstring> &names, bool toRecycleBin);

// The undo list of the Registry Cleaner page is filled anew when the page exists (after a fix run).
void UndoSetsChanged();

} // namespace nv::regclean
