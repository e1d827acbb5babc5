// The network commands of the Network Tuning page, each run by "cmd" in a console window: the Wi-Fi
// profiles (one of them with its key shown), the DNS cache flush, the NetBIOS name-cache commands and the
// two resets. Programs are named by their full system paths; the profile name is quoted for cmd and a name
// quoting cannot hold is refused.
#pragma once
#include <windows.h>
#include <optional>
#include <string>
#include <vector>

namespace nv {

enum class NetCommand { ShowKey, ShowProfiles, FlushDns, NameCacheReload, NameCacheRefresh, IpReset, WinsockReset };

// The five commands the commands tab's tick boxes run, in their order.
constexpr NetCommand kNetBatch[] = {NetCommand::FlushDns, NetCommand::NameCacheReload, NetCommand::NameCacheRefresh,
                                    NetCommand::IpReset, NetCommand::WinsockReset};

// The parameters of "cmd": "/T:97 /K" (the console stays) or "/T:97 /C" (it closes), then the command line,
// its program quoted with its full path. `profile` counts only for ShowKey; nullopt when it is refused.
std::optional<std::wstring> NetCommandParameters(NetCommand command, bool keepOpen, const std::wstring &profile = {});

// Starts one command in a console that stays open (the command buttons). False when it was refused or did
// not start.
bool StartNetCommand(NetCommand command, const std::wstring &profile, HWND owner);

struct NetBatchFailure {
    NetCommand command;
    bool started = false;
    DWORD exitCode = 0; // when it started
};
// Runs the ticked commands one after another, each waited for (the window keeps handling its messages,
// `owner` disabled meanwhile), the console closing at each end. Returns those that did not start or ended
// with an error.
std::vector<NetBatchFailure> RunNetBatch(const std::vector<NetCommand> &commands, HWND owner);

} // namespace nv
