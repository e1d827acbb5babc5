/*
 * Reads and writes the Junk Files rule settings: the built-in junk folders, the stored folder rows
 * with their ticks, the SFOPTIONS switches and the drives chosen for a scan. LoadJunkFolders puts
 * the built-in rows first and the TRASHFOLDERS rows after them, then gives each row its tick from
 * TRASHCHECK by position. SaveJunkFolders writes both sections back, so the rows it receives must
 * be in that same order or the ticks land on the wrong rows.
 */
#include "junkfiles/junk_rules.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/paths.h"
#include "app/settings.h"
#include "platform/file_removal.h"
#include "platform/files.h"
#include <shlobj.h>
#include <cwchar>
#include <unordered_map>

namespace nv {

namespace {

// Every built-in place keeps its row, and so its position, whether or not it resolves here: the ticks of
// TRASHCHECK are stored by position. One that does not resolve has no path and is never scanned.
void AddBuiltIn(std::vector<JunkRule> &rows, const std::wstring &path, const std::wstring &description) {
    // Built-in rows start unticked; LoadJunkFolders sets their stored tick afterwards.
    rows.push_back({false, path, description, true});
}

} // namespace

bool RestoreRuleDefaults(const wchar_t *section, const wchar_t *defaultSection, bool ask, HWND owner) {
    if (ask && Ask(owner, LanguageText(L"FILE", 87), LanguageText(L"FILE", 86), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    WriteSettingSection(section, SectionBlock(NumberedValues(defaultSection)));
    return true;
}

std::vector<JunkRule> BuiltInJunkFolders() {
    // Eleven rows in all, so TRASHCHECK keys 0 to 10 belong to built-in rows and the first row of
    // TRASHFOLDERS has tick key 11.
    std::vector<JunkRule> rows;
    const std::wstring windows = SpecialFolderPath(CSIDL_WINDOWS);
    const std::wstring system = SpecialFolderPath(CSIDL_SYSTEM);
    const std::wstring local = SpecialFolderPath(CSIDL_LOCAL_APPDATA);
    // Each place is built on a folder the system reports; an unresolved base gives an empty path
    // rather than a relative one such as "\Logs".
    AddBuiltIn(rows, windows.empty() ? L"" : windows + L"\\Logs", L"* Windows Logs");
    AddBuiltIn(rows, system.empty() ? L"" : system + L"\\WDI\\LogFiles", L"* WDI Log Files");
    AddBuiltIn(rows, local.empty() ? L"" : local + L"\\Microsoft\\OneDrive\\setup\\logs", L"* OneDrive Logs");
    AddBuiltIn(rows, local.empty() ? L"" : local + L"\\Microsoft\\Windows\\WebCache", L"* Web Cache");
    wchar_t temp[1024] = {}, longTemp[1024] = {};
    // GetTempPathW returns 0 on failure and the size it needs when 1024 is too small, so only a
    // result under 1024 means the path fit. GetLongPathNameW then expands any short 8.3 names and
    // is checked the same way.
    const DWORD cchTemp = GetTempPathW(1024, temp);
    const DWORD cchLong = cchTemp && cchTemp < 1024 ? GetLongPathNameW(temp, longTemp, 1024) : 0;
    AddBuiltIn(rows, cchLong && cchLong < 1024 ? longTemp : L"", LanguageText(L"FILE", 68));
    wchar_t windowsDirectory[MAX_PATH] = {};
    const UINT cchWindows = GetWindowsDirectoryW(windowsDirectory, MAX_PATH);
    const std::wstring windowsFolder = cchWindows && cchWindows < MAX_PATH ? windowsDirectory : L"";
    AddBuiltIn(rows, windowsFolder.empty() ? L"" : windowsFolder + L"\\Temp", LanguageText(L"FILE", 69));
    AddBuiltIn(rows, windowsFolder.empty() ? L"" : windowsFolder + L"\\Prefetch", LanguageText(L"FILE", 70));
    AddBuiltIn(rows, SpecialFolderPath(CSIDL_COOKIES), LanguageText(L"FILE", 65));
    AddBuiltIn(rows, SpecialFolderPath(CSIDL_HISTORY), LanguageText(L"FILE", 66));
    AddBuiltIn(rows, SpecialFolderPath(CSIDL_INTERNET_CACHE), LanguageText(L"FILE", 67));
    // Takes the drive letter of the Windows folder: "C:\Windows" gives "C:\$Recycle.Bin".
    AddBuiltIn(rows, windows.empty() ? L"" : windows.substr(0, 1) + L":\\$Recycle.Bin", L"* Recycle Bin");
    return rows;
}

std::vector<JunkRule> LoadJunkFolders() {
    std::vector<JunkRule> rows = BuiltInJunkFolders();
    for (JunkRule &rule : ReadRuleSection(kJunkFolderSection))
        rows.push_back(std::move(rule));
    std::unordered_map<std::wstring, std::wstring> ticks;
    for (auto &[key, value] : ReadSettingSection(kJunkFolderTicks))
        ticks.emplace(std::move(key), std::move(value));
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto tick = ticks.find(std::to_wstring(i));
        // Only a value that reads as the number 1 ticks the row; a missing key, "0" or plain text
        // leaves it unticked.
        rows[i].ticked = tick != ticks.end() && std::wcstol(tick->second.c_str(), nullptr, 10) == 1;
    }
    return rows;
}

void SaveJunkFolders(const std::vector<JunkRule> &rows) {
    std::vector<std::wstring> values, ticks;
    for (const JunkRule &rule : rows) {
        // Built-in rows are rebuilt from the system on each load, so only their ticks are saved.
        // The i-th tick is the i-th row, built-in rows included.
        if (!rule.builtIn) values.push_back(FormatRuleValue(rule));
        ticks.push_back(rule.ticked ? L"1" : L"0");
    }
    WriteSettingSection(kJunkFolderSection, SectionBlock(values));
    WriteSettingSection(kJunkFolderTicks, SectionBlock(ticks));
}

// The index is the row's load position, the same numbering LoadJunkFolders reads back.
void StoreJunkFolderTick(int index, bool ticked) {
    WriteSettingText(kJunkFolderTicks, std::to_wstring(index).c_str(), ticked ? L"1" : L"0");
}

JunkFilesOptions ReadJunkFilesOptions() {
    auto flag = [](const wchar_t *key) { return ReadSettingInt(kJunkOptionSection, key, 0) == 1; };
    JunkFilesOptions options;
    // Remove and Confirm default to 1 when the key is missing; each flag counts only when it is
    // stored as exactly 1.
    options.remove = ReadSettingInt(kJunkOptionSection, L"Remove", 1);
    options.folder = ReadWholeValue(kJunkOptionSection, L"Folder");
    options.confirm = ReadSettingInt(kJunkOptionSection, L"Confirm", 1) == 1;
    options.zeroFiles = flag(L"ZeroFiles");
    options.emptyFolders = flag(L"EmptyFolders");
    options.logFiles = flag(L"Logfiles");
    options.startMenu = flag(L"StartMenu");
    options.programFiles = flag(L"ProgramFiles");
    options.winSystem = flag(L"WinSystem");
    options.cleanDir = flag(L"CleanDir");
    options.shortcutDesktop = flag(L"ShortcutDesktop");
    return options;
}

bool ToggleJunkOption(const wchar_t *key) {
    const bool wasSet = ReadSettingInt(kJunkOptionSection, key, 0) == 1;
    WriteSettingText(kJunkOptionSection, key, wasSet ? L"0" : L"1");
    return !wasSet;
}

std::vector<std::wstring> StoredScanDriveRoots() {
    std::vector<std::wstring> roots;
    for (const DriveInfo &drive : Drives()) {
        // A root needs at least a letter and a colon; substr(0, 2) turns "C:\" into "C:".
        if (drive.root.size() < 2) continue;
        // The system drive is looked up as a fixed drive with the system flag set.
        const bool isSystem = drive.type == SystemDrive;
        if (ReadDriveTick(kScanDriveSection, drive.root[0], isSystem ? DRIVE_FIXED : drive.type, isSystem))
            roots.push_back(drive.root.substr(0, 2));
    }
    return roots;
}

bool RemovalFolderUsable(const JunkFilesOptions &options) {
    return RemoveModeFromSetting(options.remove) != RemoveMode::MoveToFolder ||
           (!options.folder.empty() && IsDirectoryPath(options.folder));
}

} // namespace nv
