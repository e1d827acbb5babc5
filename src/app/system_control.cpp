// Ending a process, restarting Windows or its shell, and the help file.
#include "app/helpers.h"
#include "app/page_host.h"
#include "app/ask.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "platform/launch.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/strings.h"
#include "platform/registry.h"
#include <shlobj.h>
#include <functional>
#include <utility>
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

BOOL CALLBACK FindVisibleWindowOfProcess(HWND window, LPARAM found) {
    auto *search = reinterpret_cast<std::pair<DWORD, bool> *>(found);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->first || !IsWindowVisible(window)) return TRUE;
    search->second = true;
    return FALSE;
}

bool HasVisibleWindow(DWORD processId) {
    std::pair<DWORD, bool> search{processId, false};
    EnumWindows(&FindVisibleWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

// Waits for the process to end; on the thread of the main window its messages are handled meanwhile.
bool WaitForEnd(HANDLE process, DWORD timeoutMs) {
    HWND window = Host().mainWindow;
    const bool uiThread = window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
    if (!uiThread) return WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    WaitForProcessHandlingMessages(process, window, timeoutMs);
    return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

std::wstring ExeNameOf(DWORD processId) {
    for (const ProcessInfo &info : TakeProcessSnapshot(false))
        if (info.id == processId) return info.exeName;
    return std::to_wstring(processId);
}

constexpr DWORD kEndSettleMs = 1000;

using Opener = std::function<UniqueKernelHandle(DWORD access, bool &notListed)>;

// Asks the process's windows to close; a program that still shows a window after the wait may be asking
// whether to save its work, so the user decides before it is terminated.
int CloseProcess(DWORD processId, const std::wstring &exeName, const Opener &open) {
    bool notListed = false;
    UniqueKernelHandle process = open(SYNCHRONIZE | PROCESS_TERMINATE, notListed);
    if (!process) return notListed ? EndNotListed : EndFailed;
    EnumWindows(&CloseWindowOfProcess, static_cast<LPARAM>(processId));
    if (WaitForEnd(process.get(), kEndProcessWaitMs)) return Ended;
    if (HasVisibleWindow(processId)) {
        const std::wstring question = FormatText(LanguageText(L"STRT", 32000), {exeName});
        if (Ask(Host().mainWindow, question, LanguageText(L"STRT", 1), MB_YESNO | MB_ICONWARNING) != IDYES)
            return EndKept;
        if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) return Ended; // closed while asked
    }
    if (!TerminateProcess(process.get(), 0)) return EndFailed;
    WaitForSingleObject(process.get(), kEndSettleMs);
    return EndedAfterWait;
}

int EndWith(DWORD processId, EndMode mode, const std::wstring &exeName, const Opener &open) {
    if (mode == EndMode::Force) {
        bool notListed = false;
        UniqueKernelHandle process = open(PROCESS_ALL_ACCESS, notListed);
        if (notListed) return EndNotListed;
        if (process && TerminateProcess(process.get(), 1)) {
            // Termination completes after the call: a list read at once could still show the process.
            WaitForSingleObject(process.get(), kEndSettleMs);
            return Ended;
        }
    }
    // Without full access the process may still be asked to close, and be terminated when it does not.
    return CloseProcess(processId, exeName, open);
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

int EndProcess(DWORD processId, EndMode mode) {
    return EndWith(processId, mode, ExeNameOf(processId), [processId](DWORD access, bool &) {
        return UniqueKernelHandle(OpenProcess(access, FALSE, processId));
    });
}

int EndListedProcess(const ProcessInfo &listed, EndMode mode) {
    return EndWith(listed.id, mode, listed.exeName, [&listed](DWORD access, bool &notListed) {
        ProcessCheck check = ProcessCheck::NoAccess;
        UniqueKernelHandle process = OpenListedProcess(listed, access, check);
        notListed = check == ProcessCheck::Gone || check == ProcessCheck::Different;
        return process;
    });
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

void RestartShell() {
    const DWORD session = OwnSessionId();
    std::vector<UniqueKernelHandle> ended;
    if (session != static_cast<DWORD>(-1))
        for (const ProcessInfo &process : TakeProcessSnapshot(true)) {
            // Only this session's shell: another user's desktop stays as it is.
            if (!EqualsNoCase(process.exeName, L"explorer.exe") || process.sessionId != session) continue;
            ProcessCheck check = ProcessCheck::NoAccess;
            UniqueKernelHandle handle = OpenListedProcess(process, PROCESS_TERMINATE | SYNCHRONIZE, check);
            if (handle && TerminateProcess(handle.get(), 1)) ended.push_back(std::move(handle));
        }
    // The new shell starts once the old one is gone, so that it takes the desktop.
    for (const UniqueKernelHandle &handle : ended)
        WaitForProcessHandlingMessages(handle.get(), nullptr, 5000);
    LaunchRequest request;
    request.verb = L"open";
    request.file = SpecialFolderPath(CSIDL_WINDOWS) + L"\\explorer.exe";
    request.owner = Host().mainWindow;
    request.show = SW_HIDE;
    Launch(request);
}

} // namespace nv
