// Small file-system facts used across the program.
#pragma once
#include <windows.h>
#include <string>

namespace nv {

bool PathExists(const std::wstring &path);
bool IsDirectoryPath(const std::wstring &path);
// Creates an empty UTF-16LE file holding only the byte-order mark when nothing exists at the path, so that
// the private-profile functions keep the file Unicode. Returns false when the file could not be made.
bool EnsureUnicodeTextFile(const std::wstring &path);

// What makes a file itself whatever path reaches it: two paths with the same identity (hard links, a link
// to a file) are one file.
struct FileIdentity {
    ULONGLONG volumeSerial = 0;
    ULONGLONG fileIndex = 0;
    bool operator==(const FileIdentity &) const = default;
};
struct FileIdentityHash {
    size_t operator()(const FileIdentity &id) const noexcept {
        return static_cast<size_t>((id.fileIndex * 0x9E3779B97F4A7C15ull) ^ id.volumeSerial);
    }
};
// The size and file index of an open file; false when the platform cannot tell. The index is asked for on
// its own: the queries that give it with the volume's serial ask the volume for it on every call (under
// Wine that costs more than opening and reading a small file), so the serial is asked once per folder
// tree with VolumeSerialOf.
struct OpenFileFacts {
    ULONGLONG fileIndex = 0;
    ULONGLONG size = 0;
};
bool FactsOfOpenFile(HANDLE file, OpenFileFacts &facts);
// The serial number of the volume a folder lies on; 0 when it cannot be told.
ULONGLONG VolumeSerialOf(const std::wstring &folder);

// The path of a special folder (CSIDL_...), empty when it cannot be resolved.
std::wstring SpecialFolderPath(int csidl);

// Turns off the file-system redirection of a 32-bit process for as long as it lives; a 64-bit process
// has none, and then the functions may be missing, which is fine.
class FsRedirectionOff {
public:
    explicit FsRedirectionOff(bool wanted = true);
    ~FsRedirectionOff();
    FsRedirectionOff(const FsRedirectionOff &) = delete;
    FsRedirectionOff &operator=(const FsRedirectionOff &) = delete;

private:
    using DisableFn = BOOL(WINAPI *)(PVOID *);
    using RevertFn = BOOL(WINAPI *)(PVOID);
    DisableFn disable_ = nullptr;
    RevertFn revert_ = nullptr;
    PVOID old_ = nullptr;
    bool active_ = false;
};

} // namespace nv
