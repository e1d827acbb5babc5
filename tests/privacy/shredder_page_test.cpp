// The shredder tab driven like a user would, with the whole program in the test process: files and a folder
// added (never what lies behind a link), rows taken off, the question, a shred that keeps a file in use and
// deletes the others when asked to, and the status texts.
#include "shell/shell_state.h"
#include "app/ask.h"
#include "shell/pages.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "privacy/shredder_page.h"
#include "res/resource.h"
#include "support/folder_picker.h"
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
    nvtest::RunModal([&] { Command(IDC_SHRED_ADD_FOLDER); },
                     [&](HWND dialog) {
                         nvtest::SelectFolderInPicker(dialog, fixture + L"\\junk");
                         SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                     });
    PumpWhileBusy();
    nvtest::RunModal([&] { Command(IDC_SHRED_ADD_FOLDER); },
                     [&](HWND dialog) {
                         nvtest::SelectFolderInPicker(dialog, folder + L"\\tree");
                         SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                     });
    PumpWhileBusy();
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
    for (size_t i = 0; i < listed.size(); ++i)
        ListView_SetItemState(list, static_cast<int>(i), listed[i].rfind(fixture, 0) == 0 ? LVIS_SELECTED : 0,
                              LVIS_SELECTED);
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
    EXPECT_EQ(asked, std::vector<std::wstring>{LanguageText(L"PRVCY", 101)});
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
