#include "platform/files.h"
#include "platform/handles.h"

namespace nv {

bool PathExists(const std::wstring &path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectoryPath(const std::wstring &path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool EnsureUnicodeTextFile(const std::wstring &path) {
    if (PathExists(path)) return true;
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError() == ERROR_FILE_EXISTS;
    static const BYTE bom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    return WriteFile(file.get(), bom, sizeof(bom), &written, nullptr) && written == sizeof(bom);
}

} // namespace nv
