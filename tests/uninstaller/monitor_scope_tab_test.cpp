// The scope tab of the Uninstaller page driven through the whole program: its lists and their storage, and
// the baseline deleted only by changes of what is watched.
#include "app/ask.h"
#include "app/helpers.h"
#include "app/page_host.h"
#include "app/paths.h"
#include "app/settings.h"
#include "res/resource.h"
#include "shell/pages.h"
#include "support/ask_recorder.h"
#include "support/program_fixture.h"
#include "uninstaller/install_monitor.h"
#include <commctrl.h>
#include <functional>

using namespace nv;

namespace {

// Runs the whole program and drives the scope tab through its window messages.
class MonitorScopeTabTest : public nvtest::ProgramTest {
protected:
    void TearDown() override {
        // The folder-picker hook is cleared so that a picker answer cannot reach later tests; the
        // window is disposed only if the test started one.
        SetFolderPickerHook(nullptr);
        if (window_) Dispose();
    }
    void StartWith(const std::wstring &settings) {
        const std::string bytes = Utf16(settings);
        Start(bytes);
        PageSwitch(UninstallerPage);
        HWND tabs = GetDlgItem(window_, IDC_UNINSTALL_TABS);
        // TabCtrl_SetCurSel sends no TCN_SELCHANGE, so the notification is sent by hand to make
        // the page switch to tab 2.
        TabCtrl_SetCurSel(tabs, 2);
        NMHDR change{tabs, IDC_UNINSTALL_TABS, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(window_, WM_NOTIFY, IDC_UNINSTALL_TABS, reinterpret_cast<LPARAM>(&change));
        // The data folder is made here so that MakeBaseline can write into it.
        CreateDirectoryW(Paths().DataFolder.c_str(), nullptr);
    }
    // A click as a WM_COMMAND with no control handle in lParam.
    void Command(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    HWND List(int id) { return GetDlgItem(window_, id); }
    std::wstring Stored(const wchar_t *section, const wchar_t *key) {
        return ReadSettingText(section, key, L"<none>", 4096);
    }
    // An empty drive baseline file is enough for BaselineTime to report that a baseline exists.
    void MakeBaseline() { nvtest::WriteBytes(Paths().DataFolder + L"Drive - C.pnt", ""); }
    bool HasBaseline() {
        FILETIME time{};
        return uninst::BaselineTime(Paths().DataFolder, time);
    }
    void Select(int listId, int row) {
        HWND list = List(listId);
        // Row -1 clears the selection of every row first, so afterwards exactly one row is
        // selected, or none for a negative row.
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        if (row >= 0) ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    }
};

TEST_F(MonitorScopeTabTest, ListsShowAndStoreTheScope) {
    StartWith(L"[UNINSTALLFOLDERS]\r\n0=1C:\\Apps\r\n1=0D:\\Tools\r\n[UNINSTALLREGISTRY]\r\n0=1HKEY_CURRENT_"
              L"USER\\Software\r\n"
              L"[UNINSTALLDRIVES]\r\nD=1\r\n");
    HWND drives = List(IDC_UNINSTALL_DRIVES), folders = List(IDC_MONITOR_FOLDERS), keys = List(IDC_MONITOR_KEYS);
    ASSERT_EQ(ListView_GetItemCount(drives), static_cast<int>(Drives().size())) << "one row per drive";
    for (int row = 0; row < ListView_GetItemCount(drives); ++row) {
        LVITEMW item{LVIF_PARAM};
        item.iItem = row;
        ListView_GetItem(drives, &item);
        // Each drive row carries its letter in lParam; only the row for D: starts ticked.
        EXPECT_EQ(ListView_GetCheckState(drives, row) != 0, item.lParam == L'D') << "only D: is ticked";
    }
    ASSERT_EQ(ListView_GetItemCount(folders), 2);
    EXPECT_TRUE(ListView_GetCheckState(folders, 0));
    EXPECT_FALSE(ListView_GetCheckState(folders, 1));
    ASSERT_EQ(ListView_GetItemCount(keys), 1);

    // Toggling a tick stores it at once under the drive's letter, as "1" or "0".
    ListView_SetCheckState(drives, 0, !ListView_GetCheckState(drives, 0));
    LVITEMW first{LVIF_PARAM};
    ListView_GetItem(drives, &first);
    const wchar_t letter[2] = {static_cast<wchar_t>(first.lParam), 0};
    EXPECT_EQ(Stored(L"UNINSTALLDRIVES", letter), ListView_GetCheckState(drives, 0) ? L"1" : L"0");
    ListView_SetCheckState(folders, 1, TRUE);
    // A folder row is stored as its tick digit followed by its path.
    EXPECT_EQ(Stored(L"UNINSTALLFOLDERS", L"1"), L"1D:\\Tools");
    ListView_SetCheckState(keys, 0, FALSE);
    EXPECT_EQ(Stored(L"UNINSTALLREGISTRY", L"0"), L"0HKEY_CURRENT_USER\\Software");

    // The hook stands in for the picker dialog; the chosen folder is added ticked at the next
    // index, 2.
    SetFolderPickerHook([](const std::wstring &) { return std::optional<std::wstring>(L"C:\\New"); });
    Command(IDC_MONITOR_ADD_FOLDER);
    EXPECT_EQ(Stored(L"UNINSTALLFOLDERS", L"2"), L"1C:\\New");
    EXPECT_EQ(ListView_GetItemCount(folders), 3);
    Command(IDC_MONITOR_SYSFILES);
    EXPECT_EQ(Stored(L"SYSFILES", L"Check"), L"1");
    EXPECT_EQ(IsDlgButtonChecked(window_, IDC_MONITOR_SYSFILES), BST_CHECKED);
}

// Only a change of what is watched deletes the baseline; everything else leaves it.
TEST_F(MonitorScopeTabTest, BaselineGoesOnlyWhenTheScopeChanges) {
    StartWith(L"[UNINSTALLFOLDERS]\r\n0=1C:\\Apps\r\n1=0D:\\Tools\r\n");
    struct Case {
        const char *label;
        std::function<void()> act;
        bool deletes;
    };
    // The cases run in order on one window, so each acts on the rows that the earlier cases left.
    const Case cases[] = {
        {"help", [&] { Command(IDC_MONITOR_SCOPE_HELP); }, false},
        {"cancelled folder choice",
         [&] {
             SetFolderPickerHook([](const std::wstring &) { return std::optional<std::wstring>(); });
             Command(IDC_MONITOR_ADD_FOLDER);
         },
         false},
        {"declined removal",
         [&] {
             // The confirmation is answered No, so the selected row stays.
             nvtest::AskRecorder ask(IDNO);
             Select(IDC_MONITOR_FOLDERS, 0);
             Command(IDC_MONITOR_REMOVE_FOLDERS);
         },
         false},
        {"removal of an unticked row",
         [&] {
             nvtest::AskRecorder ask(IDYES);
             Select(IDC_MONITOR_FOLDERS, 1);
             Command(IDC_MONITOR_REMOVE_FOLDERS);
         },
         false},
        {"a folder ticked", [&] { ListView_SetCheckState(List(IDC_MONITOR_FOLDERS), 0, FALSE); }, true},
        {"start-up files chosen", [&] { Command(IDC_MONITOR_SYSFILES); }, true},
        {"a folder added",
         [&] {
             SetFolderPickerHook([](const std::wstring &) { return std::optional<std::wstring>(L"C:\\Added"); });
             Command(IDC_MONITOR_ADD_FOLDER);
         },
         true},
    };
    // A fresh baseline before each case means any deletion comes from that case alone.
    for (const Case &c : cases) {
        MakeBaseline();
        c.act();
        EXPECT_EQ(!HasBaseline(), c.deletes) << c.label;
    }
    EXPECT_EQ(Stored(L"UNINSTALLFOLDERS", L"0"), L"0C:\\Apps");
    // After D:\Tools was removed, the added folder took index 1, and row 0 keeps the tick state
    // from the "a folder ticked" case.
    EXPECT_EQ(Stored(L"UNINSTALLFOLDERS", L"1"), L"1C:\\Added") << "the unticked row went, the rest renumbered";
}

} // namespace
