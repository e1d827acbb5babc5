// The Junk Files rule lists (file masks, junk folders, exclusions), their options and the drive choice,
// as kept in the settings file (the list storage itself is app/rule_list.h).
#pragma once
#include "app/drive_ticks.h"
#include "app/rule_list.h"
#include <windows.h>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

using JunkRule = RuleRow;

// Settings sections.
inline constexpr wchar_t kMaskSection[] = L"TRASHFILES";
inline constexpr wchar_t kMaskDefaults[] = L"TRASHFILESD";
inline constexpr wchar_t kJunkFolderSection[] = L"TRASHFOLDERS";
inline constexpr wchar_t kJunkFolderDefaults[] = L"TRASHFOLDERSD";
inline constexpr wchar_t kJunkFolderTicks[] = L"TRASHCHECK";
inline constexpr wchar_t kJunkFolderTickDefaults[] = L"TRASHCHECKDEF";
inline constexpr wchar_t kExclusionSection[] = L"EXCLUDEFOLDERS";
inline constexpr wchar_t kExclusionDefaults[] = L"EXCLUDEFOLDERSD";
inline constexpr wchar_t kJunkOptionSection[] = L"SFOPTIONS";

// Copies keys "0", "1", ... of the default section over the section (emptied first). When `ask` is true
// the question FILE/87 (caption FILE/86) is asked first and anything but Yes leaves all as it was.
// Returns whether it ran.
bool RestoreRuleDefaults(const wchar_t *section, const wchar_t *defaultSection, bool ask, HWND owner = nullptr);

// Junk folders: the built-in rows that resolve on this system, then the user rows of TRASHFOLDERS, then
// every row's tick from TRASHCHECK (a missing key means not ticked).
std::vector<JunkRule> BuiltInJunkFolders();
std::vector<JunkRule> LoadJunkFolders();
// Writes the user rows to TRASHFOLDERS (built-in rows never) and one TRASHCHECK key per row.
void SaveJunkFolders(const std::vector<JunkRule> &rows);
void StoreJunkFolderTick(int index, bool ticked);

// Options of section SFOPTIONS.
struct JunkFilesOptions {
    int remove = 1; // RemoveMode value
    std::wstring folder;
    bool confirm = true;
    bool zeroFiles = false;
    bool emptyFolders = false;
    bool logFiles = false;
    bool startMenu = false;
    bool programFiles = false;
    bool winSystem = false;
    bool cleanDir = false;
    bool shortcutDesktop = false;
};
JunkFilesOptions ReadJunkFilesOptions();
// Moving needs a folder to move to: false when the options move removed files and name no existing folder.
bool RemovalFolderUsable(const JunkFilesOptions &options);
// Flips an SFOPTIONS key: "0" when it was "1", "1" otherwise. Returns the new state.
bool ToggleJunkOption(const wchar_t *key);

// The drives of the drive table ticked in SCANFILESDRIVES, in table order, as "C:".
std::vector<std::wstring> StoredScanDriveRoots();

} // namespace nv
