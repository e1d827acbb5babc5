// Ending a process, restarting Windows and the help file.
#include "app/helpers.h"
#include "app/paths.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include <vector>

namespace nv {

namespace {

ExitWindowsHook &ExitHook() {
    static ExitWindowsHook hook;
    return hook;
}

BOOL CALLBACK CloseWindowOfProcess(HWND window, LPARAM processId) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(processId)) PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

bool EnableShutdownPrivilege() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) return false;
    UniqueKernelHandle token(raw);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) return false;
    // AdjustTokenPrivileges succeeds with ERROR_NOT_ALL_ASSIGNED when the token lacks the privilege.
    SetLastError(ERROR_SUCCESS);
    if (!AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr)) return false;
    return GetLastError() == ERROR_SUCCESS;
}

// The help entry of HTML Help (export 15 of its library); nullptr when HTML Help is not there.
using HtmlHelpEntry = HWND(WINAPI *)(HWND, LPCWSTR, UINT, DWORD_PTR);
constexpr UINT kHelpContextCommand = 15;
constexpr wchar_t kHtmlHelpServerKey[] = L"CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";

std::wstring HtmlHelpLibraryPath() {
    UniqueKey key = OpenRegKey(HKEY_CLASSES_ROOT, kHtmlHelpServerKey, KEY_QUERY_VALUE);
    if (!key) return {};
    DWORD type = 0;
    if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) return {};
    std::wstring path = ReadRegText(key.get(), nullptr).value_or(L"");
    if (type == REG_EXPAND_SZ) {
        wchar_t expanded[MAX_PATH] = L"";
        const DWORD cch = ExpandEnvironmentStringsW(path.c_str(), expanded, MAX_PATH);
        path = cch > 0 && cch <= MAX_PATH ? expanded : L"";
    }
    return path.size() < MAX_PATH ? path : L"";
}

HtmlHelpEntry LoadHtmlHelp() {
    // Loaded once and never unloaded: help windows live on after the call.
    const std::wstring path = HtmlHelpLibraryPath();
    HMODULE library = path.empty() ? nullptr : LoadLibraryW(path.c_str());
    if (!library) library = LoadLibraryW(L"hhctrl.ocx");
    if (!library) return nullptr;
    return reinterpret_cast<HtmlHelpEntry>(
        reinterpret_cast<void *>(GetProcAddress(library, MAKEINTRESOURCEA(kHelpContextCommand))));
}

// A compiled help file starts with "ITSF"; anything else would make HTML Help complain to the user.
bool LooksLikeHelpFile(const std::wstring &path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    char signature[4] = {};
    DWORD read = 0;
    return ReadFile(file.get(), signature, sizeof(signature), &read, nullptr) && read == sizeof(signature) &&
           signature[0] == 'I' && signature[1] == 'T' && signature[2] == 'S' && signature[3] == 'F';
}

} // namespace

int EndProcess(DWORD processId) {
    {
        UniqueKernelHandle process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId));
        if (process && TerminateProcess(process.get(), 1)) return 1;
    }
    // Without full access the process may still be asked to close, and be terminated when it does not.
    UniqueKernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId));
    if (!process) return 0;
    EnumWindows(&CloseWindowOfProcess, static_cast<LPARAM>(processId));
    if (WaitForSingleObject(process.get(), kEndProcessWaitMs) == WAIT_OBJECT_0) return 1;
    return TerminateProcess(process.get(), 0) ? 2 : 0;
}

void SetExitWindowsHook(ExitWindowsHook hook) {
    ExitHook() = std::move(hook);
}

bool RebootWindows(UINT exitFlags) {
    if (!EnableShutdownPrivilege()) return false;
    const DWORD reason = 0;
    if (ExitHook()) return ExitHook()(exitFlags, reason) != FALSE;
    return ExitWindowsEx(exitFlags, reason) != FALSE;
}

void OpenHelp(HWND owner, int topic) {
    static const HtmlHelpEntry entry = LoadHtmlHelp();
    if (!entry) return;
    const std::wstring &file = Paths().HelpFile;
    if (!LooksLikeHelpFile(file)) return;
    entry(owner, file.c_str(), kHelpContextCommand, static_cast<DWORD_PTR>(topic));
}

} // namespace nv
