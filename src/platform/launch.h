// Every program, document, folder or web page the program opens goes through Launch, so that tests can
// record what would be started instead of starting it.
#pragma once
#include "platform/handles.h"
#include <functional>
#include <optional>
#include <string>

namespace nv {

struct LaunchRequest {
    std::wstring verb;       // "open", "properties", ...; empty: the default verb
    std::wstring file;       // program, document, folder, shell: name or URL
    std::wstring parameters; // already quoted (QuoteArgument) where they hold outside text
    std::wstring directory;  // working folder; empty: none
    HWND owner = nullptr;
    int show = SW_SHOWNORMAL;
    bool suspendRedirection = false; // turn off 32-bit file-system redirection around the call
    bool extended = false;           // ShellExecuteExW with the process handle and item-list verbs
    // CreateProcessW of the program `file` as its own application name (a name without a folder is looked
    // for in the system folder, the Windows folder and the search path, ".exe" added when it has no
    // extension), so that nothing in the line can ever start another program; the line holds the program
    // quoted and `parameters` as they stand, no shell in between; with the process handle. For command lines
    // kept by other programs.
    bool direct = false;
};

struct LaunchResult {
    // ShellExecute's answer: above 32 means started; 2 is file-not-found, 3 path-not-found and so on.
    INT_PTR code = 0;
    UniqueKernelHandle process; // only for extended requests, when the shell gave one
    bool started() const { return code > 32; }
};

LaunchResult Launch(const LaunchRequest &request);

// Tests install a hook that sees every request and answers instead of the shell; an empty hook restores
// real launches.
using LaunchHook = std::function<LaunchResult(const LaunchRequest &)>;
void SetLaunchHook(LaunchHook hook);

// Quotes one argument for a command line so that the started program sees exactly this text as one
// argument (the rules of CommandLineToArgvW): spaces, tabs, quotes and backslashes before quotes cannot
// split it or add arguments.
std::wstring QuoteArgument(const std::wstring &argument);

// Quotes a text for a command line that "cmd" runs: inside double quotes "&", "|", "<", ">", "^" and
// spaces are plain characters. A text that quoting cannot hold is refused (nullopt): one with a double
// quote (it would end the quoted part), a percent sign (cmd expands variables even inside quotes), a
// control character (a line break ends the command) or nothing at all.
std::optional<std::wstring> QuoteCmdArgument(const std::wstring &text);

// The full path of a program that ships with the system ("regedit.exe", "notepad.exe", "taskmgr.exe"):
// the system folder's copy, else the Windows folder's. Never a search of the current folder or PATH. When
// neither exists the system folder's path is returned, so the start fails instead of finding another file.
std::wstring SystemProgramPath(const std::wstring &fileName);

// Waits for a started process to end while the calling (user-interface) thread keeps handling its
// messages, with `disable` (when given) disabled meanwhile so the user cannot start a second action.
// Returns the process's exit code, or STILL_ACTIVE when timeoutMs ran out first.
DWORD WaitForProcessHandlingMessages(HANDLE process, HWND disable = nullptr, DWORD timeoutMs = INFINITE);

} // namespace nv
