// The shredder tab driven like a user would, with the whole program in the test process: files and a folder
// added (never what lies behind a link), rows taken off, the question, a shred that keeps a file in use and
// deletes the others when asked to, and the status texts.
#include "shell/shell_state.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "shell/pages.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "privacy/shredder_page.h"
#include "res/resource.h"
#include "platform/strings.h"
#include "support/modal_dialog.h"
#include "support/program_fixture.h"
#include "support/tree_fixture.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <algorithm>

using namespace nv;
using nvtest::Exists;

namespace {

class ShredderPageTest : public nvtest::ProgramTest {
protected:
    void TearDown() override {
        SetAskHook({});
        SetOpenFileHook({});
    }
    HWND Control(int id) { return GetDlgItem(window_, id); }
    void Command(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void OpenTab() {
        PageSwitch(PrivacyPage);
        HWND tabs = Control(IDC_PRIVACY_TABS);
        TabCtrl_SetCurSel(tabs, privacy::kShredderTab);
        NMHDR change{tabs, IDC_PRIVACY_TABS, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(window_, WM_NOTIFY, IDC_PRIVACY_TABS, reinterpret_cast<LPARAM>(&change));
    }
    void PumpWhileBusy() {
        const ULONGLONG until = GetTickCount64() + 60000;
        do {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            Sleep(5);
        } while (privacy::ShredderBusy() && GetTickCount64() < until);
    }
    // Adds a folder as chosen in the picker and waits for the page's own end of the add (its end message
    // handled), whatever the machine's load: the rows are all listed by then.
    void AddFolder(const std::wstring &folder) {
        const unsigned ended = privacy::ShredderAddsEnded();
        SetFolderPickerHook([folder](const std::wstring &) { return std::optional<std::wstring>(folder); });
        Command(IDC_SHRED_ADD_FOLDER);
        SetFolderPickerHook({});
        ASSERT_TRUE(nvtest::PumpUntil([ended] { return privacy::ShredderAddsEnded() != ended; }, 300000));
    }
    // The main window's header click (it sorts any list by the clicked column).
    void SortBy(int column) {
        HWND list = Control(IDC_SHRED_LIST);
        NMLISTVIEW click{};
        click.hdr = {list, IDC_SHRED_LIST, static_cast<UINT>(LVN_COLUMNCLICK)};
        click.iItem = -1;
        click.iSubItem = column;
        SendMessageW(window_, WM_NOTIFY, IDC_SHRED_LIST, reinterpret_cast<LPARAM>(&click));
    }
    std::vector<std::wstring> Shown() {
        HWND list = Control(IDC_SHRED_LIST);
        std::vector<std::wstring> shown;
        for (int i = 0, n = ListView_GetItemCount(list); i < n; ++i) {
            wchar_t text[1024] = L"";
            ListView_GetItemText(list, i, 0, text, 1024);
            shown.push_back(text);
        }
        return shown;
    }
    void SelectOnly(const std::vector<std::wstring> &paths) {
        HWND list = Control(IDC_SHRED_LIST);
        const std::vector<std::wstring> shown = Shown();
        for (size_t i = 0; i < shown.size(); ++i) {
            const bool take = std::find(paths.begin(), paths.end(), shown[i]) != paths.end();
            ListView_SetItemState(list, static_cast<int>(i), take ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
    }
    void AddFile(const std::wstring &path) {
        SetOpenFileHook([path](OPENFILENAMEW &request) {
            lstrcpynW(request.lpstrFile, path.c_str(), static_cast<int>(request.nMaxFile));
            return true;
        });
        Command(IDC_SHRED_ADD_FILE);
    }
    std::wstring Status1() {
        wchar_t text[512] = L"";
        SendMessageW(Host().statusBar, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
        return text;
    }
};

std::vector<std::wstring> Below(const std::wstring &folder, std::vector<std::wstring> paths) {
    std::vector<std::wstring> relative;
    for (const std::wstring &path : paths)
        relative.push_back(path.rfind(folder, 0) == 0 ? path.substr(folder.size() + 1) : path);
    std::sort(relative.begin(), relative.end());
    return relative;
}

} // namespace

TEST_F(ShredderPageTest, AddTakeOffAndShredWhatTheListShows) {
    const std::wstring folder = nvtest::ScratchFolder(L"gui_shredder");
    nvtest::MakeTree(folder, {L"one.doc", L"busy.doc", L"tree\\a.txt", L"tree\\sub\\b.txt", L"tree\\sub\\deep\\"});
    const std::wstring fixture = nvtest::LinkFixture(L"shred");
    ASSERT_TRUE(Exists(fixture + L"\\junk\\a.tmp")) << "fixture missing: run through ctest";
    Start(std::string("[OPTIONS]\r\nDeleteShredded=1\r\n"));
    OpenTab();
    std::vector<std::wstring> asked;
    SetAskHook([&](const std::wstring &text, const std::wstring &, UINT) {
        asked.push_back(text);
        return IDYES;
    });
    EXPECT_EQ(Status1(), FormatText(LanguageText(L"PRVCY", 127), {0LL}));
    EXPECT_EQ(SendMessageW(Control(IDC_SHRED_DELETE), BM_GETCHECK, 0, 0), BST_CHECKED);

    Command(IDC_SHRED);
    EXPECT_EQ(asked, std::vector<std::wstring>{LanguageText(L"PRVCY", 99)}) << "an empty list is said so";
    asked.clear();
    Command(IDC_SHRED_REMOVE);
    EXPECT_EQ(asked, std::vector<std::wstring>{LanguageText(L"PRVCY", 84)});
    asked.clear();

    AddFile(folder + L"\\one.doc");
    AddFile(folder + L"\\busy.doc");
    AddFile(folder + L"\\one.doc");
    AddFile(fixture + L"\\junk\\filelink.tmp");
    EXPECT_EQ(asked, std::vector<std::wstring>{LanguageText(L"PRVCY", 95)}) << "a file link is not offered";
    asked.clear();
    AddFolder(fixture + L"\\junk");
    AddFolder(folder + L"\\tree");
    std::vector<std::wstring> listed = privacy::ShredListPaths();
    EXPECT_EQ(
        std::count_if(listed.begin(), listed.end(), [&](const std::wstring &p) { return p.rfind(fixture, 0) == 0; }), 3)
        << "the fixture's a.tmp, sub\\b.tmp, sub\\deeper\\c.tmp; nothing behind its links";
    EXPECT_EQ(Below(folder, {listed.begin(), listed.begin() + 2}), (std::vector<std::wstring>{L"busy.doc", L"one.doc"}))
        << "one.doc listed once";
    EXPECT_EQ(ListView_GetItemCount(Control(IDC_SHRED_LIST)), static_cast<int>(listed.size()));
    EXPECT_EQ(listed.size(), 7u);
    EXPECT_EQ(Status1(), FormatText(LanguageText(L"PRVCY", 97), {7LL}));

    // The fixture's rows go off the list again.
    HWND list = Control(IDC_SHRED_LIST);
    std::vector<std::wstring> fixtureRows;
    std::copy_if(listed.begin(), listed.end(), std::back_inserter(fixtureRows),
                 [&](const std::wstring &p) { return p.rfind(fixture, 0) == 0; });
    SelectOnly(fixtureRows);
    EXPECT_EQ(ListView_GetSelectedCount(list), 3u);
    Command(IDC_SHRED_REMOVE);
    EXPECT_EQ(Below(folder, privacy::ShredListPaths()),
              (std::vector<std::wstring>{L"busy.doc", L"one.doc", L"tree\\a.txt", L"tree\\sub\\b.txt"}));

    {
        UniqueFile busy(CreateFileW((folder + L"\\busy.doc").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(busy);
        Command(IDC_SHRED);
        PumpWhileBusy();
    }
    ASSERT_EQ(asked.size(), 1u);
    for (const wchar_t *name : {L"\\busy.doc", L"\\one.doc", L"\\tree\\a.txt", L"\\tree\\sub\\b.txt"})
        EXPECT_NE(asked[0].find(folder + name), std::wstring::npos) << "the question names every file";
    EXPECT_EQ(Below(folder, privacy::ShredListPaths()), std::vector<std::wstring>{L"busy.doc"});
    EXPECT_EQ(Status1(), FormatText(LanguageText(L"PRVCY", 142), {1LL}));
    EXPECT_FALSE(Exists(folder + L"\\one.doc"));
    EXPECT_FALSE(Exists(folder + L"\\tree\\sub\\b.txt"));
    EXPECT_TRUE(Exists(folder + L"\\tree\\sub\\deep")) << "folders stay";
    EXPECT_EQ(nvtest::ReadBytes(folder + L"\\busy.doc").find('\0'), std::string::npos) << "untouched";
    EXPECT_EQ(nvtest::ReadBytes(fixture + L"\\precious\\keep1.tmp"), "precious one\n");

    Command(IDC_SHRED_DELETE);
    EXPECT_EQ(ReadSettingInt(L"OPTIONS", L"DeleteShredded", 1), 0);
    Dispose();
}

// A folder of many files reaches the list in several batches; added again, and with its name in other
// letters, no file is listed twice; all selected rows go off at once.
TEST_F(ShredderPageTest, ManyFilesAreListedOnceAndTakenOffTogether) {
    const std::wstring folder = nvtest::ScratchFolder(L"gui_shredder_many");
    for (int i = 0; i < 300; ++i)
        nvtest::WriteBytes(folder + L"\\f" + std::to_wstring(i) + L".dat", "x");
    Start(std::string("[OPTIONS]\r\nDeleteShredded=1\r\n"));
    OpenTab();
    AddFolder(folder);
    EXPECT_EQ(privacy::ShredListPaths().size(), 300u);
    AddFolder(folder);
    AddFile(Upper(folder) + L"\\F7.DAT");
    EXPECT_EQ(privacy::ShredListPaths().size(), 300u);
    EXPECT_EQ(ListView_GetItemCount(Control(IDC_SHRED_LIST)), 300);
    HWND list = Control(IDC_SHRED_LIST);
    ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(list, 5, 0, LVIS_SELECTED);
    const std::wstring kept = privacy::ShredListPaths()[5];
    Command(IDC_SHRED_REMOVE);
    EXPECT_EQ(privacy::ShredListPaths(), std::vector<std::wstring>{kept});
    AddFile(kept);
    AddFolder(folder);
    EXPECT_EQ(privacy::ShredListPaths().size(), 300u) << "rows taken off can be added again";
    Dispose();
}

// Sorted by a column the way the main window sorts, the list's rows are moved: taking off a row takes off the
// file the row shows, and Shred overwrites what the list shows, naming those files in its question.
TEST_F(ShredderPageTest, AfterAColumnSortTheRowTheUserSeesIsTakenOff) {
    const std::wstring folder = nvtest::ScratchFolder(L"gui_shredder_sort");
    // Sizes run against the names, so that each column's sort moves the rows from the order they were added.
    const std::vector<std::pair<std::wstring, size_t>> files{
        {L"d.txt", 100}, {L"a.txt", 4000}, {L"c.txt", 2000}, {L"b.txt", 3000}, {L"e.txt", 10}};
    Start(std::string("[OPTIONS]\r\nDeleteShredded=1\r\n"));
    OpenTab();
    std::vector<std::wstring> asked;
    SetAskHook([&](const std::wstring &text, const std::wstring &, UINT) {
        asked.push_back(text);
        return IDYES;
    });
    // Each header click flips the direction shared by all lists: whichever it is, the rows move.
    const struct {
        const char *label;
        int column;
    } cases[] = {{"by path", 0}, {"by size", 1}, {"by path again", 0}, {"by size again", 1}};
    for (const auto &c : cases) {
        std::vector<std::wstring> added;
        for (const auto &[name, size] : files) {
            const std::wstring path = folder + L"\\" + name;
            nvtest::WriteBytes(path, std::string(size, 'x'));
            AddFile(path);
            added.push_back(path);
        }
        ASSERT_EQ(Shown(), added) << c.label;
        SortBy(c.column);
        const std::vector<std::wstring> sorted = Shown();
        ASSERT_NE(sorted, added) << c.label << ": the sort moved the rows";
        // The row taken off is one the sort moved: at its place the list had another file before.
        size_t place = 0;
        while (place < sorted.size() && sorted[place] == added[place])
            ++place;
        ASSERT_LT(place, sorted.size()) << c.label;
        const std::wstring takenOff = sorted[place];
        const size_t takenSize = std::find_if(files.begin(), files.end(), [&](const auto &f) {
                                     return folder + L"\\" + f.first == takenOff;
                                 })->second;
        SelectOnly({takenOff});
        Command(IDC_SHRED_REMOVE);
        std::vector<std::wstring> expected = sorted;
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(place));
        EXPECT_EQ(Shown(), expected) << c.label;
        EXPECT_EQ(privacy::ShredListPaths(), expected) << c.label << ": what Shred would overwrite";

        asked.clear();
        Command(IDC_SHRED);
        PumpWhileBusy();
        ASSERT_EQ(asked.size(), 1u) << c.label;
        EXPECT_EQ(asked[0].find(takenOff), std::wstring::npos) << c.label << ": the question names the file";
        for (const std::wstring &path : expected) {
            EXPECT_NE(asked[0].find(path), std::wstring::npos) << c.label;
            EXPECT_FALSE(Exists(path)) << c.label;
        }
        EXPECT_EQ(nvtest::ReadBytes(takenOff), std::string(takenSize, 'x'))
            << c.label << ": the file taken off is untouched";
        EXPECT_TRUE(privacy::ShredListPaths().empty()) << c.label;
        DeleteFileW(takenOff.c_str());
    }
    Dispose();
}

// One file is listed once whatever name the user reaches it by: its folder added, then the file itself in
// other letters, by its short (8.3) name, or through the short name of its folder; and the other way round.
TEST_F(ShredderPageTest, AFileAddedByAnotherNameIsListedOnce) {
    const std::wstring folder = nvtest::ScratchFolder(L"gui_shredder_long folder name");
    const std::wstring file = folder + L"\\a rather long file name.document";
    nvtest::WriteBytes(file, "secret");
    wchar_t shortFile[MAX_PATH] = L"", shortFolder[MAX_PATH] = L"";
    ASSERT_GT(GetShortPathNameW(file.c_str(), shortFile, MAX_PATH), 0u);
    ASSERT_GT(GetShortPathNameW(folder.c_str(), shortFolder, MAX_PATH), 0u);
    ASSERT_NE(std::wstring(shortFile), file) << "the platform gave no short name";
    Start(std::string("[OPTIONS]\r\nDeleteShredded=0\r\n"));
    OpenTab();
    SetAskHook([](const std::wstring &, const std::wstring &, UINT) { return IDYES; });
    const struct {
        const char *label;
        std::wstring first, second; // a folder to add or a file, then the other name
        bool folderFirst;
    } cases[] = {
        {"folder, then the file's short name", folder, shortFile, true},
        {"folder, then the file in upper case", folder, Upper(file), true},
        {"the folder's short name, then the file", shortFolder, file, true},
        {"the file's short name, then its folder", shortFile, folder, false},
    };
    for (const auto &c : cases) {
        if (c.folderFirst) {
            AddFolder(c.first);
            AddFile(c.second);
        } else {
            AddFile(c.first);
            AddFolder(c.second);
        }
        EXPECT_EQ(privacy::ShredListPaths(), std::vector<std::wstring>{file}) << c.label;
        HWND list = Control(IDC_SHRED_LIST);
        ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
        Command(IDC_SHRED_REMOVE);
        ASSERT_TRUE(privacy::ShredListPaths().empty()) << c.label;
    }
    Dispose();
}
