// The shell driven like a user would: the menu per Windows family, every command of the table, option
// toggles, page switching by tool bar, menu and keyboard, layout at several window sizes, help texts and
// input the program does not know.
#include "app/ask.h"
#include "app/helpers.h"
#include "shell/main_window.h"
#include "shell/menu.h"
#include "shell/pages.h"
#include "app/paths.h"
#include "app/settings.h"
#include "shell/system_monitor.h"
#include "shell/system_status.h"
#include "shell/maker.h"
#include "shell/update_check.h"
#include "platform/download.h"
#include "support/modal_dialog.h"
#include "platform/launch.h"
#include "res/resource.h"
#include "sysinfo/system_info_list.h"
#include "support/program_fixture.h"
#include "ui/button_ex.h"
#include "ui/menu_banner.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <shlobj.h>

using namespace nv;

namespace {

using ShellTest = nvtest::ProgramTest;

// Lists a menu's item ids in order, with 0 for each separator, so the expected lists also show
// where separators go.
std::vector<int> ItemIds(HMENU menu) {
    std::vector<int> ids;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        MENUITEMINFOW info{sizeof(info), MIIM_FTYPE | MIIM_ID};
        GetMenuItemInfoW(menu, i, TRUE, &info);
        ids.push_back((info.fType & MFT_SEPARATOR) ? 0 : static_cast<int>(info.wID));
    }
    return ids;
}

// Reads one status bar part. A part of length 0 returns empty without reading, and longer texts
// must fit the 1100-character buffer.
std::wstring StatusText(int part) {
    wchar_t text[1100] = L"";
    if (LOWORD(SendMessageW(Host().statusBar, SB_GETTEXTLENGTHW, part, 0)) == 0) return L"";
    SendMessageW(Host().statusBar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring WindowText(HWND window) {
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

// Gives a child's rectangle in the main window's client coordinates by mapping both corners of its
// screen rectangle through MapWindowPoints.
RECT ChildRect(int id) {
    RECT r{};
    HWND child = GetDlgItem(Host().mainWindow, id);
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, Host().mainWindow, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// Compares a child's position and size with the expected values, naming the row and the control id
// in each failure.
void ExpectRect(int id, int x, int y, int w, int h, const char *label) {
    const RECT r = ChildRect(id);
    EXPECT_EQ(r.left, x) << label << " x of " << id;
    EXPECT_EQ(r.top, y) << label << " y of " << id;
    EXPECT_EQ(r.right - r.left, w) << label << " width of " << id;
    EXPECT_EQ(r.bottom - r.top, h) << label << " height of " << id;
}

// Each row sets the reported Windows version before Start, so the menu is built for that family.
// Only the tools submenu (index 3) varies; the file and pages submenus stay the same.
TEST_F(ShellTest, WindowsToolsMenuFollowsTheWindowsFamily) {
    struct Row {
        const char *label;
        VersionRecord version;
        std::vector<int> tools;
        bool banners;
    } rows[] = {
        {"XP", {true, 5, 1, 2600}, {30017, 30018, 30022, 0, 30019, 30020, 0, 30024, 30025, 30026}, true},
        {"Vista",
         {true, 6, 0, 6002},
         {30053, 0, 30017, 30018, 30022, 0, 30019, 30020, 30021, 0, 30024, 30025, 30026, 0, 30023},
         false},
        {"7", {true, 6, 1, 7601}, {30053, 0, 30017, 30022, 0, 30019, 30021, 0, 30024, 30025, 30026}, false},
        {"10",
         {true, 10, 0, 19045},
         {30053, 0, 30017, 30018, 30022, 0, 30019, 30020, 30021, 0, 30024, 30025, 30026},
         false},
        {"11",
         {true, 10, 0, 22631},
         {30053, 0, 30017, 30018, 30022, 0, 30019, 30020, 30021, 0, 30024, 30025, 30026},
         false},
    };
    for (const Row &row : rows) {
        nvtest::g_testVersion = row.version;
        Start(nullptr);
        HMENU bar = GetMenu(window_);
        // All versions get seven top-level menus.
        ASSERT_EQ(GetMenuItemCount(bar), 7) << row.label;
        EXPECT_EQ(ItemIds(GetSubMenu(bar, 3)), row.tools) << row.label;
        EXPECT_EQ(ItemIds(GetSubMenu(bar, 0)), (std::vector<int>{30000, 30001, 0, 30040})) << row.label;
        EXPECT_EQ(ItemIds(GetSubMenu(bar, 2)),
                  (std::vector<int>{30008, 0, 30009, 30010, 30011, 30012, 30028, 30013, 30014, 30015}))
            << row.label;
        // Only the XP row makes the help menu's first item owner-drawn with a known item record.
        MENUITEMINFOW info{sizeof(info), MIIM_FTYPE | MIIM_DATA};
        GetMenuItemInfoW(GetSubMenu(bar, 6), 0, TRUE, &info);
        EXPECT_EQ((info.fType & MFT_OWNERDRAW) != 0 && FindMenuItemRecord(info.dwItemData) != nullptr, row.banners)
            << row.label;
        info = {sizeof(info), MIIM_FTYPE};
        GetMenuItemInfoW(bar, 6, TRUE, &info);
        // The help menu, the last of the seven, carries MFT_RIGHTJUSTIFY on every version.
        EXPECT_TRUE(info.fType & MFT_RIGHTJUSTIFY) << row.label << ": help menu at the right";
        Dispose();
    }
    // Restores the version the other tests expect, because g_testVersion outlives this test.
    nvtest::g_testVersion = {true, 10, 0, 19045};
}

// One launch request as the hook saw it: file, parameters and directory, whether the main window
// owned it, whether file-system redirection was suspended, and the extended flag.
struct Launched {
    std::wstring file, parameters, directory;
    bool owner, redirection, extended;
};

// Sends each command through WM_COMMAND while a hook takes the place of starting programs, then
// compares every launch, in order, with the row.
TEST_F(ShellTest, EveryCommandReachesItsAction) {
    wchar_t windows[MAX_PATH], system[MAX_PATH], programFiles[MAX_PATH], systemDrive[16];
    GetWindowsDirectoryW(windows, MAX_PATH);
    GetSystemDirectoryW(system, MAX_PATH);
    // The Program Files folder and the system drive come from the running system, so the expected
    // paths for command 30021 match this machine.
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles);
    GetEnvironmentVariableW(L"SystemDrive", systemDrive, 16);
    const std::wstring win(windows), sys(system);
    Start(nullptr);
    // The program folder is read after Start, once the paths are set.
    const std::wstring folder = Paths().ProgramFolder;
    struct Row {
        WORD command;
        std::vector<INT_PTR> answers; // the shell's answer to each launch in turn (default: started)
        std::vector<Launched> expected;
    } rows[] = {
        {30000, {}, {{SystemProgramPath(L"notepad.exe"), L"", L"", true, false, false}}},
        {30002, {}, {{SystemProgramPath(L"notepad.exe"), win + L"\\win.ini", L"", true, false, false}}},
        {30003, {}, {{SystemProgramPath(L"notepad.exe"), win + L"\\system.ini", L"", true, false, false}}},
        {30004, {}, {{SystemProgramPath(L"notepad.exe"), L"c:\\autoexec.bat", L"", true, false, false}}},
        {30005, {}, {{SystemProgramPath(L"notepad.exe"), L"c:\\config.sys", L"", true, false, false}}},
        {30006, {}, {{SystemProgramPath(L"notepad.exe"), sys + L"\\autoexec.nt", L"", true, false, false}}},
        {30007, {}, {{SystemProgramPath(L"notepad.exe"), sys + L"\\config.nt", L"", true, false, false}}},
        {30017, {}, {{SystemProgramPath(L"msinfo32.exe"), L"", L"", true, false, false}}},
        {30054, {}, {{SystemProgramPath(L"msinfo32.exe"), L"", L"", true, false, false}}},
        {30018, {}, {{SystemProgramPath(L"msconfig.exe"), L"", L"", true, true, false}}},
        {30019, {}, {{SystemProgramPath(L"cleanmgr.exe"), L"", L"", true, false, false}}},
        {30058, {}, {{SystemProgramPath(L"cleanmgr.exe"), L"", L"", true, false, false}}},
        {30020, {42}, {{SystemProgramPath(L"dfrgui.exe"), L"", L"", false, true, false}}},
        {30020,
         {2},
         {{SystemProgramPath(L"dfrgui.exe"), L"", L"", false, true, false},
          {L"dfrg.msc", L"", L"", true, false, false}}},
        {30021,
         {2, 2},
         {{std::wstring(systemDrive) + L"\\program files\\Windows Defender\\MSASCui.exe", L"", L"", true, false, false},
          {std::wstring(programFiles) + L"\\Windows Defender\\MSASCui.exe", L"", L"", true, false, false},
          {L"wf.msc", L"", L"", true, false, false}}},
        {30021,
         {42},
         {{std::wstring(systemDrive) + L"\\program files\\Windows Defender\\MSASCui.exe", L"", L"", true, false,
           false}}},
        {30022, {}, {{L"compmgmt.msc", L"", L"", true, false, false}}},
        {30057, {}, {{L"compmgmt.msc", L"", L"", true, false, false}}},
        {30023, {}, {{SystemProgramPath(L"rstrui.exe"), L"", L"", false, true, false}}},
        {30024, {}, {{SystemProgramPath(L"regedit.exe"), L"", L"", true, false, false}}},
        {30025, {}, {{L"services.msc", L"", L"", true, false, false}}},
        {30026, {}, {{L"gpedit.msc", L"", L"", true, false, false}}},
        {30027, {}, {{SystemProgramPath(L"WindowsPowerShell\\v1.0\\powershell.exe"), L"", L"", true, false, false}}},
        {30043, {}, {{SystemProgramPath(L"cmd.exe"), L"", L"", true, false, false}}},
        {30029, {}, {{folder + L"\\language.exe", L"", folder, true, false, false}}},
        {30053, {}, {{L"shell:::{ED7BA470-8E54-465E-825C-99712043E01C}", L"", L"", true, false, false}}},
        {30055, {}, {{L"shell:::{ED7BA470-8E54-465E-825C-99712043E01C}", L"", L"", true, false, false}}},
        {30056, {}, {{L"shell:::{78F3955E-3B90-4184-BD14-5397C15F1EFC}", L"", L"", true, false, false}}},
        {30059, {}, {{L"shell:::{4026492F-2F69-46B8-B9BF-5654FC07E423}", L"", L"", true, false, false}}},
        {30060, {}, {{L"shell:::{9C60DE1E-E5FC-40f4-A487-460851A8D915}", L"", L"", true, false, false}}},
        {10647, {}, {{folder + L"\\hintbook.exe", L"", L"", true, false, true}}},
    };
    // The optional companions are started only when they are there.
    nvtest::WriteBytes(folder + L"\\language.exe", "stand-in");
    // Both companion files must exist for their commands to launch. Their content does not matter,
    // because the hook takes every launch.
    nvtest::WriteBytes(folder + L"\\hintbook.exe", "stand-in");
    for (const Row &row : rows) {
        std::vector<Launched> seen;
        // The hook records each request and answers from the row's list in turn, then 42 once the
        // list runs out. An answer of 2 makes the command try its next candidate: 30021 with {2,
        // 2} gives three launches. An answer of 42 ends the chain.
        SetLaunchHook([&](const LaunchRequest &r) {
            seen.push_back({r.file, r.parameters, r.directory, r.owner == window_, r.suspendRedirection, r.extended});
            LaunchResult answer;
            answer.code = seen.size() <= row.answers.size() ? row.answers[seen.size() - 1] : 42;
            return answer;
        });
        SendMessageW(window_, WM_COMMAND, row.command, 0);
        // The hook is removed after each command, so no later launch reaches a lambda whose row
        // has moved on.
        SetLaunchHook(nullptr);
        // ASSERT stops on a count mismatch before the loop indexes the expected list by the seen
        // positions.
        ASSERT_EQ(seen.size(), row.expected.size()) << "command " << row.command;
        for (size_t i = 0; i < seen.size(); ++i) {
            const Launched &e = row.expected[i], &s = seen[i];
            EXPECT_EQ(s.file, e.file) << "command " << row.command << " launch " << i;
            EXPECT_EQ(s.parameters, e.parameters) << "command " << row.command;
            EXPECT_EQ(s.directory, e.directory) << "command " << row.command;
            EXPECT_EQ(s.owner, e.owner) << "command " << row.command;
            EXPECT_EQ(s.redirection, e.redirection) << "command " << row.command;
            EXPECT_EQ(s.extended, e.extended) << "command " << row.command;
        }
    }
    // Removes both companion files so that later tests find the folder without them.
    DeleteFileW((folder + L"\\language.exe").c_str());
    DeleteFileW((folder + L"\\hintbook.exe").c_str());
    Close();
}

// Nothing ships the optional companion programs: their commands say so and start nothing.
TEST_F(ShellTest, CompanionCommandsSayWhenTheProgramIsNotThere) {
    // Without its file, each companion command must start nothing and show exactly one message
    // that names the missing exe.
    Start(nullptr);
    for (const auto &[command, exe] : {std::pair<WORD, std::wstring>{30029, L"language.exe"}, {10647, L"hintbook.exe"}}) {
        int launches = 0;
        std::vector<std::wstring> told;
        SetLaunchHook([&](const LaunchRequest &) {
            ++launches;
            return LaunchResult{};
        });
        SetAskHook([&](const std::wstring &text, const std::wstring &, UINT) {
            told.push_back(text);
            // Answers OK, as a one-button message box would.
            return IDOK;
        });
        SendMessageW(window_, WM_COMMAND, command, 0);
        SetAskHook(nullptr);
        SetLaunchHook(nullptr);
        EXPECT_EQ(launches, 0) << exe;
        ASSERT_EQ(told.size(), 1u) << exe;
        EXPECT_NE(told[0].find(exe + L" is an optional companion program"), std::wstring::npos) << exe;
    }
    Close();
}

// The report command writes the report into the program folder and opens it in Notepad; a report that
// cannot be written is said so and nothing is opened.
TEST_F(ShellTest, ReportCommandWritesTheReportAndOpensIt) {
    // Runs the report command twice: once normally, and once with a folder in the report's place
    // so that writing fails.
    Start(nullptr);
    const std::wstring report = Paths().ProgramFolder + L"\\sysreport.txt";
    std::vector<std::wstring> launched, asked;
    SetLaunchHook([&](const LaunchRequest &r) {
        launched.push_back(r.file + L"|" + r.parameters);
        LaunchResult answer;
        answer.code = 42;
        return answer;
    });
    SetAskHook([&](const std::wstring &text, const std::wstring &, UINT) {
        asked.push_back(text);
        return IDOK;
    });
    SendMessageW(window_, WM_COMMAND, 30041, 0);
    // Exactly one launch: the system Notepad with the report path quoted as a single argument.
    EXPECT_EQ(launched, std::vector<std::wstring>{SystemProgramPath(L"notepad.exe") + L"|" + QuoteArgument(report)});
    EXPECT_TRUE(asked.empty());
    const std::string bytes = nvtest::ReadBytes(report);
    // The report starts with the UTF-8 byte-order mark.
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
    for (const char *part : {"System Information:", "Drives Information:", "Loaded Processes:", "Norvane Path:"})
        EXPECT_NE(bytes.find(part), std::string::npos) << part;

    launched.clear();
    ASSERT_TRUE(DeleteFileW(report.c_str()));
    // A folder with the report's name makes the file impossible to create, which drives the
    // failure path.
    ASSERT_TRUE(CreateDirectoryW(report.c_str(), nullptr)) << "a folder where the file should go";
    SendMessageW(window_, WM_COMMAND, 30041, 0);
    EXPECT_TRUE(launched.empty()) << "nothing to open";
    ASSERT_EQ(asked.size(), 1u);
    // The failure message names the report path.
    EXPECT_NE(asked[0].find(report), std::wstring::npos);
    RemoveDirectoryW(report.c_str());
    SetAskHook({});
    SetLaunchHook(nullptr);
    Close();
}

// The update buttons download the description from the maker's https address into the program folder (a
// hook stands in for the network) and tell what it says: a failure, up to date, or the new version's notes with
// a button to its download page, after which the update button blinks, also at the next start.
TEST_F(ShellTest, UpdateCheckTellsWhatTheDescriptionSays) {
    Start(nullptr);
    // A description kept from an earlier check that announces a newer version: the button blinks without any
    // download (as at start-up), until the next check.
    nvtest::WriteBytes(Paths().UpdateFile, "[NORVANE]\r\nAppVersion=25112\r\n");
    // The kept description announces 25112. The rows below treat 25111 as the running version, so
    // 25112 is newer and the blinker starts without any download.
    StartUpdateBlinkerIfNewer();
    EXPECT_TRUE(UpdateBlinking());
    std::string served;
    std::vector<std::wstring> requested, asked, launched;
    // An empty served text makes the download fail; any other text is written to the target file
    // and reported as done.
    SetDownloadHook([&](const std::wstring &url, const std::wstring &file) {
        requested.push_back(url);
        if (served.empty()) return false;
        nvtest::WriteBytes(file, served);
        return true;
    });
    SetAskHook([&](const std::wstring &text, const std::wstring &, UINT) {
        asked.push_back(text);
        return IDOK;
    });
    SetLaunchHook([&](const LaunchRequest &r) {
        launched.push_back(r.file);
        LaunchResult answer;
        answer.code = 42;
        return answer;
    });
    // Sends a check command, then pumps messages for up to 60000 ms until the background check
    // ends. Button 10670 must be disabled while the check runs and enabled after it.
    auto check = [&](WORD command) {
        SendMessageW(window_, WM_COMMAND, command, 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, 10670))) << "no second check meanwhile";
        EXPECT_TRUE(nvtest::PumpUntil([] { return !UpdateCheckRunning(); }, 60000));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, 10670)));
    };
    const struct {
        const char *label;
        std::string served;
        int told; // MAINPAGE text of the box, 0: the update dialog
    } rows[] = {
        {"no connection", "", 161},
        {"an error page", "<html>404</html>", 161},
        {"the same version", "[NORVANE]\r\nAppVersion=25111\r\n", 159},
    };
    // Each row must give exactly one message box with its MAINPAGE text and stop the blinking. No
    // connection and an error page give the same text; an equal version gives another.
    for (const auto &row : rows) {
        served = row.served;
        asked.clear();
        check(10670);
        EXPECT_EQ(asked, std::vector<std::wstring>{LanguageText(L"MAINPAGE", row.told)}) << row.label;
        EXPECT_FALSE(UpdateBlinking()) << row.label;
    }
    // The first request goes to the fixed maker address, which must use https.
    EXPECT_EQ(requested.front(), std::wstring(kMakerUpdateAddress));
    EXPECT_EQ(requested.front().rfind(L"https://", 0), 0u);

    // A newer version with a download address opens the update dialog instead of a message box,
    // and each ~x in the notes becomes a line break, so one~xtwo shows as two lines.
    served = "[NORVANE]\r\nAppVersion=26.1.1\r\nDownloadUrl=https://example.test/get\r\nWhatIsNew=one~xtwo\r\n";
    asked.clear();
    std::wstring notes;
    // RunModal runs the check while the second callback drives the dialog it opens, reading the
    // notes and pressing the download button.
    EXPECT_TRUE(nvtest::RunModal([&] { check(10701); },
                                 [&](HWND dialog) {
                                     notes = nvtest::ItemText(dialog, IDC_UPDATE_NOTES);
                                     nvtest::Press(dialog, IDC_UPDATE_DOWNLOAD);
                                 }));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(notes, L"one\r\ntwo");
    // The download button launches the address taken from the description.
    EXPECT_EQ(launched, std::vector<std::wstring>{L"https://example.test/get"});
    EXPECT_TRUE(UpdateBlinking());
    // The description stays in the program folder and still reads as newer, which lets the blinker
    // start at the next launch.
    EXPECT_EQ(ReadUpdateDescription(Paths().UpdateFile).verdict, UpdateVerdict::Newer) << "kept beside the program";
    SetDownloadHook({});
    SetAskHook({});
    SetLaunchHook(nullptr);
    Close();
}

TEST_F(ShellTest, DialogAndQuestionCommands) {
    Start(nullptr);
    std::vector<std::wstring> launched;
    SetLaunchHook([&](const LaunchRequest &r) {
        launched.push_back(r.file + L"|" + r.parameters);
        LaunchResult answer;
        answer.code = 42;
        return answer;
    });
    // Open in Notepad: a chosen file with a space and a quote is one argument; cancelling starts nothing.
    std::wstring chosen = L"C:\\my files\\a\"b.txt";
    // The hook checks the dialog title. It then copies the chosen path into the caller's buffer,
    // or reports a cancel when the choice is empty.
    SetOpenFileHook([&](OPENFILENAMEW &request) {
        EXPECT_STREQ(request.lpstrTitle, L"Select a file to open in Notepad");
        if (chosen.empty()) return false;
        wcsncpy(request.lpstrFile, chosen.c_str(), request.nMaxFile);
        return true;
    });
    SendMessageW(window_, WM_COMMAND, 30001, 0);
    chosen.clear();
    SendMessageW(window_, WM_COMMAND, 30001, 0);
    SetOpenFileHook(nullptr);
    ASSERT_EQ(launched.size(), 1u);
    // Only the first command launched anything, and the path with a space and a quote reaches
    // Notepad as one argument through QuoteArgument.
    EXPECT_EQ(launched[0], SystemProgramPath(L"notepad.exe") + L"|" + QuoteArgument(L"C:\\my files\\a\"b.txt"));

    // The Ctrl entries are character codes: Enter typed in the main window is Ctrl+M, Ctrl+N is code 14.
    HACCEL accelerators = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDA_MAIN));
    launched.clear();
    for (WPARAM code : {WPARAM{13}, WPARAM{14}, WPARAM{L'x'}}) {
        MSG typed{window_, WM_CHAR, code, 1};
        TranslateAcceleratorW(window_, accelerators, &typed);
    }
    EXPECT_EQ(launched, (std::vector<std::wstring>{L"compmgmt.msc|", SystemProgramPath(L"notepad.exe") + L"|"}));

    // Restart: asked first; No leaves Windows alone, Yes restarts it.
    std::vector<UINT> restarts;
    SetExitWindowsHook([&](UINT flags, DWORD) {
        restarts.push_back(flags);
        return TRUE;
    });
    int answer = IDNO;
    std::vector<std::wstring> asked;
    SetAskHook([&](const std::wstring &text, const std::wstring &caption, UINT type) {
        // type & 0xF0 keeps only the icon bits of the message box type, so the check covers
        // caption, text and icon.
        asked.push_back(caption + L"|" + text + L"|" + std::to_wstring(type & 0xF0));
        return answer;
    });
    // Command 30044 asks first, and the answer No ends it without calling the exit hook.
    SendMessageW(window_, WM_COMMAND, 30044, 0);
    EXPECT_TRUE(restarts.empty());
    answer = IDYES;
    // Command 10514 asks the same question, and Yes calls the hook once with EWX_REBOOT set.
    SendMessageW(window_, WM_COMMAND, 10514, 0);
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_TRUE(restarts[0] & EWX_REBOOT);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], LanguageText(L"MAINPAGE", 114) + L"|" + LanguageText(L"MAINPAGE", 113) + L"|" +
                            std::to_wstring(MB_ICONQUESTION));

    // ClearFont: toggled, then the warning.
    asked.clear();
    // One command both writes ClearFont and then shows the warning.
    SendMessageW(window_, WM_COMMAND, 30037, 0);
    EXPECT_EQ(ReadSettingText(L"OPTIONS", L"ClearFont", L"", 8), L"1");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], LanguageText(L"MAINPAGE", 116) + L"|" + LanguageText(L"MAINPAGE", 115) + L"|" +
                            std::to_wstring(MB_ICONWARNING));
    SetAskHook(nullptr);
    SetExitWindowsHook(nullptr);
    SetLaunchHook(nullptr);

    // Exit posts the close message: the loop runs the shutdown and ends.
    SendMessageW(window_, WM_COMMAND, 30040, 0);
    // Command 30040 only posts the close. RunMessageLoop handles it, runs the shutdown and returns
    // 0, after which the SIZE section exists.
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_NE(ReadSettingText(L"SIZE", L"Right", L"absent", 20), L"absent");
}

// Each option command flips its menu check and its OPTIONS value together. OnTop=2 starts checked,
// so any non-zero value counts as on.
TEST_F(ShellTest, OptionTogglesKeepMenuAndSettingsInStep) {
    Start(Utf16(L"[OPTIONS]\r\nOnTop=2\r\nMagnet=1\r\nSaveSize=0\r\n"));
    HMENU menu = GetMenu(window_);
    struct Row {
        UINT command;
        const wchar_t *key;
        bool checkedAtStart;
        const wchar_t *afterToggle;
    } rows[] = {
        {30031, L"OnTop", true, L"0"},       {30032, L"Magnet", true, L"0"},       {30033, L"SaveSize", false, L"1"},
        {30034, L"Position", false, L"1"},   {30035, L"NoSaver", false, L"1"},     {30037, L"ClearFont", false, L"1"},
        {30038, L"SystemTray", false, L"1"}, {30052, L"ShowSysStat", false, L"1"},
    };
    // (Whether the window is top-most cannot be read back here: this Wine refuses top-most to a window
    // that owns top-most tooltips.)
    SetAskHook([](const std::wstring &, const std::wstring &, UINT) { return IDOK; });
    for (const Row &row : rows) {
        EXPECT_EQ((GetMenuState(menu, row.command, MF_BYCOMMAND) & MF_CHECKED) != 0, row.checkedAtStart) << row.command;
        SendMessageW(window_, WM_COMMAND, row.command, 0);
        // The value read back is the 0 or 1 the program wrote, whatever the file held before.
        EXPECT_EQ(ReadSettingText(L"OPTIONS", row.key, L"", 8), row.afterToggle) << row.command;
        EXPECT_EQ((GetMenuState(menu, row.command, MF_BYCOMMAND) & MF_CHECKED) != 0, !row.checkedAtStart)
            << row.command;
    }
    SetAskHook(nullptr);
    // The program keeps magnet as its own flag and reads it again after the toggle, so the 1 from
    // the file becomes false.
    EXPECT_FALSE(MainShell().magnet) << "magnet flag read again";
    BOOL saverActive = FALSE;
    SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &saverActive, 0);
    // Turning NoSaver on switches the screen saver off for the whole system, as
    // SPI_GETSCREENSAVEACTIVE shows.
    EXPECT_FALSE(saverActive) << "NoSaver applied after the toggle";
    Close();
}

TEST_F(ShellTest, PagesSwitchByToolBarMenuAndKeyboard) {
    Start(nullptr);
    EXPECT_EQ(Host().currentPage, HomePage);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window_, 10018)));

    // A tool-bar click shows the page, hides home, sets the title to the page's text and latches
    // the button.
    SimulateClick(20026); // tool bar: Junk Files
    EXPECT_EQ(Host().currentPage, JunkFilesPage);
    EXPECT_EQ(WindowText(window_), LanguageText(L"MAINPAGE", 107));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window_, 10083)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window_, 10018))) << "home hidden";
    EXPECT_TRUE(GetButtonExState(GetDlgItem(window_, 20026)).latched);

    SendMessageW(window_, WM_COMMAND, 30011, 0); // menu: Registry Cleaner
    EXPECT_EQ(Host().currentPage, RegistryPage);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window_, 10083)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window_, 10157)));
    // Status part 2 shows the help text for the page's menu entry.
    EXPECT_EQ(StatusText(2), LanguageText(L"MENUTEXT", 11));

    // Alt+3 while the Registry Cleaner is shown: the accelerator gives 30011 and nothing happens.
    SetStatusText(0, L"sentinel");
    // The sentinels in the status bar and the title show that an accelerator for the page already
    // shown redraws nothing.
    SetWindowTextW(window_, L"sentinel");
    HACCEL accelerators = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDA_MAIN));
    BYTE keys[256] = {};
    // The high bit of a keyboard-state byte marks the key as down, and the Alt+digit accelerators
    // need Alt held.
    keys[VK_MENU] = 0x80; // Alt is down for the Alt+digit keys
    SetKeyboardState(keys);
    // Bit 29 of lParam is the context code, set when Alt is down, as for a real Alt+3.
    MSG alt3{window_, WM_SYSCHAR, L'3', 1 << 29};
    EXPECT_TRUE(TranslateAcceleratorW(window_, accelerators, &alt3));
    EXPECT_EQ(Host().currentPage, RegistryPage);
    EXPECT_EQ(StatusText(0), L"sentinel");
    EXPECT_EQ(WindowText(window_), L"sentinel");
    MSG alt6{window_, WM_SYSCHAR, L'6', 1 << 29}; // Alt+6: Network Tuning
    EXPECT_TRUE(TranslateAcceleratorW(window_, accelerators, &alt6));
    EXPECT_EQ(Host().currentPage, NetworkPage);
    SendMessageW(window_, WM_COMMAND, 30028, 0); // menu: Duplicate Finder
    EXPECT_EQ(Host().currentPage, DuplicatesPage);
    EXPECT_EQ(StatusText(2), LanguageText(L"MAINPAGE", 196));

    // Home, then home again: the second does nothing.
    MSG alt0{window_, WM_SYSCHAR, L'0', 1 << 29};
    EXPECT_TRUE(TranslateAcceleratorW(window_, accelerators, &alt0));
    // Alt is released again so that the held state does not leak into later input.
    keys[VK_MENU] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(Host().currentPage, HomePage);
    // Going home restores the title with the version.
    EXPECT_EQ(WindowText(window_), L"Norvane 25.11.1");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window_, 10018)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window_, 10714)));
    EXPECT_FALSE(GetButtonExState(GetDlgItem(window_, 20344)).latched);
    SetWindowTextW(window_, L"sentinel");
    // A second Home leaves the sentinel title, so it does nothing.
    SendMessageW(window_, WM_COMMAND, 30008, 0);
    EXPECT_EQ(WindowText(window_), L"sentinel");
    // After going home, the last page's button sends its command again.
    SimulateClick(20344);
    // Button 20344 returns to the last page shown, here Duplicate Finder.
    EXPECT_EQ(Host().currentPage, DuplicatesPage);
    Close();
}

TEST_F(ShellTest, LayoutFollowsTheWindowSize) {
    Start(Utf16(L"[OPTIONS]\r\nShowSysStat=0\r\n")); // the meter switched off keeps its layout width
    const SIZE def = MainShell().defaultWindowSize;
    RECT placed;
    GetWindowRect(window_, &placed);
    // Grows the window by dx and dy beyond the default size while keeping its place.
    const auto grow = [&](int dx, int dy) {
        SetWindowPos(window_, nullptr, 0, 0, def.cx + dx, def.cy + dy, SWP_NOZORDER | SWP_NOMOVE);
    };
    // Default size.
    ExpectRect(10018, 108, 119, 719, 328, "default");
    ExpectRect(10011, 108, 451, 719, 105, "default");
    ExpectRect(20290, 111, 462, 90, 90, "default");
    ExpectRect(20025, 8, 8, 90, 68, "default");
    // The tool bar's 546 pixels split into eight 68-pixel slots. The last slot (index 7, at y 8 +
    // 7 * 68 = 484) also takes the 546 % 8 = 2 pixels left over, so it is 70 high.
    ExpectRect(20031, 8, 8 + 7 * 68, 90, 68 + 546 % 8, "default");
    // At the default size each shortcut row takes 48 pixels, so index 6 sits at 119 + 6 * 48 = 407
    // with height 40.
    ExpectRect(HomeShortcut(6) ? GetDlgCtrlID(HomeShortcut(6)) : 0, 836, 119 + 6 * 48, 100, 40, "default");

    // A real resize goes through WM_SIZE; taller windows than this screen allows are laid out directly.
    grow(60, 140);
    // The resize goes through WM_SIZE, which stores the room beyond the default size as extraWidth
    // and extraHeight.
    EXPECT_EQ(Host().extraWidth, 60);
    EXPECT_EQ(Host().extraHeight, 140);
    ExpectRect(10018, 108, 119, 719 + 60, 328 + 140, "resized");
    // Control 20022 keeps its size and moves right by the extra width.
    ExpectRect(20022, 536 + 60, 7, 400, 100, "resized");
    // Reads an icon's width from its colour bitmap, or from the mask when there is none, and frees
    // both bitmaps that GetIconInfo made.
    const auto iconWidth = [](HICON icon) {
        ICONINFO info{};
        if (!GetIconInfo(icon, &info)) return 0;
        BITMAP bm{};
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        return static_cast<int>(bm.bmWidth);
    };
    struct Row {
        const char *label;
        int H;
        DWORD layoutBit; // shortcut look
        int iconSize;    // shortcut icon size
    } rows[] = {
        {"J = 20", 140, BxPictureLeft, 16},       {"J = 21", 147, BxPictureTop, 16}, {"J = 25", 181, BxPictureTop, 16},
        {"J = 26", 182, BxPictureTop, 32},        {"J = 39", 279, BxPictureTop, 32}, {"J = 40", 280, BxPictureTop, 48},
        {"J = 20 again", 140, BxPictureLeft, 16},
    };
    // Each row sets the extra room directly and lays out only the home page. J is a seventh of the
    // extra height, and each shortcut row grows by J. At 20 or less the picture sits left at 16
    // pixels; from 21 to 25 it sits on top at 16, from 26 to 39 at 32, and from 40 at 48.
    for (const Row &row : rows) {
        Host().extraWidth = 60;
        Host().extraHeight = row.H;
        LayoutHomePage();
        // H 181 gives J 25 by integer division, so shortcut 3 sits at 119 + 3 * 73 = 338 and is 65
        // high.
        const int J = row.H / 7;
        ExpectRect(10018, 108, 119, 719 + 60, 328 + row.H, row.label);
        ExpectRect(GetDlgCtrlID(HomeShortcut(3)), 836 + 60, 119 + 3 * (J + 48), 100, J + 40, row.label);
        const ButtonExState state = GetButtonExState(HomeShortcut(3));
        EXPECT_EQ(state.style & BxLayoutBits, row.layoutBit) << row.label;
        // The last row returns to J 20, showing that the look and the icon switch back as well as
        // forward.
        EXPECT_EQ(iconWidth(state.icon), row.iconSize) << row.label;
    }
    // Tool bar slots: below 95 the small icons, from 96 the large ones, at 95 the set stays.
    struct SlotRow {
        int slot, iconSize;
        const char *label;
    } slots[] = {{96, 48, "96: large"},
                 {95, 48, "95 keeps the large set"},
                 {94, 32, "94: small"},
                 {95, 32, "95 keeps the small set"},
                 {111, 48, "at most 111"}};
    // extraHeight is set to 8 * slot - 546, so the tool bar's 546 + extraHeight pixels give
    // exactly that slot height: slot 96 needs 222.
    for (const SlotRow &row : slots) {
        Host().extraHeight = 8 * row.slot - 546;
        LayoutToolBar();
        EXPECT_EQ(ChildRect(20025).bottom - ChildRect(20025).top, row.slot) << row.label;
        EXPECT_EQ(iconWidth(GetButtonExState(GetDlgItem(window_, 20025)).icon), row.iconSize) << row.label;
    }
    // 8 * 130 - 546 = 494 would give 130-pixel slots, but the layout stops them at 111.
    Host().extraHeight = 8 * 130 - 546;
    LayoutToolBar();
    EXPECT_EQ(ChildRect(20025).bottom - ChildRect(20025).top, 111) << "slots stop growing at 111";
    Close();
}

// Sends WM_MENUSELECT as the system would and checks status part 2. An item shows its MENUTEXT,
// 10632 shows nothing, and a pop-up, a separator or a closed menu show the home text.
TEST_F(ShellTest, MenuHelpTextsInTheStatusBar) {
    Start(nullptr);
    HMENU menu = GetMenu(window_);
    struct Row {
        const char *label;
        UINT id, flags;
        HMENU menu;
        std::wstring expected;
    } rows[] = {
        {"plain item", 30017, MF_STRING, menu, LanguageText(L"MENUTEXT", 17)},
        {"help item", 30016, MF_STRING, menu, LanguageText(L"MENUTEXT", 16)},
        {"context-menu item", 10632, MF_STRING, menu, L""},
        {"pop-up", 3, MF_POPUP, menu, LanguageText(L"MENUTEXT", 8)},
        {"separator", 0, MF_SEPARATOR, menu, LanguageText(L"MENUTEXT", 8)},
        {"menu closed", 0, 0xFFFF, nullptr, LanguageText(L"MENUTEXT", 8)},
    };
    for (const Row &row : rows) {
        // The sentinel shows that every message rewrites part 2, even when the result equals the
        // home text.
        SetStatusText(2, L"sentinel");
        SendMessageW(window_, WM_MENUSELECT, MAKEWPARAM(row.id, row.flags), reinterpret_cast<LPARAM>(row.menu));
        EXPECT_EQ(StatusText(2), row.expected) << row.label;
    }
    SimulateClick(20027);
    // Flags 0xFFFF with no menu is how WM_MENUSELECT reports a closed menu.
    SendMessageW(window_, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    // After switching pages with 20027, the closed menu brings back that page's own text.
    EXPECT_EQ(StatusText(2), LanguageText(L"MENUTEXT", 11)) << "the page's own text after the menu closes";
    Close();
}

TEST_F(ShellTest, UnknownInputChangesNothing) {
    Start(Utf16(L"[OPTIONS]\r\nOnTop=0\r\n"));
    SendMessageW(window_, WM_COMMAND, 30031, 0);
    // After two toggles the file holds the program's own output, so the comparison below sees only
    // changes the unknown input would make.
    SendMessageW(window_, WM_COMMAND, 30031, 0); // the file now holds what the program writes
    const std::string before = nvtest::ReadBytes(Paths().SettingsFile);
    for (WORD id : {0, 1, 12345, 29999, 30030, 30046, 30051, 30099, 65535})
        SendMessageW(window_, WM_COMMAND, id, 0);
    // Sends a notification from a control id the window does not know, then a tab change from a
    // control on a hidden page; neither may switch the page or write settings.
    NMHDR foreign{GetDlgItem(window_, 10018), 55555, LVN_ITEMCHANGED};
    SendMessageW(window_, WM_NOTIFY, 55555, reinterpret_cast<LPARAM>(&foreign));
    NMHDR tab{GetDlgItem(window_, 10083), 10083, TCN_SELCHANGE};
    SendMessageW(window_, WM_NOTIFY, 10083, reinterpret_cast<LPARAM>(&tab)); // a hidden page's control
    EXPECT_EQ(Host().currentPage, HomePage);
    EXPECT_EQ(nvtest::ReadBytes(Paths().SettingsFile), before) << "nothing written";

    // Smaller than the default: the window keeps its smallest size and the layout stays sane.
    SetWindowPos(window_, nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOMOVE);
    RECT r;
    GetWindowRect(window_, &r);
    // The smallest size stays the default, as the minimum track size sets it.
    EXPECT_GE(r.right - r.left, MainShell().defaultWindowSize.cx);
    EXPECT_GE(r.bottom - r.top, MainShell().defaultWindowSize.cy);
    // A restored size below the default (negative extra room) lays out without failing.
    Host().extraWidth = -50;
    Host().extraHeight = -40;
    LayoutHiddenPages();
    SendMessageW(window_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300));
    Close();
}

// ---- the system monitor: system list, uptime, tray icon, status meter ----

std::wstring ListText(HWND list, int row, int column) {
    // Reads one cell; a text longer than 1099 characters is cut off by the buffer.
    wchar_t text[1100] = L"";
    ListView_GetItemText(list, row, column, text, 1100);
    return text;
}

// Returns the first row whose label column equals the MAINPAGE text for the key, or -1 when no row
// does.
int RowOfLabel(HWND list, int key) {
    const std::wstring label = LanguageText(L"MAINPAGE", key);
    for (int row = 0; row < ListView_GetItemCount(list); ++row)
        if (ListText(list, row, 0) == label) return row;
    return -1;
}

// 50 days plus 3723000 ms (1 h 2 min 3 s) is 4323723000 ms. That is past 2^32 = 4294967296, so a
// 32-bit tick count would wrap to 28755704 ms and read as 7:59:15.
ULONGLONG FiftyDays() {
    return 50ull * 86400000 + 3723000;
}

TEST_F(ShellTest, SystemListFilledAfterTheWindowShowsAndRenewedEverySecond) {
    Start(nullptr);
    HWND list = GetDlgItem(window_, kSystemList);
    // The list fills only after the window shows, so the test pumps messages until rows arrive.
    ASSERT_TRUE(nvtest::PumpUntil([&] { return ListView_GetItemCount(list) > 0; })) << "no facts arrived";
    EXPECT_TRUE(ListView_GetImageList(list, LVSIL_SMALL)) << "the rows have their icon";
    // The three memory rows follow one another from FirstMemoryRow, with labels 48, 49 and 50.
    const int memory = FirstMemoryRow();
    ASSERT_GE(memory, 0);
    EXPECT_EQ(ListText(list, memory, 0), LanguageText(L"MAINPAGE", 48));
    EXPECT_EQ(ListText(list, memory + 1, 0), LanguageText(L"MAINPAGE", 49));
    EXPECT_EQ(ListText(list, memory + 2, 0), LanguageText(L"MAINPAGE", 50));
    EXPECT_EQ(ListText(list, 0, 0), LanguageText(L"MAINPAGE", 55));
    const int clock = RowOfLabel(list, 40);
    ASSERT_GE(clock, 0);
    // A separate probe completes the clock row later, so the test waits for its MHz value.
    EXPECT_TRUE(nvtest::PumpUntil([&] { return ListText(list, clock, 1).find(L" MHz") != std::wstring::npos; }))
        << "the clock probe's answer completes its row";

    // The timer renews the memory rows and the uptime, with the formats the language file holds now.
    const std::wstring lang = Paths().LanguageFile;
    // Both formats are written into the language file while the program runs, and the timer must
    // use them at that moment.
    WritePrivateProfileStringW(L"MAINPAGE", L"51", L"free %s / used %s", lang.c_str());
    WritePrivateProfileStringW(L"MAINPAGE", L"126", L"up %d:%.2d:%.2d", lang.c_str());
    // The fixed tick source is set for one timer message only and removed at once, so later ticks
    // use the real clock.
    SetTickSource(&FiftyDays);
    SendMessageW(window_, WM_TIMER, kTimerUptime, 0);
    SetTickSource(nullptr);
    for (int row = memory; row < memory + 3; ++row)
        EXPECT_EQ(ListText(list, row, 1).rfind(L"free ", 0), 0u) << ListText(list, row, 1);
    // 4323723000 ms is 1201 hours, 2 minutes and 3 seconds, printed with the written %d:%.2d:%.2d
    // format.
    EXPECT_EQ(StatusText(1), L"up 1201:02:03") << "the 64-bit tick count goes past 49.7 days";

    // Away from home the timer leaves both alone.
    SimulateClick(20026);
    // With another page shown, the sentinels prove that the timer writes neither the status part
    // nor the list.
    SetStatusText(1, L"page");
    ListView_SetItemText(list, memory, 1, const_cast<wchar_t *>(L"kept"));
    SendMessageW(window_, WM_TIMER, kTimerUptime, 0);
    EXPECT_EQ(StatusText(1), L"page");
    EXPECT_EQ(ListText(list, memory, 1), L"kept");
    Close();
}

TEST_F(ShellTest, TrayIconMenuAndMinimisingOnlyWithAnIcon) {
    Start(Utf16(L"[OPTIONS]\r\nSystemTray=1\r\n")); // as shipped
    // No display: the icon cannot be added, so minimising must leave a window the user can reach.
    EXPECT_FALSE(MainShell().trayIconShown);
    // Without an icon, minimising must leave the window visible.
    ShowWindow(window_, SW_MINIMIZE);
    EXPECT_TRUE(IsWindowVisible(window_)) << "no icon, no hide";
    ShowWindow(window_, SW_RESTORE);

    // With an icon, minimising hides the window and the icon's double click and its menu bring it back.
    MainShell().trayIconShown = true;
    // Setting trayIconShown by hand exercises the hide path that a real icon would take.
    ShowWindow(window_, SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(window_));
    // kTrayMessage with WM_LBUTTONDBLCLK in lParam is the icon's double click, which shows and
    // restores the window.
    SendMessageW(window_, kTrayMessage, 0, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_FALSE(IsIconic(window_));
    ShowWindow(window_, SW_MINIMIZE);
    RunTrayCommand(kTrayOpen);
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_FALSE(IsIconic(window_));

    // The tray menu holds open, a separator and exit, with MAINPAGE texts 205 and 206; the caller
    // owns the menu and destroys it.
    HMENU menu = BuildTrayMenu();
    EXPECT_EQ(ItemIds(menu), (std::vector<int>{static_cast<int>(kTrayOpen), 0, static_cast<int>(kTrayExit)}));
    wchar_t text[100] = L"";
    GetMenuStringW(menu, kTrayOpen, text, 100, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), LanguageText(L"MAINPAGE", 205));
    GetMenuStringW(menu, kTrayExit, text, 100, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), LanguageText(L"MAINPAGE", 206));
    DestroyMenu(menu);

    // The option removes the icon; turned on again the add is tried again (and fails here). A new taskbar
    // is told again too.
    SendMessageW(window_, WM_COMMAND, 30038, 0);
    // Turning the option off writes 0 and clears trayIconShown, so minimising no longer hides the
    // window.
    EXPECT_EQ(ReadSettingInt(L"OPTIONS", L"SystemTray", 1), 0);
    EXPECT_FALSE(MainShell().trayIconShown);
    ShowWindow(window_, SW_MINIMIZE);
    EXPECT_TRUE(IsWindowVisible(window_)) << "the option is off";
    ShowWindow(window_, SW_RESTORE);
    // Turning it on again writes 1 and tries the add, which fails without a display, so the flag
    // stays false.
    SendMessageW(window_, WM_COMMAND, 30038, 0);
    EXPECT_EQ(ReadSettingInt(L"OPTIONS", L"SystemTray", 0), 1);
    EXPECT_FALSE(MainShell().trayIconShown);
    // The registered TaskbarCreated message makes the program try the add again, which also fails
    // here.
    SendMessageW(window_, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_FALSE(MainShell().trayIconShown);

    // Exit from the tray menu closes the program the normal way.
    RunTrayCommand(kTrayExit);
    // Exit from the tray goes through the same close and message loop as the menu's Exit, so the
    // SIZE section gets written.
    EXPECT_EQ(nv::RunMessageLoop(), 0);
    EXPECT_NE(ReadSettingText(L"SIZE", L"Left", L"<absent>", 20), L"<absent>") << "the shutdown steps ran";
}

// Run only on a display (the tray_icon_display test starts this program under Xvfb with the variable set):
// there the icon is really added, minimising hides the window, and the option and the end remove the icon.
TEST_F(ShellTest, TrayIconOnADisplay) {
    // Skips unless the display variable exists, since GetEnvironmentVariableW returns 0 for a
    // missing variable.
    if (!GetEnvironmentVariableW(L"NORVANE_TRAY_DISPLAY", nullptr, 0)) GTEST_SKIP() << "needs a display";
    Start(Utf16(L"[OPTIONS]\r\nSystemTray=1\r\n"));
    ASSERT_TRUE(MainShell().trayIconShown) << "the icon was not added";
    ShowWindow(window_, SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(window_));
    SendMessageW(window_, kTrayMessage, 0, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(IsWindowVisible(window_));
    SendMessageW(window_, WM_COMMAND, 30038, 0);
    EXPECT_FALSE(MainShell().trayIconShown);
    SendMessageW(window_, WM_COMMAND, 30038, 0);
    EXPECT_TRUE(MainShell().trayIconShown) << "turned on again, the icon comes back";
    Close();
    // Close removes the icon, so the flag is false after shutdown.
    EXPECT_FALSE(MainShell().trayIconShown) << "the end removes the icon";
}

TEST_F(ShellTest, MeterAnimatesToTheScoreAndShowsWhenItIsOff) {
    Start(nullptr);
    // ShowSysStat absent: the thread's default animates the meter.
    ASSERT_TRUE(nvtest::PumpUntil([] { return !SystemStatusRunning() && CurrentMeterIcon() != 0; }));
    EXPECT_GE(CurrentMeterIcon(), 20290);
    EXPECT_LE(CurrentMeterIcon(), 20299) << "a first run never reaches the last step";
    // While the meter is on, its control is 140 wide; switched off, it is 90.
    EXPECT_EQ(ChildRect(20290).right - ChildRect(20290).left, 140);
    // The run records LastDay in SYSFILES, which must be non-zero afterwards.
    EXPECT_NE(ReadSettingInt(L"SYSFILES", L"LastDay", 0), 0);

    // The option turned on and off again: the second toggle switches the meter off.
    SendMessageW(window_, WM_COMMAND, 30052, 0);
    // Waits for the thread started by the first toggle to end before the second toggle, so the two
    // runs do not overlap.
    ASSERT_TRUE(nvtest::PumpUntil([] { return !SystemStatusRunning(); }));
    SendMessageW(window_, WM_COMMAND, 30052, 0);
    EXPECT_EQ(ReadSettingInt(L"OPTIONS", L"ShowSysStat", 1), 0);
    // Switched off, the thread shows kMeterOffIcon, and the test pumps messages until it appears.
    ASSERT_TRUE(nvtest::PumpUntil([] { return CurrentMeterIcon() == kMeterOffIcon; }));
    EXPECT_EQ(ChildRect(20290).right - ChildRect(20290).left, 90);

    // Going home runs the thread again, with the option as it is then.
    SimulateClick(20026);
    // The setting is written directly while home is not shown, so going home reads the new value.
    WriteSettingInt(L"OPTIONS", L"ShowSysStat", 1);
    SendMessageW(window_, WM_COMMAND, 30008, 0);
    ASSERT_TRUE(nvtest::PumpUntil([] { return !SystemStatusRunning() && CurrentMeterIcon() != kMeterOffIcon; }));
    EXPECT_GE(CurrentMeterIcon(), 20290);
    Close();
}

} // namespace
