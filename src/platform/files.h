// Small file-system facts used across the program.
#pragma once
#include <string>

namespace nv {

bool PathExists(const std::wstring &path);
bool IsDirectoryPath(const std::wstring &path);
// Creates an empty UTF-16LE file holding only the byte-order mark when nothing exists at the path, so that
// the private-profile functions keep the file Unicode. Returns false when the file could not be made.
bool EnsureUnicodeTextFile(const std::wstring &path);

} // namespace nv
