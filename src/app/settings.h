// The settings file (norvane.ini) and the language file (lang\default.lng). Both are read through the
// platform's private-profile functions on every use: there is no cache, so a value written anywhere is
// seen by the next read everywhere.
#pragma once
#include <windows.h>
#include <string>
#include <utility>
#include <vector>

namespace nv {

constexpr int kLanguageTextChars = 1024;

// The language text SECTION/key with every "~" turned into a line feed. The result lives in a buffer of
// the calling thread and is overwritten by that thread's next call: copy it to keep it.
const wchar_t *ReadLanguageText(const wchar_t *section, const wchar_t *key);
const wchar_t *ReadLanguageText(const wchar_t *section, int key);
// A copy of the language text, for callers that need several at once.
std::wstring LanguageText(const wchar_t *section, int key);

int ReadSettingInt(const wchar_t *section, const wchar_t *key, int defaultValue);
std::wstring ReadSettingText(const wchar_t *section, const wchar_t *key, const wchar_t *defaultValue, DWORD cchBuffer);
void WriteSettingText(const wchar_t *section, const wchar_t *key, const wchar_t *text);
void WriteSettingInt(const wchar_t *section, const wchar_t *key, int value);
// Replaces a whole section; content is "key=value\0key=value\0\0" as the platform takes it, and an
// empty content leaves the section without keys.
void WriteSettingSection(const wchar_t *section, const std::wstring &content);

// Every key of a section with its value, read in one call, in file order; a key that stands twice keeps its
// first value (as the single-key reads do). Values wholly enclosed in quotes lose them, as single-key reads
// return them.
std::vector<std::pair<std::wstring, std::wstring>> ReadSettingSection(const wchar_t *section);

// Flips OPTIONS/key (any non-zero value counts as set) and the check mark of the menu item together.
// Returns the new state.
bool ToggleOption(HMENU menu, UINT commandId, const wchar_t *key);

} // namespace nv
