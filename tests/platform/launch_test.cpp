// Command-line quoting against the platform's own parser, and the answers of real launches.
#include "platform/launch.h"
#include <gtest/gtest.h>
#include <shellapi.h>

using namespace nv;

namespace {

std::vector<std::wstring> Parse(const std::wstring &commandLine) {
    int count = 0;
    LPWSTR *argv = CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::wstring> out(argv, argv + count);
    LocalFree(argv);
    return out;
}

TEST(QuoteArgument, EveryTextComesBackAsExactlyOneArgument) {
    const wchar_t *rows[] = {
        L"plain",
        L"HKEY_LOCAL_MACHINE\\SOFTWARE\\My App",
        L"",
        L"with \"quotes\" inside",
        L"trailing backslash\\",
        L"C:\\path with space\\",
        L"ends with quote\"",
        L"\\\\\"",
        L"a\" /s C:\\evil.reg \"b",
        L"tab\tand\nnewline",
        L"Ærø ✓ 日本",
    };
    for (const wchar_t *row : rows) {
        const std::vector<std::wstring> args = Parse(L"prog.exe " + QuoteArgument(row) + L" next");
        ASSERT_EQ(args.size(), 3u) << "argument split or merged: " << testing::PrintToString(std::wstring(row));
        EXPECT_EQ(args[1], row);
        EXPECT_EQ(args[2], L"next");
    }
}

TEST(Launch, RealShellAnswersAndTheHookRecords) {
    LaunchRequest missing;
    missing.verb = L"open";
    missing.file = L"D:\\no-such-folder\\no-such-program.exe";
    const LaunchResult result = Launch(missing);
    EXPECT_FALSE(result.started());
    EXPECT_TRUE(result.code == 2 || result.code == 3) << result.code;

    std::vector<std::wstring> seen;
    SetLaunchHook([&](const LaunchRequest &r) {
        seen.push_back(r.file + L"|" + r.parameters);
        LaunchResult answer;
        answer.code = 42;
        return answer;
    });
    LaunchRequest notepad;
    notepad.file = L"notepad.exe";
    notepad.parameters = QuoteArgument(L"C:\\a b.txt");
    EXPECT_TRUE(Launch(notepad).started());
    SetLaunchHook(nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], L"notepad.exe|\"C:\\a b.txt\"");
}

// Both forms that hand back the process start a real program and let its end be seen: the uninstall mode
// of the test child program removes a key that is not there and ends with 0 at once.
TEST(Launch, TheFormsWithAProcessStartARealProgramAndSeeItEnd) {
    for (const bool direct : {false, true}) {
        LaunchRequest request;
        request.file = L"D:\\bin\\child_program.exe";
        request.parameters = L"uninstall Software\\NorvaneLaunchTestNeverThere";
        request.extended = !direct;
        request.direct = direct;
        request.show = SW_HIDE;
        const LaunchResult result = Launch(request);
        ASSERT_TRUE(result.started()) << (direct ? "direct" : "extended") << " code " << result.code;
        ASSERT_TRUE(result.process) << (direct ? "direct" : "extended");
        EXPECT_EQ(WaitForSingleObject(result.process.get(), 20000), WAIT_OBJECT_0);
        DWORD code = 99;
        GetExitCodeProcess(result.process.get(), &code);
        EXPECT_EQ(code, 0u) << (direct ? "direct" : "extended");
    }
}

} // namespace
