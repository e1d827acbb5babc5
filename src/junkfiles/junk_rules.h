// The Junk Files rule lists (file masks, junk folders, exclusions), their options and the drive choice,
// as kept in the settings file. Lists are stored as keys "0", "1", ... without gaps; each value is one
// tick character ("1" ticked, anything else not), the text, ">" and the description.
#pragma once
#include <windows.h>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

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
inline constexpr wchar_t kScanDriveSection[] = L"SCANFILESDRIVES";
inline constexpr wchar_t kUninstallDriveSection[] = L"UNINSTALLDRIVES";

// The longest text of a mask or exclusion row, and of a junk-folder row. A row whose text is longer is
// kept as it is stored (so that saving loses nothing) but takes no part in a scan: a junk-folder path cut
// short would name a different, shorter folder.
constexpr size_t kRuleTextLimit = 1023;
constexpr size_t kJunkFolderTextLimit = 1000;

struct JunkRule {
    bool ticked = false;
    std::wstring text;
    std::wstring description;
    bool builtIn = false; // junk-folder list only: one of the built-in folders
};

// One stored value: flag character, text up to the first ">" after the flag, description after it.
JunkRule ParseRuleValue(std::wstring_view value);
// The stored form "0text>description" / "1text>description". Line breaks become spaces, since the
// settings file holds one value per line.
std::wstring FormatRuleValue(const JunkRule &rule);

// Reads keys "0", "1", ... of a section, stopping at the first key that is missing or empty.
std::vector<JunkRule> ReadRuleSection(const wchar_t *section);
// Replaces the section with the rows, numbered from "0".
void WriteRuleSection(const wchar_t *section, const std::vector<JunkRule> &rows);

// Copies keys "0", "1", ... of the default section over the section (emptied first). When `ask` is true
// the question FILE/87 (caption FILE/86) is asked first and anything but Yes leaves all as it was.
// Returns whether it ran.
bool RestoreRuleDefaults(const wchar_t *section, const wchar_t *defaultSection, bool ask, HWND owner = nullptr);

// A tick change of row `index` of a mask or exclusion list: rewrites only the flag character of the stored
// value. Nothing is written when the row has no stored value.
void StoreRuleTick(const wchar_t *section, int index, bool ticked);

// Junk folders: the built-in rows that resolve on this system, then the user rows of TRASHFOLDERS, then
// every row's tick from TRASHCHECK (a missing key means not ticked).
std::vector<JunkRule> BuiltInJunkFolders();
std::vector<JunkRule> LoadJunkFolders();
// Writes the user rows to TRASHFOLDERS (built-in rows never) and one TRASHCHECK key per row.
void SaveJunkFolders(const std::vector<JunkRule> &rows);
void StoreJunkFolderTick(int index, bool ticked);

// Whether a rule's text may be used by a scan (see the limits above).
bool RuleUsable(const JunkRule &rule, size_t textLimit);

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
// Flips an SFOPTIONS key: "0" when it was "1", "1" otherwise. Returns the new state.
bool ToggleJunkOption(const wchar_t *key);

// Drive choice. A drive without a key is ticked in SCANFILESDRIVES when it is a fixed disk or the system
// drive; in UNINSTALLDRIVES a missing key is not ticked.
bool ReadDriveTick(const wchar_t *section, wchar_t letter, UINT driveType, bool isSystemDrive);
void StoreDriveTick(const wchar_t *section, wchar_t letter, bool ticked);

} // namespace nv
