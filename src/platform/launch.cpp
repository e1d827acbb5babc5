/*
 * Starts programs, documents and URLs in one of three ways that the request chooses:
 * CreateProcessW on a resolved program path when direct, plain ShellExecuteW, or ShellExecuteExW
 * when extended, which can return a process handle. When a test hook is set, it answers in place
 * of all three. Every path reports in ShellExecute's numbering, where above 32 means started, so
 * callers test the result the same way. The file also builds command-line text, quoting for
 * CommandLineToArgvW rules or for cmd. It finds programs that ship with the system and waits on a
 * started process while still pumping the caller's messages.
 */
#include "platform/launch.h"
#include "platform/files.h"
#include <shellapi.h>
#include <algorithm>
#include <vector>

namespace nv {

namespace {

// A function-local static is built on first use; an empty std::function means no hook is
// installed.
LaunchHook &Hook() {
    static LaunchHook hook;
    return hook;
}

// Empty strings become null so the shell calls treat them as absent, e.g. an empty verb selects
// the default verb.
const wchar_t *OrNull(const std::wstring &text) {
    return text.empty() ? nullptr : text.c_str();
}

// A result of 0 means failure, and a length of MAX_PATH or more means the buffer was too short;
// both give an empty string.
std::wstring FolderText(UINT(WINAPI *query)(LPWSTR, UINT)) {
    wchar_t folder[MAX_PATH];
    const UINT cch = query(folder, MAX_PATH);
    return cch > 0 && cch < MAX_PATH ? std::wstring(folder, cch) : std::wstring();
}

// The program a direct start names, as an application name: a path as it stands; a bare name ("MsiExec.exe")
// from the system folder, the Windows folder or the full folders of the search path; nothing when it is in none
// of them (given to the platform as it stands, a bare name would be looked for in the current folder).
std::wstring DirectProgramPath(const std::wstring &file) {
    if (file.empty() || file.find_first_of(L"\\/:") != std::wstring::npos) return file;
    std::wstring path;
    // The first call, with no buffer, returns the size including the terminator; the second
    // returns the length without it, which the resize keeps.
    if (const DWORD cch = GetEnvironmentVariableW(L"PATH", nullptr, 0); cch > 0) {
        path.resize(cch);
        path.resize(GetEnvironmentVariableW(L"PATH", path.data(), cch));
    }
    // Only full folder paths: an empty or relative entry of the search path stands for the current folder.
    std::vector<std::wstring> entries{FolderText(GetSystemDirectoryW), FolderText(GetWindowsDirectoryW)};
    // Using <= means the piece after a trailing ';', and an empty PATH, still produce an entry;
    // e.g. C:\a;;x gives C:\a, an empty entry and x, and only C:\a passes the filter below.
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find(L';', start), path.size());
        entries.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    std::wstring folders;
    for (const std::wstring &folder : entries) {
        // Full means a drive letter, colon and backslash, or a leading pair of backslashes;
        // entries holding a quote are left out of the semicolon list.
        const bool full = folder.size() >= 3 &&
                          ((folder[1] == L':' && folder[2] == L'\\') || (folder[0] == L'\\' && folder[1] == L'\\'));
        if (full && folder.find(L'"') == std::wstring::npos) folders += (folders.empty() ? L"" : L";") + folder;
    }
    if (folders.empty()) return {};
    // SearchPathW looks only in this list and appends .exe only when the name has no extension;
    // the call without a buffer returns the size needed, including the terminator.
    const DWORD cch = SearchPathW(folders.c_str(), file.c_str(), L".exe", 0, nullptr, nullptr);
    if (cch == 0) return {};
    std::wstring found(cch, L'\0');
    const DWORD written = SearchPathW(folders.c_str(), file.c_str(), L".exe", cch, found.data(), nullptr);
    // A length not below the first size means the match changed between the two calls, and it is
    // treated as not found.
    if (written == 0 || written >= cch) return {};
    found.resize(written);
    return found;
}

} // namespace

void SetLaunchHook(LaunchHook hook) {
    Hook() = std::move(hook);
}

LaunchResult Launch(const LaunchRequest &request) {
    if (Hook()) return Hook()(request);
    FsRedirectionOff redirection(request.suspendRedirection);
    LaunchResult result;
    if (request.direct) {
        const std::wstring program = DirectProgramPath(request.file);
        // The program is quoted as the first token, so the started process sees it as its first
        // argument; parameters follow unchanged.
        std::wstring commandLine = L"\"" + program + L"\"";
        if (!request.parameters.empty()) commandLine += L" " + request.parameters;
        STARTUPINFOW startup{sizeof(startup)};
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(request.show);
        PROCESS_INFORMATION process{};
        // An empty path (a bare name found nowhere) or one holding a quote is refused without
        // calling CreateProcessW, since a quote would end the quoted first token.
        if (program.empty() || program.find(L'"') != std::wstring::npos ||
            !CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            OrNull(request.directory), &startup, &process)) {
            const DWORD error = GetLastError();
            // Errors 1 to 32 pass through, matching ShellExecute's codes of the same number (2 is
            // file-not-found in both); 0 and larger errors become SE_ERR_FNF, so a failure never
            // reads as started.
            result.code = error > 0 && error <= 32 ? static_cast<INT_PTR>(error) : SE_ERR_FNF;
            return result;
        }
        // Only the thread handle is closed; the process handle moves into the result.
        CloseHandle(process.hThread);
        // 33 is the smallest value started() accepts, and it stands for success because
        // CreateProcessW gives no shell code.
        result.code = 33;
        result.process.reset(process.hProcess);
        return result;
    }
    if (!request.extended) {
        result.code = reinterpret_cast<INT_PTR>(ShellExecuteW(request.owner, OrNull(request.verb), request.file.c_str(),
                                                              OrNull(request.parameters), OrNull(request.directory),
                                                              request.show));
        return result;
    }
    SHELLEXECUTEINFOW sei{sizeof(sei)};
    // NOCLOSEPROCESS asks the shell to fill sei.hProcess; FLAG_NO_UI keeps the shell from showing
    // its own error dialogs, so the caller reports the code.
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    // A verb that only the item's context menu offers (the properties sheet) needs the item list; starting
    // a program must not ask for one: Wine then fails the start (code 11) for want of the list.
    if (_wcsicmp(request.verb.c_str(), L"properties") == 0) sei.fMask |= SEE_MASK_INVOKEIDLIST;
    sei.hwnd = request.owner;
    sei.lpVerb = OrNull(request.verb);
    sei.lpFile = request.file.c_str();
    sei.lpParameters = OrNull(request.parameters);
    sei.lpDirectory = OrNull(request.directory);
    sei.nShow = request.show;
    if (ShellExecuteExW(&sei)) {
        // A successful call is reported as 33 unless hInstApp already holds a value above 32.
        result.code = reinterpret_cast<INT_PTR>(sei.hInstApp) > 32 ? reinterpret_cast<INT_PTR>(sei.hInstApp) : 33;
        // hProcess may be null; the result then holds no process.
        result.process.reset(sei.hProcess);
    } else {
        const INT_PTR code = reinterpret_cast<INT_PTR>(sei.hInstApp);
        // On failure, a shell code of 1 to 32 in hInstApp wins; otherwise the last error is used,
        // or 1 when none was set. Anything above 32 is then forced to SE_ERR_NOASSOC, so a failure
        // never passes started().
        result.code = code > 0 && code <= 32 ? code : static_cast<INT_PTR>(GetLastError() ? GetLastError() : 1);
        if (result.code > 32) result.code = SE_ERR_NOASSOC;
    }
    return result;
}

std::wstring QuoteArgument(const std::wstring &argument) {
    // Non-empty text without blanks or quotes goes unquoted; an empty argument becomes two quotes,
    // so it still counts as one argument.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    // Example: one backslash before a quote becomes three backslashes and the quote (2×1+1), while
    // backslashes followed by any other character are copied unchanged.
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < argument.size() && argument[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == argument.size()) {
            // Backslashes before the closing quote are doubled so that they stay backslashes.
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        if (argument[i] == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
            quoted.push_back(L'"');
        } else {
            quoted.append(backslashes, L'\\');
            quoted.push_back(argument[i]);
        }
    }
    quoted.push_back(L'"');
    return quoted;
}

std::optional<std::wstring> QuoteCmdArgument(const std::wstring &text) {
    if (text.empty()) return std::nullopt;
    for (wchar_t c : text)
        if (c == L'"' || c == L'%' || c < L' ' || c == 0x7F) return std::nullopt;
    return L'"' + text + L'"';
}

std::wstring SystemProgramPath(const std::wstring &fileName) {
    const std::wstring systemFolder = FolderText(GetSystemDirectoryW);
    // When the system folder cannot be read, a fixed default folder is used, so a path is still
    // returned.
    const std::wstring system = (systemFolder.empty() ? L"C:\\Windows\\System32" : systemFolder) + L"\\" + fileName;
    if (PathExists(system)) return system;
    if (const std::wstring windowsFolder = FolderText(GetWindowsDirectoryW); !windowsFolder.empty()) {
        const std::wstring windows = windowsFolder + L"\\" + fileName;
        if (PathExists(windows)) return windows;
    }
    return system;
}

DWORD WaitForProcessHandlingMessages(HANDLE process, HWND disable, DWORD timeoutMs) {
    // EnableWindow returns nonzero when the window was already disabled, so wasEnabled is true
    // only when this call disabled it; only then is the window enabled again at the end.
    const bool wasEnabled = disable && !EnableWindow(disable, FALSE);
    const ULONGLONG start = GetTickCount64();
    DWORD exitCode = STILL_ACTIVE;
    for (bool quit = false; !quit;) {
        DWORD wait = INFINITE;
        // The remaining time is recomputed on every turn, so handling messages does not stretch
        // the total wait; e.g. a 5000 ms limit with 1200 ms spent waits at most 3800 ms next.
        if (timeoutMs != INFINITE) {
            const ULONGLONG spent = GetTickCount64() - start;
            if (spent >= timeoutMs) break;
            wait = static_cast<DWORD>(timeoutMs - spent);
        }
        // QS_ALLINPUT wakes on any new input or message (WAIT_OBJECT_0 + 1), so the thread keeps
        // dispatching while it waits.
        const DWORD result = MsgWaitForMultipleObjects(1, &process, FALSE, wait, QS_ALLINPUT);
        if (result == WAIT_OBJECT_0) {
            // A failed exit-code query reports 0xFFFFFFFF rather than STILL_ACTIVE, so the caller
            // can tell it apart from a timeout.
            if (!GetExitCodeProcess(process, &exitCode)) exitCode = static_cast<DWORD>(-1);
            break;
        }
        if (result != WAIT_OBJECT_0 + 1) break; // timed out or failed
        MSG msg;
        while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam)); // leave it for the main loop
                quit = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (wasEnabled) EnableWindow(disable, TRUE);
    return exitCode;
}

} // namespace nv
