// The installed-software view: fixture entries in both Uninstall keys of the test prefix (the prefix holds
// entries of its own, so rows are picked by the fixture's key-name prefix), the state of every kind of
// command and of hostile values, how an uninstall command is split into program and arguments, and the view
// driven in the program on both pages: the fill and a fill asked for during one, uninstalling through the
// test child program, and removing ticked entries with undo sets that bring them back byte for byte.
#include "shell/shell_state.h"
#include "shell/pages.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/undo_store.h"
#include "platform/file_info.h"
#include "platform/registry.h"
#include "res/resource.h"
#include "support/ask_recorder.h"
#include "support/launch_recorder.h"
#include "support/program_fixture.h"
#include "support/registry_fixture.h"
#include "app/installed_software.h"
#include "app/installed_view.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <algorithm>
#include <cstring>
#include <map>

using namespace nv;
using namespace nv::uninst;
using nvtest::PumpUntil;

namespace {

// The two Uninstall sources read under HKLM: the native one and the 32-bit one under Wow6432Node,
// both opened with kView64 so the path is used as written.
const std::wstring kNative = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring kWow = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// Each fixture key name starts with this, so cleanup and row lookup touch only fixture entries and
// never the prefix's own; the trailing blank separates it from the label.
constexpr wchar_t kPrefix[] = L"NvFixture ";

// The test child program; it and its copies serve as uninstallers that exist.
std::wstring Child() {
    return nvtest::TestBinFolder() + L"\\child_program.exe";
}

// A folder with blanks in its name holding a copy of the child program (and one in a folder whose name has
// a comma), and a planted "Nv.exe" where an unquoted command line split at its first blank would find one.
// NVUNINST names the folder for commands with environment strings.
std::wstring SpacedFolder() {
    // Built once per process by a static initializer; later calls return the same folder without
    // copying again.
    static const std::wstring folder = [] {
        const std::wstring root = nvtest::ScratchFolder(L"Nv Uninst");
        CreateDirectoryW((root + L"\\App Dir").c_str(), nullptr);
        CopyFileW(Child().c_str(), (root + L"\\App Dir\\unins.exe").c_str(), FALSE);
        CreateDirectoryW((root + L"\\Acme Software, Inc").c_str(), nullptr);
        CopyFileW(Child().c_str(), (root + L"\\Acme Software, Inc\\uninst.exe").c_str(), FALSE);
        nvtest::WriteBytes(root + L"\\App Dir\\notes.txt", "not an image");
        // root ends in "\Nv Uninst", so the decoy goes into its parent as "Nv.exe", exactly what
        // the text before the first blank names once ".exe" is added.
        CopyFileW(Child().c_str(), (root.substr(0, root.rfind(L'\\')) + L"\\Nv.exe").c_str(), FALSE);
        SetEnvironmentVariableW(L"NVUNINST", root.c_str());
        return root;
    }();
    return folder;
}

// Deletes every subkey whose name starts with kPrefix in both sources; a source that cannot be
// opened is skipped.
void RemoveFixtureEntries() {
    for (const std::wstring &source : {kNative, kWow}) {
        UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, source, KEY_READ | kView64);
        if (!key) continue;
        for (const std::wstring &name : RegSubkeyNames(key.get()))
            if (name.rfind(kPrefix, 0) == 0) RegDeleteTreeW(key.get(), name.c_str());
    }
}

// One registry value to write: name, type and raw data bytes, so a type that does not fit the
// value's meaning can be written too.
struct Value {
    const wchar_t *name;
    DWORD type;
    std::string data;
};
// Text values are stored as the bytes SzBytes builds, typed REG_SZ here and REG_EXPAND_SZ below.
Value Sz(const wchar_t *name, const std::wstring &text) {
    return {name, REG_SZ, nvtest::SzBytes(text)};
}
Value ExpandSz(const wchar_t *name, const std::wstring &text) {
    return {name, REG_EXPAND_SZ, nvtest::SzBytes(text)};
}
// "D:/scratch/Nv Uninst/App Dir/unins.exe": its first word "D:/scratch/Nv" names the planted Nv.exe.
std::wstring WithSlashes(std::wstring path) {
    // Every backslash, including the one after the drive, becomes a slash.
    for (wchar_t &c : path)
        if (c == L'\\') c = L'/';
    return path;
}

// Writes an entry "NvFixture <label>" into a source key (made when missing); its path under HKLM.
std::wstring WriteEntry(const std::wstring &source, const std::wstring &label, const std::vector<Value> &values) {
    // The key name is kPrefix plus the label, directly under the given source.
    const std::wstring path = source + L"\\" + kPrefix + label;
    UniqueKey key = CreateRegKey(HKEY_LOCAL_MACHINE, path, KEY_ALL_ACCESS | kView64);
    EXPECT_TRUE(key) << "fixture entry " << testing::PrintToString(label);
    for (const Value &value : values)
        RegSetValueExW(key.get(), value.name, 0, value.type, reinterpret_cast<const BYTE *>(value.data.data()),
                       static_cast<DWORD>(value.data.size()));
    return path;
}

// Reads one fixture entry as the view would, with a zero last-write time and, by default, no
// exclusions.
UninstallEntryRow ReadEntry(const std::wstring &source, const std::wstring &label,
                            const ExclusionSet &exclusions = ExclusionSet({})) {
    UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, source, KEY_READ | kView64);
    return ReadUninstallEntry(key.get(), {HKEY_LOCAL_MACHINE, source}, kPrefix + label, FILETIME{}, exclusions);
}

// Fixture entries are removed before and after each test, so a failed test leaves none behind for
// the next.
class FixtureEntries : public ::testing::Test {
protected:
    void SetUp() override { RemoveFixtureEntries(); }
    void TearDown() override { RemoveFixtureEntries(); }
};

// ---- the state column and the program file ----

TEST_F(FixtureEntries, StateOfEveryKindOfCommandAndOfHostileValues) {
    // An unquoted path with blanks whose file exists.
    const std::wstring spaced = SpacedFolder() + L"\\App Dir\\unins.exe";
    const std::string longPath = std::string(5000, 'a');
    // One entry to write and what its row must show; programFile "?" leaves that field unchecked.
    struct Case {
        const char *label;
        std::vector<Value> values;
        EntryState state;
        std::wstring name;        // column 0
        std::wstring programFile; // "?": not checked
    };
    // Cases cover quoted and unquoted commands, an installer command found along the path, a quiet
    // command alone, gone targets, an excluded folder, rundll32, a command the path rule rejects,
    // the installer mark alone, no command, empty, a lone quote, a 5000-character path, values of
    // the wrong types, a comma in a folder, environment strings with the target gone or present, a
    // binary command beside a text quiet one, and an icon that is no image.
    const std::vector<Case> cases = {
        {"quoted",
         {Sz(L"DisplayName", L"Quoted"), Sz(L"UninstallString", L"\"" + Child() + L"\" /S")},
         EntryState::Present,
         L"Quoted",
         Child()},
        {"unquoted with blanks", {Sz(L"UninstallString", spaced + L" /S")}, EntryState::Present, L"No name", spaced},
        {"windows installer command",
         {Sz(L"UninstallString", L"MsiExec.exe /X{12345678-1234-1234-1234-123456789012}")},
         EntryState::Present,
         L"No name",
         L"?"},
        // The icon comes from "DisplayIcon" or "UninstallString" only.
        {"quiet only, target gone",
         {Sz(L"QuietUninstallString", L"C:\\NvGone\\unins.exe /S")},
         EntryState::UninstallerGone,
         L"No name",
         L""},
        {"target gone",
         {Sz(L"UninstallString", L"\"C:\\NvGone\\unins.exe\"")},
         EntryState::UninstallerGone,
         L"No name",
         L"?"},
        {"excluded by a file exclusion",
         {Sz(L"UninstallString", L"C:\\NvExcluded\\unins.exe")},
         EntryState::Present,
         L"No name",
         L"?"},
        {"rundll32",
         {Sz(L"UninstallString", L"rundll32 C:\\NvGone\\x.dll,Uninstall")},
         EntryState::Present,
         L"No name",
         L"?"},
        // The path rule rejects a text with a slash: what is left is no file name and must not be judged.
        {"rejected by the path rule",
         {Sz(L"UninstallString", L"C:\\NvGone\\uninstall /S")},
         EntryState::Present,
         L"No name",
         L"?"},
        {"installer mark only",
         {Sz(L"DisplayName", L"Msi"), {L"WindowsInstaller", REG_DWORD, std::string(4, '\1')}},
         EntryState::InstallerOnly,
         L"Msi",
         L""},
        {"nothing", {Sz(L"DisplayName", L"")}, EntryState::NoCommand, L"No name", L""},
        {"empty command", {Sz(L"UninstallString", L"")}, EntryState::Present, L"No name", L""},
        {"quote only", {Sz(L"UninstallString", L"\"")}, EntryState::Present, L"No name", L"?"},
        {"5,000 characters",
         {Sz(L"UninstallString", L"C:\\NvGone\\" + std::wstring(5000, L'a') + L".exe /S")},
         EntryState::Present,
         L"No name",
         L"?"},
        {"values of the wrong type",
         {{L"DisplayName", REG_DWORD, std::string(4, '\1')},
          {L"UninstallString", REG_BINARY, longPath},
          {L"DisplayIcon", REG_DWORD, std::string(4, '\2')},
          {L"EstimatedSize", REG_QWORD, std::string(8, '\xFF')}},
         EntryState::Present,
         L"No name",
         L""},
        {"a comma in a folder name",
         {Sz(L"UninstallString", SpacedFolder() + L"\\Acme Software, Inc\\uninst.exe /S")},
         EntryState::Present,
         L"No name",
         L"?"},
        {"environment strings, target gone",
         {ExpandSz(L"UninstallString", L"\"%SystemDrive%\\NvGone\\unins.exe\" /S")},
         EntryState::UninstallerGone,
         L"No name",
         L"?"},
        {"environment strings, target there",
         {ExpandSz(L"UninstallString", L"%NVUNINST%\\App Dir\\unins.exe /S")},
         EntryState::Present,
         L"No name",
         L"?"},
        {"binary command, quiet text gone",
         {{L"UninstallString", REG_BINARY, std::string(6, '\x01')},
          Sz(L"QuietUninstallString", L"C:\\NvGone\\unins.exe /S")},
         EntryState::UninstallerGone,
         L"No name",
         L"?"},
        {"icon that is no image",
         {Sz(L"UninstallString", L"\"" + Child() + L"\""), Sz(L"DisplayIcon", SpacedFolder() + L"\\App Dir\\notes.txt"),
          Sz(L"EstimatedSize", L"-99999999999999999999")},
         EntryState::Present,
         L"No name",
         SpacedFolder() + L"\\App Dir\\notes.txt"},
    };
    // One exclusion naming NvExcluded, which keeps the "excluded by a file exclusion" case Present
    // although its program does not exist.
    const ExclusionSet exclusions({{true, L"NvExcluded"}});
    for (const Case &c : cases) {
        // The label is plain ASCII, so widening it char by char gives the key label.
        const std::wstring label(c.label, c.label + strlen(c.label));
        WriteEntry(kNative, label, c.values);
        const UninstallEntryRow row = ReadEntry(kNative, label, exclusions);
        EXPECT_EQ(row.state, c.state) << c.label;
        EXPECT_EQ(row.name, c.name) << c.label;
        // The key text is the full path with the hive name, the same text Registry Editor is later
        // opened at.
        EXPECT_EQ(row.keyText, L"HKEY_LOCAL_MACHINE\\" + kNative + L"\\" + kPrefix + label) << c.label;
        if (c.programFile != L"?") {
            EXPECT_EQ(row.programFile, c.programFile) << c.label;
        }
        // Reading the strings and icon of whatever the entry names never fails.
        ReadVersionStrings(row.programFile);
        if (HICON icon = LoadSmallFileIcon(row.programFile)) DestroyIcon(icon);
    }
    // Without the exclusion the same command is judged, and its program is gone.
    EXPECT_EQ(ReadEntry(kNative, L"excluded by a file exclusion").state, EntryState::UninstallerGone);
}

// A source key deleted while it is read ends that source (asking it again would get the same answer for
// ever); the next source is still read.
TEST_F(FixtureEntries, ASourceDeletedDuringTheFillEndsThatSource) {
    // A scratch source under HKCU whose three subkeys the batch callback deletes in the middle of
    // the fill.
    const std::wstring deleted = L"Software\\NorvaneTest\\UninstallFill";
    DeleteRegKeyTree(HKEY_CURRENT_USER, deleted);
    for (const wchar_t *name : {L"One", L"Two", L"Three"})
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, deleted + L"\\" + name, KEY_ALL_ACCESS));
    WriteEntry(kNative, L"After", {Sz(L"DisplayName", L"After")});
    // The doomed source is read first and the fixture source second, so "After" is only seen if
    // the fill moves on to the next source.
    const std::vector<UninstallSource> sources{{HKEY_CURRENT_USER, deleted}, {HKEY_LOCAL_MACHINE, kNative}};
    bool afterSeen = false;
    int asks = 0;
    // The batch callback deletes the first source on every call; the second callback is asked over
    // and over during the fill, counts the calls and answers true once the count passes 100000, so
    // a fill stuck on the deleted key is stopped and the check below reports it.
    ListUninstallEntries(
        sources, ExclusionSet({}),
        [&](std::vector<ListedEntry> &&batch, int, bool) {
            for (ListedEntry &entry : batch) {
                if (entry.row.keyName == kPrefix + std::wstring(L"After")) afterSeen = true;
                // The callback destroys each icon it is handed.
                if (entry.icon) DestroyIcon(entry.icon);
            }
            DeleteRegKeyTree(HKEY_CURRENT_USER, deleted);
        },
        [&] { return ++asks > 100000; }, 1);
    EXPECT_LE(asks, 100000) << "the fill kept asking the deleted key";
    EXPECT_TRUE(afterSeen) << "the next source is read";
    DeleteRegKeyTree(HKEY_CURRENT_USER, deleted);
}

// A quoted program is taken whole; an unquoted path is split after ".exe" at the end of a word,
// whether or not that file exists, never at an earlier blank; without such an ".exe" the whole
// text is the program. Slashes become backslashes, environment strings are expanded in program and
// arguments, a bare MsiExec.exe is split at its blank, and a lone quote or blanks give nothing.
TEST(UninstallCommand, BlanksOfAnUnquotedPathNeverStartAShorterProgram) {
    const std::wstring folder = SpacedFolder(), spaced = folder + L"\\App Dir\\unins.exe";
    const std::wstring gone = folder + L"\\Gone Dir\\unins.exe";
    struct Case {
        const char *label;
        std::wstring command, program, arguments;
    } cases[] = {
        {"quoted", L"\"" + spaced + L"\" /S /x=\"a b\"", spaced, L"/S /x=\"a b\""},
        {"unquoted, the .exe exists", spaced + L" /S", spaced, L"/S"},
        {"unquoted, no arguments", L"  " + spaced, spaced, L""},
        {"unquoted, the .exe is gone", gone + L" /S", gone, L"/S"},
        {"unquoted without .exe, gone", folder + L"\\Gone Dir\\uninstall /S", folder + L"\\Gone Dir\\uninstall /S",
         L""},
        {"a program found along the path", L"MsiExec.exe /X{12345678-1234-1234-1234-123456789012}", L"MsiExec.exe",
         L"/X{12345678-1234-1234-1234-123456789012}"},
        {"an .exe inside a word", spaced + L".bak /S", spaced + L".bak /S", L""},
        {"forward slashes", WithSlashes(spaced) + L" /S", spaced, L"/S"},
        {"forward slashes, the .exe is gone", WithSlashes(gone) + L" /S", gone, L"/S"},
        {"environment strings, quoted", L"\"%NVUNINST%\\App Dir\\unins.exe\" /S", spaced, L"/S"},
        {"environment strings, unquoted", L"%NVUNINST%\\App Dir\\unins.exe /S %NVUNINST%", spaced, L"/S " + folder},
        {"an empty variable before a quoted program", L"%NVUNINST_EMPTY% \"" + spaced + L"\" /S", spaced, L"/S"},
        {"a comma in a folder name", folder + L"\\Acme Software, Inc\\uninst.exe /S",
         folder + L"\\Acme Software, Inc\\uninst.exe", L"/S"},
        {"quote only", L"\"", L"", L""},
        {"blanks only", L"   ", L"", L""},
    };
    // Set before the loop because one case places this variable in front of a quoted program.
    SetEnvironmentVariableW(L"NVUNINST_EMPTY", L"");
    for (const Case &c : cases) {
        const UninstallLaunch split = SplitUninstallCommand(c.command);
        EXPECT_EQ(split.program, c.program) << c.label;
        EXPECT_EQ(split.arguments, c.arguments) << c.label;
    }
}

// ---- the view in the program ----

HWND Control(int id) {
    // Controls are looked up by id among the main window's children.
    return GetDlgItem(Host().mainWindow, id);
}

std::wstring Cell(HWND list, int row, int column) {
    // Room for the 5000-character values some entries hold.
    wchar_t text[6000] = L"";
    ListView_GetItemText(list, row, column, text, 6000);
    return text;
}

// The fixture's rows in list order: key name -> list index.
std::vector<std::pair<std::wstring, int>> FixtureRows() {
    HWND list = Control(IDC_INSTALLED_LIST);
    std::vector<std::pair<std::wstring, int>> rows;
    // Column 1 holds the key name; rows whose name lacks kPrefix are the prefix's own entries and
    // are skipped.
    for (int i = 0; i < ListView_GetItemCount(list); ++i)
        if (const std::wstring key = Cell(list, i, 1); key.rfind(kPrefix, 0) == 0) rows.emplace_back(key, i);
    return rows;
}

// List index of the fixture row with this label, or -1 once the entry is gone from the list.
int RowOf(const std::wstring &label) {
    for (const auto &[key, index] : FixtureRows())
        if (key == kPrefix + label) return index;
    return -1;
}

// Drives the real program; a fill runs while the window keeps pumping messages, so tests wait with
// PumpUntil until InstalledViewBusy is false.
class InstalledViewTest : public nvtest::ProgramTest {
protected:
    void SetUp() override { RemoveFixtureEntries(); }
    // The ask hook is cleared first, then a running fill is waited for before the window is
    // disposed; the fixture entries go last.
    void TearDown() override {
        SetAskHook({});
        if (window_) {
            PumpUntil([] { return !InstalledViewBusy(); }, 30000);
            Dispose();
        }
        RemoveFixtureEntries();
    }
    // The settings text is turned into UTF-16 bytes before the program starts with it.
    void StartWith(const std::wstring &settings) {
        const std::string bytes = Utf16(settings);
        Start(bytes);
    }
    // TabCtrl_SetCurSel does not send TCN_SELCHANGE, so the notification is sent by hand to make
    // the window switch views. The installed view is tab 3 on the uninstaller page and tab 2 on
    // the registry page.
    void ShowOn(int page) {
        PageSwitch(page);
        const int tabsId = page == UninstallerPage ? IDC_UNINSTALL_TABS : IDC_REG_TABS;
        HWND tabs = Control(tabsId);
        TabCtrl_SetCurSel(tabs, page == UninstallerPage ? 3 : 2);
        NMHDR change{tabs, static_cast<UINT_PTR>(tabsId), static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(window_, WM_NOTIFY, tabsId, reinterpret_cast<LPARAM>(&change));
    }
    void WaitFilled() {
        // PumpUntil returns false when its time runs out, which fails the test here.
        ASSERT_TRUE(PumpUntil([] { return !InstalledViewBusy(); })) << "the fill never ended";
    }
    void Command(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Clears every selection, then selects the row; -1 leaves nothing selected.
    void Select(int row) {
        HWND list = Control(IDC_INSTALLED_LIST);
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        if (row >= 0) ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Language texts of the REG section by key number.
    static std::wstring Lang(int key) { return LanguageText(L"REG", key); }
};

// Nothing is read until the view is first shown; that showing starts a fill that disables Refresh
// and says so in status part 1, and afterwards part 1 shows the row count. The 32-bit source is
// read after the native one, so its entry comes last although its name sorts first.
TEST_F(InstalledViewTest, OneListOnBothPagesFilledOnceWithEveryColumn) {
    WriteEntry(kWow, L"A 32-bit", {Sz(L"DisplayName", L"AAA first by name, listed last")});
    WriteEntry(kNative, L"Child", {Sz(L"DisplayName", L"Child"), Sz(L"UninstallString", L"\"" + Child() + L"\"")});
    WriteEntry(kNative, L"Gone", {Sz(L"UninstallString", L"C:\\NvGone\\unins.exe")});
    StartWith(L"");
    HWND list = Control(IDC_INSTALLED_LIST);
    EXPECT_EQ(ListView_GetItemCount(list), 0) << "nothing is read before the view is first shown";

    ShowOn(RegistryPage);
    EXPECT_EQ(nvtest::StatusText(0), Lang(167));
    EXPECT_EQ(nvtest::StatusText(1), Lang(181)) << "the fill runs";
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_INSTALLED_REFRESH)));
    WaitFilled();
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_INSTALLED_REFRESH)));
    EXPECT_FALSE(IsWindowVisible(Control(IDC_INSTALLED_PROGRESS)));
    EXPECT_EQ(nvtest::StatusText(1), FormatText(Lang(118), {std::to_wstring(ListView_GetItemCount(list))}));

    const auto rows = FixtureRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.back().first, std::wstring(kPrefix) + L"A 32-bit") << "32-bit entries follow every native one";
    const int child = RowOf(L"Child"), gone = RowOf(L"Gone");
    EXPECT_EQ(Cell(list, child, 0), L"Child");
    EXPECT_EQ(Cell(list, child, 2), Lang(131));
    EXPECT_EQ(Cell(list, gone, 2), Lang(130));
    EXPECT_EQ(Cell(list, gone, 0), L"No name");
    const VersionStrings version = ReadVersionStrings(Child());
    ASSERT_FALSE(version.description.empty()) << "the child program has a version resource";
    EXPECT_EQ(Cell(list, child, 4), version.description);
    EXPECT_EQ(Cell(list, child, 5), version.company);
    EXPECT_EQ(Cell(list, child, 6), L"HKEY_LOCAL_MACHINE\\" + kNative + L"\\" + kPrefix + L"Child");
    const std::wstring date = Cell(list, child, 3); // "yyyy.mm.dd - hh:mm"
    ASSERT_EQ(date.size(), 18u) << testing::PrintToString(date);
    // In the 18-character text positions 4 and 7 hold the dots, 10 to 12 hold " - " and 15 holds
    // the colon.
    EXPECT_EQ(date.substr(4, 1) + date.substr(7, 1) + date.substr(10, 3) + date.substr(15, 1), L".. - :");
    LVITEMW item{LVIF_IMAGE};
    item.iItem = child;
    ListView_GetItem(list, &item);
    // Image 0 is the default icon, so a program's own icon has a higher index.
    EXPECT_GT(item.iImage, 0) << "the program's own icon";
    item.iItem = gone;
    ListView_GetItem(list, &item);
    EXPECT_EQ(item.iImage, 0) << "the default icon";

    // The other page shows the same window, filled already.
    const int fills = InstalledFillsEnded();
    ShowOn(UninstallerPage);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(Control(IDC_INSTALLED_LIST), list);
    EXPECT_EQ(InstalledFillsEnded(), fills);
    EXPECT_FALSE(InstalledViewBusy());
    EXPECT_EQ(nvtest::StatusText(0), Lang(167));
    EXPECT_EQ(nvtest::StatusText(1), FormatText(Lang(118), {std::to_wstring(ListView_GetItemCount(list))}));
}

// Forty entries keep the first fill running while three refresh requests arrive; they must
// collapse into one fill that runs after the first, not beside it, leaving 40 distinct rows.
TEST_F(InstalledViewTest, AFillAskedForDuringAFillFollowsItInsteadOfRunningBeside) {
    for (int i = 0; i < 40; ++i)
        WriteEntry(kNative, L"Row " + std::to_wstring(100 + i), {Sz(L"UninstallString", L"\"" + Child() + L"\"")});
    StartWith(L"");
    ShowOn(UninstallerPage);
    // Asserted so the triggers below really arrive during a fill.
    ASSERT_TRUE(InstalledViewBusy());
    // Refresh (its button is disabled, a menu still sends it), a restored registry and a refresh again.
    Command(IDC_INSTALLED_REFRESH);
    RefreshInstalledList();
    Command(IDC_INSTALLED_REFRESH);
    WaitFilled();
    EXPECT_EQ(InstalledFillsEnded(), 2) << "the three triggers during the fill make one more fill";
    const auto rows = FixtureRows();
    std::map<std::wstring, int> seen;
    for (const auto &[key, index] : rows)
        ++seen[key];
    EXPECT_EQ(rows.size(), 40u);
    EXPECT_EQ(seen.size(), 40u) << "no row twice";
    HWND list = Control(IDC_INSTALLED_LIST);
    // Each fill makes a new image list, so images cannot exceed the default plus one per row; a
    // reused list would keep growing across fills.
    const int images = ImageList_GetImageCount(ListView_GetImageList(list, LVSIL_SMALL));
    EXPECT_LE(images, 1 + static_cast<int>(ListView_GetItemCount(list))) << "one fresh image list per fill";
    for (const auto &[key, index] : rows) {
        LVITEMW item{LVIF_IMAGE};
        item.iItem = index;
        ListView_GetItem(list, &item);
        EXPECT_GT(item.iImage, 0) << "every row of the same program shows its icon";
    }
}

// Without a selection the view warns, an entry with no command is said to have none, Confirm=1
// asks first, and a command is split and started directly. The quiet command is used when
// UninstallString is missing or not text.
TEST_F(InstalledViewTest, UninstallAsksWarnsAndStartsTheCommandSplit) {
    const std::wstring spaced = SpacedFolder() + L"\\App Dir\\unins.exe";
    WriteEntry(kNative, L"Spaced", {Sz(L"DisplayName", L"Spaced"), Sz(L"UninstallString", spaced + L" /S")});
    WriteEntry(kNative, L"Quiet",
               {Sz(L"DisplayName", L"Quiet"), Sz(L"QuietUninstallString", L"\"" + Child() + L"\" /q")});
    WriteEntry(kNative, L"Msi only", {{L"WindowsInstaller", REG_DWORD, std::string(4, '\1')}});
    const std::wstring comma = SpacedFolder() + L"\\Acme Software, Inc\\uninst.exe";
    WriteEntry(kNative, L"Slashes", {Sz(L"UninstallString", WithSlashes(spaced) + L" /S")});
    WriteEntry(kNative, L"Expand", {ExpandSz(L"UninstallString", L"%NVUNINST%\\App Dir\\unins.exe /S")});
    WriteEntry(kNative, L"Comma", {Sz(L"UninstallString", comma + L" /S")});
    WriteEntry(kNative, L"Binary",
               {{L"UninstallString", REG_BINARY, std::string(6, '\x01')},
                Sz(L"QuietUninstallString", L"\"" + Child() + L"\" /q")});
    // Its path is kept so the key can be deleted after the list was read.
    const std::wstring vanishing = WriteEntry(kNative, L"Vanishing", {Sz(L"UninstallString", L"\"" + Child() + L"\"")});
    StartWith(L"[SROPTIONS]\r\nConfirm=0\r\n");
    ShowOn(UninstallerPage);
    WaitFilled();
    // Recorders in effect from here on; AskRecorder answers every box with its current answer.
    nvtest::LaunchRecorder launches;
    nvtest::AskRecorder asked(IDNO);
    struct Case {
        const char *label;
        const wchar_t *row; // nullptr: no selection
        const char *confirm;
        int answer;
        int askedKey;                    // what was asked or said (0: nothing)
        std::wstring program, arguments; // empty: nothing started
    } cases[] = {
        {"no selection, Confirm off", nullptr, "0", IDYES, 136, L"", L""},
        {"no command", L"Msi only", "0", IDYES, 140, L"", L""},
        {"Confirm on, answered No", L"Spaced", "1", IDNO, 137, L"", L""},
        {"Confirm on, answered Yes", L"Spaced", "1", IDYES, 137, spaced, L"/S"},
        {"only the quiet command", L"Quiet", "0", IDYES, 0, Child(), L"/q"},
        {"forward slashes, a decoy at the first word", L"Slashes", "0", IDYES, 0, spaced, L"/S"},
        {"environment strings", L"Expand", "0", IDYES, 0, spaced, L"/S"},
        {"a comma in a folder name", L"Comma", "0", IDYES, 0, comma, L"/S"},
        {"a binary command beside a text quiet one", L"Binary", "0", IDYES, 0, Child(), L"/q"},
    };
    // Each case sets Confirm, the answer and the selection afresh, so no case depends on the one
    // before.
    for (const Case &c : cases) {
        WriteSettingText(L"SROPTIONS", L"Confirm", std::wstring(c.confirm, c.confirm + 1).c_str());
        asked.asked.clear();
        asked.Answer(c.answer);
        launches.launched.clear();
        Select(c.row ? RowOf(c.row) : -1);
        Command(IDC_INSTALLED_UNINSTALL);
        // An uninstall may start a new fill; waiting keeps the next case from acting on a list
        // being refilled.
        WaitFilled();
        if (c.askedKey) {
            ASSERT_EQ(asked.asked.size(), 1u) << c.label;
            // Only the start is compared, since a question goes on with the entry's name.
            EXPECT_EQ(asked.asked[0].text.substr(0, Lang(c.askedKey).size()), Lang(c.askedKey)) << c.label;
        } else {
            EXPECT_TRUE(asked.asked.empty()) << c.label;
        }
        if (c.program.empty()) {
            EXPECT_TRUE(launches.launched.empty()) << c.label;
            continue;
        }
        ASSERT_EQ(launches.launched.size(), 1u) << c.label;
        EXPECT_EQ(launches.launched[0].file, c.program) << c.label;
        EXPECT_EQ(launches.launched[0].parameters, c.arguments) << c.label;
        // direct marks a launch made without the shell in between.
        EXPECT_TRUE(launches.launched[0].direct) << c.label << ": no shell between";
    }
    // The question names the program: REG/137, the name, a quote and a question mark.
    WriteSettingText(L"SROPTIONS", L"Confirm", L"1");
    asked.Answer(IDNO);
    Select(RowOf(L"Spaced"));
    Command(IDC_INSTALLED_UNINSTALL);
    ASSERT_EQ(asked.asked.size(), 1u);
    // Here the whole text is checked.
    EXPECT_EQ(asked.asked[0].text, Lang(137) + L"Spaced\"?");

    // An entry that went since the list was read is said so, and the list is read again.
    asked.asked.clear();
    WriteSettingText(L"SROPTIONS", L"Confirm", L"0");
    const int row = RowOf(L"Vanishing");
    // Deleted after the list was read, so the row still shows the entry.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, vanishing.c_str());
    Select(row);
    launches.launched.clear();
    Command(IDC_INSTALLED_UNINSTALL);
    WaitFilled();
    ASSERT_EQ(asked.asked.size(), 1u);
    // Language text 32400 says the entry is gone; nothing starts, and the refill drops the row.
    EXPECT_EQ(asked.asked[0].text, Lang(32400));
    EXPECT_TRUE(launches.launched.empty());
    EXPECT_EQ(RowOf(L"Vanishing"), -1);
}

// The child program as the uninstaller: it removes its own entry and ends, once after broadcasting a setting
// change that waits for the program's window to answer. The list is read again afterwards.
TEST_F(InstalledViewTest, AnUninstallerThatRemovesItsEntryIsWaitedForWithoutFreezing) {
    // Written empty; the command, which needs the entry's own key path, is added next.
    const std::wstring plain = WriteEntry(kNative, L"Plain", {});
    const std::wstring broadcast = WriteEntry(kNative, L"Broadcast", {});
    for (const auto &[path, mode] : {std::pair{plain, L"uninstall"}, std::pair{broadcast, L"uninstall-broadcast"}}) {
        UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, path, KEY_SET_VALUE | kView64);
        // The child gets its mode and the entry's key path, which it deletes before ending.
        WriteRegText(key.get(), L"UninstallString", L"\"" + Child() + L"\" " + mode + L" \"" + path + L"\"");
    }
    StartWith(L"[SROPTIONS]\r\nConfirm=0\r\n");
    ShowOn(RegistryPage);
    WaitFilled();
    nvtest::AskRecorder asked(IDYES);
    for (const wchar_t *label : {L"Plain", L"Broadcast"}) {
        const int fills = InstalledFillsEnded();
        Select(RowOf(label));
        const ULONGLONG start = GetTickCount64();
        Command(IDC_INSTALLED_UNINSTALL);
        // The command returns within 30 seconds even for the broadcasting child, whose broadcast
        // waits for the program's window to answer.
        EXPECT_LT(GetTickCount64() - start, 30000u) << label;
        EXPECT_TRUE(IsWindowEnabled(window_)) << label;
        // The window must not stay minimized once the wait is over.
        EXPECT_FALSE(IsIconic(window_)) << label << ": restored after the wait";
        WaitFilled();
        EXPECT_EQ(InstalledFillsEnded(), fills + 1) << label << ": the list is read again";
        EXPECT_EQ(RowOf(label), -1) << label << ": its entry is gone";
        // Any box at all fails the case: Confirm is off and both entries have a command.
        for (const nvtest::AskedBox &box : asked.asked)
            ADD_FAILURE() << label << ": asked " << testing::PrintToString(box.text);
    }
}

// Ticked entries are exported into one undo set before their keys are deleted; importing those
// files with Registry Editor must bring back each key tree exactly, value types and nested subkeys
// included.
TEST_F(InstalledViewTest, TickedEntriesGoIntoOneUndoSetThatBringsThemBackByteForByte) {
    // One value of each kind the helper provides, written into two of the entries.
    const std::vector<nvtest::RegValueRow> kinds = nvtest::RegValueKinds();
    std::vector<Value> values;
    for (const nvtest::RegValueRow &row : kinds)
        values.push_back({row.name.c_str(), row.type, row.data});
    std::vector<std::wstring> paths = {WriteEntry(kNative, L"Del 1", values),
                                       WriteEntry(kNative, L"Del 2", {Sz(L"UninstallString", L"C:\\NvGone\\u.exe")}),
                                       WriteEntry(kWow, L"Del 3", values)};
    {
        // Nested subkeys check that export and deletion cover the whole tree.
        UniqueKey sub = CreateRegKey(HKEY_LOCAL_MACHINE, paths[1] + L"\\Sub\\Deeper", KEY_ALL_ACCESS | kView64);
        WriteRegText(sub.get(), L"x", L"y");
    }
    // Left unticked; it must be the only fixture row after the delete.
    WriteEntry(kNative, L"Kept", {});
    // Dumps taken before deleting, compared after the restore.
    std::vector<std::string> before;
    for (const std::wstring &path : paths)
        before.push_back(nvtest::DumpKeyTree(HKEY_LOCAL_MACHINE, path));
    StartWith(L"[SROPTIONS]\r\nConfirm=1\r\nUndo=1\r\n");
    ShowOn(UninstallerPage);
    WaitFilled();
    HWND list = Control(IDC_INSTALLED_LIST);
    nvtest::AskRecorder asked(IDYES);

    // Nothing ticked: the warning, and nothing changes.
    Command(IDC_INSTALLED_DELETE);
    ASSERT_EQ(asked.asked.size(), 1u);
    EXPECT_EQ(asked.asked[0].text, Lang(134));
    // No undo set is made when nothing is deleted.
    EXPECT_TRUE(regclean::ListUndoSets().empty());

    for (const wchar_t *label : {L"Del 1", L"Del 2", L"Del 3"})
        ListView_SetCheckState(list, RowOf(label), TRUE);
    asked.asked.clear();
    Command(IDC_INSTALLED_DELETE);
    // Confirm=1 asks once; a successful delete shows no other box.
    ASSERT_EQ(asked.asked.size(), 1u) << "only the question";
    EXPECT_EQ(asked.asked[0].text, FormatText(Lang(133), {L"3"}));
    for (const std::wstring &path : paths)
        EXPECT_FALSE(OpenRegKey(HKEY_LOCAL_MACHINE, path, KEY_READ | kView64)) << testing::PrintToString(path);
    EXPECT_EQ(FixtureRows().size(), 1u) << "only the unticked row stays";
    EXPECT_EQ(nvtest::StatusText(1), FormatText(Lang(118), {std::to_wstring(ListView_GetItemCount(list))}));

    // One set, numbered 3, 2, 1 from the bottom of the list.
    const std::vector<regclean::StoredItem> sets = regclean::ListUndoSets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].name.rfind(L"UninstallEntries-", 0), 0u) << testing::PrintToString(sets[0].name);
    const std::vector<std::wstring> files = regclean::UndoSetFiles(sets[0].name);
    ASSERT_EQ(files.size(), 3u);
    for (const std::wstring &file : files)
        EXPECT_EQ(file.find(L"\\UninHKLM", file.rfind(L'\\')), file.rfind(L'\\')) << testing::PrintToString(file);
    std::vector<wchar_t> numbers;
    // The set's number sits just before the last four characters of each file name; sorted they
    // must read 1, 2 and 3.
    for (const std::wstring &file : files)
        numbers.push_back(file[file.size() - 5]);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::wstring(numbers.begin(), numbers.end()), L"123");

    for (const std::wstring &file : files)
        EXPECT_EQ(nvtest::RunRegistryEditor(L"/s \"" + file + L"\""), 0u) << testing::PrintToString(file);
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(nvtest::DumpKeyTree(HKEY_LOCAL_MACHINE, paths[i]), before[i]) << testing::PrintToString(paths[i]);

    // An undo entry that cannot be written keeps the entry and its row, and says why.
    Command(IDC_INSTALLED_REFRESH);
    WaitFilled();
    // UndoFolder ends in a separator, dropped here to name the folder itself; a file with that
    // name then keeps any undo file from being written.
    nvtest::RemoveTree(Paths().UndoFolder.substr(0, Paths().UndoFolder.size() - 1));
    nvtest::WriteBytes(Paths().UndoFolder.substr(0, Paths().UndoFolder.size() - 1), "a file where the folder goes");
    ListView_SetCheckState(list, RowOf(L"Del 2"), TRUE);
    asked.asked.clear();
    Command(IDC_INSTALLED_DELETE);
    // The entry stays when its export fails.
    EXPECT_TRUE(OpenRegKey(HKEY_LOCAL_MACHINE, paths[1], KEY_READ | kView64));
    EXPECT_GE(RowOf(L"Del 2"), 0);
    ASSERT_EQ(asked.asked.size(), 2u);
    // Two boxes: the question, then one whose text starts with 1.
    EXPECT_EQ(asked.asked[1].text.substr(0, 1), L"1");

    // With Undo off the entry goes without an undo entry, as every other registry removal does: the folder
    // that cannot be written no longer keeps it.
    WriteSettingText(L"SROPTIONS", L"Undo", L"0");
    asked.asked.clear();
    Command(IDC_INSTALLED_DELETE);
    EXPECT_FALSE(OpenRegKey(HKEY_LOCAL_MACHINE, paths[1], KEY_READ | kView64));
    EXPECT_EQ(RowOf(L"Del 2"), -1);
    ASSERT_EQ(asked.asked.size(), 1u) << "only the question";
    EXPECT_EQ(asked.asked[0].text, FormatText(Lang(133), {L"1"}));
}

// Activating a row opens Registry Editor at the entry's key through LastKey, and the programs
// command opens the system's appwiz.cpl.
TEST_F(InstalledViewTest, DoubleClickAndMenuCommandsOpenTheEntry) {
    WriteEntry(kNative, L"Open", {Sz(L"DisplayName", L"Open")});
    StartWith(L"");
    ShowOn(RegistryPage);
    WaitFilled();
    nvtest::LaunchRecorder launches;
    const int row = RowOf(L"Open");
    Select(row);
    NMITEMACTIVATE activate{};
    activate.hdr = {Control(IDC_INSTALLED_LIST), IDC_INSTALLED_LIST, static_cast<UINT>(LVN_ITEMACTIVATE)};
    activate.iItem = row;
    // Sent to the main window as the list itself sends it on a double click.
    SendMessageW(window_, WM_NOTIFY, IDC_INSTALLED_LIST, reinterpret_cast<LPARAM>(&activate));
    Command(IDC_INSTALLED_PROGRAMS);
    ASSERT_EQ(launches.launched.size(), 2u);
    EXPECT_EQ(launches.launched[0].file, SystemProgramPath(L"regedit.exe"));
    UniqueKey regedit =
        OpenRegKey(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit", KEY_READ);
    ASSERT_TRUE(regedit);
    EXPECT_EQ(ReadRegText(regedit.get(), L"LastKey").value_or(L""),
              L"HKEY_LOCAL_MACHINE\\" + kNative + L"\\" + kPrefix + L"Open");
    EXPECT_EQ(launches.launched[1].file, SystemProgramPath(L"appwiz.cpl"));
}

} // namespace
