// Rule lists as kept in the settings file: keys "0", "1", ... without gaps, each value one tick character
// ("1" ticked, anything else not) followed by the row's text. The Junk Files lists add ">" and a
// description; the registry exclusion lists keep the whole rest as the text, since ">" may stand in a key
// name. Also the exclusion test the lists serve.
#pragma once
#include <windows.h>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

// The longest text of a mask or exclusion row, and of a junk-folder row. A row whose text is longer is
// kept as it is stored (so that saving loses nothing) but takes no part in a scan: a junk-folder path cut
// short would name a different, shorter folder.
constexpr size_t kRuleTextLimit = 1023;
constexpr size_t kJunkFolderTextLimit = 1000;

struct RuleRow {
    bool ticked = false;
    std::wstring text;
    std::wstring description;
    bool builtIn = false; // junk-folder list only: one of the built-in folders
};

// One stored value: flag character, text up to the first ">" after the flag, description after it.
RuleRow ParseRuleValue(std::wstring_view value);
// The stored form "0text>description" / "1text>description". Line breaks become spaces, since the
// settings file holds one value per line.
std::wstring FormatRuleValue(const RuleRow &rule);
// The form without a description: flag character and the whole rest as the text.
RuleRow ParsePlainRuleValue(std::wstring_view value);
std::wstring FormatPlainRuleValue(const RuleRow &rule);

// Reads keys "0", "1", ... of a section, stopping at the first key that is missing or empty.
std::vector<RuleRow> ReadRuleSection(const wchar_t *section);
std::vector<RuleRow> ReadPlainRuleSection(const wchar_t *section);
// Replaces the section with the rows, numbered from "0".
void WriteRuleSection(const wchar_t *section, const std::vector<RuleRow> &rows);

// A tick change of row `index` of a list: rewrites only the flag character of the stored value. Nothing is
// written when the row has no stored value.
void StoreRuleTick(const wchar_t *section, int index, bool ticked);

// Whether a rule's text may be used by a scan (see the limits above).
bool RuleUsable(const RuleRow &rule, size_t textLimit);

// The whole stored value, however long: rule texts are not cut on their way through the program.
std::wstring ReadWholeValue(const wchar_t *section, const wchar_t *key);
// The values of keys "0", "1", ... of a section, up to the first key that is missing or empty, read with one
// look at the section (a damaged section of many keys would otherwise cost a search of the section per key).
std::vector<std::wstring> NumberedValues(const wchar_t *section);
// "0=value\0" "1=value\0" ... for WriteSettingSection.
std::wstring SectionBlock(const std::vector<std::wstring> &values);

// The ticked, usable exclusion texts, upper-cased once for the many paths they are tested against.
class ExclusionSet {
public:
    explicit ExclusionSet(const std::vector<RuleRow> &exclusions);
    bool Excludes(std::wstring_view path) const; // the path contains one of the texts, in any case
    // A folder is tested as its path with a closing "\", so that "C:\Windows\Installer\" excludes the
    // folder itself as well as what it holds.
    bool ExcludesFolder(std::wstring_view path) const;

private:
    std::vector<std::wstring> upper_;
};
bool IsExcluded(const std::wstring &path, const std::vector<RuleRow> &exclusions);

} // namespace nv
