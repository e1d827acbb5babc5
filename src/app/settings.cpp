#include "app/settings.h"
#include "app/paths.h"
#include "platform/files.h"
#include <string_view>
#include <unordered_set>
#include <vector>

namespace nv {

namespace {
thread_local wchar_t t_languageText[kLanguageTextChars];

void PrepareSettingsFile() {
    // A settings file the platform creates itself would be ANSI and lose every non-ASCII character.
    EnsureUnicodeTextFile(Paths().SettingsFile);
}
} // namespace

const wchar_t *ReadLanguageText(const wchar_t *section, const wchar_t *key) {
    GetPrivateProfileStringW(section, key, L"", t_languageText, kLanguageTextChars, Paths().LanguageFile.c_str());
    for (wchar_t *p = t_languageText; *p; ++p)
        if (*p == L'~') *p = L'\n';
    return t_languageText;
}

const wchar_t *ReadLanguageText(const wchar_t *section, int key) {
    return ReadLanguageText(section, std::to_wstring(key).c_str());
}

std::wstring LanguageText(const wchar_t *section, int key) {
    return ReadLanguageText(section, key);
}

int ReadSettingInt(const wchar_t *section, const wchar_t *key, int defaultValue) {
    return static_cast<int>(GetPrivateProfileIntW(section, key, defaultValue, Paths().SettingsFile.c_str()));
}

std::wstring ReadSettingText(const wchar_t *section, const wchar_t *key, const wchar_t *defaultValue, DWORD cchBuffer) {
    if (cchBuffer == 0) return {};
    std::vector<wchar_t> buffer(cchBuffer, L'\0');
    const DWORD cch =
        GetPrivateProfileStringW(section, key, defaultValue, buffer.data(), cchBuffer, Paths().SettingsFile.c_str());
    return std::wstring(buffer.data(), cch < cchBuffer ? cch : cchBuffer - 1);
}

void WriteSettingText(const wchar_t *section, const wchar_t *key, const wchar_t *text) {
    PrepareSettingsFile();
    WritePrivateProfileStringW(section, key, text, Paths().SettingsFile.c_str());
}

void WriteSettingInt(const wchar_t *section, const wchar_t *key, int value) {
    WriteSettingText(section, key, std::to_wstring(value).c_str());
}

void WriteSettingSection(const wchar_t *section, const std::wstring &content) {
    PrepareSettingsFile();
    std::wstring block = content;
    // The platform wants the block to end with two NULs; an empty block is one NUL pair.
    if (block.empty() || block.back() != L'\0') block.push_back(L'\0');
    block.push_back(L'\0');
    WritePrivateProfileSectionW(section, block.c_str(), Paths().SettingsFile.c_str());
}

std::vector<std::pair<std::wstring, std::wstring>> ReadSettingSection(const wchar_t *section) {
    // Reading key after key asks the platform to search the section each time: a damaged section with
    // very many keys would take quadratic time. One read of the whole section is parsed here instead.
    std::vector<wchar_t> buffer(32 * 1024);
    DWORD cch = 0;
    for (;;) {
        cch = GetPrivateProfileSectionW(section, buffer.data(), static_cast<DWORD>(buffer.size()),
                                        Paths().SettingsFile.c_str());
        if (cch + 2 < buffer.size() || buffer.size() >= (1u << 26)) break;
        buffer.resize(buffer.size() * 4);
    }
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    std::unordered_set<std::wstring> seen;
    for (size_t at = 0; at < cch && buffer[at];) {
        const std::wstring_view line(buffer.data() + at);
        at += line.size() + 1;
        const size_t equals = line.find(L'=');
        if (equals == std::wstring_view::npos) continue;
        std::wstring key(line.substr(0, equals));
        while (!key.empty() && (key.back() == L' ' || key.back() == L'\t'))
            key.pop_back();
        std::wstring value(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"')
            value = value.substr(1, value.size() - 2);
        std::wstring upper = key;
        if (!upper.empty()) CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
        if (!seen.insert(std::move(upper)).second) continue;
        entries.emplace_back(std::move(key), std::move(value));
    }
    return entries;
}

bool ToggleOption(HMENU menu, UINT commandId, const wchar_t *key) {
    const bool wasSet = ReadSettingInt(L"OPTIONS", key, 0) != 0;
    if (menu) CheckMenuItem(menu, commandId, MF_BYCOMMAND | (wasSet ? MF_UNCHECKED : MF_CHECKED));
    WriteSettingText(L"OPTIONS", key, wasSet ? L"0" : L"1");
    return !wasSet;
}

} // namespace nv
