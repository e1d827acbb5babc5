/*
 * Reads and writes the numbered rule sections of the settings file and builds the exclusion test
 * from them. ReadSection pairs NumberedValues with one of the two parse functions, the ">" form or
 * the plain form. WriteRuleSection formats each row and hands the whole numbered block to
 * WriteSettingSection, so rows are renumbered from "0" on every save. StoreRuleTick instead
 * changes one stored value in place. ExclusionSet keeps the usable ticked texts upper-cased and
 * tests a path by substring.
 */
#include "app/rule_list.h"
#include "app/paths.h"
#include "app/settings.h"
#include "platform/strings.h"
#include <unordered_map>

namespace nv {

namespace {

std::vector<RuleRow> ReadSection(const wchar_t *section, RuleRow (*parse)(std::wstring_view)) {
    std::vector<RuleRow> rows;
    for (const std::wstring &value : NumberedValues(section))
        rows.push_back(parse(value));
    return rows;
}

} // namespace

// The whole stored value, however long: rule texts are not cut on their way through the program.
std::wstring ReadWholeValue(const wchar_t *section, const wchar_t *key) {
    // GetPrivateProfileStringW returns the buffer size minus one when it cuts a value, so only a
    // shorter count proves the value whole. A 1023-character value gives 1023 in a 1024 buffer and
    // is read again into 4096. Growth stops once the buffer reaches 1<<24 characters, and whatever
    // was read then is returned.
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        const DWORD cch = GetPrivateProfileStringW(section, key, L"", buffer.data(), static_cast<DWORD>(buffer.size()),
                                                   Paths().SettingsFile.c_str());
        if (cch + 1 < buffer.size() || buffer.size() >= (1u << 24)) return std::wstring(buffer.data(), cch);
        buffer.resize(buffer.size() * 4);
    }
}

std::vector<std::wstring> NumberedValues(const wchar_t *section) {
    std::unordered_map<std::wstring, std::wstring> byKey;
    for (auto &[key, value] : ReadSettingSection(section))
        byKey.emplace(std::move(key), std::move(value));
    std::vector<std::wstring> values;
    // Keys are looked up as the exact strings "0", "1", ..., so a gap or an empty value ends the
    // list and later keys are not read.
    for (size_t key = 0;; ++key) {
        const auto found = byKey.find(std::to_wstring(key));
        if (found == byKey.end() || found->second.empty()) break;
        values.push_back(std::move(found->second));
    }
    return values;
}

// Each entry ends with its own NUL; WriteSettingSection adds the closing one.
std::wstring SectionBlock(const std::vector<std::wstring> &values) {
    std::wstring block;
    for (size_t i = 0; i < values.size(); ++i) {
        block += std::to_wstring(i);
        block += L'=';
        block += values[i];
        block += L'\0';
    }
    return block;
}

RuleRow ParseRuleValue(std::wstring_view value) {
    RuleRow rule;
    if (value.empty()) return rule;
    // Only '1' ticks a row; any other first character leaves it unticked.
    rule.ticked = value[0] == L'1';
    const std::wstring_view rest = value.substr(1);
    const size_t mark = rest.find(L'>');
    // The text ends at the first ">", so in this form a ">" can stand only in the description.
    rule.text = rest.substr(0, mark);
    if (mark != std::wstring_view::npos) rule.description = rest.substr(mark + 1);
    return rule;
}

std::wstring FormatRuleValue(const RuleRow &rule) {
    std::wstring value = rule.ticked ? L"1" : L"0";
    value += rule.text;
    value += L'>';
    value += rule.description;
    // A line break would split the value over two lines of the file, and a NUL would end the
    // section block early.
    for (wchar_t &c : value)
        if (c == L'\r' || c == L'\n' || c == L'\0') c = L' ';
    return value;
}

std::vector<RuleRow> ReadRuleSection(const wchar_t *section) {
    return ReadSection(section, ParseRuleValue);
}

void WriteRuleSection(const wchar_t *section, const std::vector<RuleRow> &rows) {
    std::vector<std::wstring> values;
    for (const RuleRow &rule : rows)
        values.push_back(FormatRuleValue(rule));
    WriteSettingSection(section, SectionBlock(values));
}

RuleRow ParsePlainRuleValue(std::wstring_view value) {
    RuleRow rule;
    if (value.empty()) return rule;
    rule.ticked = value[0] == L'1';
    rule.text = value.substr(1);
    return rule;
}

std::wstring FormatPlainRuleValue(const RuleRow &rule) {
    std::wstring value = rule.ticked ? L"1" : L"0";
    value += rule.text;
    for (wchar_t &c : value)
        if (c == L'\r' || c == L'\n' || c == L'\0') c = L' ';
    return value;
}

std::vector<RuleRow> ReadPlainRuleSection(const wchar_t *section) {
    return ReadSection(section, ParsePlainRuleValue);
}

void StoreRuleTick(const wchar_t *section, int index, bool ticked) {
    const std::wstring key = std::to_wstring(index);
    std::wstring value = ReadWholeValue(section, key.c_str());
    // An empty result means the row has no stored value, and nothing is written.
    if (value.empty()) return;
    value[0] = ticked ? L'1' : L'0';
    WriteSettingText(section, key.c_str(), value.c_str());
}

bool RuleUsable(const RuleRow &rule, size_t textLimit) {
    return rule.ticked && rule.text.size() <= textLimit;
}

ExclusionSet::ExclusionSet(const std::vector<RuleRow> &exclusions) {
    // Unticked rows and rows over kRuleTextLimit are left out here, though they stay stored.
    for (size_t i = exclusions.size(); i-- > 0;)
        if (RuleUsable(exclusions[i], kRuleTextLimit)) upper_.push_back(Upper(exclusions[i].text));
}

bool ExclusionSet::Excludes(std::wstring_view path) const {
    if (upper_.empty()) return false;
    const std::wstring upperPath = Upper(path);
    for (const std::wstring &text : upper_)
        if (upperPath.find(text) != std::wstring::npos) return true;
    return false;
}

bool ExclusionSet::ExcludesFolder(std::wstring_view path) const {
    if (upper_.empty()) return false;
    std::wstring withSeparator(path);
    // An empty path becomes "\". "C:\Windows\Installer" becomes "C:\Windows\Installer\", which an
    // exclusion text ending in "\Installer\" matches.
    if (withSeparator.empty() || withSeparator.back() != L'\\') withSeparator.push_back(L'\\');
    return Excludes(withSeparator);
}

// Builds a new set for each call; many paths are better tested through one ExclusionSet.
bool IsExcluded(const std::wstring &path, const std::vector<RuleRow> &exclusions) {
    return ExclusionSet(exclusions).Excludes(path);
}

} // namespace nv
