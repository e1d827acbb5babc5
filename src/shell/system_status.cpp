/*
 * Turns four measurements into grades: removable entries in the temporary folders, the startup
 * list's entries and the registry probes, each 0 to 4, and a day stamp in the settings, 0 or 1.
 * StatusScore subtracts them from 13, and GaugeSteps, LookOfGrade and VerdictKey map grades and
 * score to icons and text keys. The state kept is the process-wide stop flag and SYSFILES/LastDay,
 * which FirstRunGrade rewrites.
 */
#include "shell/system_status.h"
#include "shell/shell_state.h"
#include "app/scan_state.h"
#include "app/settings.h"
#include "platform/handles.h"
#include "platform/tree_walk.h"
#include "registrycleaner/registry_scan.h"
#include "startup/startup_page.h"
#include <algorithm>
#include <ctime>

namespace nv {

namespace {

constexpr int kTempCountForMaxGrade = 100;

bool CanRemoveNow(const WalkEntry &entry) {
    const DWORD flags = entry.IsFolder() ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL;
    // Full access with only delete sharing fails while another process holds the entry open
    // without matching sharing, so entries in use are not counted; reparse points are opened
    // themselves, not their targets. The handle closes on return.
    UniqueFile file(CreateFileW(entry.path.c_str(), GENERIC_ALL, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return static_cast<bool>(file);
}

} // namespace

std::vector<std::wstring> TempFolders() {
    std::vector<std::wstring> folders;
    wchar_t temp[MAX_PATH + 1], longForm[MAX_PATH + 1];
    DWORD cch = GetTempPathW(MAX_PATH + 1, temp);
    // Both calls return the needed size when the buffer is too small, so a result above MAX_PATH
    // leaves the folder out.
    if (cch > 0 && cch <= MAX_PATH) {
        cch = GetLongPathNameW(temp, longForm, MAX_PATH + 1);
        if (cch > 0 && cch <= MAX_PATH) {
            std::wstring folder(longForm, cch);
            if (folder.back() != L'\\') folder += L'\\';
            folders.push_back(folder);
        }
    }
    wchar_t windows[MAX_PATH];
    cch = GetWindowsDirectoryW(windows, MAX_PATH);
    if (cch > 0 && cch < MAX_PATH) folders.push_back(std::wstring(windows, cch) + L"\\Temp\\");
    return folders;
}

int CountTempFolder(const std::wstring &folder, int enough) {
    int count = 0;
    // The result is count - 2, so counting may stop at enough + 2.
    ListFolder(
        folder,
        [&](const WalkEntry &entry) {
            if (CanRemoveNow(entry)) ++count;
            // Example: with enough 100 the walk stops when the 102nd removable entry is counted,
            // giving 100.
            return count - 2 >= enough ? WalkAction::Stop : WalkAction::Continue;
        },
        false);
    return count >= 2 ? count - 2 : count;
}

int CountTempFiles(const std::vector<std::wstring> &folders) {
    int total = 0;
    for (const std::wstring &folder : folders) {
        if (total >= kTempCountForMaxGrade) break;
        // Each folder gets only what is left of the budget: 70 from the first leaves 30 for the
        // second.
        total += CountTempFolder(folder, kTempCountForMaxGrade - total);
    }
    return total;
}

int TempFileGradeOf(int n) {
    // Example: 30 entries give grade 2; 100 or more give 4.
    if (n < 6) return 0;
    if (n < 25) return 1;
    if (n < 50) return 2;
    if (n < 100) return 3;
    return 4;
}

int TempFileGrade() {
    return TempFileGradeOf(CountTempFiles(TempFolders()));
}

int StartupEntryGrade(int rows, int unticked) {
    // Example: 12 rows with 3 unticked give v = 7, grade 1; 12 rows with none unticked give v =
    // 12, grade 2.
    const int v = unticked == 0 ? rows : rows - unticked - 2;
    if (v <= 5) return 0;
    if (v <= 9) return 1;
    if (v <= 14) return 2;
    if (v <= 19) return 3;
    return 4;
}

int StartupGrade() {
    const StartupEntryCounts counts = CountStartupEntries();
    return StartupEntryGrade(counts.entries, counts.disabled);
}

int FirstRunGrade() {
    const int stored = ReadSettingInt(L"SYSFILES", L"LastDay", 0);
    // Whole days since the Unix epoch, in UTC.
    const int today = static_cast<int>(time(nullptr) / 86400);
    // The same day again needs no write: the settings file stays untouched on every later visit of the day.
    if (stored != today) WriteSettingInt(L"SYSFILES", L"LastDay", today);
    // Only a value never written, or 0, counts as a first run; after this call it holds today, so
    // later calls return 0.
    return stored == 0 ? 1 : 0;
}

int RegistryGrade() {
    // Probe counts below 0 or above 4 are held to that range.
    return std::clamp(RegistryHealthCount(), 0, 4);
}

int StatusScore(int tempGrade, int registryGrade, int startupGrade, int firstRunGrade) {
    // With each grade in its range the score runs from 13, all grades 0, down to 0, grades 4, 4, 4
    // and 1.
    return 13 - tempGrade - registryGrade - startupGrade - firstRunGrade;
}

std::vector<int> GaugeSteps(int score) {
    // The gauge's eleven icons and the score each needs.
    constexpr int kThresholds[] = {0, 1, 2, 3, 4, 6, 8, 10, 11, 12, 13};
    std::vector<int> steps;
    // Example: score 7 reaches thresholds 0 to 6, giving six icons, kGaugeFirstIcon to
    // kGaugeFirstIcon + 5; score 13 gives all eleven.
    for (int i = 0; i < 11 && score >= kThresholds[i]; ++i)
        steps.push_back(kGaugeFirstIcon + i);
    return steps;
}

GradeLook LookOfGrade(GradeKind kind, int grade) {
    constexpr int kIcons[5] = {20358, 20313, 20312, 20311, 20314};
    // Texts for grades 0-1, 2-3 and 4.
    constexpr int kTexts[3][3] = {{189, 188, 187}, {192, 191, 190}, {194, 193, 201}};
    grade = std::clamp(grade, 0, 4);
    // The kind's enum value picks the row: TempFiles 0, Registry 1, Startup 2.
    const int *texts = kTexts[static_cast<int>(kind)];
    // Example: Registry grade 3 gets kIcons[3] and text 191, the middle entry of its row.
    return {kIcons[grade], texts[grade < 2 ? 0 : (grade < 4 ? 1 : 2)]};
}

int VerdictKey(int score) {
    // Scores 11 to 13 give 178, 9 and 10 give 179, 3 to 8 give 180, anything below 3 gives 181.
    if (score >= 11) return 178;
    if (score >= 9) return 179;
    if (score >= 3) return 180;
    return 181;
}

std::atomic<int> &StatusStopState() {
    // A function-local static, created once on first use and shared by every caller; it starts as
    // Running.
    static ScanState state{ScanStates::Running};
    return state;
}

} // namespace nv
