// The system status grades behind the home page's meter and the status dialog: temporary files, the
// registry's health, the programs that start with Windows and the first run, each 0 (fine) to 4, the score
// they give and the gauge steps, icons and texts that show it. Nothing here touches a window.
#pragma once
#include <windows.h>
#include <atomic>
#include <string>
#include <vector>

namespace nv {

// The temporary folders counted: the user's (GetTempPath, long form, with a trailing backslash; left out
// when it cannot be told) and the Windows folder's Temp.
std::vector<std::wstring> TempFolders();
// Entries of a folder that could be removed now (opened with full access and delete sharing; folders
// with backup semantics); entries in use do not count. The folder's result is that count - 2 when the
// count is 2 or more. Counting stops once the result reaches `enough`. A folder that cannot be listed
// counts 0.
int CountTempFolder(const std::wstring &folder, int enough);
// The temporary-file count of all folders, stopped once it reaches the count of the highest grade.
int CountTempFiles(const std::vector<std::wstring> &folders);
int TempFileGradeOf(int count);
int TempFileGrade(); // of the system's temporary folders

// v = rows when no row is unticked, else rows - unticked - 2.
int StartupEntryGrade(int rows, int unticked);
// The grade of the entries the startup list shows (read from their places, whether or not the list has
// been filled).
int StartupGrade();

// 1 when SYSFILES/LastDay is absent or 0, else 0; writes today's day number into it.
int FirstRunGrade();
// The registry's health: the quick probes of the Registry Cleaner, 0..4.
int RegistryGrade();

int StatusScore(int tempGrade, int registryGrade, int startupGrade, int firstRunGrade);
// The gauge icons stepped through for a score, from the first (20290) to the score's own; empty below 0.
std::vector<int> GaugeSteps(int score);
constexpr int kGaugeFirstIcon = 20290;
constexpr int kMeterOffIcon = 10017;

// What the status dialog shows for a grade: the icon and the text (MAINPAGE key).
struct GradeLook {
    int icon = 0;
    int textKey = 0;
};
enum class GradeKind { TempFiles, Registry, Startup };
GradeLook LookOfGrade(GradeKind kind, int grade);
// MAINPAGE key of the verdict for the dialog's score.
int VerdictKey(int score);

// The status meter's and the dialog's workers stop at their next step once this is StopRequested (set
// when the program ends).
std::atomic<int> &StatusStopState();

} // namespace nv
