// The scan tab of the Junk Files page driven like a user would, with the whole program in the test process:
// a scan fills the results list with the engine's rows, Stop, remove selected and remove all in each mode
// against the real file system (links into precious folders, a file locked after the scan), the drive
// ticks, and a list of 100,000 rows that keeps the window answering.
#include "shell/shell_state.h"
#include "app/ask.h"
#include "shell/pages.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/workers.h"
#include "app/helpers.h"
#include "junkfiles/junk_page_parts.h"
#include "junkfiles/junk_scan_page.h"
#include "platform/handles.h"
#include "platform/launch.h"
#include "ui/menu_banner.h"
#include "res/resource.h"
#include "ui/list_sort.h"
#include "support/launch_recorder.h"
#include "support/program_fixture.h"
#include "support/tree_fixture.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <shellapi.h>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace nv;
using nv::junk::FileScanState;
using nv::junk::ShortcutScanState;
using nvtest::Exists;
using nvtest::PumpUntil;
using nvtest::ReadBytes;
using nvtest::StatusText;

namespace {

HWND Control(int id) {
    return GetDlgItem(Host().mainWindow, id);
}

std::string DrivesOff() {
    std::string text = "[SCANFILESDRIVES]\r\n";
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        text += std::string(1, letter) + "=0\r\n";
    return text;
}

class JunkScanPageTest : public nvtest::ProgramTest {
protected:
    // Both hooks are emptied first because the lambdas that tests install capture their locals by
    // reference, and those locals are gone once the test body returns. The pump waits up to 20 s
    // for the page to go idle so Dispose never runs while a scan or removal is still busy.
    void TearDown() override {
        junk::SetScanRunner({});
        SetAskHook({});
        if (window_) {
            PumpUntil([] { return !junk::ScanPageBusy(); }, 20000);
            Dispose();
        }
    }
    // SendMessageW is synchronous, so the page's command handler has run by the time this returns.
    // Only work handed to a worker needs pumping afterwards.
    void Command(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Scan through the page and wait for its last message.
    void Scan() {
        Command(IDC_JUNK_SCAN);
        // A failed ASSERT here leaves only this helper, not the test, so the test goes on and
        // reports its own failures.
        ASSERT_TRUE(PumpUntil([] { return !junk::ScanPageBusy(); })) << "the scan ends";
    }
    // Removal uses the same busy flag as a scan, so waiting for ScanPageBusy to clear also waits
    // for the removal worker.
    void RemoveAndWait(int id) {
        Command(id);
        ASSERT_TRUE(PumpUntil([] { return !junk::ScanPageBusy(); })) << "the removal ends";
    }
    // One ticked user junk folder and the junk-folder step on; every drive unticked.
    void UseJunkFolder(const std::wstring &folder) {
        // The tick index of the first user folder follows the built-in ones. With 5 built-in
        // folders, for example, the key written below is "5". The folder entry starts with "1",
        // then the path, then after ">" the label that the first test expects in the list's first
        // column.
        const size_t builtIn = BuiltInJunkFolders().size();
        WriteSettingText(kJunkFolderSection, L"0", (L"1" + folder + L">Test junk").c_str());
        WriteSettingText(kJunkFolderTicks, std::to_wstring(builtIn).c_str(), L"1");
        // CleanDir=1 switches on the junk-folder step, the same step that request.cleanDir turns
        // on when the first test runs the engine directly.
        WriteSettingText(kJunkOptionSection, L"CleanDir", L"1");
    }
    // Each row path must start with below plus one separator, because substr drops below.size() +
    // 1 characters. For example, below "X:\f\junk" turns "X:\f\junk\sub\b.tmp" into "sub\b.tmp". A
    // shorter path would make substr throw.
    std::vector<std::wstring> ListedPaths(const std::wstring &below) {
        std::vector<std::wstring> paths;
        for (const ResultRow &row : junk::ResultRows())
            paths.push_back(row.path.substr(below.size() + 1));
        return paths;
    }
    // The selection is first cleared on every item (index -1). Then each list row whose ResultRows
    // entry has exactly this path is selected, which relies on list row i showing ResultRows()[i].
    // When nothing matches, nothing stays selected.
    void SelectOnly(const std::wstring &path) {
        HWND list = Control(IDC_JUNK_RESULTS);
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        const auto &rows = junk::ResultRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].path == path) ListView_SetItemState(list, static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
    }
};

// Texts longer than the 1100-character buffer come back cut short, which is enough for the paths
// these tests build.
std::wstring ListText(int row, int column) {
    wchar_t text[1100] = L"";
    ListView_GetItemText(Control(IDC_JUNK_RESULTS), row, column, text, 1100);
    return text;
}

// Files in a junk folder (more than one batch of rows), an excluded subfolder, and folders: the list shows
// exactly what the engine finds, in its order, with its texts.
TEST_F(JunkScanPageTest, ScanFillsTheListWithExactlyTheEngineRows) {
    Start(DrivesOff());
    const std::wstring folder = nvtest::ScratchFolder(L"page_scan_rows");
    nvtest::MakeTree(folder, {L"junk\\f0\\", L"junk\\f1\\", L"junk\\f2\\", L"junk\\f3\\", L"junk\\f4\\", L"junk\\f5\\",
                              L"junk\\f6\\"});
    // File i holds i bytes and goes into subfolder f(i % 7), so file0 is empty and every size
    // differs. The 700 files also arrive in more than one batch of rows.
    for (int i = 0; i < 700; ++i)
        nvtest::WriteBytes(folder + L"\\junk\\f" + std::to_wstring(i % 7) + L"\\file" + std::to_wstring(i) + L".tmp",
                           std::string(static_cast<size_t>(i), 'x'));
    nvtest::MakeTree(folder, {L"junk\\keepme\\mine.doc", L"junk\\empty\\", L"junk\\z.log"});
    UseJunkFolder(folder + L"\\junk");
    // The exclusion entry names keepme. The loop after the scan checks that no listed path
    // contains it.
    WriteSettingText(kExclusionSection, L"0", L"1keepme>mine");
    PageSwitch(JunkFilesPage);
    Scan();

    // The engine is run again here, directly, with a request built from the same settings the page
    // read. Rows are gathered in the order the sink receives them, so the comparison is against
    // the engine's own output and order.
    JunkScanRequest request;
    request.cleanDir = true;
    request.junkFolders = LoadJunkFolders();
    request.exclusions = ReadRuleSection(kExclusionSection);
    // The run starts in Running, the state the page's own scan is in while its worker runs.
    ScanState state{ScanStates::Running};
    std::vector<ResultRow> engine;
    JunkScanSink sink;
    sink.rows = [&](std::vector<ResultRow> &&rows) { engine.insert(engine.end(), rows.begin(), rows.end()); };
    const JunkScanTotals totals = RunJunkScan(request, state, sink);

    const std::vector<ResultRow> &shown = junk::ResultRows();
    ASSERT_EQ(shown.size(), engine.size());
    // The count is more than 700 because the f0 to f6 folders, the empty folder and z.log are
    // listed as well as the 700 files.
    EXPECT_GT(shown.size(), 700u);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].path, engine[i].path) << i;
        EXPECT_EQ(shown[i].label, engine[i].label) << i;
        EXPECT_EQ(shown[i].size, engine[i].size) << i;
        EXPECT_EQ(shown[i].isFolder, engine[i].isFolder) << i;
    }
    for (const ResultRow &row : shown)
        EXPECT_EQ(row.path.find(L"keepme"), std::wstring::npos)
            << "excluded: " << std::string(row.path.begin(), row.path.end());
    EXPECT_EQ(ListView_GetItemCount(Control(IDC_JUNK_RESULTS)), static_cast<int>(shown.size()));
    EXPECT_EQ(ListText(0, 3), shown[0].path);
    EXPECT_EQ(ListText(0, 0), L"Test junk");
    // The size column is checked on the last row, or on row 0 when the last row is a folder.
    const size_t lastFile = shown.back().isFolder ? 0 : shown.size() - 1;
    EXPECT_EQ(ListText(static_cast<int>(lastFile), 1), FormatSize(shown[lastFile].size));
    // Status part 1 formats the engine's byte total through FormatSize and its row count, so page
    // and engine must agree on both totals.
    EXPECT_EQ(StatusText(1), FormatText(LanguageText(L"FILE", 91),
                                        {std::wstring(FormatSize(totals.bytes)), static_cast<long long>(totals.rows)}));
    EXPECT_EQ(StatusText(0), LanguageText(L"FILE", 93));
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_JUNK_REMOVE_ALL)));
    EXPECT_TRUE(IsWindowVisible(Control(IDC_JUNK_SCAN)));
    EXPECT_FALSE(IsWindowVisible(Control(IDC_JUNK_STOP)));
    // After a scan that found rows, the page selects the first one.
    EXPECT_EQ(ListView_GetNextItem(Control(IDC_JUNK_RESULTS), -1, LVNI_SELECTED), 0) << "first row selected";
    EXPECT_EQ(FileScanState().load(), ScanStates::Idle);

    // A column click sorts the rows themselves: ascending, then descending, every row still whole.
    for (const bool descending : {false, true}) {
        // The header fields are the list window, its id and LVN_COLUMNCLICK. iSubItem 1 is the
        // size column. The first click is expected to sort ascending and the second descending.
        NMLISTVIEW click{{Control(IDC_JUNK_RESULTS), IDC_JUNK_RESULTS, LVN_COLUMNCLICK}};
        click.iItem = -1;
        click.iSubItem = 1;
        SendMessageW(window_, WM_NOTIFY, IDC_JUNK_RESULTS, reinterpret_cast<LPARAM>(&click));
        const int count = static_cast<int>(junk::ResultRows().size());
        ASSERT_EQ(count, static_cast<int>(engine.size()));
        for (int i = 1; i < count; ++i) {
            const int order = CompareSortTexts(ListText(i - 1, 1), ListText(i, 1));
            EXPECT_TRUE(descending ? order >= 0 : order <= 0) << "row " << i << (descending ? " descending" : "");
            // The loop stops at the first failure so an unsorted list reports one row, not
            // thousands.
            if (::testing::Test::HasFailure()) break;
        }
        // Every 97th row's shown path must still equal ResultRows()[i].path, which shows that the
        // stored rows were reordered together with what the list displays.
        for (int i = 0; i < count; i += 97)
            EXPECT_EQ(ListText(i, 3), junk::ResultRows()[i].path) << i;
    }
}

// With nothing to scan the list stays empty and disabled, and the buttons stay off.
TEST_F(JunkScanPageTest, NothingTickedEndsWithNoJunkFound) {
    // DrivesOff and no junk folder settings leave the scan with nothing to look at.
    Start(DrivesOff());
    PageSwitch(JunkFilesPage);
    Scan();
    EXPECT_TRUE(junk::ResultRows().empty());
    EXPECT_EQ(StatusText(1), LanguageText(L"FILE", 92));
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_JUNK_RESULTS)));
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_JUNK_REMOVE_ALL)));
    // Part 1 of the status bar must be emptied when another page is shown.
    PageSwitch(RegistryPage);
    EXPECT_EQ(StatusText(1), L"") << "the page shown next leaves no junk text behind";
}

// A worker that fails ends as a failure, never as "nothing found", and the page is free again.
TEST_F(JunkScanPageTest, AFailedScanSaysSoAndFreesThePage) {
    Start(DrivesOff());
    // The runner delivers one row and then throws, so the page must catch the worker's exception,
    // report text 119 and return the scan state to Idle.
    junk::SetScanRunner([](const JunkScanRequest &, ScanState &, const JunkScanSink &sink) -> JunkScanTotals {
        sink.rows({ResultRow{L"*.tmp", L"D:\\x\\a.tmp", false, false, 10, {}}});
        throw std::runtime_error("disk gone");
    });
    PageSwitch(JunkFilesPage);
    Scan();
    EXPECT_EQ(StatusText(1), LanguageText(L"FILE", 119));
    EXPECT_EQ(junk::ResultRows().size(), 1u) << "what was found before the failure stays listed";
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_JUNK_SCAN)));
    EXPECT_EQ(FileScanState().load(), ScanStates::Idle);
}

// Closing the program while a scan runs: the scan is asked to stop and its worker has ended before the
// window is gone.
TEST_F(JunkScanPageTest, ClosingDuringAScanWaitsForTheWorker) {
    Start(DrivesOff());
    std::atomic<bool> ended{false};
    // The runner ignores everything until a stop is requested, then stays busy 300 ms more and
    // sends one late row. ended is set only if Close waited for it to finish.
    junk::SetScanRunner([&](const JunkScanRequest &, ScanState &state, const JunkScanSink &sink) {
        while (state.load() != ScanStates::StopRequested)
            Sleep(5);
        Sleep(300); // still busy for a while after the stop request
        sink.rows({ResultRow{L"*.tmp", L"D:\\x\\late.tmp", false, false, 1, {}}});
        ended = true;
        return JunkScanTotals{1, 1, true};
    });
    PageSwitch(JunkFilesPage);
    Command(IDC_JUNK_SCAN);
    // The state is Running as soon as the command returns, before the worker has done anything.
    ASSERT_EQ(FileScanState().load(), ScanStates::Running);
    Close();
    EXPECT_TRUE(ended) << "the worker ended before the program did";
    EXPECT_EQ(RunningWorkers(), 0);
}

// Remove selected on a folder row takes the rows listed below it and nothing that appeared since; the
// folder row stays while the folder still holds something.
TEST_F(JunkScanPageTest, AFolderRowTakesOnlyTheRowsListedBelowIt) {
    Start(DrivesOff());
    const std::wstring folder = nvtest::ScratchFolder(L"page_folder_row");
    // The scan lists five rows: sub, sub\a.tmp, sub\inner, sub\inner\b.tmp and other.tmp.
    nvtest::MakeTree(folder, {L"junk\\sub\\a.tmp", L"junk\\sub\\inner\\b.tmp", L"junk\\other.tmp"});
    UseJunkFolder(folder + L"\\junk");
    // Remove mode 2 is the mode the removal test calls page_delete. Confirm 0 removes without
    // asking, so no ask hook is needed.
    WriteSettingInt(kJunkOptionSection, L"Remove", 2);
    WriteSettingText(kJunkOptionSection, L"Confirm", L"0");
    PageSwitch(JunkFilesPage);
    Scan();
    ASSERT_EQ(junk::ResultRows().size(), 5u);
    // late.tmp appears after the scan, so it is not listed and must survive. Because it survives,
    // the sub folder row stays.
    nvtest::MakeTree(folder, {L"junk\\sub\\late.tmp"});
    SelectOnly(folder + L"\\junk\\sub");
    RemoveAndWait(IDC_JUNK_REMOVE_SELECTED);
    std::vector<std::wstring> listed = ListedPaths(folder + L"\\junk");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"other.tmp", L"sub"}));
    EXPECT_TRUE(Exists(folder + L"\\junk\\sub\\late.tmp"));
    EXPECT_FALSE(Exists(folder + L"\\junk\\sub\\inner"));
    EXPECT_TRUE(Exists(folder + L"\\junk\\other.tmp"));
    // Text 117 reports how many rows stayed; here that is 1, the sub row.
    EXPECT_EQ(StatusText(1), FormatText(LanguageText(L"FILE", 117), {1LL}));
}

// Stop: the worker sees the request at its next polling point; the rows found so far stay.
TEST_F(JunkScanPageTest, StopKeepsTheRowsFoundSoFar) {
    Start(DrivesOff());
    std::atomic<bool> sawStop{false};
    // The runner shows one 2048-byte row, then polls every 5 ms for a stop request for up to 20 s.
    // It returns totals of 2048 bytes and 1 row either way.
    junk::SetScanRunner([&](const JunkScanRequest &, ScanState &state, const JunkScanSink &sink) {
        sink.begin(3);
        sink.rows({ResultRow{L"*.tmp", L"D:\\x\\a.tmp", false, false, 2048, {}}});
        const ULONGLONG deadline = GetTickCount64() + 20000;
        while (state.load() != ScanStates::StopRequested && GetTickCount64() < deadline)
            Sleep(5);
        sawStop = state.load() == ScanStates::StopRequested;
        return JunkScanTotals{2048, 1, true};
    });
    PageSwitch(JunkFilesPage);
    Command(IDC_JUNK_SCAN);
    ASSERT_TRUE(PumpUntil([] { return junk::ResultRows().size() == 1; }));
    EXPECT_TRUE(IsWindowVisible(Control(IDC_JUNK_STOP)));
    EXPECT_FALSE(IsWindowVisible(Control(IDC_JUNK_SCAN)));
    EXPECT_TRUE(IsWindowVisible(Control(IDC_JUNK_PROGRESS)));
    // The scan state is still Running afterwards, meaning the second click neither restarted nor
    // reset the scan.
    Command(IDC_JUNK_SCAN); // a second scan is refused while one runs
    EXPECT_EQ(FileScanState().load(), ScanStates::Running);
    Command(IDC_JUNK_STOP);
    EXPECT_TRUE(IsWindowVisible(Control(IDC_JUNK_SCAN)));
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_JUNK_SCAN))) << "until the stopped worker has ended";
    ASSERT_TRUE(PumpUntil([] { return !junk::ScanPageBusy(); }));
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_JUNK_SCAN)));
    EXPECT_FALSE(IsWindowVisible(Control(IDC_JUNK_PROGRESS)));
    EXPECT_EQ(junk::ResultRows().size(), 1u);
    // The totals returned by the runner are formatted here: 2048 bytes gives "2.0 KB", with 1 row.
    EXPECT_EQ(StatusText(1), FormatText(LanguageText(L"FILE", 95), {std::wstring(L"2.0 KB"), 1LL}));
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_JUNK_REMOVE_SELECTED)));
}

LONGLONG RecycleBinItems() {
    // cbSize must be set before the query. The count is for the Recycle Bin of drive D:, and the
    // tests compare it before and after a removal.
    SHQUERYRBINFO info{sizeof(info)};
    EXPECT_EQ(SHQueryRecycleBinW(L"D:\\", &info), S_OK);
    return info.i64NumItems;
}

void ExpectPreciousIntact(const std::wstring &fixture, const std::string &caseName) {
    EXPECT_EQ(ReadBytes(fixture + L"\\precious\\keep1.tmp"), "precious one\n") << caseName;
    // keep2.tmp's content includes the case name, so each mode's fixture is checked against its
    // own text.
    EXPECT_EQ(ReadBytes(fixture + L"\\precious\\sub\\keep2.tmp"), "precious two " + caseName + "\n") << caseName;
    EXPECT_EQ(ReadBytes(fixture + L"\\precious\\sub\\data.bin").size(), 4096u) << caseName;
    EXPECT_TRUE(Exists(fixture + L"\\junk\\tolink")) << caseName;
}

// The junk folder of the link fixture in each removal mode: remove selected takes only the chosen row; remove
// all then takes what it can, keeps the rows of folders that hold links and of a file locked since the scan,
// and says how many stayed. Nothing behind a link is touched.
TEST_F(JunkScanPageTest, RemovalInEachModeKeepsWhatCouldNotGo) {
    const struct Row {
        const char *caseName;
        int mode;
        // In recycle mode two items reach the bin: a.tmp from remove selected, and sub\b.tmp from
        // remove all. c.tmp is locked, and the folders hold links.
        LONGLONG recycled; // items that reach the Recycle Bin
    } rows[] = {{"page_recycle", 1, 2}, {"page_delete", 2, 0}, {"page_move", 3, 0}};
    Start(DrivesOff());
    PageSwitch(JunkFilesPage);
    std::vector<std::wstring> asked;
    // The hook records every question asked and returns whatever answer currently holds, so each
    // step below sets answer before it clicks.
    int answer = IDNO;
    SetAskHook([&](const std::wstring &text, const std::wstring &, UINT) {
        asked.push_back(text);
        return answer;
    });
    for (const Row &row : rows) {
        const std::wstring fixture =
            nvtest::LinkFixture(std::wstring(row.caseName, row.caseName + strlen(row.caseName)));
        ASSERT_TRUE(Exists(fixture + L"\\junk\\a.tmp")) << row.caseName << ": fixture missing, run through ctest";
        const std::wstring junk = fixture + L"\\junk", moved = fixture + L"\\moved";
        // An a.tmp already in the target folder forces a name collision when move mode later moves
        // the junk a.tmp there.
        nvtest::WriteBytes(moved + L"\\a.tmp", "already here\n");
        UseJunkFolder(junk);
        WriteSettingInt(kJunkOptionSection, L"Remove", row.mode);
        // In move mode the target first names a folder that does not exist, so the first
        // remove-all must ask about it (text 118). The No answer ends that attempt before the
        // usual confirmation.
        WriteSettingText(kJunkOptionSection, L"Folder", row.mode == 3 ? (moved + L"\\missing").c_str() : L"");
        WriteSettingText(kJunkOptionSection, L"Confirm", L"1");
        Scan();
        std::vector<std::wstring> listed = ListedPaths(junk);
        std::sort(listed.begin(), listed.end());
        ASSERT_EQ(listed,
                  (std::vector<std::wstring>{L"a.tmp", L"sub", L"sub\\b.tmp", L"sub\\deeper", L"sub\\deeper\\c.tmp"}))
            << row.caseName << ": links are neither listed nor entered";

        // Asked and answered No: nothing happens.
        answer = IDNO;
        asked.clear();
        RemoveAndWait(IDC_JUNK_REMOVE_ALL);
        if (row.mode == 3) {
            ASSERT_EQ(asked.size(), 1u) << row.caseName;
            EXPECT_EQ(asked[0], LanguageText(L"FILE", 118)) << row.caseName << ": a missing folder is named first";
            WriteSettingText(kJunkOptionSection, L"Folder", moved.c_str());
            asked.clear();
            RemoveAndWait(IDC_JUNK_REMOVE_ALL);
        }
        // In every mode the confirmation question (text 96) is asked exactly once, and the No
        // answer leaves all five rows and files in place.
        ASSERT_EQ(asked, std::vector<std::wstring>{LanguageText(L"FILE", 96)}) << row.caseName;
        EXPECT_EQ(junk::ResultRows().size(), 5u) << row.caseName;
        EXPECT_TRUE(Exists(junk + L"\\a.tmp")) << row.caseName;
        EXPECT_EQ(FileScanState().load(), ScanStates::Idle) << row.caseName;

        answer = IDYES;
        const LONGLONG binBefore = RecycleBinItems();
        SelectOnly(junk + L"\\a.tmp");
        RemoveAndWait(IDC_JUNK_REMOVE_SELECTED);
        EXPECT_FALSE(Exists(junk + L"\\a.tmp")) << row.caseName;
        EXPECT_EQ(junk::ResultRows().size(), 4u) << row.caseName;
        // After a removal the selection moves back to the first row.
        EXPECT_EQ(ListView_GetNextItem(Control(IDC_JUNK_RESULTS), -1, LVNI_SELECTED), 0) << row.caseName;
        EXPECT_EQ(StatusText(1), LanguageText(L"FILE", 98)) << row.caseName;

        {
            // Another program holds c.tmp open without sharing from now on.
            nv::UniqueFile lock(CreateFileW((junk + L"\\sub\\deeper\\c.tmp").c_str(), GENERIC_READ, 0, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(lock) << row.caseName;
            RemoveAndWait(IDC_JUNK_REMOVE_ALL);
        }
        listed = ListedPaths(junk);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, (std::vector<std::wstring>{L"sub", L"sub\\deeper", L"sub\\deeper\\c.tmp"}))
            << row.caseName << ": the folders hold links, c.tmp was in use";
        // Text 117 with 3: sub, sub\deeper and c.tmp stayed listed.
        EXPECT_EQ(StatusText(1), FormatText(LanguageText(L"FILE", 117), {3LL})) << row.caseName;
        EXPECT_FALSE(Exists(junk + L"\\sub\\b.tmp")) << row.caseName;
        EXPECT_EQ(ReadBytes(junk + L"\\sub\\deeper\\c.tmp"), "junk c\n") << row.caseName;
        EXPECT_EQ(RecycleBinItems() - binBefore, row.recycled) << row.caseName;
        EXPECT_TRUE(IsWindowEnabled(Control(IDC_JUNK_REMOVE_ALL))) << row.caseName << ": rows are left";
        EXPECT_EQ(FileScanState().load(), ScanStates::Idle) << row.caseName;
        if (row.mode == 3) {
            EXPECT_EQ(ReadBytes(moved + L"\\a.tmp"), "already here\n");
            // The moved a.tmp collides with the existing one and is renamed "a (2).tmp". b.tmp
            // keeps its sub folder below the target.
            EXPECT_EQ(ReadBytes(moved + L"\\a (2).tmp"), "junk a\n") << "renamed on collision";
            EXPECT_EQ(ReadBytes(moved + L"\\sub\\b.tmp"), "junk b\n") << "kept below its folder row's name";
        }
        ExpectPreciousIntact(fixture, row.caseName);
    }
}

// Drive ticks: defaults by type; a tick is stored only while the page is current and both workers are idle;
// a refresh re-reads them and stores nothing.
TEST_F(JunkScanPageTest, DriveTicksAreStoredOnlyByAnIdleCurrentPage) {
    // Start(nullptr) leaves the drive settings unwritten, so the drive list shows its defaults.
    Start(nullptr);
    HWND drives = Control(IDC_JUNK_DRIVES);
    ASSERT_TRUE(drives);
    const std::vector<DriveInfo> &table = Drives();
    ASSERT_EQ(ListView_GetItemCount(drives), static_cast<int>(table.size()));
    int dRow = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        // By default a drive is ticked exactly when its type is DRIVE_FIXED or SystemDrive.
        const bool fixed = table[i].type == DRIVE_FIXED || table[i].type == SystemDrive;
        EXPECT_EQ(ListView_GetCheckState(drives, static_cast<int>(i)) != 0, fixed)
            << std::string(table[i].root.begin(), table[i].root.end());
        if (towupper(table[i].root[0]) == L'D') dRow = static_cast<int>(i);
    }
    // A drive D: must be in the list, because the ticks below and RecycleBinItems use it.
    ASSERT_GE(dRow, 0);
    // "none" is returned while no D value has ever been stored.
    auto stored = [] { return ReadSettingText(kScanDriveSection, L"D", L"none", 8); };

    ListView_SetCheckState(drives, dRow, FALSE); // home page is current
    EXPECT_EQ(stored(), L"none");
    PageSwitch(JunkFilesPage);
    ListView_SetCheckState(drives, dRow, TRUE);
    EXPECT_EQ(stored(), L"1");
    ListView_SetCheckState(drives, dRow, FALSE);
    EXPECT_EQ(stored(), L"0");

    // Setting the two scan states by hand shows that a busy file scan, or a shortcut removal,
    // blocks storing on its own. The value read afterwards is still the "0" stored before.
    FileScanState().store(ScanStates::Running); // a scan refills nothing but must not store either
    ListView_SetCheckState(drives, dRow, TRUE);
    FileScanState().store(ScanStates::Idle);
    ShortcutScanState().store(ScanStates::Removing);
    ListView_SetCheckState(drives, dRow, TRUE);
    ShortcutScanState().store(ScanStates::Idle);
    EXPECT_EQ(stored(), L"0");

    ListView_SetCheckState(drives, dRow, TRUE);
    // The stored value is changed behind the list's back, so the refresh has to re-read it to show
    // D unticked.
    WriteSettingText(kScanDriveSection, L"D", L"0");
    Command(IDM_JUNK_DRIVE_REFRESH);
    EXPECT_FALSE(ListView_GetCheckState(drives, dRow)) << "the refill shows the stored choice";
    EXPECT_EQ(stored(), L"0") << "and stores nothing";

    std::vector<std::wstring> roots;
    // The runner only records the drive roots it was given, and returns empty totals.
    junk::SetScanRunner([&](const JunkScanRequest &request, ScanState &, const JunkScanSink &) {
        roots = request.driveRoots;
        return JunkScanTotals{};
    });
    ListView_SetCheckState(drives, dRow, TRUE);
    Scan();
    std::vector<std::wstring> expected;
    for (int i = 0; i < ListView_GetItemCount(drives); ++i)
        if (ListView_GetCheckState(drives, i)) expected.push_back(std::wstring(1, towupper(table[i].root[0])) + L":");
    EXPECT_EQ(roots, expected) << "the scan takes the ticked drives in list order";
}

// 100,000 rows arriving in batches: the window keeps answering while they come, and all of them are listed.
TEST_F(JunkScanPageTest, HundredThousandRowsKeepTheWindowResponsive) {
    Start(DrivesOff());
    constexpr size_t kRows = 100000;
    junk::SetScanRunner([](const JunkScanRequest &, ScanState &state, const JunkScanSink &sink) {
        // Rows go out 256 at a time, with a status call after each batch. 100000 rows make 390
        // full batches and a final batch of 160.
        sink.begin(1);
        std::vector<ResultRow> batch;
        for (size_t i = 0; i < kRows; ++i) {
            batch.push_back({L"*.tmp",
                             L"D:\\junk\\folder" + std::to_wstring(i / 100) + L"\\file" + std::to_wstring(i) + L".tmp",
                             false,
                             false,
                             i,
                             {}});
            if (batch.size() == 256) {
                sink.rows(std::move(batch));
                // A vector that was moved from has unspecified contents, so clear() restores a
                // known empty batch.
                batch.clear();
                sink.status(L"D:\\junk");
            }
        }
        sink.rows(std::move(batch));
        // The runner sets the state back to Idle itself before returning.
        state.store(ScanStates::Idle);
        return JunkScanTotals{0, kRows, false};
    });
    PageSwitch(JunkFilesPage);
    std::atomic<bool> done{false};
    std::atomic<ULONGLONG> worstMs{0};
    std::atomic<int> probes{0};
    HWND window = window_;
    // The prober thread sends WM_NULL about every 5 ms with a 5 s timeout. The main window answers
    // only when its thread handles messages between batches, so the slowest round trip measures
    // how long the page blocked. The window handle is copied into a local for the thread.
    std::thread prober([&] {
        while (!done) {
            const ULONGLONG start = GetTickCount64();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
            const ULONGLONG took = GetTickCount64() - start;
            if (took > worstMs) worstMs = took;
            ++probes;
            Sleep(5);
        }
    });
    const ULONGLONG start = GetTickCount64();
    Command(IDC_JUNK_SCAN);
    const bool ended = PumpUntil([] { return !junk::ScanPageBusy(); });
    const ULONGLONG took = GetTickCount64() - start;
    done = true;
    prober.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(junk::ResultRows().size(), kRows);
    EXPECT_EQ(ListView_GetItemCount(Control(IDC_JUNK_RESULTS)), static_cast<int>(kRows));
    // The last row is i = 99999, whose folder is 99999 / 100 = 999.
    EXPECT_EQ(ListText(static_cast<int>(kRows) - 1, 3), L"D:\\junk\\folder999\\file99999.tmp");
    EXPECT_GT(probes.load(), 0);
    EXPECT_LT(worstMs.load(), 500u) << "the window answered every probe within half a second";
    std::printf("100000 rows listed in %llu ms; %d probes, slowest answer %llu ms\n", took, probes.load(),
                worstMs.load());
}

// What a pop-up menu showed: its item ids (0 for a separator) and its banner title. The menu is read and
// closed from a timer of the test thread, which the menu's own loop runs.
struct ShownMenu {
    std::vector<int> ids;
    std::wstring banner;
    bool shown = false;
};
ShownMenu g_menu;

void CALLBACK ReadAndCloseMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    // The pop-up menu is found by the system class of pop-up menu windows. Until it appears the
    // callback returns and the timer fires again 20 ms later.
    HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup) return;
    KillTimer(nullptr, timer);
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    g_menu.shown = true;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        MENUITEMINFOW info{sizeof(info), MIIM_FTYPE | MIIM_ID | MIIM_DATA};
        GetMenuItemInfoW(menu, i, TRUE, &info);
        const MenuItemRecord *record = FindMenuItemRecord(info.dwItemData);
        // An item counts as a separator either through its own type or through the type in the
        // record that its item data points to.
        const bool separator = (info.fType & MFT_SEPARATOR) || (record && (record->type & MFT_SEPARATOR));
        g_menu.ids.push_back(separator ? 0 : static_cast<int>(info.wID));
        // The banner field only records that at least one item carried a menu record.
        if (record && g_menu.banner.empty()) g_menu.banner = L"banner";
    }
    // EndMenu closes the menu, which lets the menu loop in the page's handler return.
    EndMenu();
}

ShownMenu ContextMenuOf(HWND window, HWND control) {
    g_menu = {};
    // A thread timer is serviced by whichever message loop this thread runs, here the menu's own.
    // When no menu opens, the SendMessageW returns straight away and the timer is killed without
    // having fired.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, ReadAndCloseMenu);
    SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control), MAKELPARAM(200, 200));
    KillTimer(nullptr, timer);
    return g_menu;
}

// Menus of both lists (only with a selected row), double-click and the run actions on the chosen row.
TEST_F(JunkScanPageTest, MenusAndDoubleClickActOnTheChosenRow) {
    Start(DrivesOff());
    nvtest::LaunchRecorder recorder;
    std::vector<LaunchRequest> &launched = recorder.launched;
    junk::SetScanRunner([](const JunkScanRequest &, ScanState &, const JunkScanSink &sink) {
        // The second path contains a space, which tests the quoting of the Notepad parameter.
        sink.rows({ResultRow{L"*.tmp", L"D:\\x\\a.tmp", false, false, 1, {}},
                   ResultRow{L"*.tmp", L"D:\\y z\\b.tmp", false, false, 1, {}}});
        return JunkScanTotals{2, 2, false};
    });
    PageSwitch(JunkFilesPage);
    Scan();
    HWND results = Control(IDC_JUNK_RESULTS), drives = Control(IDC_JUNK_DRIVES);

    ListView_SetItemState(results, -1, 0, LVIS_SELECTED);
    EXPECT_FALSE(ContextMenuOf(window_, results).shown) << "no row selected, no menu";
    ListView_SetItemState(results, 1, LVIS_SELECTED, LVIS_SELECTED);
    ShownMenu menu = ContextMenuOf(window_, results);
    EXPECT_EQ(menu.ids, (std::vector<int>{IDM_JUNK_OPEN, IDM_JUNK_OPEN_NOTEPAD, IDM_JUNK_PROPERTIES, 0,
                                          IDC_JUNK_REMOVE_SELECTED, 0, IDM_HELP}));
    // The banner is expected exactly when the host's versionClass is 0.
    EXPECT_EQ(!menu.banner.empty(), Host().versionClass == 0) << "side banners on Windows XP only";
    ListView_SetItemState(drives, 0, LVIS_SELECTED, LVIS_SELECTED);
    menu = ContextMenuOf(window_, drives);
    EXPECT_EQ(menu.ids, (std::vector<int>{IDM_JUNK_DRIVE_EXPLORE, IDM_JUNK_DRIVE_PROPERTIES, 0, IDM_JUNK_DRIVE_REFRESH,
                                          0, IDM_HELP}));

    Command(IDM_JUNK_OPEN_NOTEPAD);
    Command(IDM_JUNK_PROPERTIES);
    NMITEMACTIVATE activate{};
    // An activated row must open the file with its parent folder as the working directory.
    activate.hdr = {results, IDC_JUNK_RESULTS, static_cast<UINT>(LVN_ITEMACTIVATE)};
    activate.iItem = 1;
    SendMessageW(window_, WM_NOTIFY, IDC_JUNK_RESULTS, reinterpret_cast<LPARAM>(&activate));
    Command(IDM_JUNK_DRIVE_EXPLORE);
    SetLaunchHook({});
    const std::wstring drive = std::wstring(1, Drives()[0].root[0]) + L":\\";
    // Four launches in order: Notepad, properties, the activated row opened, and the first drive
    // explored.
    ASSERT_EQ(launched.size(), 4u);
    EXPECT_EQ(launched[0].file, SystemProgramPath(L"notepad.exe"));
    EXPECT_EQ(launched[0].parameters, L"\"D:\\y z\\b.tmp\"");
    EXPECT_EQ(launched[1].file + L"|" + launched[1].verb, L"D:\\y z\\b.tmp|properties");
    EXPECT_EQ(launched[2].file + L"|" + launched[2].verb + L"|" + launched[2].directory,
              L"D:\\y z\\b.tmp|open|D:\\y z");
    EXPECT_EQ(launched[3].file + L"|" + launched[3].verb, drive + L"|explore");
}

} // namespace
