#include "app/settings.h"
#include "app/paths.h"
#include "platform/files.h"
#include <algorithm>
#include <cwctype>
#include <map>
#include <new>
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

// The language file's sections as this thread last read them. Reading a whole section at once costs one
// platform read instead of one per text (under Wine each read opens the file again); the file's size and
// last write time are compared before every lookup, so an edited file is read again at the next text.
struct LanguageCache {
    std::wstring file;
    WIN32_FILE_ATTRIBUTE_DATA stamp{};
    // Upper-cased section name -> upper-cased key -> value as the file holds it (the first of repeated keys).
    std::map<std::wstring, std::map<std::wstring, std::wstring>> sections;
};
thread_local LanguageCache t_languageCache;

// Names upper-cased and without surrounding blanks, so that they compare as the platform compares them.
std::wstring Upper(std::wstring_view name) {
    while (!name.empty() && iswspace(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && iswspace(name.back()))
        name.remove_suffix(1);
    std::wstring text(name);
    if (!text.empty())
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), static_cast<int>(text.size()), text.data(),
                      static_cast<int>(text.size()), nullptr, nullptr, 0);
    return text;
}

bool SameStamp(const WIN32_FILE_ATTRIBUTE_DATA &a, const WIN32_FILE_ATTRIBUTE_DATA &b) {
    return CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0 && a.nFileSizeLow == b.nFileSizeLow &&
           a.nFileSizeHigh == b.nFileSizeHigh && a.dwFileAttributes == b.dwFileAttributes;
}

// Every "key=value" line of a section, read in one call; an absent section or file gives an empty block.
std::vector<wchar_t> ReadSectionBlock(const wchar_t *section, const std::wstring &file) {
    std::vector<wchar_t> block(32768);
    for (;;) {
        const DWORD cch =
            GetPrivateProfileSectionW(section, block.data(), static_cast<DWORD>(block.size()), file.c_str());
        // A block that filled the buffer may have been cut: read it again into a larger one.
        if (cch + 2 < block.size() || block.size() >= (1u << 22)) {
            block.resize(std::min<size_t>(cch, block.size() - 2) + 2, L'\0');
            block[block.size() - 1] = block[block.size() - 2] = L'\0';
            return block;
        }
        block.assign(block.size() * 4, L'\0');
    }
}

const std::map<std::wstring, std::wstring> &LanguageSection(const wchar_t *section) {
    LanguageCache &cache = t_languageCache;
    const std::wstring &file = Paths().LanguageFile;
    WIN32_FILE_ATTRIBUTE_DATA stamp{};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &stamp)) stamp = {};
    if (cache.file != file || !SameStamp(cache.stamp, stamp)) {
        cache.sections.clear();
        cache.file = file;
        cache.stamp = stamp;
    }
    const std::wstring name = Upper(section);
    if (auto found = cache.sections.find(name); found != cache.sections.end()) return found->second;
    const std::vector<wchar_t> block = ReadSectionBlock(section, file);
    // Nothing read may also mean a file that is in use right now: such a section is not kept.
    static const std::map<std::wstring, std::wstring> kNone;
    if (!block[0]) return kNone;
    std::map<std::wstring, std::wstring> &texts = cache.sections[name];
    for (const wchar_t *line = block.data(); *line; line += wcslen(line) + 1) {
        const wchar_t *equals = wcschr(line, L'=');
        const std::wstring key = equals ? std::wstring(line, equals) : std::wstring(line);
        texts.emplace(Upper(key), equals ? std::wstring(equals + 1) : std::wstring());
    }
    return texts;
}

// The text as the platform's single-key read gives it: a value in matching quotes loses them.
void CopyLanguageValue(const std::wstring &value, wchar_t *out) {
    std::wstring_view text = value;
    bool quoted = false;
    if (text.size() >= 2 && (text.front() == L'"' || text.front() == L'\'') && text.back() == text.front()) {
        text.remove_prefix(1);
        quoted = true;
    }
    const size_t cch = std::min<size_t>(text.size(), kLanguageTextChars - 1);
    wmemcpy(out, text.data(), cch);
    out[cch] = L'\0';
    // A value cut to fit keeps its closing quote, as the single-key read leaves it.
    if (quoted && text.size() <= kLanguageTextChars) out[cch - 1] = L'\0';
}
} // namespace

const wchar_t *ReadLanguageText(const wchar_t *section, const wchar_t *key) {
    t_languageText[0] = L'\0';
    try {
        const auto &texts = LanguageSection(section);
        if (auto found = texts.find(Upper(key)); found != texts.end()) CopyLanguageValue(found->second, t_languageText);
    } catch (const std::bad_alloc &) {
        // No memory for the section: read the one text directly.
        t_languageCache = LanguageCache{};
        GetPrivateProfileStringW(section, key, L"", t_languageText, kLanguageTextChars, Paths().LanguageFile.c_str());
    }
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
    const std::vector<wchar_t> block = ReadSectionBlock(section, Paths().SettingsFile);
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    std::unordered_set<std::wstring> seen;
    for (const wchar_t *line = block.data(); *line; line += wcslen(line) + 1) {
        const wchar_t *equals = wcschr(line, L'=');
        if (!equals) continue;
        std::wstring_view value(equals + 1);
        if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        std::wstring key(line, equals);
        if (!seen.insert(Upper(key)).second) continue;
        while (!key.empty() && iswspace(key.back()))
            key.pop_back();
        entries.emplace_back(std::move(key), std::wstring(value));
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
