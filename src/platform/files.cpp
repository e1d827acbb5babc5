/*
 * Answers small file-system questions for the rest of the program: whether a path exists or is a
 * folder, and the volume serial a folder lies on. It also seeds a Unicode text file, reads the
 * size and file index of an already open handle, and resolves special folders. FsRedirectionOff is
 * a scope guard: redirection stays off from its construction until its destruction on the same
 * object.
 */
#include "platform/files.h"
#include "platform/handles.h"
#include <shlobj.h>
#include <winternl.h>

namespace nv {

bool PathExists(const std::wstring &path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectoryPath(const std::wstring &path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool EnsureUnicodeTextFile(const std::wstring &path) {
    if (PathExists(path)) return true;
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Another caller creating the file between the check and this create still counts as success.
    if (!file) return GetLastError() == ERROR_FILE_EXISTS;
    static const BYTE bom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    return WriteFile(file.get(), bom, sizeof(bom), &written, nullptr) && written == sizeof(bom);
}

bool FactsOfOpenFile(HANDLE file, OpenFileFacts &facts) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return false;
    facts.size = static_cast<ULONGLONG>(size.QuadPart);
    using QueryFn = LONG(NTAPI *)(HANDLE, IO_STATUS_BLOCK *, PVOID, ULONG, int);
    // Looked up once per process; when ntdll lacks the export it stays null and the index comes
    // from the fallback below.
    static const auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    constexpr int kFileInternalInformation = 6;
    LARGE_INTEGER index{};
    IO_STATUS_BLOCK status{};
    // A non-negative status means success.
    if (query && query(file, &status, &index, sizeof(index), kFileInternalInformation) >= 0) {
        facts.fileIndex = static_cast<ULONGLONG>(index.QuadPart);
        return true;
    }
    // Fallback: this query also asks the volume for its serial, the cost the native query avoids.
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return false;
    facts.fileIndex = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

ULONGLONG VolumeSerialOf(const std::wstring &folder) {
    UniqueFile handle(CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    // 0 both when the folder cannot be opened and when it cannot be queried.
    return handle && GetFileInformationByHandle(handle.get(), &info) ? info.dwVolumeSerialNumber : 0;
}

std::wstring SpecialFolderPath(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

FsRedirectionOff::FsRedirectionOff(bool wanted) {
    if (!wanted) return;
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    disable_ =
        reinterpret_cast<DisableFn>(reinterpret_cast<void *>(GetProcAddress(kernel, "Wow64DisableWow64FsRedirection")));
    revert_ =
        reinterpret_cast<RevertFn>(reinterpret_cast<void *>(GetProcAddress(kernel, "Wow64RevertWow64FsRedirection")));
    // Set only when both functions exist and disabling succeeded, so the destructor undoes only
    // what this object turned off.
    if (disable_ && revert_) active_ = disable_(&old_) != FALSE;
}

FsRedirectionOff::~FsRedirectionOff() {
    // Restores the state saved in old_, which may itself have been off.
    if (active_) revert_(old_);
}

} // namespace nv
