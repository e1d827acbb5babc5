/*
 * Small file helpers: the version strings and small shell icon of a file, a cache that puts each
 * file's icon into an image list once, and turning a command line into a program path.
 * FileIconCache keys files by their upper-cased path and needs an image list through Attach before
 * IndexOf can add icons. ProgramFileOf builds on CommandToFilePath, which uses
 * ExpandEnvironmentText for commands that start with a variable.
 */
#include "platform/file_info.h"
#include <shellapi.h>
#include <cwchar>
#include <vector>

namespace nv {

VersionStrings ReadVersionStrings(const std::wstring &file) {
    VersionStrings strings;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return strings;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return strings;
    struct Translation {
        WORD language, codePage;
    } *translations = nullptr;
    UINT cb = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translations), &cb) ||
        cb < sizeof(Translation))
        return strings;
    auto read = [&](const wchar_t *name) {
        wchar_t query[64];
        swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language, translations[0].codePage,
                 name);
        wchar_t *value = nullptr;
        UINT cch = 0;
        if (!VerQueryValueW(block.data(), query, reinterpret_cast<void **>(&value), &cch) || !value)
            return std::wstring();
        // The stored length may count the closing NUL, or a string may hold none.
        std::wstring text(value, cch);
        if (const size_t nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
        return text;
    };
    strings.description = read(L"FileDescription");
    strings.company = read(L"CompanyName");
    return strings;
}

HICON LoadSmallFileIcon(const std::wstring &file) {
    // The caller owns the returned icon and must destroy it.
    if (file.empty() || GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(file.c_str(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON)) return nullptr;
    return info.hIcon;
}

void FileIconCache::Attach(HIMAGELIST images) {
    images_ = images;
    // The old indexes belong to the previous list, so they are dropped.
    indexes_.clear();
}

std::wstring FileIconCache::Key(const std::wstring &file) {
    std::wstring key = file;
    // Upper-casing lets paths that differ only in case share one entry.
    CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

bool FileIconCache::Find(const std::wstring &file, int &index) const {
    const auto found = indexes_.find(Key(file));
    if (found == indexes_.end()) return false;
    index = found->second;
    return true;
}

int FileIconCache::IndexOf(const std::wstring &file) {
    int index = -1;
    if (Find(file, index)) return index;
    return Add(file, LoadSmallFileIcon(file));
}

int FileIconCache::Add(const std::wstring &file, HICON icon) {
    int index = -1;
    if (!Find(file, index)) {
        if (icon && images_) index = ImageList_AddIcon(images_, icon);
        // A file whose icon could not be added is recorded as -1, so it is not loaded again; a
        // second Add of the same file returns the index of the first.
        indexes_.emplace(Key(file), index < 0 ? -1 : index);
    }
    // The icon is destroyed in every case, even when the file was already cached.
    if (icon) DestroyIcon(icon);
    return index;
}

std::wstring ExpandEnvironmentText(const std::wstring &text) {
    if (text.find(L'%') == std::wstring::npos) return text;
    // The first call reports the length including the closing NUL; on failure the text comes back
    // unexpanded.
    const DWORD cch = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (cch == 0) return text;
    std::wstring expanded(cch, L'\0');
    const DWORD written = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), cch);
    if (written == 0 || written > cch) return text;
    // `written` counts the NUL, which is dropped here.
    expanded.resize(written - 1);
    return expanded;
}

// For example "\"C:\Program Files\App\app.exe\" /s" loses its opening quote and everything after
// the first .EXE, giving C:\Program Files\App\app.exe.
std::wstring CommandToFilePath(const std::wstring &command) {
    std::wstring path = command;
    if (!path.empty() && path[0] == L'"') path.erase(0, 1);
    std::wstring upper = path;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    if (const size_t exe = upper.find(L".EXE"); exe != std::wstring::npos) path.resize(exe + 4);
    if (!path.empty() && path[0] == L'%') return ExpandEnvironmentText(path);
    // The drive letter stands one character before ":\"; at the very start there is none to go back to.
    if (const size_t colon = path.find(L":\\"); colon != std::wstring::npos && colon > 0) path.erase(0, colon - 1);
    return path;
}

std::wstring ProgramFileOf(const std::wstring &command) {
    const std::wstring path = CommandToFilePath(command);
    if (path.empty() || path.find(L'\\') != std::wstring::npos) return path;
    wchar_t found[MAX_PATH];
    // A bare name such as notepad.exe is looked for along the search path; if it is not found, or
    // its path would not fit in MAX_PATH, the name comes back as it was.
    const DWORD cch = SearchPathW(nullptr, path.c_str(), nullptr, MAX_PATH, found, nullptr);
    return cch > 0 && cch < MAX_PATH ? std::wstring(found, cch) : path;
}

} // namespace nv
