// The Duplicate finder page driven like a user would, with the whole program in the test process: the
// folder list and its tick persistence, bad folder rows, a search that fills the grouped list, Stop,
// removal of ticked and selected rows with the question before every copy of a file goes and an honest
// count of what could not be removed, ticks on file rows only, and a large list sorted within its groups.
#include "shell/shell_state.h"
#include "app/ask.h"
#include "shell/pages.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "duplicates/duplicates_page_parts.h"
#include "res/resource.h"
#include "support/program_fixture.h"
#include "support/tree_fixture.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <algorithm>
#include <functional>

using namespace nv;
using nvtest::Exists;
using nvtest::WriteBytes;

namespace {

HWND Control(int id) {
    return GetDlgItem(Host().mainWindow, id);
}

using nvtest::PumpUntil;

std::string Utf8(const std::wstring &text) {
    return std::string(text.begin(), text.end());
}

class DuplicatesPageTest : public nvtest::ProgramTest {
protected:
    void TearDown() override {
        dup::SetSearchRunner({});
        SetAskHook({});
        if (window_) {
            PumpUntil([] { return !dup::DupWorkerBusy(); }, 20000);
            Dispose();
        }
    }
    void Command(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Starts the program with these folder rows ("1" or "0" then the path) and shows the page.
    void StartWith(const std::vector<std::wstring> &rows, const std::wstring &options = L"") {
        std::wstring ini = L"[DUPLICATEFOLDERS]\r\n";
        for (size_t i = 0; i < rows.size(); ++i)
            ini += std::to_wstring(i) + L"=" + rows[i] + L"\r\n";
        ini += L"[DFOPTIONS]\r\n" + options;
        Start(Utf16(ini));
        PageSwitch(DuplicatesPage);
        // Every message box is recorded and answered.
        SetAskHook([this](const std::wstring &text, const std::wstring &caption, UINT type) {
            asked_.push_back(text);
            (void)caption;
            return (type & MB_TYPEMASK) == MB_YESNO ? answer_(text) : IDOK;
        });
    }
    void SearchAndWait() {
        Command(IDC_DUP_SEARCH);
        ASSERT_TRUE(PumpUntil([] { return !dup::DupWorkerBusy(); }));
    }
    // The path column of every item: empty on a group's header.
    std::vector<std::wstring> ItemPaths() {
        std::vector<std::wstring> paths;
        HWND list = Control(IDC_DUP_RESULTS);
        wchar_t text[1100];
        for (int i = 0, n = ListView_GetItemCount(list); i < n; ++i) {
            text[0] = 0;
            ListView_GetItemText(list, i, 4, text, 1100);
            paths.push_back(text);
        }
        return paths;
    }
    // The listed files (the group headers are items too, without a path).
    std::vector<std::wstring> ListedPaths() {
        std::vector<std::wstring> paths = ItemPaths();
        std::erase_if(paths, [](const std::wstring &path) { return path.empty(); });
        return paths;
    }
    int RowOf(const std::wstring &path) {
        const std::vector<std::wstring> paths = ItemPaths();
        for (size_t i = 0; i < paths.size(); ++i)
            if (paths[i] == path) return static_cast<int>(i);
        return -1;
    }
    // A search that finds these groups (checksum, then the files' folder and names) without looking.
    void FeedGroups(std::vector<dup::DuplicateGroup> fed) {
        dup::SetSearchRunner([fed](const dup::DuplicateSearchRequest &, ScanState &, const dup::DuplicateSearchSink &,
                                   std::vector<dup::DuplicateGroup> &groups) {
            groups = fed;
            dup::DuplicateSearchTotals totals;
            totals.groups = groups.size();
            for (const dup::DuplicateGroup &group : groups)
                totals.groupedFiles += group.members.size();
            totals.candidates = totals.items = totals.groupedFiles;
            return totals;
        });
    }
    static int StateImage(HWND list, int item) {
        return static_cast<int>(ListView_GetItemState(list, item, LVIS_STATEIMAGEMASK) >> 12);
    }
    // The main window's header click on a list of the page (it sorts any list by the clicked column).
    void SortBy(int id, int column) {
        NMLISTVIEW click{};
        click.hdr = {Control(id), static_cast<UINT_PTR>(id), static_cast<UINT>(LVN_COLUMNCLICK)};
        click.iItem = -1;
        click.iSubItem = column;
        SendMessageW(window_, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&click));
    }
    std::vector<std::wstring> asked_;
    std::function<int(const std::wstring &)> answer_ = [](const std::wstring &) { return IDYES; };
};

// Two groups are listed with their CRC-32 headers; a minimum size, empty files and unticked folders count.
TEST_F(DuplicatesPageTest, SearchListsGroupsOfTickedFolders) {
    const std::wstring root = nvtest::ScratchFolder(L"dup_page_search");
    nvtest::MakeTree(root, {L"a\\", L"b\\", L"off\\"});
    for (const wchar_t *name : {L"a\\one.txt", L"b\\one copy.txt", L"off\\one again.txt"})
        WriteBytes(root + L"\\" + name, "the same text, twice over");
    for (const wchar_t *name : {L"a\\big.bin", L"b\\big copy.bin"})
        WriteBytes(root + L"\\" + name, std::string(5000, 'x'));
    WriteBytes(root + L"\\a\\empty", "");
    WriteBytes(root + L"\\b\\empty", "");
    StartWith({L"1" + root + L"\\a", L"1" + root + L"\\b", L"0" + root + L"\\off", L"1" + root + L"\\a\\"});
    SearchAndWait();
    EXPECT_EQ(ListedPaths().size(), 4u);
    EXPECT_GE(RowOf(root + L"\\b\\one copy.txt"), 0);
    EXPECT_LT(RowOf(root + L"\\off\\one again.txt"), 0) << "an unticked folder was searched";
    // Members of a group stand together (Wine's list keeps no group of its own to ask).
    EXPECT_EQ(std::abs(RowOf(root + L"\\a\\one.txt") - RowOf(root + L"\\b\\one copy.txt")), 1);
    EXPECT_EQ(std::abs(RowOf(root + L"\\a\\big.bin") - RowOf(root + L"\\b\\big copy.bin")), 1);
    EXPECT_EQ(ReadSettingText(L"DFOPTIONS", L"Size", L"", 32), L"0");
    // The results tab tells how many files the search listed.
    HWND tabs = Control(IDC_DUP_TABS);
    TabCtrl_SetCurSel(tabs, dup::ResultsTab);
    NMHDR change{tabs, IDC_DUP_TABS, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(window_, WM_NOTIFY, IDC_DUP_TABS, reinterpret_cast<LPARAM>(&change));
    wchar_t status[256] = L"";
    SendMessageW(Host().statusBar, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(status));
    EXPECT_EQ(std::wstring(status), FormatText(LanguageText(L"DUP", 66), {4LL}));

    // A minimum size of 1000 leaves the small pair out; the size text is stored when the search starts.
    SetWindowTextW(Control(IDC_DUP_SIZE), L"1000");
    SearchAndWait();
    EXPECT_EQ(ListedPaths(), (std::vector<std::wstring>{root + L"\\a\\big.bin", root + L"\\b\\big copy.bin"}));
    EXPECT_EQ(ReadSettingText(L"DFOPTIONS", L"Size", L"", 32), L"1000");
}

// Bad rows (empty, far too long, a file, a vanished folder) neither crash nor stop the search; no rows and
// no ticked rows are told.
TEST_F(DuplicatesPageTest, BadFolderRows) {
    const std::wstring root = nvtest::ScratchFolder(L"dup_page_bad");
    WriteBytes(root + L"\\x.txt", "same");
    WriteBytes(root + L"\\y.txt", "same");
    StartWith({L"1", L"1" + std::wstring(1000, L'z'), L"1" + root + L"\\x.txt", L"1" + root + L"\\gone", L"1" + root});
    SearchAndWait();
    EXPECT_EQ(ListedPaths().size(), 2u);
    ASSERT_FALSE(asked_.empty());
    EXPECT_EQ(asked_[0], FormatText(LanguageText(L"DUP", 73), {4LL})) << "the folders left out are told";

    // No ticked folder: told, and nothing runs.
    for (int row = 0; row < ListView_GetItemCount(Control(IDC_DUP_FOLDERS)); ++row)
        ListView_SetCheckState(Control(IDC_DUP_FOLDERS), row, FALSE);
    asked_.clear();
    Command(IDC_DUP_SEARCH);
    EXPECT_FALSE(dup::DupWorkerBusy());
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], LanguageText(L"DUP", 52));
    // The tick changes were stored at once.
    EXPECT_EQ(ReadSettingText(L"DUPLICATEFOLDERS", L"4", L"", 1100), L"0" + root);
}

// Removing ticked rows: every copy of a file ticked is asked about first; a file changed since the search
// stays listed and is counted; what was removed leaves the list.
TEST_F(DuplicatesPageTest, RemoveTickedIsHonest) {
    const std::wstring root = nvtest::ScratchFolder(L"dup_page_remove");
    for (const wchar_t *name : {L"keep.txt", L"copy.txt", L"changed.txt"})
        WriteBytes(root + L"\\" + name, "identical content");
    for (const wchar_t *name : {L"p1.dat", L"p2.dat"})
        WriteBytes(root + L"\\" + name, "another pair");
    StartWith({L"1" + root}, L"Remove=2\r\n");
    SearchAndWait();
    ASSERT_EQ(ListedPaths().size(), 5u);
    HWND list = Control(IDC_DUP_RESULTS);

    // Both members of the pair ticked: asked, answered no, nothing removed.
    ListView_SetCheckState(list, RowOf(root + L"\\p1.dat"), TRUE);
    ListView_SetCheckState(list, RowOf(root + L"\\p2.dat"), TRUE);
    answer_ = [](const std::wstring &text) { return text == LanguageText(L"DUP", 72) ? IDNO : IDYES; };
    Command(IDC_DUP_REMOVE_TICKED);
    EXPECT_FALSE(dup::DupWorkerBusy());
    EXPECT_TRUE(Exists(root + L"\\p1.dat") && Exists(root + L"\\p2.dat"));
    EXPECT_EQ(asked_.back(), LanguageText(L"DUP", 72));

    ListView_SetCheckState(list, -1, FALSE);
    ListView_SetCheckState(list, RowOf(root + L"\\copy.txt"), TRUE);
    ListView_SetCheckState(list, RowOf(root + L"\\changed.txt"), TRUE);
    WriteBytes(root + L"\\changed.txt", "identical content, then more");
    asked_.clear();
    Command(IDC_DUP_REMOVE_TICKED);
    ASSERT_TRUE(PumpUntil([] { return !dup::DupWorkerBusy(); }));
    EXPECT_FALSE(Exists(root + L"\\copy.txt"));
    EXPECT_TRUE(Exists(root + L"\\keep.txt") && Exists(root + L"\\changed.txt"));
    EXPECT_LT(RowOf(root + L"\\copy.txt"), 0);
    EXPECT_GE(RowOf(root + L"\\changed.txt"), 0) << "a file still there left the list";
    ASSERT_EQ(asked_.size(), 2u) << "the question and the count of files not removed";
    EXPECT_EQ(asked_[1], FormatText(LanguageText(L"DUP", 71), {1LL})) << Utf8(asked_[1]);

    // Remove selected with nothing selected is told; with a row selected, that row goes.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    asked_.clear();
    Command(IDC_DUP_REMOVE_SELECTED);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], LanguageText(L"DUP", 62));
    ListView_SetItemState(list, RowOf(root + L"\\p2.dat"), LVIS_SELECTED, LVIS_SELECTED);
    Command(IDC_DUP_REMOVE_SELECTED);
    ASSERT_TRUE(PumpUntil([] { return !dup::DupWorkerBusy(); }));
    EXPECT_FALSE(Exists(root + L"\\p2.dat"));
    EXPECT_TRUE(Exists(root + L"\\p1.dat"));
}

// Stop while the search runs: the page returns to idle with an empty list.
TEST_F(DuplicatesPageTest, StopEndsTheSearch) {
    const std::wstring root = nvtest::ScratchFolder(L"dup_page_stop");
    WriteBytes(root + L"\\a", "same");
    WriteBytes(root + L"\\b", "same");
    StartWith({L"1" + root});
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    dup::SetSearchRunner([release](const dup::DuplicateSearchRequest &request, ScanState &state,
                                   const dup::DuplicateSearchSink &sink, std::vector<dup::DuplicateGroup> &groups) {
        WaitForSingleObject(release, 20000);
        return dup::RunDuplicateSearch(request, state, sink, groups);
    });
    Command(IDC_DUP_SEARCH);
    EXPECT_TRUE(IsWindowVisible(Control(IDC_DUP_STOP)));
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_DUP_FOLDERS))) << "the folder list is locked while searching";
    Command(IDC_DUP_STOP);
    SetEvent(release);
    ASSERT_TRUE(PumpUntil([] { return !dup::DupWorkerBusy(); }));
    CloseHandle(release);
    EXPECT_TRUE(ListedPaths().empty());
    EXPECT_EQ(dup::SearchState().load(), ScanStates::Idle);
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_DUP_FOLDERS)));
    EXPECT_TRUE(IsWindowVisible(Control(IDC_DUP_SEARCH)));
}

// Sorted by a column (both ways), the folder list keeps each tick with its folder: a tick changed on a row
// the sort moved is stored for the folder that row shows.
TEST_F(DuplicatesPageTest, TicksStayWithTheirFoldersAfterASort) {
    const std::wstring root = nvtest::ScratchFolder(L"dup_page_folder_sort");
    nvtest::MakeTree(root, {L"b\\", L"c\\", L"a\\"});
    const std::vector<std::wstring> folders{root + L"\\b", root + L"\\c", root + L"\\a"};
    StartWith({L"1" + folders[0], L"1" + folders[1], L"1" + folders[2]});
    HWND list = Control(IDC_DUP_FOLDERS);
    // One way, every folder unticked in turn; the other way, ticked again.
    for (const bool tick : {false, true}) {
        SortBy(IDC_DUP_FOLDERS, 0);
        for (size_t changed = 0; changed < folders.size(); ++changed) {
            int place = -1;
            for (int i = 0; i < ListView_GetItemCount(list); ++i) {
                wchar_t text[1100] = L"";
                ListView_GetItemText(list, i, 0, text, 1100);
                if (folders[changed] == text) place = i;
            }
            ASSERT_GE(place, 0);
            ListView_SetCheckState(list, place, tick);
            for (size_t key = 0; key < folders.size(); ++key)
                EXPECT_EQ(ReadSettingText(L"DUPLICATEFOLDERS", std::to_wstring(key).c_str(), L"", 1100),
                          ((key <= changed) == tick ? L"1" : L"0") + folders[key])
                    << (tick ? "ticked: " : "unticked: ") << Utf8(folders[changed]);
        }
    }
}

// Sorted by any column, either way, removing ticked or selected rows removes the files those rows show.
TEST_F(DuplicatesPageTest, AfterASortTheRowsShownAreRemoved) {
    const std::wstring root = nvtest::ScratchFolder(L"dup_page_sort");
    StartWith({L"1" + root}, L"Remove=2\r\n");
    HWND list = Control(IDC_DUP_RESULTS);
    for (int column = 0; column < 5; ++column)
        for (int click = 0; click < 2; ++click) {
            const std::string label = "column " + std::to_string(column) + ", click " + std::to_string(click);
            // Names, sizes and folders run against each other, so that every column moves the rows.
            const std::vector<std::pair<std::wstring, std::string>> files{{L"z\\a1.bin", std::string(300, 'a')},
                                                                          {L"b\\a2.bin", std::string(300, 'a')},
                                                                          {L"m\\a3.bin", std::string(300, 'a')},
                                                                          {L"a\\b1.bin", std::string(5000, 'b')},
                                                                          {L"y\\b2.bin", std::string(5000, 'b')}};
            for (const auto &[name, bytes] : files) {
                nvtest::MakeTree(root, {(name.substr(0, 2)).c_str()});
                WriteBytes(root + L"\\" + name, bytes);
            }
            SearchAndWait();
            ASSERT_EQ(ListedPaths().size(), 5u) << label;
            for (int i = 0; i <= click; ++i)
                SortBy(IDC_DUP_RESULTS, column);
            ListView_SetCheckState(list, -1, FALSE);
            ListView_SetCheckState(list, RowOf(root + L"\\b\\a2.bin"), TRUE);
            ListView_SetCheckState(list, RowOf(root + L"\\a\\b1.bin"), TRUE);
            asked_.clear();
            Command(IDC_DUP_REMOVE_TICKED);
            ASSERT_TRUE(PumpUntil([] { return !dup::DupWorkerBusy(); })) << label;
            ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
            ListView_SetItemState(list, RowOf(root + L"\\m\\a3.bin"), LVIS_SELECTED, LVIS_SELECTED);
            Command(IDC_DUP_REMOVE_SELECTED);
            ASSERT_TRUE(PumpUntil([] { return !dup::DupWorkerBusy(); })) << label;
            for (const auto &[name, bytes] : files) {
                const bool gone = name == L"b\\a2.bin" || name == L"a\\b1.bin" || name == L"m\\a3.bin";
                EXPECT_EQ(Exists(root + L"\\" + name), !gone) << label << ": " << Utf8(name);
                EXPECT_EQ(RowOf(root + L"\\" + name) >= 0, !gone) << label << ": " << Utf8(name);
            }
        }
}

// Headers carry no check box and take no tick; a file row's tick is set, cleared and flipped by every way
// the user (or the program) has, and stays with the file.
TEST_F(DuplicatesPageTest, TicksBelongToFileRowsOnly) {
    const std::wstring root = nvtest::ScratchFolderOfTest(L"dup_page_ticks");
    StartWith({L"1" + root});
    FeedGroups({{L"AAAA", {{root, L"a1"}, {root, L"a2"}}}, {L"BBBB", {{root, L"b1"}, {root, L"b2"}}}});
    SearchAndWait();
    HWND list = Control(IDC_DUP_RESULTS);
    ASSERT_EQ(ListView_GetItemCount(list), 6);
    const int a2 = RowOf(root + L"\\a2"), b1 = RowOf(root + L"\\b1");
    ASSERT_EQ(a2, 2);
    ASSERT_EQ(b1, 4);
    // The header rows show their group's checksum and no check box.
    for (int header : {0, 3}) {
        wchar_t text[64] = L"";
        ListView_GetItemText(list, header, 0, text, 64);
        EXPECT_EQ(std::wstring(text), header ? L"BBBB" : L"AAAA");
    }
    auto select = [&](int item) {
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(list, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    };
    auto click = [&](int item) {
        RECT bounds{};
        ListView_GetItemRect(list, item, &bounds, LVIR_BOUNDS);
        NMITEMACTIVATE click{};
        click.hdr = {list, IDC_DUP_RESULTS, static_cast<UINT>(NM_CLICK)};
        click.iItem = item;
        click.ptAction = {bounds.left + 8, (bounds.top + bounds.bottom) / 2};
        SendMessageW(window_, WM_NOTIFY, IDC_DUP_RESULTS, reinterpret_cast<LPARAM>(&click));
    };
    const struct {
        const char *label;
        std::function<void()> act;
        std::vector<int> images; // state image of each item afterwards: 0 none, 1 unticked, 2 ticked
    } cases[] = {
        {"all ticked", [&] { ListView_SetCheckState(list, -1, TRUE); }, {0, 2, 2, 0, 2, 2}},
        {"one unticked", [&] { ListView_SetCheckState(list, a2, FALSE); }, {0, 2, 1, 0, 2, 2}},
        {"a header ticked", [&] { ListView_SetCheckState(list, 3, FALSE); }, {0, 2, 1, 0, 2, 2}},
        {"all unticked", [&] { ListView_SetCheckState(list, -1, FALSE); }, {0, 1, 1, 0, 1, 1}},
        {"space on a file",
         [&] {
             select(b1);
             SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
         },
         {0, 1, 1, 0, 2, 1}},
        {"space again", [&] { SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0); }, {0, 1, 1, 0, 1, 1}},
        {"space on a header",
         [&] {
             select(0);
             SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
         },
         {0, 1, 1, 0, 1, 1}},
        {"click on a check box", [&] { click(a2); }, {0, 1, 2, 0, 1, 1}},
        {"click on a header", [&] { click(3); }, {0, 1, 2, 0, 1, 1}},
    };
    for (const auto &c : cases) {
        c.act();
        std::vector<int> images;
        for (int item = 0; item < 6; ++item)
            images.push_back(StateImage(list, item));
        EXPECT_EQ(images, c.images) << c.label;
    }
    // The tick follows its file through a sort.
    SortBy(IDC_DUP_RESULTS, 0);
    SortBy(IDC_DUP_RESULTS, 0);
    EXPECT_EQ(StateImage(list, RowOf(root + L"\\a2")), 2);
    EXPECT_EQ(StateImage(list, RowOf(root + L"\\a1")), 1);
}

// 100,000 rows in 25,000 groups: a header click sorts the files within each group, either way, while the
// groups keep their order and their headers; then the selected row is removed, and it is that file that goes.
TEST_F(DuplicatesPageTest, SortsALargeListWithinGroupsAndRemovesTheSelectedRow) {
    const std::wstring root = nvtest::ScratchFolderOfTest(L"dup_page_large");
    StartWith({L"1" + root}, L"Remove=2\r\n");
    // The first group is real: four copies, found in an order no sort keeps.
    std::vector<dup::DuplicateGroup> groups(1);
    groups[0].checksum = L"G0";
    for (const wchar_t *name : {L"d.txt", L"b.txt", L"a.txt", L"c.txt"}) {
        WriteBytes(root + L"\\" + name, "four copies");
        WIN32_FILE_ATTRIBUTE_DATA facts{};
        ASSERT_TRUE(GetFileAttributesExW((root + L"\\" + name).c_str(), GetFileExInfoStandard, &facts));
        groups[0].members.push_back({root, name, 11, facts.ftLastWriteTime});
    }
    // The others are rows only, named against the order they come in.
    for (int group = 1; group < 25000; ++group) {
        groups.push_back({L"G" + std::to_wstring(group), {}});
        for (int member = 0; member < 4; ++member)
            groups.back().members.push_back(
                {root + L"\\none", L"n" + std::to_wstring((member * 3 + group) % 4) + L"_" + std::to_wstring(group),
                 1000});
    }
    FeedGroups(groups);
    SearchAndWait();
    ASSERT_EQ(dup::ResultRowCount(), 100000u);
    HWND list = Control(IDC_DUP_RESULTS);
    ASSERT_EQ(ListView_GetItemCount(list), 125000);

    // Sorted by name one way, then the other: every group shows its header then its files in that order.
    int firstWay = 0;
    std::vector<std::wstring> paths;
    for (int click = 0; click < 2; ++click) {
        SortBy(IDC_DUP_RESULTS, 0);
        paths = ItemPaths();
        ASSERT_EQ(paths.size(), 125000u);
        int way = 0; // 1 ascending, -1 descending
        size_t group = 0;
        for (size_t item = 0; item < paths.size(); item += 5, ++group) {
            wchar_t header[32] = L"";
            ListView_GetItemText(list, static_cast<int>(item), 0, header, 32);
            ASSERT_TRUE(paths[item].empty()) << "click " << click << ", item " << item;
            ASSERT_EQ(std::wstring(header), L"G" + std::to_wstring(group));
            for (size_t member = item + 1; member < item + 4; ++member) {
                const int order = lstrcmpiW(paths[member].c_str(), paths[member + 1].c_str()) < 0 ? 1 : -1;
                if (!way) way = order;
                ASSERT_EQ(order, way) << "click " << click << ", item " << member;
            }
        }
        if (click == 0)
            firstWay = way;
        else
            EXPECT_EQ(way, -firstWay) << "the second click sorts the other way";
    }
    const std::vector<std::wstring> shown(paths.begin() + 1, paths.begin() + 5);
    std::vector<std::wstring> sorted;
    for (const wchar_t *name : {L"a.txt", L"b.txt", L"c.txt", L"d.txt"})
        sorted.push_back(root + L"\\" + name);
    if (firstWay > 0) std::reverse(sorted.begin(), sorted.end()); // the second click sorted the other way
    EXPECT_EQ(shown, sorted);

    // The row the user selected goes, none other.
    const int selected = static_cast<int>(std::find(paths.begin(), paths.end(), root + L"\\b.txt") - paths.begin());
    ListView_SetItemState(list, selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Command(IDC_DUP_REMOVE_SELECTED);
    ASSERT_TRUE(PumpUntil([] { return !dup::DupWorkerBusy(); }));
    EXPECT_FALSE(Exists(root + L"\\b.txt"));
    for (const wchar_t *name : {L"a.txt", L"c.txt", L"d.txt"})
        EXPECT_TRUE(Exists(root + L"\\" + name)) << Utf8(name);
    EXPECT_LT(RowOf(root + L"\\b.txt"), 0);
    EXPECT_EQ(dup::ResultRowCount(), 99999u);
    EXPECT_EQ(ListView_GetItemCount(list), 124999);
}

} // namespace
