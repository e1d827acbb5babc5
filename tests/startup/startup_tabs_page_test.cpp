// The processes and services tabs of the Startup Control page driven in the program: helper processes
// listed, closed (a program that still shows a window is ended only when the user says so), ended; a row
// whose process has gone; the processes never ended; the service list of the chosen kind with its details,
// and start, stop, start type, install from a path with blanks, delete and a service deleted meanwhile.
#include "shell/shell_state.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "shell/pages.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "platform/processes.h"
#include "res/resource.h"
#include "startup/startup_entries.h"
#include "startup/startup_page_parts.h"
#include "support/child_process.h"
#include "support/modal_dialog.h"
#include "support/launch_recorder.h"
#include "support/program_fixture.h"
#include "support/service_fixture.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <deque>

using namespace nv;
using nvtest::PumpUntil;

namespace {

HWND Control(int id) {
    return GetDlgItem(Host().mainWindow, id);
}

std::wstring Cell(HWND list, int row, int column) {
    wchar_t text[2100] = L"";
    ListView_GetItemText(list, row, column, text, 2100);
    return text;
}

int RowWith(HWND list, int column, const std::wstring &text) {
    for (int i = 0, n = ListView_GetItemCount(list); i < n; ++i)
        if (Cell(list, i, column) == text) return i;
    return -1;
}

struct Helper : nvtest::ChildProcess {
    explicit Helper(const std::wstring &mode) : ChildProcess(mode) {}
    bool HasWindow() const {
        for (HWND w = FindWindowW(L"NorvaneTestChild", nullptr); w;
             w = FindWindowExW(nullptr, w, L"NorvaneTestChild", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == pi.dwProcessId) return true;
        }
        return false;
    }
    DWORD ExitCode(DWORD waitMs) const {
        if (WaitForSingleObject(pi.hProcess, waitMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
};

using nvtest::RemoveService;

class StartupTabsTest : public nvtest::ProgramTest {
protected:
    void TearDown() override {
        SetAskHook({});
        SetOpenFileHook({});
        if (window_) {
            PumpUntil([] { return Idle(); }, 20000);
            Dispose();
        }
    }
    static bool Idle() {
        return startup::ProcessesScanState().load() == ScanStates::Idle &&
               startup::ServicesScanState().load() == ScanStates::Idle;
    }
    // Starts the program with the settings, answers yes/no questions from `answers_` (yes when it runs out)
    // and keeps every text asked or told.
    void StartWith(const std::wstring &ini) {
        Prepare(nullptr);
        nvtest::WriteBytes(folder_ + L"\\norvane.ini", Utf16(ini));
        Launch();
        SetAskHook([this](const std::wstring &text, const std::wstring &caption, UINT type) {
            asked_.push_back(text);
            captions_.push_back(caption);
            if ((type & MB_TYPEMASK) != MB_YESNO) return IDOK;
            if (answers_.empty()) return IDYES;
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    }
    void ShowTab(int tab) {
        PageSwitch(StartupPage);
        HWND tabs = Control(IDC_STARTUP_TABS);
        TabCtrl_SetCurSel(tabs, tab);
        NMHDR header{tabs, IDC_STARTUP_TABS, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(window_, WM_NOTIFY, IDC_STARTUP_TABS, reinterpret_cast<LPARAM>(&header));
        WaitIdle();
    }
    void WaitIdle() {
        PumpUntil([] { return false; }, 50);
        ASSERT_TRUE(PumpUntil([] { return Idle(); }));
        PumpUntil([] { return false; }, 50);
    }
    void Command(int id) {
        asked_.clear();
        captions_.clear();
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        WaitIdle();
    }
    void Select(int listId, int row) {
        HWND list = Control(listId);
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        if (row >= 0) ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // The main window's header click: it sorts any list by the clicked column, each click flipping the
    // direction shared by all lists.
    void SortBy(int listId, int column) {
        HWND list = Control(listId);
        NMLISTVIEW click{};
        click.hdr = {list, static_cast<UINT_PTR>(listId), static_cast<UINT>(LVN_COLUMNCLICK)};
        click.iItem = -1;
        click.iSubItem = column;
        SendMessageW(window_, WM_NOTIFY, listId, reinterpret_cast<LPARAM>(&click));
    }
    // The list is read again (its rows in the order they were filled), then sorted by the column until the
    // row showing `text` in `keyColumn` is at another place than where it was filled (a second click sorts
    // the other way): a tab that found its data by the row's place would take another row's. Its place then,
    // or -1.
    int SortMovingRow(int listId, int refreshCommand, int column, int keyColumn, const std::wstring &text) {
        Command(refreshCommand);
        HWND list = Control(listId);
        const int filled = RowWith(list, keyColumn, text);
        if (filled < 0) return -1;
        for (int click = 0; click < 2; ++click) {
            SortBy(listId, column);
            if (const int now = RowWith(list, keyColumn, text); now != filled) return now;
        }
        return -1;
    }
    bool SelectProcess(DWORD id) {
        const int row = RowWith(Control(IDC_PROCESS_LIST), 0, std::to_wstring(id));
        Select(IDC_PROCESS_LIST, row);
        return row >= 0;
    }
    std::vector<std::wstring> asked_, captions_;
    std::deque<int> answers_;
};

std::wstring Text(int key) {
    return LanguageText(L"STRT", key);
}

// ---- processes ----

TEST_F(StartupTabsTest, ProcessesAreListedClosedAndEnded) {
    Helper closes(L"close"), ignores(L"ignore"), asksToSave(L"ask-save"), windowless(L"print-hang");
    for (const Helper *helper : {&closes, &ignores, &asksToSave})
        ASSERT_TRUE(PumpUntil([helper] { return helper->HasWindow(); }, 20000));
    StartWith(L"");
    ShowTab(startup::ProcessesTab);
    HWND list = Control(IDC_PROCESS_LIST);
    wchar_t title[200] = L"";
    GetWindowTextW(Control(IDC_PROCESS_GROUP), title, 200);
    EXPECT_EQ(std::wstring(title), Text(87));
    EXPECT_TRUE(IsWindowVisible(Control(IDC_PROCESS_GROUP)));
    const int rows = ListView_GetItemCount(list);
    ASSERT_GT(rows, 4);
    EXPECT_EQ(RowWith(list, 1, L"svchost.exe"), -1) << "service hosts are never listed";
    for (const Helper *helper : {&closes, &ignores, &asksToSave, &windowless}) {
        const int row = RowWith(list, 0, std::to_wstring(helper->pi.dwProcessId));
        ASSERT_GE(row, 0);
        EXPECT_EQ(Cell(list, row, 1), L"child_program.exe");
        EXPECT_EQ(Cell(list, row, 4), L"Norvane test child");
        EXPECT_EQ(Cell(list, row, 5), L"Fixture Works");
        EXPECT_NE(Cell(list, row, 3).find(L"child_program.exe"), std::wstring::npos);
    }
    EXPECT_NE(nvtest::StatusText(1).find(L" in " + std::to_wstring(rows) + L" processes"), std::wstring::npos)
        << nvtest::StatusText(1);

    const struct {
        const char *label;
        const Helper &helper;
        int command;
        std::deque<int> answers; // the question, then (when asked) whether to end a program still showing a window
        size_t asked;
        DWORD exitCode;
    } cases[] = {
        {"closes when asked", closes, IDC_PROCESS_CLOSE, {IDYES}, 1, 0},
        {"ignores the request: the user keeps it", ignores, IDC_PROCESS_CLOSE, {IDYES, IDNO}, 2, STILL_ACTIVE},
        {"the user says no to the question", ignores, IDC_PROCESS_END, {IDNO}, 1, STILL_ACTIVE},
        {"asks to save: the user ends it", asksToSave, IDC_PROCESS_CLOSE, {IDYES, IDYES}, 2, 0},
        {"ended at once", windowless, IDC_PROCESS_END, {IDYES}, 1, 1},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(SelectProcess(c.helper.pi.dwProcessId)) << c.label;
        answers_ = c.answers;
        Command(c.command);
        ASSERT_EQ(asked_.size(), c.asked) << c.label;
        EXPECT_EQ(asked_[0], Text(c.command == IDC_PROCESS_END ? 96 : 97) + L" child_program.exe " + Text(98))
            << c.label;
        if (c.asked > 1) {
            EXPECT_EQ(asked_[1], FormatText(Text(32000), {std::wstring(L"child_program.exe")})) << c.label;
        }
        EXPECT_EQ(c.helper.ExitCode(c.exitCode == STILL_ACTIVE ? 200 : 5000), c.exitCode) << c.label;
        const bool listed = RowWith(list, 0, std::to_wstring(c.helper.pi.dwProcessId)) >= 0;
        EXPECT_EQ(listed, c.exitCode == STILL_ACTIVE) << c.label << ": the list was read again";
    }
}

// A row whose process has ended is not acted on: the user is told and the list read again. System
// processes and this program are refused before any question.
TEST_F(StartupTabsTest, GoneAndProtectedProcessesAreNotEnded) {
    Helper helper(L"print-hang");
    StartWith(L"");
    ShowTab(startup::ProcessesTab);
    HWND list = Control(IDC_PROCESS_LIST);
    ASSERT_TRUE(SelectProcess(helper.pi.dwProcessId));
    TerminateProcess(helper.pi.hProcess, 7);
    WaitForSingleObject(helper.pi.hProcess, 5000);
    Command(IDC_PROCESS_END);
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[1], FormatText(Text(32002), {std::wstring(L"child_program.exe")}));
    EXPECT_EQ(helper.ExitCode(0), 7u) << "ended by the test, not by the tab";
    EXPECT_EQ(RowWith(list, 0, std::to_wstring(helper.pi.dwProcessId)), -1);

    const struct {
        const char *label;
        int row;
        std::wstring name;
    } protectedRows[] = {
        {"the service manager", RowWith(list, 1, L"services.exe"), L"services.exe"},
        {"this program", RowWith(list, 0, std::to_wstring(GetCurrentProcessId())), L""},
    };
    for (const auto &p : protectedRows) {
        ASSERT_GE(p.row, 0) << p.label;
        const std::wstring id = Cell(list, p.row, 0), name = Cell(list, p.row, 1);
        Select(IDC_PROCESS_LIST, p.row);
        Command(IDC_PROCESS_END);
        ASSERT_EQ(asked_.size(), 1u) << p.label;
        EXPECT_EQ(asked_[0], FormatText(Text(32001), {name})) << p.label;
        EXPECT_GE(RowWith(list, 0, id), 0) << p.label << " still runs";
    }
    Select(IDC_PROCESS_LIST, -1);
    Command(IDC_PROCESS_CLOSE);
    EXPECT_EQ(asked_, std::vector<std::wstring>{Text(94)});
    // The row commands of the context menu.
    nvtest::LaunchRecorder launched;
    Select(IDC_PROCESS_LIST, RowWith(list, 1, L"services.exe"));
    Command(IDM_PROCESS_WEB_SEARCH);
    Command(IDM_PROCESS_PROPERTIES);
    ASSERT_EQ(launched.launched.size(), 2u);
    EXPECT_EQ(launched.launched[0].file, WebSearchTermAddress(L"services.exe"));
    EXPECT_EQ(launched.launched[1].verb, L"properties");
    EXPECT_NE(launched.launched[1].file.find(L"services.exe"), std::wstring::npos);
}

// Sorted by a column the way the main window sorts, every command of the tab acts on the row the user
// selected: the question names it, End ends it, Properties and the web search take its program.
TEST_F(StartupTabsTest, ProcessesActOnTheSelectedRowAfterAColumnSort) {
    Helper helper(L"print-hang");
    StartWith(L"");
    ShowTab(startup::ProcessesTab);
    HWND list = Control(IDC_PROCESS_LIST);
    const std::wstring helperId = std::to_wstring(helper.pi.dwProcessId);
    ASSERT_GE(RowWith(list, 0, helperId), 0);
    nvtest::LaunchRecorder launched;
    const struct {
        const char *label;
        int sortColumn;
        int keyColumn; // the row chosen by the text of this column
        std::wstring key;
        int command;
        std::wstring asked;    // the question or message; empty: none
        std::wstring launched; // the start recorded, as a part of the file started; empty: none
    } cases[] = {
        {"properties, by name", 1, 1, L"services.exe", IDM_PROCESS_PROPERTIES, L"", L"services.exe"},
        {"web search, by path", 3, 1, L"services.exe", IDM_PROCESS_WEB_SEARCH, L"",
         WebSearchTermAddress(L"services.exe")},
        {"a protected row, by name", 1, 1, L"services.exe", IDC_PROCESS_END,
         FormatText(Text(32001), {std::wstring(L"services.exe")}), L""},
        {"end, by path", 3, 0, helperId, IDC_PROCESS_END, Text(96) + L" child_program.exe " + Text(98), L""},
    };
    for (const auto &c : cases) {
        const int row = SortMovingRow(IDC_PROCESS_LIST, IDC_PROCESS_REFRESH, c.sortColumn, c.keyColumn, c.key);
        ASSERT_GE(row, 0) << c.label << ": the sort moved the row";
        Select(IDC_PROCESS_LIST, row);
        const std::wstring id = Cell(list, row, 0);
        launched.launched.clear();
        answers_ = {IDYES};
        Command(c.command);
        if (c.asked.empty())
            EXPECT_TRUE(asked_.empty()) << c.label;
        else
            EXPECT_EQ(asked_, std::vector<std::wstring>{c.asked}) << c.label;
        if (c.launched.empty()) {
            EXPECT_TRUE(launched.launched.empty()) << c.label;
        } else {
            ASSERT_EQ(launched.launched.size(), 1u) << c.label;
            EXPECT_NE(launched.launched[0].file.find(c.launched), std::wstring::npos)
                << c.label << ": " << std::string(launched.launched[0].file.begin(), launched.launched[0].file.end());
        }
        if (c.command == IDC_PROCESS_END && c.key == helperId) {
            EXPECT_EQ(helper.ExitCode(5000), 1u) << c.label << ": the selected process was ended";
        } else {
            EXPECT_GE(RowWith(list, 0, id), 0) << c.label << ": nothing was ended";
        }
    }
}

// Run elevated, the tab lists other sessions' processes too (another user's, the services'): their rows
// show the account and session, and ending one asks with its user named. Under Wine every process shares
// one session, so the test names another session as the program's own.
TEST_F(StartupTabsTest, AnotherSessionsProcessIsMarkedAndEndedOnlyWhenTheUserSaysSo) {
    Helper helper(L"print-hang");
    const DWORD own = OwnSessionId();
    ASSERT_NE(own, static_cast<DWORD>(-1));
    StartWith(L"");
    SetOwnSessionIdForTests(own + 1);
    ShowTab(startup::ProcessesTab);
    SetOwnSessionIdForTests(static_cast<DWORD>(-1));
    HWND list = Control(IDC_PROCESS_LIST);
    const std::wstring helperId = std::to_wstring(helper.pi.dwProcessId);
    const int row = RowWith(list, 0, helperId);
    ASSERT_GE(row, 0);
    const std::wstring user = ProcessUserName(helper.pi.dwProcessId);
    EXPECT_FALSE(user.empty()) << "the account of a process of this user can be read";
    EXPECT_EQ(Cell(list, row, 6), FormatText(Text(32013), {user, static_cast<long long>(own)}));
    const std::wstring question = FormatText(Text(32011), {std::wstring(L"child_program.exe"),
                                                           static_cast<long long>(own), user}) +
                                  L"\n" + Text(96) + L" child_program.exe " + Text(98);
    Select(IDC_PROCESS_LIST, row);
    answers_ = {IDNO};
    Command(IDC_PROCESS_END);
    EXPECT_EQ(asked_, std::vector<std::wstring>{question});
    EXPECT_EQ(helper.ExitCode(200), STILL_ACTIVE) << "the user said no";

    // Read again as the program's own session, the row carries no mark and the question is the usual one.
    Command(IDC_PROCESS_REFRESH);
    const int again = RowWith(list, 0, helperId);
    ASSERT_GE(again, 0);
    EXPECT_EQ(Cell(list, again, 6), L"");
    Select(IDC_PROCESS_LIST, again);
    answers_ = {IDYES};
    Command(IDC_PROCESS_END);
    EXPECT_EQ(asked_, std::vector<std::wstring>{Text(96) + L" child_program.exe " + Text(98)});
    EXPECT_EQ(helper.ExitCode(5000), 1u);
}

// ---- services ----

TEST_F(StartupTabsTest, ServicesOfTheChosenKindAreListedAndChanged) {
    const std::wstring name = L"NvTestTabService";
    const std::wstring command = L"\"" + nvtest::TestBinFolder() + L"\\test_service.exe\"";
    ASSERT_TRUE(nvtest::CreateTestService(name, command));
    {
        UniqueService manager = nvtest::ServiceManager();
        UniqueService service{OpenServiceW(manager.get(), name.c_str(), SERVICE_CHANGE_CONFIG)};
        SERVICE_DESCRIPTIONW description{const_cast<wchar_t *>(L"Serves the tests")};
        ASSERT_TRUE(ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION, &description));
    }
    StartWith(L"[OPTIONS]\r\nServices=3\r\n");
    ShowTab(startup::ServicesTab);
    HWND list = Control(IDC_SERVICES_LIST);
    wchar_t title[200] = L"";
    GetWindowTextW(Control(IDC_SERVICES_GROUP), title, 200);
    EXPECT_EQ(std::wstring(title), Text(104));
    auto row = [&] { return RowWith(list, 1, name); };
    ASSERT_GE(row(), 0);
    EXPECT_EQ(Cell(list, row(), 0), L"0");
    EXPECT_EQ(Cell(list, row(), 3), Text(106));
    EXPECT_EQ(Cell(list, row(), 4), Text(115));
    EXPECT_EQ(Cell(list, row(), 5), L"Serves the tests");
    EXPECT_EQ(Cell(list, row(), 6), command);
    Select(IDC_SERVICES_LIST, row());
    wchar_t summary[400] = L"";
    GetWindowTextW(Control(IDC_SERVICES_SUMMARY), summary, 400);
    EXPECT_EQ(std::wstring(summary), L"0 [ " + name + L" ] " + name + L" " + Text(106) + L" " + Text(115));

    const struct {
        int command;
        int question, told;
        int stateText, startTypeText; // afterwards; 0: not listed
    } steps[] = {
        {IDC_SERVICES_START, 120, 138, 109, 115},   {IDC_SERVICES_STOP, 122, 143, 106, 115},
        {IDC_SERVICES_STOP, 122, 141, 106, 115},    {IDC_SERVICES_DISABLED, 145, 0, 106, 116},
        {IDC_SERVICES_AUTOMATIC, 145, 0, 106, 113}, {IDC_SERVICES_DELETE, 124, 128, 0, 0},
    };
    for (const auto &step : steps) {
        Select(IDC_SERVICES_LIST, row());
        Command(step.command);
        ASSERT_GE(asked_.size(), 1u) << step.command;
        EXPECT_EQ(asked_[0], Text(step.question) + L" " + name + L" " + Text(step.question + 1)) << step.command;
        if (step.told) {
            ASSERT_EQ(asked_.size(), 2u) << step.command;
            EXPECT_EQ(asked_[1], Text(step.told)) << step.command;
        } else {
            EXPECT_EQ(asked_.size(), 1u) << step.command;
        }
        if (!step.stateText) {
            EXPECT_EQ(row(), -1) << step.command;
            continue;
        }
        ASSERT_GE(row(), 0) << step.command;
        EXPECT_EQ(Cell(list, row(), 3), Text(step.stateText)) << step.command;
        EXPECT_EQ(Cell(list, row(), 4), Text(step.startTypeText)) << step.command;
    }
    Select(IDC_SERVICES_LIST, -1);
    Command(IDC_SERVICES_START);
    EXPECT_EQ(asked_, std::vector<std::wstring>{Text(119)});
}

// Sorted by a column the way the main window sorts, the services tab acts on the service the user selected:
// its details, the question, the start type and the deletion are all of that service, the other untouched.
TEST_F(StartupTabsTest, ServicesActOnTheSelectedRowAfterAColumnSort) {
    const std::wstring command = L"\"" + nvtest::TestBinFolder() + L"\\test_service.exe\"";
    const std::wstring names[] = {L"NvSortTestA", L"NvSortTestB"};
    for (const std::wstring &name : names)
        ASSERT_TRUE(nvtest::CreateTestService(name, command));
    StartWith(L"[OPTIONS]\r\nServices=3\r\n");
    ShowTab(startup::ServicesTab);
    HWND list = Control(IDC_SERVICES_LIST);
    auto startType = [](const std::wstring &name) -> DWORD {
        UniqueService manager = nvtest::ServiceManager();
        UniqueService service{OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_CONFIG)};
        if (!service) return static_cast<DWORD>(-1); // gone
        union {
            QUERY_SERVICE_CONFIGW config;
            BYTE bytes[8192];
        } buffer{};
        DWORD needed = 0;
        return QueryServiceConfigW(service.get(), &buffer.config, sizeof(buffer), &needed) ? buffer.config.dwStartType
                                                                                             : static_cast<DWORD>(-2);
    };
    const struct {
        const char *label;
        int sortColumn;
        int acted; // on names[acted]; the other stays as it was
        int command;
        int question;
        DWORD startType; // of the acted-on service afterwards; -1: deleted
    } cases[] = {
        {"disabled, by name", 1, 1, IDC_SERVICES_DISABLED, 145, SERVICE_DISABLED},
        {"automatic, by shown name", 2, 0, IDC_SERVICES_AUTOMATIC, 145, SERVICE_AUTO_START},
        {"deleted, by name", 1, 1, IDC_SERVICES_DELETE, 124, static_cast<DWORD>(-1)},
    };
    for (const auto &c : cases) {
        const std::wstring &name = names[c.acted], &other = names[1 - c.acted];
        const DWORD otherType = startType(other);
        const int row = SortMovingRow(IDC_SERVICES_LIST, IDC_SERVICES_REFRESH, c.sortColumn, 1, name);
        ASSERT_GE(row, 0) << c.label << ": the sort moved the row";
        Select(IDC_SERVICES_LIST, row);
        EXPECT_NE(nvtest::WindowText(Control(IDC_SERVICES_SUMMARY)).find(L"[ " + name + L" ]"), std::wstring::npos)
            << c.label << ": the details are the selected service's";
        EXPECT_EQ(nvtest::WindowText(Control(IDC_SERVICES_PATH)), command) << c.label;
        Command(c.command);
        ASSERT_GE(asked_.size(), 1u) << c.label;
        EXPECT_EQ(asked_[0], Text(c.question) + L" " + name + L" " + Text(c.question + 1)) << c.label;
        EXPECT_EQ(startType(name), c.startType) << c.label;
        EXPECT_EQ(startType(other), otherType) << c.label << ": the other service is untouched";
        EXPECT_EQ(RowWith(list, 1, name) >= 0, c.startType != static_cast<DWORD>(-1)) << c.label;
    }
    for (const std::wstring &name : names)
        RemoveService(name);
}

// Install takes the chosen program from a folder with blanks (quoted in the service's record); a service
// deleted after the list was read gives a message and the list is read again.
TEST_F(StartupTabsTest, InstallFromAPathWithBlanksAndAServiceDeletedMeanwhile) {
    const std::wstring folder = nvtest::ScratchFolder(L"tab svc dir");
    const std::wstring program = folder + L"\\nvtabagent.exe";
    ASSERT_TRUE(CopyFileW((nvtest::TestBinFolder() + L"\\test_service.exe").c_str(), program.c_str(), FALSE));
    RemoveService(L"nvtabagent.exe");
    StartWith(L"");
    ShowTab(startup::ServicesTab);
    SetOpenFileHook([&](OPENFILENAMEW &request) {
        wcsncpy(request.lpstrFile, program.c_str(), request.nMaxFile - 1);
        return true;
    });
    Command(IDC_SERVICES_INSTALL);
    EXPECT_EQ(asked_, std::vector<std::wstring>{Text(132)});
    EXPECT_EQ(captions_, std::vector<std::wstring>{Text(126)});
    HWND list = Control(IDC_SERVICES_LIST);
    const int row = RowWith(list, 1, L"nvtabagent.exe");
    ASSERT_GE(row, 0);
    EXPECT_EQ(Cell(list, row, 6), L"\"" + program + L"\"");
    nvtest::LaunchRecorder launched;
    Select(IDC_SERVICES_LIST, row);
    Command(IDM_SERVICES_WEB_SEARCH);
    ASSERT_EQ(launched.launched.size(), 1u);
    EXPECT_EQ(launched.launched[0].file, WebSearchTermAddress(L"nvtabagent.exe nvtabagent.exe nvtabagent.exe"));

    RemoveService(L"nvtabagent.exe");
    for (int command : {IDC_SERVICES_START, IDC_SERVICES_MANUAL}) {
        Select(IDC_SERVICES_LIST, RowWith(list, 1, L"nvtabagent.exe"));
        if (ListView_GetNextItem(list, -1, LVNI_SELECTED) < 0) break;
        Command(command);
        ASSERT_EQ(asked_.size(), 2u) << command;
        EXPECT_EQ(asked_[1], Text(133)) << command;
        EXPECT_EQ(captions_[1], Text(100)) << command;
    }
    EXPECT_EQ(RowWith(list, 1, L"nvtabagent.exe"), -1) << "the list was read again";
}

} // namespace
