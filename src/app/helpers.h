// Small operations the tools share: size texts, the drive table, starting programs and documents, the
// folder and file pickers, the busy bar, ending a process, restarting Windows, Registry Editor at a key
// and the help file.
#pragma once
#include "platform/processes.h"
#include <windows.h>
#include <commctrl.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nv {

// "0 bytes", "1023 bytes", "1.5 KB", "0.9 MB", "4.0 GB": one decimal, cut rather than rounded. The text
// lives in a buffer of the calling thread until that thread's next call: copy it to keep it.
const wchar_t *FormatSize(unsigned long long size);
// "999 bytes", "0.9766 KB", "1.5 MB": four significant digits; the unit changes at powers of ten while
// the divisors are powers of two.
std::wstring SizeText(unsigned long long size);

// ---- the drive table ----
constexpr int SystemDrive = 111; // a fixed drive holding the system folder
// The widths users see in the drive lists: longer texts are cut.
constexpr size_t kDriveLabelChars = 32;
constexpr size_t kDriveTextChars = 30;

struct DriveInfo {
    std::wstring root;        // "C:\"
    std::wstring displayName; // " [C:]"
    std::wstring label;       // volume label, "No Label", or MAINPAGE/128 for drives not read
    unsigned long long totalBytes = 0;
    unsigned long long freeBytes = 0;
    std::wstring totalText; // FormatSize of the sizes, " " for drives not read
    std::wstring freeText;
    std::wstring typeText;
    int type = DRIVE_UNKNOWN; // GetDriveType's answer, or SystemDrive
};

// The table built at start-up; rebuilt on the user-interface thread by the tools that refresh their drive
// lists, so a worker thread takes a copy before it starts.
const std::vector<DriveInfo> &Drives();
void BuildDriveTable();
// True when the path's first character is the letter of a fixed drive (or the system drive) of the table.
bool OnFixedDrive(const std::wstring &path);

// ---- starting things ----
// ShellExecuteExW through Launch, owned by the main window, shown normally, with the item-list verbs
// ("properties" on a file path works). Any argument taken from outside text must already be quoted with
// QuoteArgument. False when the shell did not start it.
bool RunProgram(const std::wstring &file, const std::wstring &parameters, const std::wstring &verb,
                const std::wstring &folder);
// Opens the path in the given column of the selected row (the first row when none is selected) of a list
// that is a child of the main window, with the path's folder as working folder. A row without text opens
// nothing and returns false.
bool OpenRowPath(int listControlId, int column);
// The folder picker (new style, with an edit box, file-system folders only); nothing when cancelled.
std::optional<std::wstring> BrowseForFolder(const std::wstring &title);
// Tests and benchmarks install a hook that answers instead of the picker; an empty hook restores it.
using FolderPickerHook = std::function<std::optional<std::wstring>(const std::wstring &title)>;
void SetFolderPickerHook(FolderPickerHook hook);
// The file-open dialog for a program: mode 0 puts the chosen path (or an empty text when cancelled) into
// the setup path field 10031 of the main window, mode 1 starts the chosen file.
void ChooseProgramFile(int mode);
// The file-open dialog (all files, existing ones only) with the title; nothing when cancelled.
std::optional<std::wstring> ChooseExistingFile(const std::wstring &title);
constexpr int kSetupPathField = 10031;

// A short progress bar over status part 0 that runs from 0 to 30 in about 0.3 s.
void ShowBusyBar();
// Rows of a list view with check boxes whose box is ticked.
int CountTickedRows(HWND list);

// Adds to an image list the shell's small icon for an item of that name and kind (a file name such as
// "x.lnk", attributes FILE_ATTRIBUTE_NORMAL or FILE_ATTRIBUTE_DIRECTORY); the program icon when the shell
// has none.
void AddShellTypeIcon(HIMAGELIST images, const wchar_t *name, DWORD attributes);

// ---- processes and Windows ----
// How a process is ended: Force terminates it at once (and asks it to close when it cannot be terminated);
// Close asks its windows to close and terminates it only when it has not ended after the wait.
enum class EndMode { Force, Close };
// 0: the process could not be ended; 1: it ended (terminated at once, or closed its windows when asked);
// 2: it did not close within 3 s and was terminated; 3: it still showed a window after the wait (it may be
// asking whether to save) and the user chose to keep it; 4: the listed process is no longer there, or its
// id now names another process, and nothing was done. While waiting, the calling thread keeps handling
// its messages.
enum EndResult : int { EndFailed = 0, Ended = 1, EndedAfterWait = 2, EndKept = 3, EndNotListed = 4 };
int EndProcess(DWORD processId, EndMode mode = EndMode::Force);
// The same for a process of a list: ended only while its id still names the listed program.
int EndListedProcess(const ProcessInfo &listed, EndMode mode);
constexpr DWORD kEndProcessWaitMs = 3000;
// Enables the shutdown privilege and asks Windows to end the session with the given flags.
bool RebootWindows(UINT exitFlags);
// Tests replace ExitWindowsEx, so that a test run never ends the session; an empty hook restores it.
using ExitWindowsHook = std::function<BOOL(UINT flags, DWORD reason)>;
void SetExitWindowsHook(ExitWindowsHook hook);
// Ends the Windows shell of this session only (another user's desktop stays) and starts the Windows
// folder's explorer.exe again through the launch seam.
void RestartShell();

// Registry Editor opens at the key it remembers (LastKey), so the key travels through the registry and
// never through a command line. fullKeyPath is like "HKEY_LOCAL_MACHINE\SOFTWARE\..."; empty is allowed.
void OpenRegistryEditorAt(const std::wstring &fullKeyPath);
constexpr DWORD kRegistryEditorQuitWaitMs = 700;

// Shows a topic of the help file. A missing or damaged help file, or no HTML Help on the system, does
// nothing.
void OpenHelp(HWND owner, int topic);
constexpr int kHelpGeneral = 1;

} // namespace nv
