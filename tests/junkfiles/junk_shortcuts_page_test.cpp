// The broken-shortcut tab driven in the running program: a scan of the ticked drives lists exactly the
// broken shortcut, removal takes only what was chosen and keeps (and reports) what it could not remove,
// questions follow Confirm, and the row menus and actions start the shell's properties and Notepad.
#include "app/ask.h"
#include "app/helpers.h"
#include "shell/main_window.h"
#include "shell/pages.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "junkfiles/junk_page_parts.h"
#include "platform/handles.h"
#include "platform/launch.h"
#include "res/resource.h"
#include "support/launch_recorder.h"
#include "support/program_fixture.h"
#include "support/shortcut_fixture.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <set>

using namespace nv;
using nvtest::MakeBrokenShortcut;
using nvtest::MakeWorkingShortcut;

namespace {

class ShortcutPageTest : public nvtest::ProgramTest {
protected:
    void TearDown() override {
        SetAskHook({});
        SetLaunchHook({});
    }

    void OpenShortcutTab() {
        PageSwitch(JunkFilesPage);
        HWND tabs = GetDlgItem(window_, IDC_JUNK_TABS);
        TabCtrl_SetCurSel(tabs, junk::ShortcutsTab);
        NMHDR header{tabs, IDC_JUNK_TABS, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(window_, WM_NOTIFY, IDC_JUNK_TABS, reinterpret_cast<LPARAM>(&header));
    }

    void Command(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    // Runs the message loop until the tab's worker has ended.
    void RunUntilIdle() {
        const ULONGLONG until = GetTickCount64() + 60000;
        while (junk::ShortcutScanState().load() != ScanStates::Idle && GetTickCount64() < until) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            Sleep(5);
        }
        ASSERT_EQ(junk::ShortcutScanState().load(), ScanStates::Idle) << "the worker did not end";
    }

    HWND List() const { return GetDlgItem(window_, IDC_SHORTCUT_LIST); }

    std::vector<std::wstring> Rows() const {
        std::vector<std::wstring> rows;
        for (int row = 0, n = ListView_GetItemCount(List()); row < n; ++row) {
            wchar_t text[1100] = L"";
            ListView_GetItemText(List(), row, 0, text, 1100);
            rows.push_back(text);
        }
        return rows;
    }

    // The rows below `folder`, relative to it (other tests may leave broken shortcuts elsewhere on the drive).
    std::set<std::wstring> RowsIn(const std::wstring &folder) const {
        std::set<std::wstring> inside;
        for (const std::wstring &row : Rows())
            if (row.rfind(folder + L"\\", 0) == 0) inside.insert(row.substr(folder.size() + 1));
        return inside;
    }

    void SelectOnly(const std::vector<std::wstring> &paths) {
        ListView_SetItemState(List(), -1, 0, LVIS_SELECTED);
        const std::vector<std::wstring> rows = Rows();
        for (const std::wstring &path : paths)
            for (size_t row = 0; row < rows.size(); ++row)
                if (rows[row] == path)
                    ListView_SetItemState(List(), static_cast<int>(row), LVIS_SELECTED, LVIS_SELECTED);
    }

    static std::wstring StatusText(int part) {
        wchar_t text[1100] = L"";
        SendMessageW(Host().statusBar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text));
        return text;
    }
    static std::wstring Counted(int key, long long count) { return FormatText(LanguageText(L"FILE", key), {count}); }
    bool Enabled(int id) const { return IsWindowEnabled(GetDlgItem(window_, id)) != 0; }
};

// The items of the next pop-up menu the program tracks, read while it is open and then closed.
std::vector<int> g_menuItems;
bool g_helpHasPicture = false;
void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND popup = FindWindowW(L"#32768", nullptr);
    HMENU menu = popup ? reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)) : nullptr;
    for (int i = 0, n = menu ? GetMenuItemCount(menu) : 0; i < n; ++i) {
        MENUITEMINFOW info{sizeof(info), MIIM_FTYPE | MIIM_ID | MIIM_CHECKMARKS};
        GetMenuItemInfoW(menu, i, TRUE, &info);
        g_menuItems.push_back((info.fType & MFT_SEPARATOR) ? 0 : static_cast<int>(info.wID));
        if (info.wID == IDM_HELP) g_helpHasPicture = info.hbmpUnchecked != nullptr;
    }
    EndMenu();
}
template <typename Open> std::vector<int> MenuShownBy(Open open) {
    g_menuItems.clear();
    g_helpHasPicture = false;
    SetTimer(nullptr, 0, 100, ReadOpenMenu);
    open();
    return g_menuItems;
}

// Only D: (the sandbox) is searched; shortcuts are deleted for good.
const std::string kDriveSettings = "[SFOPTIONS]\r\nRemove=2\r\n[SCANFILESDRIVES]\r\nC=0\r\nD=1\r\n";

TEST_F(ShortcutPageTest, ScanListsTheBrokenShortcutsAndRemoveSelectedDeletesOnlyTheChosenOne) {
    const std::wstring folder = nvtest::ScratchFolder(L"gui_shortcut_scan");
    nvtest::MakeTree(folder, {L"links\\", L"targets\\"});
    const std::wstring links = folder + L"\\links";
    MakeBrokenShortcut(links + L"\\broken.lnk", folder + L"\\targets\\gone.txt");
    MakeBrokenShortcut(links + L"\\unchosen.lnk", folder + L"\\targets\\gone2.txt");
    MakeWorkingShortcut(links + L"\\fine.lnk", folder + L"\\targets\\there.txt");
    ASSERT_TRUE(nvtest::SaveShortcut(links + L"\\item.lnk", L"", CSIDL_DRIVES));
    // Y: of the test prefix is a network drive: a shortcut into it is never listed, even when its target is gone.
    CreateDirectoryW(L"Y:\\gui_shortcut_scan", nullptr);
    MakeBrokenShortcut(links + L"\\network.lnk", L"Y:\\gui_shortcut_scan\\gone.txt");

    Start(kDriveSettings);
    OpenShortcutTab();
    EXPECT_FALSE(Enabled(IDC_SHORTCUT_LIST));
    EXPECT_FALSE(Enabled(IDC_SHORTCUT_REMOVE_SELECTED));
    Command(IDC_SHORTCUT_SCAN);
    RunUntilIdle();
    EXPECT_EQ(RowsIn(folder), (std::set<std::wstring>{L"links\\broken.lnk", L"links\\unchosen.lnk"}));
    EXPECT_EQ(StatusText(1), Counted(100, static_cast<long long>(Rows().size())));
    EXPECT_EQ(StatusText(0), LanguageText(L"FILE", 101));
    EXPECT_TRUE(Enabled(IDC_SHORTCUT_LIST));
    EXPECT_TRUE(Enabled(IDC_SHORTCUT_REMOVE_SELECTED));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window_, IDC_SHORTCUT_SCAN)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window_, IDC_SHORTCUT_STOP)));

    // Confirm = 1 asks first; No removes nothing.
    std::vector<std::wstring> questions;
    SetAskHook([&](const std::wstring &text, const std::wstring &, UINT) {
        questions.push_back(text);
        return IDNO;
    });
    WriteSettingText(L"SFOPTIONS", L"Confirm", L"1");
    SelectOnly({links + L"\\broken.lnk"});
    Command(IDC_SHORTCUT_REMOVE_SELECTED);
    RunUntilIdle();
    EXPECT_EQ(questions, (std::vector<std::wstring>{LanguageText(L"FILE", 106)}));
    EXPECT_TRUE(nvtest::Exists(links + L"\\broken.lnk"));
    EXPECT_EQ(RowsIn(folder).size(), 2u);

    // Without a Confirm key shortcut removal asks nothing.
    WritePrivateProfileStringW(L"SFOPTIONS", L"Confirm", nullptr, (folder_ + L"\\norvane.ini").c_str());
    questions.clear();
    Command(IDC_SHORTCUT_REMOVE_SELECTED);
    RunUntilIdle();
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(nvtest::Exists(links + L"\\broken.lnk"));
    for (const wchar_t *kept : {L"unchosen.lnk", L"fine.lnk", L"item.lnk", L"network.lnk"})
        EXPECT_TRUE(nvtest::Exists(links + L"\\" + kept)) << "removed a shortcut that was not chosen";
    EXPECT_EQ(RowsIn(folder), (std::set<std::wstring>{L"links\\unchosen.lnk"}));
    EXPECT_EQ(StatusText(1), LanguageText(L"FILE", 107));
    Dispose();
}

TEST_F(ShortcutPageTest, ALockedShortcutStaysListedAndIsReported) {
    // The shell-folder search: the roaming application data is one of its folders. A broken shortcut lying
    // directly in it is not examined; those in a folder below it are.
    wchar_t appData[MAX_PATH] = L"";
    ASSERT_HRESULT_SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData));
    const std::wstring folder = std::wstring(appData) + L"\\nvtest_shortcuts";
    nvtest::RemoveTree(folder);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    nvtest::MakeTree(folder, {L"targets\\"});
    const std::wstring top = std::wstring(appData) + L"\\nvtest_top.lnk";
    MakeBrokenShortcut(top, folder + L"\\targets\\top.txt");
    MakeBrokenShortcut(folder + L"\\locked.lnk", folder + L"\\targets\\one.txt");
    MakeBrokenShortcut(folder + L"\\free.lnk", folder + L"\\targets\\two.txt");

    Start("[SFOPTIONS]\r\nRemove=2\r\nShortcutDesktop=1\r\n");
    OpenShortcutTab();
    Command(IDC_SHORTCUT_SCAN);
    RunUntilIdle();
    EXPECT_EQ(RowsIn(folder), (std::set<std::wstring>{L"locked.lnk", L"free.lnk"}));
    for (const std::wstring &row : Rows())
        EXPECT_NE(row, top) << "a start folder's own shortcut was listed";

    {
        nv::UniqueFile lock(CreateFileW((folder + L"\\locked.lnk").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(lock);
        SelectOnly({folder + L"\\locked.lnk", folder + L"\\free.lnk"});
        Command(IDC_SHORTCUT_REMOVE_SELECTED);
        RunUntilIdle();
    }
    EXPECT_FALSE(nvtest::Exists(folder + L"\\free.lnk"));
    EXPECT_TRUE(nvtest::Exists(folder + L"\\locked.lnk"));
    EXPECT_EQ(RowsIn(folder), (std::set<std::wstring>{L"locked.lnk"})) << "the kept shortcut stays listed";
    EXPECT_EQ(StatusText(1), Counted(140, 1));
    EXPECT_TRUE(Enabled(IDC_SHORTCUT_REMOVE_ALL)) << "what is left can be removed again";

    // Once free, remove all takes it; the list then is empty and disabled.
    SelectOnly({});
    Command(IDC_SHORTCUT_REMOVE_ALL);
    RunUntilIdle();
    EXPECT_FALSE(nvtest::Exists(folder + L"\\locked.lnk"));
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(StatusText(1), LanguageText(L"FILE", 105));
    EXPECT_FALSE(Enabled(IDC_SHORTCUT_LIST));
    EXPECT_FALSE(Enabled(IDC_SHORTCUT_REMOVE_ALL));
    EXPECT_TRUE(nvtest::Exists(top));
    Dispose();
    DeleteFileW(top.c_str());
    nvtest::RemoveTree(folder);
}

TEST_F(ShortcutPageTest, StopEndsTheScanAndTheRowMenusAndActionsWork) {
    const std::wstring folder = nvtest::ScratchFolder(L"gui_shortcut_stop");
    nvtest::MakeTree(folder, {L"a\\", L"targets\\"});
    MakeBrokenShortcut(folder + L"\\a\\broken.lnk", folder + L"\\targets\\gone.txt");
    nvtest::LaunchRecorder recorder;
    std::vector<LaunchRequest> &launched = recorder.launched;

    Start(kDriveSettings);
    OpenShortcutTab();
    // A stop asked for at once: the scan ends with the stop texts, and Scan and Stop work again.
    Command(IDC_SHORTCUT_SCAN);
    Command(IDC_SHORTCUT_STOP);
    EXPECT_FALSE(Enabled(IDC_SHORTCUT_SCAN));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window_, IDC_SHORTCUT_SCAN)));
    RunUntilIdle();
    const long long stoppedRows = static_cast<long long>(Rows().size());
    EXPECT_EQ(StatusText(1), stoppedRows ? Counted(102, stoppedRows) : LanguageText(L"FILE", 103));
    EXPECT_TRUE(Enabled(IDC_SHORTCUT_SCAN));
    EXPECT_TRUE(Enabled(IDC_SHORTCUT_STOP));

    // The shell-folder choice flips the stored option and takes the drive list out of play.
    Command(IDC_SHORTCUT_DESKTOP);
    EXPECT_EQ(ReadSettingInt(L"SFOPTIONS", L"ShortcutDesktop", 0), 1);
    EXPECT_EQ(SendMessageW(GetDlgItem(window_, IDC_SHORTCUT_DESKTOP), BM_GETCHECK, 0, 0), BST_CHECKED);
    Command(IDC_SHORTCUT_DESKTOP);
    EXPECT_EQ(ReadSettingInt(L"SFOPTIONS", L"ShortcutDesktop", 0), 0);

    Command(IDC_SHORTCUT_SCAN);
    RunUntilIdle();
    ASSERT_EQ(RowsIn(folder), (std::set<std::wstring>{L"a\\broken.lnk"}));
    const std::wstring path = folder + L"\\a\\broken.lnk";
    SelectOnly({path});
    Command(IDM_SHORTCUT_NOTEPAD);
    int row = -1;
    for (const std::wstring &text : Rows()) {
        ++row;
        if (text == path) break;
    }
    ListView_SetItemState(List(), -1, 0, LVIS_SELECTED);
    NMITEMACTIVATE activate{};
    activate.hdr = {List(), IDC_SHORTCUT_LIST, static_cast<UINT>(LVN_ITEMACTIVATE)};
    activate.iItem = row;
    SendMessageW(window_, WM_NOTIFY, IDC_SHORTCUT_LIST, reinterpret_cast<LPARAM>(&activate));
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[0].file, SystemProgramPath(L"notepad.exe"));
    EXPECT_EQ(launched[0].parameters, QuoteArgument(path));
    EXPECT_EQ(launched[1].verb, L"properties");
    EXPECT_EQ(launched[1].file, path) << "a double-click shows the properties of its own row";
    EXPECT_TRUE(nvtest::Exists(path)) << "no action removes anything";

    // The list's menu needs a selected row; the menu button's menu holds the view actions.
    auto rightClick = [&] {
        SendMessageW(window_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()), MAKELPARAM(200, 400));
    };
    SelectOnly({path});
    EXPECT_EQ(MenuShownBy(rightClick), (std::vector<int>{IDM_SHORTCUT_PROPERTIES, IDM_SHORTCUT_NOTEPAD, 0,
                                                         IDC_SHORTCUT_REMOVE_SELECTED, 0, IDM_HELP}));
    EXPECT_TRUE(g_helpHasPicture) << "the help entry carries its picture";
    EXPECT_EQ(MenuShownBy([&] { Command(IDC_SHORTCUT_MENU); }),
              (std::vector<int>{IDM_SHORTCUT_PROPERTIES, IDM_SHORTCUT_NOTEPAD, 0, IDM_HELP}));
    SelectOnly({});
    const std::vector<int> without = MenuShownBy(rightClick);
    EXPECT_TRUE(without.empty() || without.front() != IDM_SHORTCUT_PROPERTIES) << "a row menu without a row";
    Dispose();
}

// A stop that lands after the scan's last check, while its end is on its way to the page, still ends as a
// stop and gives Scan and Stop back; and in Move mode without a usable folder nothing is removed and the user
// is told why before anything starts.
TEST_F(ShortcutPageTest, ALateStopGivesTheButtonsBackAndMovingNeedsAFolder) {
    Start(std::string("[SFOPTIONS]\r\nRemove=3\r\nFolder=D:\\nowhere\\at all\r\n[SCANFILESDRIVES]\r\nC=0\r\nD=0\r\n"));
    OpenShortcutTab();
    Command(IDC_SHORTCUT_SCAN);
    // With no drive to search the worker goes straight to its end, which waits for this thread.
    const ULONGLONG until = GetTickCount64() + 20000;
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) && GetTickCount64() < until)
        Sleep(5);
    ASSERT_EQ(junk::ShortcutScanState().load(), ScanStates::Running);
    Command(IDC_SHORTCUT_STOP);
    EXPECT_FALSE(Enabled(IDC_SHORTCUT_SCAN));
    RunUntilIdle();
    EXPECT_TRUE(Enabled(IDC_SHORTCUT_SCAN));
    EXPECT_TRUE(Enabled(IDC_SHORTCUT_STOP));
    EXPECT_EQ(StatusText(1), LanguageText(L"FILE", 103));

    const std::wstring folder = nvtest::ScratchFolder(L"gui_shortcut_move");
    nvtest::MakeTree(folder, {L"a\\", L"targets\\"});
    MakeBrokenShortcut(folder + L"\\a\\broken.lnk", folder + L"\\targets\\gone.txt");
    const std::vector<DriveInfo> &drives = Drives();
    for (size_t i = 0; i < drives.size(); ++i)
        if (towupper(drives[i].root[0]) == L'D')
            ListView_SetCheckState(GetDlgItem(window_, 10102), static_cast<int>(i), TRUE);
    Command(IDC_SHORTCUT_SCAN);
    RunUntilIdle();
    ASSERT_EQ(RowsIn(folder), (std::set<std::wstring>{L"a\\broken.lnk"}));
    std::vector<std::wstring> asked;
    SetAskHook([&](const std::wstring &text, const std::wstring &, UINT) {
        asked.push_back(text);
        return IDYES;
    });
    Command(IDC_SHORTCUT_REMOVE_ALL);
    RunUntilIdle();
    EXPECT_EQ(asked, std::vector<std::wstring>{LanguageText(L"FILE", 118)});
    EXPECT_TRUE(nvtest::Exists(folder + L"\\a\\broken.lnk"));
    EXPECT_EQ(RowsIn(folder), (std::set<std::wstring>{L"a\\broken.lnk"}));
    Dispose();
}

} // namespace
