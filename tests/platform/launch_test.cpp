// Command-line quoting against the platform's own parser, and the answers of real launches.
#include "platform/launch.h"
#include "support/test_support.h"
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

TEST(QuoteCmdArgument, QuotesWhatCmdTakesLiterallyAndRefusesTheRest) {
    struct Row {
        const char *label;
        std::wstring text;
        std::optional<std::wstring> quoted;
    };
    const Row rows[] = {
        {"plain", L"Home", L"\"Home\""},
        {"ampersand and spaces", L"AT&T Wi-Fi", L"\"AT&T Wi-Fi\""},
        {"pipes and carets", L"a|b^c<d>e", L"\"a|b^c<d>e\""},
        {"a quote would end the quoted part", L"a\" & calc & \"", std::nullopt},
        {"percent expands even quoted", L"%PATH%", std::nullopt},
        {"line break", L"a\nb", std::nullopt},
        {"empty", L"", std::nullopt},
        {"long", std::wstring(1000, L'x'), L'"' + std::wstring(1000, L'x') + L'"'},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(QuoteCmdArgument(row.text), row.quoted);
    }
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

// A direct start hands the program to the platform as its own application name: a path with forward slashes
// and blanks starts that program, never the planted one its first word names ("<scratch>/nv" -> nv.exe), and
// a name without a folder is found in the system folder (".exe" added when it has none), never in the
// program's own folder.
TEST(Launch, ADirectStartNeverLetsThePlatformSplitTheProgram) {
    const std::wstring scratch = nvtest::ScratchFolder(L"launch direct");
    const std::wstring child = nvtest::TestBinFolder() + L"\\child_program.exe";
    ASSERT_TRUE(CreateDirectoryW((scratch + L"\\nv dir").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CopyFileW(child.c_str(), (scratch + L"\\nv dir\\un.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(child.c_str(), (scratch + L"\\nv.exe").c_str(), FALSE));
    std::wstring slashed = scratch + L"/nv dir/un.exe";
    for (wchar_t &c : slashed)
        if (c == L'\\') c = L'/';
    const struct {
        const char *label;
        std::wstring file, parameters;
        std::wstring image; // the program that ran (empty: not checked)
        DWORD exitCode;
    } cases[] = {
        {"forward slashes and a blank", slashed, L"uninstall Software\\NorvaneLaunchTestNeverThere",
         scratch + L"\\nv dir\\un.exe", 0},
        {"a name found in the system folder", L"cmd.exe", L"/c exit 3", L"", 3},
        {"a name without its extension", L"cmd", L"/c exit 4", L"", 4},
    };
    for (const auto &c : cases) {
        LaunchRequest request;
        request.file = c.file;
        request.parameters = c.parameters;
        request.direct = true;
        request.show = SW_HIDE;
        const LaunchResult result = Launch(request);
        ASSERT_TRUE(result.started()) << c.label << " code " << result.code;
        ASSERT_TRUE(result.process) << c.label;
        if (!c.image.empty()) {
            wchar_t image[MAX_PATH] = L"";
            DWORD cch = MAX_PATH;
            ASSERT_TRUE(QueryFullProcessImageNameW(result.process.get(), 0, image, &cch)) << c.label;
            std::wstring ran(image, cch);
            for (wchar_t &ch : ran)
                if (ch == L'/') ch = L'\\';
            EXPECT_EQ(CompareStringOrdinal(ran.c_str(), -1, c.image.c_str(), -1, TRUE), CSTR_EQUAL)
                << c.label << ": ran " << testing::PrintToString(ran);
        }
        EXPECT_EQ(WaitForSingleObject(result.process.get(), 20000), WAIT_OBJECT_0) << c.label;
        DWORD code = 99;
        GetExitCodeProcess(result.process.get(), &code);
        EXPECT_EQ(code, c.exitCode) << c.label;
    }
    // A name without a folder is never looked for in the program's own folder or the current one.
    LaunchRequest own;
    own.file = L"child_program.exe";
    own.parameters = L"uninstall Software\\NorvaneLaunchTestNeverThere";
    own.direct = true;
    own.show = SW_HIDE;
    EXPECT_FALSE(Launch(own).started()) << "started from the program's own folder";
    // Nor through an empty or relative entry of the search path, with the current folder holding it.
    wchar_t savedPath[32767] = L"", savedFolder[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"PATH", savedPath, 32767);
    GetCurrentDirectoryW(MAX_PATH, savedFolder);
    ASSERT_TRUE(SetCurrentDirectoryW(nvtest::TestBinFolder().c_str()));
    SetEnvironmentVariableW(L"PATH", (L".;;bin;" + std::wstring(savedPath)).c_str());
    const bool startedThroughPath = Launch(own).started();
    SetEnvironmentVariableW(L"PATH", savedPath);
    SetCurrentDirectoryW(savedFolder);
    EXPECT_FALSE(startedThroughPath) << "started through a relative entry of the search path";
}

} // namespace
