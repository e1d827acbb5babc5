// The traces-of-use tab driven like a user would, with the whole program in the test process: stored ticks
// (bad ones too), a group's tick reaching its items whatever its caption reads, tick all and none, saving,
// the question before a cleaning (with the Recycle Bin said), a run of the cleaning dialog on a fixture, Cancel
// in the middle of a run that removes nothing after the stop and closes only when the worker has ended (closing
// the window too), a row that left something saying so, and Explorer restarted through the launch seam.
#include "app/helpers.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/workers.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/strings.h"
#include "privacy/privacy_clean.h"
#include "privacy/privacy_items_tab.h"
#include "res/resource.h"
#include "shell/pages.h"
#include "support/ask_recorder.h"
#include "support/launch_recorder.h"
#include "support/modal_dialog.h"
#include "support/program_fixture.h"
#include "support/tree_fixture.h"
#include <commctrl.h>
#include <shlobj.h>

using namespace nv;
using nvtest::Exists;

namespace {

class PrivacyPageTest : public nvtest::ProgramTest {
protected:
    void TearDown() override {
        privacy::SetPrivacyPlacesForTests(std::nullopt);
        privacy::SetCleaningPaceForTests(std::nullopt);
        SetOwnSessionIdForTests(static_cast<DWORD>(-1));
    }
    HWND Control(int id) { return GetDlgItem(window_, id); }
    void Command(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    HWND Tree() { return Control(IDC_PRIVACY_TREE); }
    bool Ticked(const wchar_t *key) { return TreeView_GetCheckState(Tree(), privacy::PrivacyNode(key)) == 1; }
    void SetTicks(std::initializer_list<const wchar_t *> keys) {
        Command(IDC_PRIVACY_UNTICK_ALL);
        for (const wchar_t *key : keys)
            TreeView_SetCheckState(Tree(), privacy::PrivacyNode(key), TRUE);
    }
    // Space on the selected node, as the keyboard gives it: the tree turns the box, the page follows.
    void PressSpaceOn(const wchar_t *key) {
        TreeView_SelectItem(Tree(), privacy::PrivacyNode(key));
        SendMessageW(Tree(), WM_KEYDOWN, VK_SPACE, 0);
        SendMessageW(Tree(), WM_KEYUP, VK_SPACE, 0);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    std::vector<std::wstring> KeysOf(PrivacyGroupId group) {
        std::vector<std::wstring> keys;
        for (const PrivacyItemInfo &item : PrivacyItems())
            if (item.group == group) keys.push_back(item.key);
        return keys;
    }
    // The recent-items folder and a Chrome cache of a scratch folder, as the cleaning's places.
    PrivacyPlaces Fixture() {
        const std::wstring folder = nvtest::ScratchFolderOfTest(L"privacy_page_");
        nvtest::MakeTree(folder, {L"Recent\\a.lnk", L"Recent\\b.lnk", L"Windows\\",
                                  L"Local\\Google\\Chrome\\User Data\\Default\\Cache\\data_1",
                                  L"Local\\Google\\Chrome\\User Data\\Default\\Cache\\f_000001", L"Roaming\\"});
        PrivacyPlaces places;
        places.recent = folder + L"\\Recent";
        places.windows = folder + L"\\Windows";
        places.localAppData = folder + L"\\Local";
        places.appData = folder + L"\\Roaming";
        privacy::SetPrivacyPlacesForTests(places);
        return places;
    }
    static std::wstring Cache(const PrivacyPlaces &places) {
        return places.localAppData + L"\\Google\\Chrome\\User Data\\Default\\Cache";
    }
    static std::wstring RowState(HWND dialog, int row) {
        wchar_t text[128] = L"";
        ListView_GetItemText(GetDlgItem(dialog, IDC_ERASE_LIST), row, 1, text, 128);
        return text;
    }
    static std::wstring RowCaption(HWND dialog, int row) {
        wchar_t text[256] = L"";
        ListView_GetItemText(GetDlgItem(dialog, IDC_ERASE_LIST), row, 0, text, 256);
        return text;
    }
};

// Stored ticks are shown (a damaged value counts as not ticked); a group's box sets its items, found by the
// node and not by its caption; tick all and none reach every group and item; Save writes every key.
TEST_F(PrivacyPageTest, TicksGroupsAndSave) {
    Start(std::string("[TREEVIEW]\r\nMain1=1\r\nWin2=1\r\nChrome1=1\r\nFirefox1=ticked\r\nOpera2=-\r\n"
                      "[PRIVACY]\r\nOpt1=1\r\nOpt2=x\r\n"));
    PageSwitch(PrivacyPage);
    EXPECT_TRUE(Ticked(L"Main1"));
    EXPECT_TRUE(Ticked(L"Win2"));
    EXPECT_TRUE(Ticked(L"Chrome1"));
    EXPECT_FALSE(Ticked(L"Chrome"));
    EXPECT_FALSE(Ticked(L"Win5"));
    EXPECT_FALSE(Ticked(L"Firefox1")) << "a value that is no number";
    EXPECT_FALSE(Ticked(L"Opera2"));
    EXPECT_EQ(SendMessageW(Control(IDC_PRIVACY_OPT1), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(Control(IDC_PRIVACY_OPT2), BM_GETCHECK, 0, 0), BST_UNCHECKED);

    // Another caption (another language) changes nothing: the node knows its group.
    TVITEMW rename{TVIF_TEXT};
    rename.hItem = privacy::PrivacyNode(L"Main2");
    rename.pszText = const_cast<wchar_t *>(L"Objets Internet");
    TreeView_SetItem(Tree(), &rename);
    PressSpaceOn(L"Main2");
    ASSERT_TRUE(Ticked(L"Main2")) << "Space turned the group's box";
    for (const std::wstring &key : KeysOf(PrivacyGroupId::InternetExplorer))
        EXPECT_TRUE(Ticked(key.c_str())) << "ticked with its group: " << std::string(key.begin(), key.end());
    EXPECT_TRUE(Ticked(L"Win2")) << "another group's items stay";
    EXPECT_FALSE(Ticked(L"Win5"));
    PressSpaceOn(L"Main2");
    for (const std::wstring &key : KeysOf(PrivacyGroupId::InternetExplorer))
        EXPECT_FALSE(Ticked(key.c_str())) << "unticked with its group: " << std::string(key.begin(), key.end());
    PressSpaceOn(L"Win5");
    EXPECT_TRUE(Ticked(L"Win5"));
    EXPECT_TRUE(Ticked(L"Win2")) << "an item's box touches nothing else";

    Command(IDC_PRIVACY_TICK_ALL);
    for (const PrivacyGroupInfo &group : PrivacyGroups())
        EXPECT_TRUE(Ticked(group.key));
    for (const PrivacyItemInfo &item : PrivacyItems())
        EXPECT_TRUE(Ticked(item.key));
    Command(IDC_PRIVACY_UNTICK_ALL);
    for (const PrivacyItemInfo &item : PrivacyItems())
        EXPECT_FALSE(Ticked(item.key));

    SetTicks({L"Main2", L"Int6", L"Firefox3"});
    SendMessageW(Control(IDC_PRIVACY_OPT1), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(Control(IDC_PRIVACY_OPT2), BM_SETCHECK, BST_CHECKED, 0);
    nvtest::AskRecorder ask(IDOK);
    Command(IDC_PRIVACY_SAVE);
    ASSERT_EQ(ask.asked.size(), 1u);
    EXPECT_EQ(ask.asked[0].text, LanguageText(L"PRVCY", 111));
    EXPECT_EQ(ask.asked[0].caption, LanguageText(L"PRVCY", 104));
    EXPECT_EQ(ReadSettingText(L"PRIVACY", L"Opt1", L"?", 64), L"0");
    EXPECT_EQ(ReadSettingText(L"PRIVACY", L"Opt2", L"?", 64), L"1");
    for (const PrivacyGroupInfo &group : PrivacyGroups())
        EXPECT_EQ(ReadSettingText(L"TREEVIEW", group.key, L"?", 64),
                  std::wstring_view(group.key) == L"Main2" ? L"1" : L"0");
    for (const PrivacyItemInfo &item : PrivacyItems()) {
        const std::wstring_view key = item.key;
        EXPECT_EQ(ReadSettingText(L"TREEVIEW", item.key, L"?", 64), key == L"Int6" || key == L"Firefox3" ? L"1" : L"0");
    }

    // Firefox3 is ticked but its group is not: nothing else is ticked, so there is nothing to clean.
    SetTicks({L"Firefox3"});
    ask.asked.clear();
    Command(IDC_PRIVACY_CLEAN);
    ASSERT_EQ(ask.asked.size(), 1u);
    EXPECT_EQ(ask.asked[0].text, LanguageText(L"PRVCY", 165));
}

// The dialog lists the ticked rows with the Recycle Bin last; the question says the bin makes the run for good
// and No cleans nothing; a run cleans the fixture, marks every row done and reports what went to the bin.
TEST_F(PrivacyPageTest, CleaningDialogAsksThenCleans) {
    Start(nullptr);
    PageSwitch(PrivacyPage);
    const PrivacyPlaces places = Fixture();
    privacy::SetCleaningPaceForTests(0);
    nvtest::AskRecorder ask(IDNO);

    SetTicks({L"Main1", L"Win4", L"Win2", L"Chrome", L"Chrome1"});
    HWND shown = nvtest::RunModal([&] { Command(IDC_PRIVACY_CLEAN); },
                                  [&](HWND dialog) {
                                      EXPECT_EQ(ListView_GetItemCount(GetDlgItem(dialog, IDC_ERASE_LIST)), 3);
                                      EXPECT_EQ(RowCaption(dialog, 0), LanguageText(L"PRVCY", 12));
                                      EXPECT_EQ(RowCaption(dialog, 1), LanguageText(L"PRVCY", 27));
                                      EXPECT_EQ(RowCaption(dialog, 2), LanguageText(L"PRVCY", 25)) << "the bin last";
                                      EXPECT_EQ(RowState(dialog, 2), LanguageText(L"PRVCY", 117));
                                      nvtest::Press(dialog, IDC_ERASE_START);
                                      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_ERASE_START)));
                                      nvtest::Press(dialog, IDC_ERASE_CANCEL);
                                  });
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(ask.asked.size(), 1u);
    EXPECT_EQ(ask.asked[0].text,
              FormatText(LanguageText(L"PRVCY", 163), {3LL}) + L"\n\n" + LanguageText(L"PRVCY", 164));
    EXPECT_TRUE(Exists(places.recent + L"\\a.lnk")) << "No cleans nothing";
    EXPECT_TRUE(Exists(Cache(places) + L"\\data_1"));

    SetTicks({L"Main1", L"Win2", L"Chrome", L"Chrome1"});
    ask.asked.clear();
    ask.Answer(IDYES);
    shown = nvtest::RunModal(
        [&] { Command(IDC_PRIVACY_CLEAN); },
        [&](HWND dialog) {
            nvtest::Press(dialog, IDC_ERASE_START);
            ASSERT_TRUE(nvtest::PumpUntil([&] { return IsWindowVisible(GetDlgItem(dialog, IDOK)) != FALSE; }));
            EXPECT_EQ(RowState(dialog, 0), LanguageText(L"PRVCY", 122));
            EXPECT_EQ(RowState(dialog, 1), LanguageText(L"PRVCY", 122));
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_ERASE_START)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_ERASE_CANCEL)));
            const std::wstring report = nvtest::ItemText(dialog, IDC_ERASE_TEXT);
            EXPECT_NE(report.find(L" 2 "), std::wstring::npos)
                << "two cache files went to the bin: " << std::string(report.begin(), report.end());
            nvtest::Press(dialog, IDOK);
        });
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(ask.asked.size(), 1u);
    EXPECT_EQ(ask.asked[0].text, FormatText(LanguageText(L"PRVCY", 163), {2LL})) << "no bin, no warning";
    EXPECT_FALSE(Exists(places.recent + L"\\a.lnk"));
    EXPECT_FALSE(Exists(places.recent + L"\\b.lnk"));
    EXPECT_FALSE(Exists(Cache(places) + L"\\data_1"));
    EXPECT_FALSE(Exists(Cache(places) + L"\\f_000001"));
    EXPECT_TRUE(Exists(Cache(places))) << "the cache folder itself stays";
}

// Cancel while the worker runs asks it to stop: the dialog stays until the worker has ended, nothing is
// removed after the stop, and the next cleaning runs as usual.
TEST_F(PrivacyPageTest, CancelStopsTheWorkerBeforeClosing) {
    Start(nullptr);
    PageSwitch(PrivacyPage);
    const PrivacyPlaces places = Fixture();
    // The pause after a row's begin lasts until Cancel ends it: the run is in the middle of its first row.
    privacy::SetCleaningPaceForTests(INFINITE);
    nvtest::AskRecorder ask(IDYES);
    SetTicks({L"Main1", L"Win2", L"Chrome", L"Chrome1"});
    const HWND shown = nvtest::RunModal(
        [&] { Command(IDC_PRIVACY_CLEAN); },
        [&](HWND dialog) {
            nvtest::Press(dialog, IDC_ERASE_START);
            ASSERT_TRUE(nvtest::PumpUntil([&] { return RowState(dialog, 0) == LanguageText(L"PRVCY", 121); }));
            EXPECT_EQ(RunningWorkers(), 1);
            nvtest::Press(dialog, IDC_ERASE_CANCEL);
            EXPECT_TRUE(nvtest::IsDialogOpen(dialog)) << "open until the worker ends";
            ASSERT_TRUE(nvtest::PumpUntil([&] { return !nvtest::IsDialogOpen(dialog); }));
        });
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(nvtest::PumpUntil([] { return RunningWorkers() == 0; }));
    EXPECT_TRUE(Exists(places.recent + L"\\a.lnk")) << "the row in hand was not begun";
    EXPECT_TRUE(Exists(Cache(places) + L"\\data_1"));
    EXPECT_EQ(nvtest::StatusText(1), LanguageText(L"PRVCY", 166));

    privacy::SetCleaningPaceForTests(0);
    nvtest::RunModal([&] { Command(IDC_PRIVACY_CLEAN); },
                     [&](HWND dialog) {
                         nvtest::Press(dialog, IDC_ERASE_START);
                         ASSERT_TRUE(
                             nvtest::PumpUntil([&] { return IsWindowVisible(GetDlgItem(dialog, IDOK)) != FALSE; }));
                         nvtest::Press(dialog, IDOK);
                     });
    EXPECT_FALSE(Exists(places.recent + L"\\a.lnk"));
    EXPECT_FALSE(Exists(Cache(places) + L"\\data_1"));
}

// A row that could not clean everything (a recent item in use) says so rather than done; closing the dialog's
// window in the middle of a run stops the worker as Cancel does.
TEST_F(PrivacyPageTest, RowThatLeftSomethingSaysSoAndClosingStops) {
    Start(nullptr);
    PageSwitch(PrivacyPage);
    const PrivacyPlaces places = Fixture();
    privacy::SetCleaningPaceForTests(0);
    nvtest::AskRecorder ask(IDYES);
    SetTicks({L"Main1", L"Win2", L"Chrome", L"Chrome1"});
    UniqueFile busy(CreateFileW((places.recent + L"\\a.lnk").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(busy);
    nvtest::RunModal([&] { Command(IDC_PRIVACY_CLEAN); },
                     [&](HWND dialog) {
                         nvtest::Press(dialog, IDC_ERASE_START);
                         ASSERT_TRUE(
                             nvtest::PumpUntil([&] { return IsWindowVisible(GetDlgItem(dialog, IDOK)) != FALSE; }));
                         EXPECT_EQ(RowState(dialog, 0), LanguageText(L"PRVCY", 167)) << "the item in use stayed";
                         EXPECT_EQ(RowState(dialog, 1), LanguageText(L"PRVCY", 122));
                         nvtest::Press(dialog, IDOK);
                     });
    EXPECT_TRUE(Exists(places.recent + L"\\a.lnk"));
    EXPECT_FALSE(Exists(places.recent + L"\\b.lnk"));
    busy.reset();

    nvtest::MakeTree(places.recent, {L"c.lnk"});
    privacy::SetCleaningPaceForTests(INFINITE);
    nvtest::RunModal([&] { Command(IDC_PRIVACY_CLEAN); },
                     [&](HWND dialog) {
                         nvtest::Press(dialog, IDC_ERASE_START);
                         ASSERT_TRUE(
                             nvtest::PumpUntil([&] { return RowState(dialog, 0) == LanguageText(L"PRVCY", 121); }));
                         SendMessageW(dialog, WM_CLOSE, 0, 0);
                         EXPECT_TRUE(nvtest::IsDialogOpen(dialog)) << "open until the worker ends";
                         ASSERT_TRUE(nvtest::PumpUntil([&] { return !nvtest::IsDialogOpen(dialog); }));
                     });
    EXPECT_TRUE(nvtest::PumpUntil([] { return RunningWorkers() == 0; }));
    EXPECT_TRUE(Exists(places.recent + L"\\c.lnk")) << "the row in hand was not begun";
}

// Restart Explorer is the shell's restart that System Tweaks uses (tested there): here it reaches the launch
// seam with the Windows folder's explorer.exe, and a session of its own keeps the prefix's shell.
TEST_F(PrivacyPageTest, RestartExplorerStartsTheWindowsFoldersShell) {
    Start(nullptr);
    PageSwitch(PrivacyPage);
    SetOwnSessionIdForTests(4242);
    nvtest::LaunchRecorder launches;
    Command(IDC_PRIVACY_RESTART_SHELL);
    ASSERT_EQ(launches.launched.size(), 1u);
    EXPECT_TRUE(EqualsNoCase(launches.launched[0].file, SpecialFolderPath(CSIDL_WINDOWS) + L"\\explorer.exe"));
}

} // namespace
