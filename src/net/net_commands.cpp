/*
 * Builds the parameter line of cmd.exe for each network command and starts it through the platform
 * launcher. LineOf gives the program and argument tail of a command. NetCommandParameters quotes
 * the program's full system path, adds the quoted profile for ShowKey, and puts cmd's switches in
 * front. StartNetCommand launches one command with the console kept open. RunNetBatch launches
 * each command with the console closing and waits for its process before it starts the next one.
 * Both set the request's suspendRedirection flag for the two name-cache commands only.
 */
#include "net/net_commands.h"
#include "platform/launch.h"

namespace nv {

namespace {

// The program of a command and its arguments after it.
struct CommandLine {
    const wchar_t *program;
    const wchar_t *arguments;
};

// Each argument tail begins with a space because it follows the closing quote of the program path
// directly. A value outside the enum falls through to netsh with no arguments.
CommandLine LineOf(NetCommand command) {
    switch (command) {
    case NetCommand::ShowKey: return {L"netsh.exe", L" wlan show profile name="};
    case NetCommand::ShowProfiles: return {L"netsh.exe", L" wlan show profile"};
    case NetCommand::FlushDns: return {L"ipconfig.exe", L" /flushdns"};
    case NetCommand::NameCacheReload: return {L"nbtstat.exe", L" -R"};
    case NetCommand::NameCacheRefresh: return {L"nbtstat.exe", L" -RR"};
    case NetCommand::IpReset: return {L"netsh.exe", L" int ip reset"};
    case NetCommand::WinsockReset: return {L"netsh.exe", L" winsock reset"};
    }
    return {L"netsh.exe", L""};
}

bool IsNameCache(NetCommand command) {
    return command == NetCommand::NameCacheReload || command == NetCommand::NameCacheRefresh;
}

// Every command goes through cmd.exe at its full system path with the verb "open". The callers
// then set the redirection and batch flags on the returned request.
LaunchRequest CmdRequest(const std::wstring &parameters, HWND owner) {
    LaunchRequest request;
    request.verb = L"open";
    request.file = SystemProgramPath(L"cmd.exe");
    request.parameters = parameters;
    request.owner = owner;
    request.show = SW_SHOWNORMAL;
    return request;
}

} // namespace

std::optional<std::wstring> NetCommandParameters(NetCommand command, bool keepOpen, const std::wstring &profile) {
    const CommandLine line = LineOf(command);
    // The whole command in one more pair of quotes: cmd takes off the first and the last quote of the line.
    std::wstring text = L"\"\"" + SystemProgramPath(line.program) + L"\"" + line.arguments;
    // The profile is quoted by QuoteCmdArgument, and when that refuses the name the whole command
    // is refused. FlushDns with keepOpen false gives /T:97 /C ""<path of ipconfig.exe>"
    // /flushdns", where the last quote closes the outer pair.
    if (command == NetCommand::ShowKey) {
        const std::optional<std::wstring> quoted = QuoteCmdArgument(profile);
        if (!quoted) return std::nullopt;
        text += *quoted + L" key=clear";
    }
    return std::wstring(keepOpen ? L"/T:97 /K " : L"/T:97 /C ") + text + L"\"";
}

bool StartNetCommand(NetCommand command, const std::wstring &profile, HWND owner) {
    // A single command always keeps its console open. A refused profile gives false before
    // anything is launched.
    const std::optional<std::wstring> parameters = NetCommandParameters(command, true, profile);
    if (!parameters) return false;
    LaunchRequest request = CmdRequest(*parameters, owner);
    request.suspendRedirection = IsNameCache(command);
    return Launch(request).started();
}

std::vector<NetBatchFailure> RunNetBatch(const std::vector<NetCommand> &commands, HWND owner) {
    std::vector<NetBatchFailure> failures;
    for (NetCommand command : commands) {
        const std::optional<std::wstring> parameters = NetCommandParameters(command, false);
        if (!parameters) { // the key display has no place in a batch
            failures.push_back({command, false, 0});
            continue;
        }
        LaunchRequest request = CmdRequest(*parameters, owner);
        request.suspendRedirection = IsNameCache(command);
        request.extended = true;
        LaunchResult result = Launch(request);
        if (!result.started() || !result.process) {
            // Without a process to wait for, the next command could run before this one ends.
            failures.push_back({command, result.started(), 0});
            // A launch that started without a process handle ends the batch, and the commands
            // after it are neither run nor listed. A launch that did not start is listed and the
            // loop moves on.
            if (result.started()) break;
            continue;
        }
        // The exit code arrives once the process has ended. Only a nonzero code is recorded,
        // together with that code.
        const DWORD code = WaitForProcessHandlingMessages(result.process.get(), owner);
        if (code != 0) failures.push_back({command, true, code});
    }
    return failures;
}

} // namespace nv
