// The network commands: the command lines cmd gets (through the launch seam, since netsh, nbtstat and
// ipconfig are stubs or missing under Wine), profile names refused, and the batch run one after another.
#include "net/net_commands.h"
#include "platform/launch.h"
#include "support/launch_recorder.h"
#include <gtest/gtest.h>

using namespace nv;

namespace {

std::wstring Sys(const wchar_t *program) {
    return SystemProgramPath(program);
}

// Only ShowKey puts the profile name into the command. Names containing a quote, a percent sign,
// CR or LF, or an empty name are refused. Other cmd special characters are accepted because they
// end up inside the quotes.
TEST(NetCommandsTest, ProfileNameToCommandLine) {
    struct Row {
        const char *label;
        std::wstring profile;
        bool runs;
        std::wstring parameters;
    };
    const Row rows[] = {
        {"plain", L"Home", true,
         L"/T:97 /K \"\"" + Sys(L"netsh.exe") + L"\" wlan show profile name=\"Home\" key=clear\""},
        {"ampersand stays in the name", L"AT&T Wi-Fi", true,
         L"/T:97 /K \"\"" + Sys(L"netsh.exe") + L"\" wlan show profile name=\"AT&T Wi-Fi\" key=clear\""},
        {"quote", L"x\" & calc & \"", false, {}},
        {"percent", L"%COMSPEC%", false, {}},
        {"empty", L"", false, {}},
        {"1000 characters", std::wstring(1000, L'a'), true,
         L"/T:97 /K \"\"" + Sys(L"netsh.exe") + L"\" wlan show profile name=\"" + std::wstring(1000, L'a') +
             L"\" key=clear\""},
        {"cmd's other specials stay inside the quotes", L"a^b|c<d>e (x)", true,
         L"/T:97 /K \"\"" + Sys(L"netsh.exe") + L"\" wlan show profile name=\"a^b|c<d>e (x)\" key=clear\""},
        {"Unicode", L"Caf\u00e9 \u7f51\u7edc", true,
         L"/T:97 /K \"\"" + Sys(L"netsh.exe") + L"\" wlan show profile name=\"Caf\u00e9 \u7f51\u7edc\" key=clear\""},
        {"line break", L"home\r\n& calc", false, {}},
        {"line feed alone", L"home\n& calc", false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // A fresh recorder for each row means `launched` holds only this row's requests.
        nvtest::LaunchRecorder recorder;
        // The return value says whether a launch was made; refused names must return false before
        // anything reaches the launch seam.
        EXPECT_EQ(StartNetCommand(NetCommand::ShowKey, row.profile, nullptr), row.runs);
        if (!row.runs) {
            EXPECT_TRUE(recorder.launched.empty()) << "nothing runs for a refused name";
            continue;
        }
        ASSERT_EQ(recorder.launched.size(), 1u);
        const LaunchRequest &request = recorder.launched[0];
        EXPECT_EQ(request.file, Sys(L"cmd.exe"));
        EXPECT_EQ(request.verb, L"open");
        EXPECT_EQ(request.parameters, row.parameters);
    }
}

// These commands ignore the profile argument. The one passed here contains a quote and a percent
// sign, which would be refused for ShowKey, yet each command must still start.
TEST(NetCommandsTest, ButtonsRunByFullPaths) {
    struct Row {
        NetCommand command;
        std::wstring tail;
        bool redirectionOff;
    };
    const Row rows[] = {
        {NetCommand::ShowProfiles, Sys(L"netsh.exe") + L"\" wlan show profile\"", false},
        {NetCommand::FlushDns, Sys(L"ipconfig.exe") + L"\" /flushdns\"", false},
        {NetCommand::NameCacheReload, Sys(L"nbtstat.exe") + L"\" -R\"", true},
        {NetCommand::NameCacheRefresh, Sys(L"nbtstat.exe") + L"\" -RR\"", true},
        {NetCommand::IpReset, Sys(L"netsh.exe") + L"\" int ip reset\"", false},
        {NetCommand::WinsockReset, Sys(L"netsh.exe") + L"\" winsock reset\"", false},
    };
    for (const Row &row : rows) {
        nvtest::LaunchRecorder recorder;
        EXPECT_TRUE(StartNetCommand(row.command, L"ignored \" %", nullptr));
        ASSERT_EQ(recorder.launched.size(), 1u);
        // The outer pair of quotes wraps the whole command line, so cmd strips only that pair and
        // keeps the quoted program path intact.
        EXPECT_EQ(recorder.launched[0].parameters, L"/T:97 /K \"\"" + row.tail);
        EXPECT_EQ(recorder.launched[0].suspendRedirection, row.redirectionOff);
    }
}

// Each command of the batch gets a real short process ending with the given code; the next starts only
// once it has ended.
TEST(NetCommandsTest, BatchRunsOneAfterAnotherAndReportsFailures) {
    std::vector<LaunchRequest> launched;
    std::vector<DWORD> codes = {0, 5, 0};
    std::vector<HANDLE> live;
    SetLaunchHook([&](const LaunchRequest &request) {
        // Each earlier process must already be signalled when the next launch is requested, which
        // shows the batch waits for one command before starting another.
        for (HANDLE earlier : live)
            EXPECT_EQ(WaitForSingleObject(earlier, 0), WAIT_OBJECT_0) << "the command before has ended";
        launched.push_back(request);
        LaunchResult result;
        // The exit code is taken by launch position, so the second command, IpReset, ends with 5.
        std::wstring line = L"cmd.exe /c exit " + std::to_wstring(codes[launched.size() - 1]);
        const std::wstring app = SystemProgramPath(L"cmd.exe");
        STARTUPINFOW si{sizeof(si)};
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                           &pi)) {
            CloseHandle(pi.hThread);
            result.code = 42;
            result.process.reset(pi.hProcess);
            HANDLE copy = nullptr; // the batch closes its own handle once it has waited
            DuplicateHandle(GetCurrentProcess(), pi.hProcess, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0);
            live.push_back(copy);
        }
        return result;
    });
    const std::vector<NetBatchFailure> failures =
        RunNetBatch({NetCommand::FlushDns, NetCommand::IpReset, NetCommand::WinsockReset}, nullptr);
    // The hook is removed before the handles are closed and the results checked, so launches made
    // later do not reach this lambda.
    SetLaunchHook(nullptr);
    for (HANDLE handle : live)
        CloseHandle(handle);
    ASSERT_EQ(launched.size(), 3u);
    // The batch uses /C, so each cmd window closes when its command ends, while the buttons use
    // /K.
    EXPECT_EQ(launched[1].parameters, L"/T:97 /C \"\"" + Sys(L"netsh.exe") + L"\" int ip reset\"");
    ASSERT_EQ(failures.size(), 1u);
    // Only nonzero exit codes are reported, so the two commands that exit with 0 leave no entry.
    EXPECT_EQ(failures[0].command, NetCommand::IpReset);
    EXPECT_EQ(failures[0].exitCode, 5u);

    nvtest::LaunchRecorder missing(2);
    const std::vector<NetBatchFailure> notStarted =
        RunNetBatch({NetCommand::FlushDns, NetCommand::NameCacheReload}, nullptr);
    // Both commands are still attempted, and each is reported as a failure with started left
    // false.
    EXPECT_EQ(missing.launched.size(), 2u) << "a command that does not start does not stop the others";
    ASSERT_EQ(notStarted.size(), 2u);
    EXPECT_FALSE(notStarted[0].started);
}

} // namespace
