// Registry access shared by every tool.
#pragma once
#include "platform/handles.h"
#include <optional>
#include <string>
#include <vector>

namespace nv {

// Opens a key; a predefined root is never wrapped, so callers pass roots as they are.
UniqueKey OpenRegKey(HKEY root, const std::wstring &path, REGSAM access);
UniqueKey CreateRegKey(HKEY root, const std::wstring &path, REGSAM access);

// Turns raw REG_SZ / REG_EXPAND_SZ data into text: the data may lack its terminating NUL, hold an odd
// byte count or several NUL-separated strings; the text ends at the first NUL.
std::wstring RegDataToText(const BYTE *data, DWORD cbData);

// Reads a string value of any length (retrying while the value grows); nullopt when the value is
// missing or is not a string type.
std::optional<std::wstring> ReadRegText(HKEY key, const wchar_t *valueName);
std::optional<DWORD> ReadRegDword(HKEY key, const wchar_t *valueName);
bool WriteRegDword(HKEY key, const wchar_t *valueName, DWORD value);
bool WriteRegText(HKEY key, const wchar_t *valueName, const std::wstring &text);

} // namespace nv
