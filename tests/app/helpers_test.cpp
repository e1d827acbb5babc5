// The shared helpers: size texts, the drive table of the test prefix (C: system, D: sandbox, X: a CD drive
// without a disc, Y: a network drive), Registry Editor at a key, row paths, ticked rows, the busy bar,
// restarting Windows and the help file.
#include "shell/shell_state.h"
#include "app/helpers.h"
#include "app/paths.h"
#include "app/settings.h"
#include "platform/launch.h"
#include "platform/registry.h"
#include "support/folder_picker.h"
#include "support/modal_dialog.h"
#include "support/test_support.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <dlgs.h>
#include <shlobj.h>
#include <gtest/gtest.h>
#include <thread>

using namespace nv;

namespace {

// One row of a size table: the label names the case in failure messages, size is the byte count
// given and expected is the exact text wanted back.
struct SizeRow {
    const char *label;
    unsigned long long size;
    const wchar_t *expected;
};

// Pins where FormatSize switches unit and that it cuts the tenth instead of rounding: 1025 / 1024
// is about 1.00098, which shows as "1.0 KB", while 1536 / 1024 is exactly 1.5. The rows on each
// side of a unit switch, and the megabyte rows that show values below one, fix the divisors it
// uses, so changing a divisor changes these expected texts.
TEST(FormatSize, OneCutDecimalWithTheDesignedDivisors) {
    const SizeRow rows[] = {
        {"zero", 0, L"0 bytes"},
        {"one byte", 1, L"1 bytes"},
        {"largest byte count", 1023, L"1023 bytes"},
        {"first kilobyte", 1024, L"1.0 KB"},
        {"tenths are cut, not rounded", 1025, L"1.0 KB"},
        {"one and a half", 1536, L"1.5 KB"},
        {"last kilobyte value", 1048575, L"1028.0 KB"},
        {"first megabyte shows below one", 1048576, L"0.9 MB"},
        {"ten mebibytes", 10485760, L"9.9 MB"},
        {"last megabyte value", 1073741823, L"1023.9 MB"},
        {"first gigabyte", 1073741824, L"1.0 GB"},
        {"four gigabytes", 4294967296ull, L"4.0 GB"},
        {"a tebibyte stays in GB", 1099511627776ull, L"1024.0 GB"},
        {"largest size", ~0ull, L"17179869248.0 GB"},
    };
    // Each failing row is reported with its label, and the loop goes on, so every row is checked
    // even after one fails.
    for (const SizeRow &row : rows)
        EXPECT_STREQ(FormatSize(row.size), row.expected) << row.label;
}

// FormatSize hands back a pointer into a buffer; this checks that the buffer belongs to the
// calling thread, so a second thread's call gets a different pointer and leaves the first text
// intact.
TEST(FormatSize, EachThreadKeepsItsOwnText) {
    const wchar_t *mine = FormatSize(1536);
    std::wstring theirs;
    const wchar_t *theirBuffer = nullptr;
    std::thread other([&] {
        theirBuffer = FormatSize(4294967296ull);
        // Copied while still on the other thread, because that thread's buffer need not outlive
        // it.
        theirs = theirBuffer;
    });
    other.join();
    // Distinct pointers show the two calls did not share one buffer.
    EXPECT_NE(mine, theirBuffer);
    EXPECT_STREQ(mine, L"1.5 KB") << "another thread's call must not overwrite this thread's text";
    EXPECT_EQ(theirs, L"4.0 GB");
}

// SizeText divides by 1024 per unit step but changes unit once the byte count reaches the next
// power of ten, so 1000 bytes already shows as KB below one: 1000 / 1024 = 0.9766 at four
// significant digits. Trailing zeros are dropped (1536 gives "1.5 KB"), and the largest count,
// 16384 PB, would need five digits and so comes out in exponent form.
TEST(SizeText, FourDigitsUnitsAtPowersOfTen) {
    const SizeRow rows[] = {
        {"zero", 0, L"0 bytes"},
        {"largest byte count", 999, L"999 bytes"},
        {"thousand bytes are under a KB", 1000, L"0.9766 KB"},
        {"one and a half KB", 1536, L"1.5 KB"},
        {"largest KB value", 999999, L"976.6 KB"},
        {"million bytes", 1000000, L"0.9537 MB"},
        {"milliard bytes", 1000000000, L"0.9313 GB"},
        {"terabyte", 1000000000000ull, L"0.9095 TB"},
        {"petabyte", 1000000000000000ull, L"0.8882 PB"},
        {"largest size", ~0ull, L"1.638e+04 PB"},
    };
    for (const SizeRow &row : rows)
        EXPECT_EQ(SizeText(row.size), row.expected) << row.label;
}

// ---- the drive table ----

class DriveTableTest : public ::testing::Test {
protected:
    // Paths are set before the table is built, so the table is built against this test's own
    // program folder.
    void SetUp() override {
        InitPaths(nvtest::MakeProgramFolder(L"helpers_drives"));
        BuildDriveTable();
    }
    // Linear search by the first character of each root; returns null when the letter is not in
    // the table, which the callers assert on before using the result.
    static const DriveInfo *Find(wchar_t letter) {
        for (const DriveInfo &drive : Drives())
            if (drive.root[0] == letter) return &drive;
        return nullptr;
    }
};

TEST_F(DriveTableTest, EveryDriveOfThePrefixWithItsTypeAndSizes) {
    // One element more than the length passed keeps the buffer terminated even when the call fills
    // all 1024 characters.
    wchar_t strings[1025] = L"";
    // The list holds roots like "C:\" each followed by a null, four characters per drive, so with
    // drives C, D, X and Y cch is 16 and 16 / 4 gives 4 rows.
    const DWORD cch = GetLogicalDriveStringsW(1024, strings);
    EXPECT_EQ(Drives().size(), cch / 4) << "one row per drive of the system's list";

    struct Row {
        wchar_t letter;
        int type;
        const wchar_t *typeText;
        bool sized; // sizes read from the volume
    };
    // C is expected with the table's own SystemDrive type rather than DRIVE_FIXED, and with its
    // own type text.
    const Row rows[] = {
        {L'C', SystemDrive, L"System disk", true},
        {L'D', DRIVE_FIXED, L"Local disk", true},
        {L'X', DRIVE_CDROM, L"CD/DVD drive", false},
        {L'Y', DRIVE_REMOTE, L"Network drive", false},
    };
    for (const Row &row : rows) {
        const DriveInfo *drive = Find(row.letter);
        ASSERT_TRUE(drive) << "drive " << char(row.letter) << " missing: does the test prefix have its test drives?";
        // Tags every failure below with the drive letter being checked.
        SCOPED_TRACE(std::string(1, char(row.letter)));
        EXPECT_EQ(drive->root, std::wstring(1, row.letter) + L":\\");
        // The display name is a blank, then the letter and colon in brackets, for example " [D:]".
        EXPECT_EQ(drive->displayName, L" [" + std::wstring(1, row.letter) + L":]");
        EXPECT_EQ(drive->type, row.type);
        EXPECT_EQ(drive->typeText, row.typeText);
        if (row.sized) {
            EXPECT_GT(drive->totalBytes, 0u);
            EXPECT_GT(drive->freeBytes, 0u);
            // The size texts must be the FormatSize texts of the stored byte counts, so the two
            // can never disagree.
            EXPECT_EQ(drive->totalText, FormatSize(drive->totalBytes));
            EXPECT_EQ(drive->freeText, FormatSize(drive->freeBytes));
        }
    }

    // The CD drive has no disc: it is read, but has no size.
    const DriveInfo *cd = Find(L'X');
    // A drive with no disc still gets a row; its zero size formats as "0 bytes".
    EXPECT_EQ(cd->totalBytes, 0u);
    EXPECT_EQ(cd->totalText, L"0 bytes");
    EXPECT_EQ(cd->freeText, L"0 bytes");

    // The network drive answers (its folder is in the sandbox) but the table never asks it.
    ULARGE_INTEGER available{}, total{}, free{};
    // Proves the drive would answer a size query, so the zero sizes below come from the table not
    // asking remote drives, not from a failing volume.
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"Y:\\", &available, &total, &free)) << "the network drive is reachable";
    const DriveInfo *network = Find(L'Y');
    // The network drive's label is language text 128 of the MAINPAGE section instead of the
    // volume's own label.
    EXPECT_EQ(network->label, ReadLanguageText(L"MAINPAGE", 128));
    EXPECT_EQ(network->totalBytes, 0u);
    EXPECT_EQ(network->freeBytes, 0u);
    // Remote drives get a single blank as size text, where a local drive without a disc gets "0
    // bytes".
    EXPECT_EQ(network->totalText, L" ");
    EXPECT_EQ(network->freeText, L" ");
    // SetErrorMode returns the previous mode; zero means the table put the mode back after reading
    // the drives. This call itself also sets the mode to zero.
    EXPECT_EQ(SetErrorMode(0), 0u) << "the error mode is reset after the table is built";
}

// OnFixedDrive goes by the first letter only: "d:" and a bare "D" count, lower case maps to the
// same drive, X and Y are not fixed drives, Q is not in the table, and an empty text or a UNC path
// starting with backslashes is never fixed.
TEST_F(DriveTableTest, FixedDriveTestByFirstLetterInEitherCase) {
    const struct {
        const wchar_t *path;
        bool fixed;
    } rows[] = {
        {L"C:\\windows", true}, {L"c:\\windows", true}, {L"d:", true},
        {L"D", true},           {L"x:\\", false},       {L"Y:\\share", false},
        {L"q:\\none", false},   {L"", false},           {L"\\\\server\\share", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(OnFixedDrive(row.path), row.fixed) << testing::PrintToString(row.path);
}

// ---- a stand-in main window with a status bar and a list ----

constexpr int kListId = 500;

// Stands in for the program's main window: a STATIC top window, a four-part status bar and a
// report list with check boxes, all stored in Host() so helpers that look there find them. A
// launch hook records each launch instead of starting anything.
class MainWindowStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        InitPaths(nvtest::MakeProgramFolder(L"helpers_window"));
        Host().instance = GetModuleHandleW(nullptr);
        window_ = CreateWindowExW(0, L"STATIC", L"stand-in", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 943, 640, nullptr,
                                  nullptr, Host().instance, nullptr);
        ASSERT_TRUE(window_);
        Host().mainWindow = window_;
        Host().statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_,
                                           nullptr, Host().instance, nullptr);
        // Right edges of the status parts; part 0 ends at 310, which fixes the busy bar's width
        // checked below.
        int ends[4] = {310, 700, 2000, -1};
        SendMessageW(Host().statusBar, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(ends));
        list_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 400, 300, window_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), Host().instance, nullptr);
        // Check boxes give CountTickedRows ticks to count.
        ListView_SetExtendedListViewStyle(list_, LVS_EX_CHECKBOXES);
        for (int c = 0; c < 2; ++c) {
            LVCOLUMNW column{LVCF_WIDTH, 0, 100};
            ListView_InsertColumn(list_, c, &column);
        }
        // While this hook is set no process starts; each request is kept in launches_ and answered
        // with a fixed result code.
        SetLaunchHook([this](const LaunchRequest &request) {
            launches_.push_back(request);
            LaunchResult answer;
            answer.code = 42;
            return answer;
        });
    }
    // The hook is cleared before the window goes, and Host() is reset to an empty PageHost so no
    // later test finds the destroyed window.
    void TearDown() override {
        SetLaunchHook(nullptr);
        DestroyWindow(window_);
        Host() = PageHost{};
    }
    // Appends a row at the end with text in columns 0 and 1; column 1 is the path column
    // OpenRowPath is asked for.
    void AddRow(const std::wstring &column0, const std::wstring &column1) {
        LVITEMW item{LVIF_TEXT};
        item.iItem = ListView_GetItemCount(list_);
        item.pszText = const_cast<wchar_t *>(column0.c_str());
        const int row = ListView_InsertItem(list_, &item);
        ListView_SetItemText(list_, row, 1, const_cast<wchar_t *>(column1.c_str()));
    }

    HWND window_ = nullptr;
    HWND list_ = nullptr;
    std::vector<LaunchRequest> launches_;
};

// RunProgram passes all four strings through unchanged, with the main window as owner, shown
// normally, and through the extended launch.
TEST_F(MainWindowStandIn, RunProgramAsksForTheProcessOwnedByTheMainWindow) {
    EXPECT_TRUE(RunProgram(L"D:\\tools\\setup.exe", L"/quiet", L"runas", L"D:\\tools"));
    ASSERT_EQ(launches_.size(), 1u);
    const LaunchRequest &r = launches_[0];
    EXPECT_EQ(r.file, L"D:\\tools\\setup.exe");
    EXPECT_EQ(r.parameters, L"/quiet");
    EXPECT_EQ(r.verb, L"runas");
    EXPECT_EQ(r.directory, L"D:\\tools");
    EXPECT_EQ(r.owner, window_);
    EXPECT_EQ(r.show, SW_SHOWNORMAL);
    EXPECT_TRUE(r.extended) << "the process handle and item-list verbs need the extended call";

    // With the hook removed the launch is real, so the missing program makes RunProgram return
    // false.
    SetLaunchHook(nullptr);
    EXPECT_FALSE(RunProgram(L"D:\\no-such-folder\\missing.exe", L"", L"open", L"")) << "failures reach the caller";
}

// OpenRowPath reads the given column of the selected row, or of the first row when none is
// selected, and opens it with verb "open" and no parameters. A file gets its folder as working
// folder, a folder is its own, and a bare name gets none.
TEST_F(MainWindowStandIn, OpenRowPathOpensTheChosenRowInItsFolder) {
    const std::wstring folder = nvtest::ScratchFolder(L"helpers_rowpath");
    const std::wstring file = folder + L"\\report.txt";
    nvtest::WriteBytes(file, "x");
    AddRow(L"first", file);
    AddRow(L"second", folder);
    AddRow(L"third", L"relative-name");
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);

    struct Row {
        const char *label;
        int selected; // -1: none
        const std::wstring path;
        const std::wstring directory;
    };
    const Row rows[] = {
        {"no selection takes the first row; a file opens in its folder", -1, file, folder},
        {"a folder is its own working folder", 1, folder, folder},
        {"a name without a folder has no working folder", 2, L"relative-name", L""},
    };
    for (const Row &row : rows) {
        launches_.clear();
        // Index -1 clears the selection on every row before each case.
        ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
        if (row.selected >= 0) ListView_SetItemState(list_, row.selected, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_TRUE(OpenRowPath(kListId, 1)) << row.label;
        ASSERT_EQ(launches_.size(), 1u) << row.label;
        EXPECT_EQ(launches_[0].file, row.path) << row.label;
        EXPECT_EQ(launches_[0].directory, row.directory) << row.label;
        EXPECT_EQ(launches_[0].verb, L"open") << row.label;
        EXPECT_TRUE(launches_[0].parameters.empty()) << row.label;
    }
    wchar_t after[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, after);
    // The working folder travels in the launch request; the process's own current folder must not
    // change.
    EXPECT_STREQ(after, before) << "the process's current folder is left alone";
}

// Three ways to have no path: an empty list, a control id with no window, and a row whose path
// cell is empty; each returns false and launches nothing.
TEST_F(MainWindowStandIn, OpenRowPathOnAnEmptyListOpensNothing) {
    EXPECT_FALSE(OpenRowPath(kListId, 1));
    EXPECT_FALSE(OpenRowPath(kListId + 1, 0)) << "a list that does not exist";
    AddRow(L"row without a path", L"");
    EXPECT_FALSE(OpenRowPath(kListId, 1));
    EXPECT_TRUE(launches_.empty()) << "an empty path is never handed to the shell";
}

// Only check-box state counts: a selected but unticked row (row 4) is not counted, and unticking
// row 2 drops the count from 3 to 2.
TEST_F(MainWindowStandIn, CountTickedRowsCountsOnlyTickedBoxes) {
    EXPECT_EQ(CountTickedRows(list_), 0);
    for (int i = 0; i < 5; ++i)
        AddRow(L"row " + std::to_wstring(i), L"");
    EXPECT_EQ(CountTickedRows(list_), 0) << "new rows are unticked";
    for (int row : {0, 2, 3})
        ListView_SetCheckState(list_, row, TRUE);
    EXPECT_EQ(CountTickedRows(list_), 3);
    ListView_SetCheckState(list_, 2, FALSE);
    ListView_SetItemState(list_, 4, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(CountTickedRows(list_), 2) << "selection is not a tick";
}

// The CBT hook handle and the rectangles it records are globals because a hook procedure gets no
// pointer of its own.
HHOOK g_cbtHook = nullptr;
std::vector<RECT> g_progressBars;

// Records the creation rectangle of each progress bar created on the hooked thread. The class name
// may be an atom rather than a string, which IS_INTRESOURCE catches before the string compare.
LRESULT CALLBACK RecordProgressBars(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW *cs = reinterpret_cast<CBT_CREATEWNDW *>(lParam)->lpcs;
        if (!IS_INTRESOURCE(cs->lpszClass) && lstrcmpiW(cs->lpszClass, PROGRESS_CLASSW) == 0)
            g_progressBars.push_back(RECT{cs->x, cs->y, cs->x + cs->cx, cs->y + cs->cy});
    }
    // Every event is passed on, so the hook does not change how windows are created.
    return CallNextHookEx(g_cbtHook, code, wParam, lParam);
}

// ShowBusyBar places a progress bar over status part 0, inset by 2 pixels on every side, and
// removes it before returning. With part 0 ending at 310 the bar spans 2 to 308, 306 wide;
// vertically it fills the part's height at the bottom of the client area less 2 at top and bottom.
// The call blocks for about a third of a second, checked with slack for timer resolution.
TEST_F(MainWindowStandIn, BusyBarCoversStatusPartZeroForAboutAThirdOfASecond) {
    RECT client, part;
    GetClientRect(window_, &client);
    SendMessageW(Host().statusBar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    const int partHeight = part.bottom - part.top;
    // Hooked only on this thread and only around the single call, so only the busy bar's creation
    // is recorded.
    g_cbtHook = SetWindowsHookExW(WH_CBT, &RecordProgressBars, nullptr, GetCurrentThreadId());
    const DWORD start = GetTickCount();
    ShowBusyBar();
    const DWORD elapsed = GetTickCount() - start;
    UnhookWindowsHookEx(g_cbtHook);

    ASSERT_EQ(g_progressBars.size(), 1u);
    const RECT bar = g_progressBars[0];
    EXPECT_EQ(bar.left, 2);
    EXPECT_EQ(bar.right - bar.left, 306);
    // The part rectangle is relative to the status bar, so the expected top is worked out from the
    // client bottom of the main window.
    EXPECT_EQ(bar.top, client.bottom - partHeight + 2);
    EXPECT_EQ(bar.bottom - bar.top, partHeight - 4);
    EXPECT_GE(elapsed, 290u);
    EXPECT_FALSE(FindWindowExW(window_, nullptr, PROGRESS_CLASSW, nullptr)) << "the bar is gone afterwards";
}

// Runs open(), which shows a modal dialog, and answers that dialog from inside its own message loop:
// `choose` fills it in, then OK is pressed; without `choose` Cancel is pressed.
void AnswerDialog(const std::function<void()> &open, const std::function<void(HWND)> &choose) {
    // RunModal hands the shown dialog to the callback while open() is still running; posting the
    // command lets the dialog's own loop close it. A null result means open() returned without
    // showing a dialog.
    const HWND dialog = nvtest::RunModal(open, [&](HWND shown) {
        if (choose) choose(shown);
        PostMessageW(shown, WM_COMMAND, choose ? IDOK : IDCANCEL, 0);
    });
    EXPECT_TRUE(dialog) << "no dialog opened";
}

// Returns a callback that types the name into both file-name controls a file dialog may have,
// cmb13 and edt1, since which one exists depends on the dialog's style.
std::function<void(HWND)> TypeFileName(const std::wstring &name) {
    return [name](HWND dialog) {
        SetDlgItemTextW(dialog, cmb13, name.c_str());
        SetDlgItemTextW(dialog, edt1, name.c_str());
    };
}

// ChooseProgramFile(0) puts the chosen path into the main window's control with id kSetupPathField
// and empties it on cancel; ChooseProgramFile(1) starts the chosen program with no parameters
// instead.
TEST_F(MainWindowStandIn, ChosenProgramGoesToTheSetupFieldOrIsStarted) {
    HWND field =
        CreateWindowExW(0, L"EDIT", L"old text", WS_CHILD, 0, 0, 100, 20, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSetupPathField)), Host().instance, nullptr);
    const std::wstring program = nvtest::ScratchFolder(L"helpers_choose") + L"\\setup.exe";
    // The file is created so the typed name names a real file.
    nvtest::WriteBytes(program, "MZ");
    wchar_t text[1024];

    AnswerDialog([] { ChooseProgramFile(0); }, TypeFileName(program));
    GetWindowTextW(field, text, 1024);
    EXPECT_STREQ(text, program.c_str());

    AnswerDialog([] { ChooseProgramFile(0); }, nullptr);
    GetWindowTextW(field, text, 1024);
    EXPECT_STREQ(text, L"") << "a cancelled dialog empties the field";
    EXPECT_TRUE(launches_.empty());

    AnswerDialog([] { ChooseProgramFile(1); }, TypeFileName(program));
    ASSERT_EQ(launches_.size(), 1u);
    EXPECT_EQ(launches_[0].file, program);
    EXPECT_TRUE(launches_[0].parameters.empty());
}

// chosen starts as an empty string, not nullopt, so the cancel check proves BrowseForFolder itself
// returned no value.
TEST_F(MainWindowStandIn, FolderPickerReturnsOnlyAChosenFolder) {
    const std::wstring folder = nvtest::ScratchFolder(L"helpers_browse");
    std::optional<std::wstring> chosen = L"";
    AnswerDialog([&] { chosen = BrowseForFolder(L"Choose the target folder"); }, nullptr);
    EXPECT_FALSE(chosen.has_value()) << "cancelled";

    // The picker's tree may miss a selection on a loaded machine: what comes back must be what it showed.
    bool selected = false;
    std::wstring shown;
    AnswerDialog([&] { chosen = BrowseForFolder(L"Choose the target folder"); },
                 [&](HWND dialog) {
                     selected = nvtest::SelectFolderInPicker(dialog, folder);
                     shown = nvtest::SelectedTreeName(dialog);
                 });
    ASSERT_TRUE(chosen.has_value());
    // When the tree did not take the selection, the test only checks that the returned path ends
    // in the name the tree showed, then stops.
    if (!selected) {
        // find_last_of gives npos when there is no backslash, and npos + 1 wraps to 0, so then the
        // whole text is compared.
        EXPECT_EQ(chosen->substr(chosen->find_last_of(L'\\') + 1), shown) << "the folder the picker showed";
        return;
    }
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, folder);
}

// ---- Registry Editor at a key ----

constexpr wchar_t kRegeditKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";

// Reads the LastKey value of Registry Editor's settings key in the current user's hive; nullopt
// when the key or the value cannot be read.
std::optional<std::wstring> LastKey() {
    UniqueKey key = OpenRegKey(HKEY_CURRENT_USER, kRegeditKey, KEY_QUERY_VALUE);
    return key ? ReadRegText(key.get(), L"LastKey") : std::nullopt;
}

// OpenRegistryEditorAt stores the key in LastKey and starts regedit.exe from the system folder
// with empty parameters and the main window as owner, so a key name holding quotes and switches
// never becomes command-line text. The user's own LastKey is saved first and put back, or removed,
// at the end.
TEST_F(MainWindowStandIn, RegistryEditorGetsTheKeyThroughLastKeyNeverOnItsCommandLine) {
    const std::optional<std::wstring> saved = LastKey();
    const struct {
        const char *label;
        std::wstring key;
    } rows[] = {
        {"plain key", L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillmark Software\\Norvane"},
        {"quotes and switches in a key name", L"HKEY_CURRENT_USER\\Software\\a\" /s C:\\evil.reg \"b"},
        {"empty", L""},
    };
    for (const auto &row : rows) {
        launches_.clear();
        OpenRegistryEditorAt(row.key);
        EXPECT_EQ(LastKey(), row.key) << row.label;
        ASSERT_EQ(launches_.size(), 1u) << row.label;
        EXPECT_EQ(launches_[0].file, SystemProgramPath(L"regedit.exe")) << row.label;
        EXPECT_EQ(launches_[0].parameters, L"") << row.label << ": nothing of the key reaches the command line";
        EXPECT_EQ(launches_[0].owner, window_) << row.label;
    }
    // Restores the value found before the test; when there was none, the test's value is deleted.
    if (UniqueKey key = OpenRegKey(HKEY_CURRENT_USER, kRegeditKey, KEY_SET_VALUE)) {
        if (saved)
            WriteRegText(key.get(), L"LastKey", *saved);
        else
            RegDeleteValueW(key.get(), L"LastKey");
    }
}

// A window of class RegEdit_RegEdit on another thread stands in for a running editor.
// OpenRegistryEditorAt must make that thread's loop receive WM_QUIT and must wait at least about
// 700 ms before launching the new one.
TEST_F(MainWindowStandIn, RunningRegistryEditorIsToldToQuitFirst) {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool quitArrived = false;
    std::thread editor([&] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"RegEdit_RegEdit";
        RegisterClassW(&wc);
        HWND w = CreateWindowW(wc.lpszClassName, L"editor", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                               wc.hInstance, nullptr);
        // Ten-second timer: if no quit arrives the loop ends anyway, so join never hangs.
        SetTimer(w, 1, 10000, nullptr);
        // Signalled only after the window exists, so the main thread's call can find it.
        SetEvent(ready);
        MSG msg;
        // GetMessageW returns 0 on WM_QUIT, which ends the loop with msg still holding that
        // message.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_TIMER) break;
            DispatchMessageW(&msg);
        }
        quitArrived = msg.message == WM_QUIT;
        DestroyWindow(w);
    });
    // Bounded wait, so a thread that never signals cannot hang the test.
    WaitForSingleObject(ready, 5000);
    const DWORD start = GetTickCount();
    OpenRegistryEditorAt(L"HKEY_CURRENT_USER\\Software");
    const DWORD elapsed = GetTickCount() - start;
    editor.join();
    CloseHandle(ready);
    EXPECT_TRUE(quitArrived);
    EXPECT_GE(elapsed, 690u) << "it waits for the old editor to go";
    // Exactly one launch: the new editor starts after the old one has been told to quit.
    EXPECT_EQ(launches_.size(), 1u);
}

// ---- restart ----

bool ShutdownPrivilegeEnabled() {
    // The token is opened for query only; the privilege set names just the shutdown privilege, and
    // PrivilegeCheck reports whether it is enabled.
    HANDLE raw = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw);
    UniqueKernelHandle token(raw);
    LUID luid{};
    LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &luid);
    PRIVILEGE_SET set{1, PRIVILEGE_SET_ALL_NECESSARY, {{luid, 0}}};
    BOOL enabled = FALSE;
    PrivilegeCheck(token.get(), &set, &enabled);
    return enabled != FALSE;
}

// RebootWindows enables the shutdown privilege in the process token, then calls the exit hook with
// the given flags and a zero reason, and returns what the hook answers. The privilege stays
// enabled after the call.
TEST(RebootWindows, EnablesTheShutdownPrivilegeThenEndsTheSession) {
    std::vector<std::pair<UINT, DWORD>> calls;
    BOOL answer = TRUE;
    SetExitWindowsHook([&](UINT flags, DWORD reason) {
        calls.emplace_back(flags, reason);
        return answer;
    });
    EXPECT_FALSE(ShutdownPrivilegeEnabled()) << "a process starts without it";
    EXPECT_TRUE(RebootWindows(EWX_REBOOT));
    EXPECT_TRUE(ShutdownPrivilegeEnabled());
    answer = FALSE;
    EXPECT_FALSE(RebootWindows(EWX_REBOOT | EWX_FORCE)) << "a refusal is reported";
    SetExitWindowsHook(nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(UINT(EWX_REBOOT), DWORD(0)));
    EXPECT_EQ(calls[1], std::make_pair(UINT(EWX_REBOOT | EWX_FORCE), DWORD(0)));
}

// ---- help ----

BOOL CALLBACK CollectHelpWindows(HWND window, LPARAM found) {
    // Collects windows of class "HH Parent" owned by this process; returning TRUE keeps
    // EnumWindows going through every top window.
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    if (process == GetCurrentProcessId() && lstrcmpW(name, L"HH Parent") == 0)
        reinterpret_cast<std::vector<HWND> *>(found)->push_back(window);
    return TRUE;
}

// How many help windows OpenHelp opened; closes them through HTML Help itself, which would otherwise
// reuse its window for the next topic.
int HelpWindowsOpened(int topic) {
    // Only help windows present right after OpenHelp returns are counted.
    OpenHelp(nullptr, topic);
    std::vector<HWND> windows;
    EnumWindows(&CollectHelpWindows, reinterpret_cast<LPARAM>(&windows));
    // When hhctrl.ocx is not loaded no help call was made, so there is nothing to close.
    if (HMODULE help = GetModuleHandleW(L"hhctrl.ocx")) {
        using Entry = HWND(WINAPI *)(HWND, LPCWSTR, UINT, DWORD_PTR);
        constexpr UINT kCloseAll = 0x12;
        // The close call is found by ordinal; a null entry skips the close.
        auto entry = reinterpret_cast<Entry>(reinterpret_cast<void *>(GetProcAddress(help, MAKEINTRESOURCEA(15))));
        if (entry) entry(nullptr, nullptr, kCloseAll, 0);
    }
    return static_cast<int>(windows.size());
}

// Makes a program folder whose help file holds either the given bytes or, with null bytes, a copy
// of the built help file from the dist folder.
std::wstring HelpFolderWith(const std::wstring &name, const std::string *bytes) {
    const std::wstring folder = nvtest::MakeProgramFolder(name);
    if (bytes)
        nvtest::WriteBytes(folder + L"\\help\\english.chm", *bytes);
    else
        CopyFileW((nvtest::DistFolder() + L"\\help\\english.chm").c_str(), (folder + L"\\help\\english.chm").c_str(),
                  FALSE);
    return folder;
}

// The copied built file must start with the compiled help signature, and each listed topic must
// open exactly one help window; topic 77 has no page and opens none.
TEST(OpenHelp, TheBuiltHelpFileOpensAtEveryMappedTopic) {
    InitPaths(HelpFolderWith(L"helpers_help", nullptr));
    ASSERT_EQ(nvtest::ReadBytes(Paths().HelpFile).substr(0, 4), "ITSF") << "a compiled help file was shipped";
    for (int topic : {1, 12, 14, 15, 16, 18, 19, 21, 22, 24, 25, 26})
        EXPECT_EQ(HelpWindowsOpened(topic), 1) << "topic " << topic;
    EXPECT_EQ(HelpWindowsOpened(77), 0) << "a topic without a page opens nothing";
}

// Four folders: no help file, 5000 bytes of one repeated value, the right four-byte signature
// followed by filler, and an empty file. OpenHelp must open no window for any of them.
TEST(OpenHelp, MissingOrDamagedHelpFileDoesNothing) {
    const std::string garbage(5000, '\x5a');
    const std::string damaged = "ITSF" + std::string(3000, '\x01');
    const std::string empty;
    const struct {
        const char *label;
        std::wstring folder;
    } rows[] = {
        {"missing", nvtest::MakeProgramFolder(L"helpers_help_missing")},
        {"garbage", HelpFolderWith(L"helpers_help_garbage", &garbage)},
        {"damaged after a good signature", HelpFolderWith(L"helpers_help_damaged", &damaged)},
        {"empty", HelpFolderWith(L"helpers_help_empty", &empty)},
    };
    for (const auto &row : rows) {
        InitPaths(row.folder);
        EXPECT_EQ(HelpWindowsOpened(1), 0) << row.label;
    }
}

} // namespace
