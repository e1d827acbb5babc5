// The control points and favorites tabs driven in the program: a control point created, listed, returned
// to (the lists put back as saved, a stray file in a control point never imported) and deleted after the
// question; the extra-step ticks stored; favorites listed from a fixture folder, sorted, the selected row
// deleted, opened in Notepad and opened, exported and imported through the folder picker with what was not
// copied reported; and the warnings of every command given nothing to act on.
#include "app/helpers.h"
#include "app/page_host.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "platform/launch.h"
#include "platform/registry.h"
#include "privacy/control_points_tab.h"
#include "privacy/favorites_tab.h"
#include "res/resource.h"
#include "shell/pages.h"
#include "support/ask_recorder.h"
#include "support/launch_recorder.h"
#include "support/list_view.h"
#include "support/program_fixture.h"
#include "support/tree_fixture.h"
#include <commctrl.h>
#include <algorithm>

using namespace nv;
using nvtest::Exists;

namespace {

const std::wstring kRunMru = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU";
const std::wstring kTypedUrls = L"Software\\Microsoft\\Internet Explorer\\TypedURLs";

std::wstring Text(int key) {
    return LanguageText(L"PRVCY", key);
}
// The fixed part of a report: its text up to the first field.
std::wstring Head(int key) {
    const std::wstring text = Text(key);
    return text.substr(0, text.find(L'%'));
}
bool Says(const nvtest::AskedBox &box, int key) {
    return box.text.find(Head(key)) != std::wstring::npos;
}

void SetText(const std::wstring &path, const wchar_t *name, const wchar_t *text) {
    UniqueKey key = CreateRegKey(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
    ASSERT_TRUE(key && WriteRegText(key.get(), name, text));
}
std::optional<std::wstring> GetText(const std::wstring &path, const wchar_t *name) {
    UniqueKey key = OpenRegKey(HKEY_CURRENT_USER, path, KEY_READ);
    return key ? ReadRegText(key.get(), name) : std::nullopt;
}

size_t RegFiles(const std::wstring &folder) {
    size_t count = 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\Reg_*.reg").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do
        ++count;
    while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

class PrivacyTabsTest : public nvtest::ProgramTest {
protected:
    void TearDown() override {
        privacy::SetFavoritesFolderForTests(std::nullopt);
        SetFolderPickerHook({});
    }
    HWND Control(int id) { return GetDlgItem(window_, id); }
    void Command(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void OpenTab(int tab) {
        PageSwitch(PrivacyPage);
        HWND tabs = Control(IDC_PRIVACY_TABS);
        TabCtrl_SetCurSel(tabs, tab);
        NMHDR change{tabs, IDC_PRIVACY_TABS, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(window_, WM_NOTIFY, IDC_PRIVACY_TABS, reinterpret_cast<LPARAM>(&change));
    }
    std::vector<std::wstring> Shown(int listId) { return nvtest::ListColumnTexts(Control(listId)); }
    void Select(int listId, int row) { nvtest::SelectOnlyRow(Control(listId), row); }
    void SortBy(int listId, int column) { nvtest::ClickListHeader(window_, Control(listId), column); }
    void PickFolder(std::optional<std::wstring> folder) {
        SetFolderPickerHook([folder](const std::wstring &) { return folder; });
    }
    // Favorites of a scratch folder: two at the top, one in a subfolder, and a "desktop.ini" never listed.
    std::wstring Favorites() {
        const std::wstring root = nvtest::ScratchFolderOfTest(L"favorites_tab_");
        nvtest::MakeTree(root, {L"Favorites\\a.url", L"Favorites\\notes.txt", L"Favorites\\Sub\\b.url",
                                L"Favorites\\Sub\\Desktop.INI", L"Out\\", L"Extra\\x.url"});
        privacy::SetFavoritesFolderForTests(root + L"\\Favorites");
        return root;
    }
};

} // namespace

// Created with the lists as they are, listed and selected, returned to after the lists changed (values put
// back, the list made again), and deleted only after Yes.
TEST_F(PrivacyTabsTest, ControlPointCreatedReturnedToAndDeleted) {
    SetText(kRunMru, L"a", L"before");
    SetText(kTypedUrls, L"url1", L"http://example.test/");
    Start(nullptr);
    OpenTab(privacy::kControlPointsTab);
    EXPECT_EQ(nvtest::StatusText(0), Text(124));
    EXPECT_EQ(nvtest::StatusText(1), FormatText(Text(125), {0LL}));
    nvtest::AskRecorder asked(IDNO);

    Command(IDC_CP_CREATE);
    const std::vector<std::wstring> names = Shown(IDC_CP_LIST);
    ASSERT_EQ(names.size(), 1u);
    const std::wstring name = names[0];
    const std::wstring folder = Paths().ProgramFolder + L"\\Prvc\\" + name;
    EXPECT_TRUE(Exists(folder + L"\\")) << folder;
    EXPECT_EQ(ListView_GetNextItem(Control(IDC_CP_LIST), -1, LVNI_SELECTED), 0);
    ASSERT_EQ(asked.asked.size(), 1u);
    EXPECT_NE(asked.asked[0].text.find(FormatText(Text(105), {name})), std::wstring::npos) << asked.asked[0].text;
    const size_t written = RegFiles(folder);
    EXPECT_GT(written, 1u); // the two lists set above at least
    EXPECT_NE(asked.asked[0].text.find(
                  FormatText(Text(181), {static_cast<long long>(written), static_cast<long long>(18 - written)})),
              std::wstring::npos)
        << asked.asked[0].text;
    EXPECT_FALSE(Says(asked.asked[0], 182)) << asked.asked[0].text;
    EXPECT_EQ(nvtest::StatusText(1), FormatText(Text(103), {1LL}));

    SetText(kRunMru, L"a", L"after");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kTypedUrls.c_str(), L"url1");
    Command(IDC_CP_RETURN);
    EXPECT_EQ(GetText(kRunMru, L"a"), L"before");
    EXPECT_EQ(GetText(kTypedUrls, L"url1"), L"http://example.test/");
    ASSERT_EQ(asked.asked.size(), 2u);
    EXPECT_EQ(asked.asked[1].text, Text(108));

    Command(IDC_CP_DELETE);
    ASSERT_EQ(asked.asked.size(), 3u);
    EXPECT_EQ(asked.asked[2].text, Text(110) + L" " + name + L"?");
    EXPECT_EQ(asked.asked[2].caption, Text(89));
    EXPECT_TRUE(Exists(folder + L"\\"));
    asked.Answer(IDYES);
    Command(IDC_CP_DELETE);
    EXPECT_FALSE(Exists(folder + L"\\"));
    EXPECT_TRUE(Shown(IDC_CP_LIST).empty());
    EXPECT_EQ(asked.asked.size(), 4u); // the question only: nothing was left behind
    EXPECT_EQ(nvtest::StatusText(1), FormatText(Text(125), {0LL}));
}

// A control point folder holding a stray registry file (not one it wrote) imports nothing and says so; one
// that is gone says it cannot be opened.
TEST_F(PrivacyTabsTest, ReturnToAStrayFolderImportsNothing) {
    SetText(kRunMru, L"a", L"mine");
    Prepare(nullptr);
    const std::wstring prvc = folder_ + L"\\Prvc";
    nvtest::MakeTree(folder_, {L"Prvc\\Control Point - 1\\"});
    nvtest::WriteUtf16File(prvc + L"\\Control Point - 1\\stray.reg",
                           L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" + kRunMru +
                               L"]\r\n\"a\"=\"evil\"\r\n");
    Launch();
    OpenTab(privacy::kControlPointsTab);
    ASSERT_EQ(Shown(IDC_CP_LIST), std::vector<std::wstring>{L"Control Point - 1"});
    nvtest::AskRecorder asked(IDYES);
    Command(IDC_CP_RETURN);
    EXPECT_EQ(GetText(kRunMru, L"a"), L"mine");
    ASSERT_EQ(asked.asked.size(), 1u);
    EXPECT_TRUE(Says(asked.asked[0], 183)) << asked.asked[0].text;
    EXPECT_NE(asked.asked[0].text.find(L"stray.reg"), std::wstring::npos);

    nvtest::RemoveTree(prvc + L"\\Control Point - 1");
    Command(IDC_CP_RETURN);
    ASSERT_EQ(asked.asked.size(), 2u);
    EXPECT_EQ(asked.asked[1].text, Text(185));
}

// A click on an extra step's box turns its stored value and the box.
TEST_F(PrivacyTabsTest, ExtraStepTicksAreStored) {
    Start(std::string("[INVISIBLE]\r\nE3=1\r\n"));
    OpenTab(privacy::kControlPointsTab);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(SendMessageW(Control(IDC_CP_EXTRA_FIRST + i), BM_GETCHECK, 0, 0) == BST_CHECKED, i == 2) << i;
    const std::wstring key = L"E" + std::to_wstring(1);
    for (int expected : {1, 0}) {
        Command(IDC_CP_EXTRA_FIRST);
        EXPECT_EQ(ReadSettingInt(L"INVISIBLE", key.c_str(), -1), expected);
        EXPECT_EQ(SendMessageW(Control(IDC_CP_EXTRA_FIRST), BM_GETCHECK, 0, 0) == BST_CHECKED, expected == 1);
    }
    EXPECT_EQ(ReadSettingInt(L"INVISIBLE", L"E3", -1), 1);
}

// Every command given no row to act on warns and does nothing.
TEST_F(PrivacyTabsTest, CommandsWithNothingToActOnWarn) {
    Favorites();
    Start(nullptr);
    nvtest::LaunchRecorder launched;
    nvtest::AskRecorder asked(IDYES);
    const struct {
        const char *label;
        int tab, command, text, caption;
    } cases[] = {
        {"return", privacy::kControlPointsTab, IDC_CP_RETURN, 107, 85},
        {"delete point", privacy::kControlPointsTab, IDC_CP_DELETE, 109, 85},
        {"delete selected favorites", privacy::kFavoritesTab, IDC_FAV_DELETE, 190, 85},
        {"notepad", privacy::kFavoritesTab, IDC_FAV_NOTEPAD, 90, 85},
        {"open", privacy::kFavoritesTab, IDC_FAV_OPEN, 91, 85},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        OpenTab(c.tab);
        Select(c.tab == privacy::kFavoritesTab ? IDC_FAV_LIST : IDC_CP_LIST, -1);
        asked.asked.clear();
        Command(c.command);
        ASSERT_EQ(asked.asked.size(), 1u);
        EXPECT_EQ(asked.asked[0].text, Text(c.text));
        EXPECT_EQ(asked.asked[0].caption, Text(c.caption));
    }
    EXPECT_EQ(Shown(IDC_FAV_LIST).size(), 3u);
    EXPECT_TRUE(launched.launched.empty());
}

// Listed without "desktop.ini"; sorted by name, the row selected is the file deleted; Notepad, open and a
// double-click get the selected file; delete all asks, and an empty list warns.
TEST_F(PrivacyTabsTest, FavoritesListedSortedDeletedAndOpened) {
    const std::wstring root = Favorites();
    const std::wstring favorites = root + L"\\Favorites";
    Start(nullptr);
    OpenTab(privacy::kFavoritesTab);
    EXPECT_EQ(nvtest::StatusText(0), Text(128));
    EXPECT_EQ(nvtest::StatusText(1), FormatText(Text(129), {3LL}));
    std::vector<std::wstring> names = Shown(IDC_FAV_LIST);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a.url", L"b.url", L"notes.txt"}));

    // The sort direction is shared by all lists: sort until the list shows the names descending.
    SortBy(IDC_FAV_LIST, 0);
    if (Shown(IDC_FAV_LIST)[0] != L"notes.txt") SortBy(IDC_FAV_LIST, 0);
    ASSERT_EQ(Shown(IDC_FAV_LIST), (std::vector<std::wstring>{L"notes.txt", L"b.url", L"a.url"}));

    nvtest::LaunchRecorder launched;
    Select(IDC_FAV_LIST, 1);
    Command(IDC_FAV_NOTEPAD);
    Command(IDC_FAV_OPEN);
    ASSERT_EQ(launched.launched.size(), 2u);
    EXPECT_EQ(launched.launched[0].file, SystemProgramPath(L"notepad.exe"));
    EXPECT_EQ(launched.launched[0].parameters, QuoteArgument(favorites + L"\\Sub\\b.url"));
    EXPECT_EQ(launched.launched[1].file, favorites + L"\\Sub\\b.url");
    EXPECT_TRUE(launched.launched[1].parameters.empty());
    NMITEMACTIVATE activate{};
    activate.hdr = {Control(IDC_FAV_LIST), IDC_FAV_LIST, static_cast<UINT>(LVN_ITEMACTIVATE)};
    activate.iItem = 1;
    SendMessageW(window_, WM_NOTIFY, IDC_FAV_LIST, reinterpret_cast<LPARAM>(&activate));
    ASSERT_EQ(launched.launched.size(), 3u);
    EXPECT_EQ(launched.launched[2].file, favorites + L"\\Sub\\b.url");

    nvtest::AskRecorder asked(IDNO);
    Select(IDC_FAV_LIST, 0);
    Command(IDC_FAV_DELETE);
    EXPECT_FALSE(Exists(favorites + L"\\notes.txt"));
    EXPECT_TRUE(Exists(favorites + L"\\a.url") && Exists(favorites + L"\\Sub\\b.url"));
    EXPECT_EQ(Shown(IDC_FAV_LIST).size(), 2u);
    EXPECT_TRUE(asked.asked.empty());
    EXPECT_EQ(nvtest::StatusText(1), FormatText(Text(129), {2LL}));

    Command(IDC_FAV_DELETE_ALL);
    ASSERT_EQ(asked.asked.size(), 1u);
    EXPECT_EQ(asked.asked[0].text, Text(88));
    EXPECT_TRUE(Exists(favorites + L"\\a.url"));
    asked.Answer(IDYES);
    Command(IDC_FAV_DELETE_ALL);
    EXPECT_FALSE(Exists(favorites + L"\\a.url") || Exists(favorites + L"\\Sub\\b.url"));
    EXPECT_TRUE(Exists(favorites + L"\\Sub\\Desktop.INI"));
    EXPECT_TRUE(Shown(IDC_FAV_LIST).empty());
    EXPECT_EQ(asked.asked.size(), 2u);
    Command(IDC_FAV_DELETE_ALL);
    ASSERT_EQ(asked.asked.size(), 3u);
    EXPECT_EQ(asked.asked[2].text, Text(86));
    EXPECT_EQ(asked.asked[2].caption, Text(87));
}

// Export copies the folder into the chosen one; a second export overwrites nothing and says what was there;
// a folder that does not exist is reported; a cancelled picker does nothing. Import copies the chosen folder
// in and lists its files.
TEST_F(PrivacyTabsTest, FavoritesExportedAndImported) {
    const std::wstring root = Favorites();
    Start(nullptr);
    OpenTab(privacy::kFavoritesTab);
    nvtest::AskRecorder asked(IDOK);
    const struct {
        const char *label;
        int command;
        std::optional<std::wstring> chosen;
        int says; // 0: nothing asked
    } cases[] = {
        {"export", IDC_FAV_EXPORT, root + L"\\Out", 136},
        {"export again", IDC_FAV_EXPORT, root + L"\\Out", 189},
        {"export to nowhere", IDC_FAV_EXPORT, root + L"\\Gone", 188},
        {"cancelled", IDC_FAV_EXPORT, std::nullopt, 0},
        {"import", IDC_FAV_IMPORT, root + L"\\Extra", 138},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        asked.asked.clear();
        PickFolder(c.chosen);
        Command(c.command);
        ASSERT_EQ(asked.asked.size(), c.says ? 1u : 0u);
        if (!c.says) continue;
        EXPECT_TRUE(Says(asked.asked[0], c.says)) << asked.asked[0].text;
        EXPECT_EQ(asked.asked[0].caption, Text(134));
    }
    EXPECT_EQ(asked.asked[0].text, FormatText(Text(138), {L"\"", root + L"\\Extra", L"\""}));
    EXPECT_TRUE(Exists(root + L"\\Out\\Favorites\\Sub\\b.url"));
    EXPECT_TRUE(Exists(root + L"\\Favorites\\Extra\\x.url"));
    EXPECT_EQ(Shown(IDC_FAV_LIST).size(), 4u);
}
