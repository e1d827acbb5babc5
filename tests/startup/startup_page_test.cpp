// The Startup Control page driven in the program: the options tab and its settings, the startup list read
// on first entry with the version columns and icons, applying ticks (only rows whose tick changed, a name
// taken at the other place kept and told), deleting, the entry dialog, the row commands, and a language
// whose location texts differ.
#include "shell/shell_state.h"
#include "app/ask.h"
#include "shell/pages.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "platform/registry.h"
#include "platform/shell_link.h"
#include "res/resource.h"
#include "startup/startup_entries.h"
#include "startup/startup_page_parts.h"
#include "support/autostart_fixture.h"
#include "support/launch_recorder.h"
#include "support/modal_dialog.h"
#include "support/program_fixture.h"
#include "support/tree_fixture.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <functional>

using namespace nv;
using nvtest::PumpUntil;

namespace {

// Looks up a control of the main window by its resource id; every page control the tests read or
// click is found this way.
HWND Control(int id) {
    return GetDlgItem(Host().mainWindow, id);
}

// Builds registry data the way REG_SZ stores it: the UTF-16 code units plus the closing null. For
// example, "x.exe" is 5 characters, giving (5 + 1) * 2 = 12 bytes, so it compares equal to what
// the program writes back.
std::vector<BYTE> Text(const std::wstring &t) {
    const BYTE *b = reinterpret_cast<const BYTE *>(t.c_str());
    return std::vector<BYTE>(b, b + (t.size() + 1) * sizeof(wchar_t));
}

// One list-view row as read back: the five column texts, the check state and the image index.
struct Row {
    std::wstring name, command, location, description, company;
    bool ticked;
    int image;
};

class StartupPageTest : public nvtest::ProgramTest {
protected:
    // Cleaning before each test as well as after it means leftovers from an earlier run that
    // stopped part-way cannot show up as rows.
    void SetUp() override { CleanPlaces(); }
    // The question hook is cleared first, because its lambda captures this fixture. Both
    // background scans are then given up to 20 seconds each to go idle before the program is
    // disposed.
    void TearDown() override {
        SetAskHook({});
        if (window_) {
            PumpUntil([] { return startup::VersionColumnsState().load() == ScanStates::Idle; }, 20000);
            PumpUntil([] { return startup::AutostartState().load() == ScanStates::Idle; }, 20000);
            Dispose();
        }
        CleanPlaces();
    }
    // The test's own entries in the user's Run key, its twin and the user's Startup folder go.
    static void CleanPlaces() {
        // Place 2 is the same place that SetValue and Value use. Its own key and its twin are both
        // emptied of every value name these tests create. Deleting a value that is absent simply
        // fails and is ignored.
        const StartupPlace run = PlaceOf(2);
        for (const std::wstring &key : {run.key, TwinName(run.key)})
            if (UniqueKey open = OpenRegKey(run.root, key, KEY_ALL_ACCESS | run.view))
                for (const wchar_t *name : {L"NvTest Expand", L"NvTest Both", L"NvTest Added", L"NvTest Child"})
                    RegDeleteValueW(open.get(), name);
        // The twin key is removed after its values, so a later run starts without it.
        RegDeleteKeyExW(run.root, TwinName(run.key).c_str(), run.view, 0);
        // The shortcut is removed from place 0's folder and from that folder's twin. The twin
        // folder is then removed, which only succeeds once it is empty.
        const std::wstring folder = PlaceOf(0).folder;
        DeleteFileW((folder + L"\\NvTest Child.lnk").c_str());
        DeleteFileW((TwinName(folder) + L"\\NvTest Child.lnk").c_str());
        RemoveDirectoryW(TwinName(folder).c_str());
    }
    // The enabled flag picks the place's own key and a cleared flag picks its twin. The key is
    // created when it is missing. The ASSERT returns from this helper when the key cannot be had,
    // and the value is then not written.
    static void SetValue(bool enabled, const std::wstring &name, DWORD type, const std::vector<BYTE> &data) {
        const StartupPlace run = PlaceOf(2);
        UniqueKey key = CreateRegKey(run.root, enabled ? run.key : TwinName(run.key), KEY_ALL_ACCESS | run.view);
        ASSERT_TRUE(key);
        RegSetValueExW(key.get(), name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
    }
    // Gives nothing when the key cannot be opened. The tests take an empty result to mean the
    // entry is not there.
    static std::optional<RegValue> Value(bool enabled, const std::wstring &name) {
        const StartupPlace run = PlaceOf(2);
        UniqueKey key = OpenRegKey(run.root, enabled ? run.key : TwinName(run.key), KEY_READ | run.view);
        return key ? ReadRegValue(key.get(), name.c_str()) : std::nullopt;
    }
    // Sends the id as a button click with no control handle. SendMessage runs the handler before
    // it returns, so its effects can be checked on the next line.
    void Command(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Starts with these locations ticked, answers every question with `answer_` and records the texts.
    void StartWith(std::initializer_list<int> locations, const std::wstring &language = L"") {
        // Each listed location gets a key set to 1; unlisted ones get no key at all. For example,
        // {0, 2} gives "[SULOCATIONS]\r\n0=1\r\n2=1\r\n".
        std::wstring ini = L"[SULOCATIONS]\r\n";
        for (int i : locations)
            ini += std::to_wstring(i) + L"=1\r\n";
        // The ini and the language file are written after Prepare and before Launch, so the
        // program finds them when it starts.
        Prepare(nullptr);
        nvtest::WriteBytes(folder_ + L"\\norvane.ini", Utf16(ini));
        if (!language.empty()) nvtest::WriteUtf16File(folder_ + L"\\lang\\default.lng", language);
        Launch();
        // The hook is set after Launch, so questions asked during start-up are not recorded.
        // MB_TYPEMASK isolates the button set: Yes/No questions get answer_, and every other
        // question gets IDOK.
        SetAskHook([this](const std::wstring &text, const std::wstring &, UINT type) {
            asked_.push_back(text);
            return (type & MB_TYPEMASK) == MB_YESNO ? answer_ : IDOK;
        });
    }
    // Entering the page starts the version-column scan. After it goes idle, a predicate that is
    // never true pumps messages for another 100 ms so the rows' last queued updates are handled.
    void EnterAndWait() {
        PageSwitch(StartupPage);
        ASSERT_TRUE(PumpUntil([] { return startup::VersionColumnsState().load() == ScanStates::Idle; }));
        PumpUntil([] { return false; }, 100); // the last rows' messages
    }
    // Column texts longer than the 1100-character buffer come back cut. The image index needs
    // LVIF_IMAGE in the mask, or ListView_GetItem leaves iImage untouched.
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        HWND list = Control(IDC_STARTUP_LIST);
        for (int i = 0, n = ListView_GetItemCount(list); i < n; ++i) {
            auto text = [&](int column) {
                wchar_t buffer[1100] = L"";
                ListView_GetItemText(list, i, column, buffer, 1100);
                return std::wstring(buffer);
            };
            LVITEMW item{};
            item.mask = LVIF_IMAGE;
            item.iItem = i;
            ListView_GetItem(list, &item);
            rows.push_back(
                {text(0), text(1), text(2), text(3), text(4), ListView_GetCheckState(list, i) != FALSE, item.iImage});
        }
        return rows;
    }
    // Matches on the tick as well as the name, because one name can be listed twice: once enabled
    // and once from the twin. Returns -1 when there is no such row.
    int RowOf(const std::wstring &name, bool ticked) {
        const std::vector<Row> rows = Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name && rows[i].ticked == ticked) return static_cast<int>(i);
        return -1;
    }
    // The selection is first cleared on every row (-1), so a command acts on this row alone.
    void Select(int row) {
        HWND list = Control(IDC_STARTUP_LIST);
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Every question text in order, and the answer Yes/No questions receive, IDYES unless a test
    // changes it.
    std::vector<std::wstring> asked_;
    int answer_ = IDYES;
};

// The options tab: no SULOCATIONS keys tick nothing and list nothing; a tick writes all sixteen keys; the
// service filter writes its number at once.
TEST_F(StartupPageTest, OptionsTabKeepsTheLocationsAndTheServiceFilter) {
    // The value exists in the Run place but must stay unlisted while no location is ticked.
    SetValue(true, L"NvTest Expand", REG_SZ, Text(L"x.exe"));
    StartWith({});
    EnterAndWait();
    EXPECT_EQ(ListView_GetItemCount(Control(IDC_STARTUP_LIST)), 0) << "no location ticked";
    HWND locations = Control(IDC_STARTUP_LOCATIONS);
    // Row 2 of the options list carries the same text, STRT 59, that the startup list shows as the
    // location of place 2's values.
    ASSERT_EQ(ListView_GetItemCount(locations), 16);
    wchar_t text[200];
    ListView_GetItemText(locations, 2, 0, text, 200);
    EXPECT_EQ(std::wstring(text), LanguageText(L"STRT", 59));
    // One tick writes all sixteen keys: 1 for the ticked row and 0 for the rest. The default of -1
    // would expose a key that was never written.
    ListView_SetCheckState(locations, 2, TRUE);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ReadSettingInt(L"SULOCATIONS", std::to_wstring(i).c_str(), -1), i == 2 ? 1 : 0) << i;
    Command(IDC_STARTUP_REFRESH);
    EXPECT_GE(RowOf(L"NvTest Expand", true), 0);

    // The first filter button starts checked. Clicking the fourth one (FIRST + 3) stores 3 under
    // OPTIONS/Services without any apply step.
    EXPECT_EQ(SendMessageW(Control(IDC_STARTUP_FILTER_FIRST), BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_STARTUP_FILTER_FIRST + 3, BN_CLICKED), 0);
    EXPECT_EQ(ReadSettingInt(L"OPTIONS", L"Services", -1), 3);
}

// First entry reads the ticked places, fills the version columns and the program's icon; apply moves only
// the rows whose tick changed, exactly, keeps both copies of a name found in both places and says so.
TEST_F(StartupPageTest, ListAndApply) {
    // The shortcut target is a real program, so its version data can fill the description and
    // company columns.
    const std::wstring child = nvtest::TestBinFolder() + L"\\child_program.exe";
    // An expandable value checks that a move keeps the type and the unexpanded bytes.
    SetValue(true, L"NvTest Expand", REG_EXPAND_SZ, Text(L"%SystemRoot%\\none.exe /x"));
    // The same name in both the key and its twin sets up the clash that apply must leave alone.
    SetValue(true, L"NvTest Both", REG_SZ, Text(L"new.exe"));
    SetValue(false, L"NvTest Both", REG_SZ, Text(L"old.exe"));
    {
        // The scope is kept to its own block, so it ends once the shortcut is written and before
        // the program is launched.
        ShellLinkScope com;
        ASSERT_TRUE(WriteShortcut(PlaceOf(0).folder + L"\\NvTest Child.lnk", child, L"close", L"child"));
    }
    StartWith({0, 2});
    // Nothing is read before the page is first entered.
    EXPECT_EQ(ListView_GetItemCount(Control(IDC_STARTUP_LIST)), 0) << "nothing is read at start-up";
    EnterAndWait();
    const int childRow = RowOf(L"NvTest Child.lnk", true);
    ASSERT_GE(childRow, 0);
    const Row shortcut = Rows()[childRow];
    EXPECT_EQ(shortcut.command, child);
    EXPECT_EQ(shortcut.location, LanguageText(L"STRT", 55));
    EXPECT_EQ(shortcut.description, L"Norvane test child");
    EXPECT_EQ(shortcut.company, L"Fixture Works");
    EXPECT_GE(shortcut.image, 14) << "the program's own icon";
    ASSERT_GE(RowOf(L"NvTest Both", true), 0);
    ASSERT_GE(RowOf(L"NvTest Both", false), 0);
    EXPECT_EQ(Rows()[RowOf(L"NvTest Expand", true)].location, LanguageText(L"STRT", 59));

    // Untick the expandable value and the enabled copy of "Both"; leave everything else as listed.
    HWND list = Control(IDC_STARTUP_LIST);
    ListView_SetCheckState(list, RowOf(L"NvTest Expand", true), FALSE);
    ListView_SetCheckState(list, RowOf(L"NvTest Both", true), FALSE);
    // The raw bytes are taken before apply so the moved copy can be compared byte for byte.
    const std::optional<RegValue> before = Value(true, L"NvTest Expand");
    Command(IDC_STARTUP_APPLY);
    // Apply refreshes the list, which restarts the version scan, so the test waits for it to go
    // idle again.
    PumpUntil([] { return startup::VersionColumnsState().load() == ScanStates::Idle; });
    const std::optional<RegValue> moved = Value(false, L"NvTest Expand");
    ASSERT_TRUE(moved && before);
    EXPECT_EQ(moved->type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(moved->data, before->data);
    // The enabled copy of Both was unticked, but its twin already holds a value of that name. Both
    // values stay as they were.
    EXPECT_EQ(Value(true, L"NvTest Both")->data, Text(L"new.exe")) << "not moved over the disabled copy";
    EXPECT_EQ(Value(false, L"NvTest Both")->data, Text(L"old.exe"));
    // The first question is STRT 0. The last question names the kept entry as "name (location
    // text)".
    ASSERT_GE(asked_.size(), 3u);
    EXPECT_EQ(asked_[0], LanguageText(L"STRT", 0));
    EXPECT_NE(asked_.back().find(L"NvTest Both (" + LanguageText(L"STRT", 59) + L")"), std::wstring::npos);
    EXPECT_GE(RowOf(L"NvTest Expand", false), 0) << "listed unticked after the refresh";
    EXPECT_GE(RowOf(L"NvTest Child.lnk", true), 0) << "an unchanged row stays where it was";

    // Ticking it again and applying moves it back.
    ListView_SetCheckState(list, RowOf(L"NvTest Expand", false), TRUE);
    Command(IDC_STARTUP_APPLY);
    EXPECT_EQ(Value(true, L"NvTest Expand")->data, before->data);
    EXPECT_FALSE(Value(false, L"NvTest Expand"));
}

// Delete asks, then removes the selected entry from where it is; the row commands start what they should.
TEST_F(StartupPageTest, DeleteAndRowCommands) {
    // The command is a quoted path followed by an argument. The row commands below must pull the
    // program's path and file name out of it.
    SetValue(true, L"NvTest Child", REG_SZ, Text(L"\"" + nvtest::TestBinFolder() + L"\\child_program.exe\" close"));
    SetValue(false, L"NvTest Both", REG_SZ, Text(L"old.exe"));
    StartWith({2});
    EnterAndWait();
    // Delete with no row selected only tells STRT 148.
    Command(IDC_STARTUP_DELETE);
    EXPECT_EQ(asked_.back(), LanguageText(L"STRT", 148)) << "nothing selected";

    // The recorder collects each launch the row commands make, with its file and verb.
    nvtest::LaunchRecorder recorder;
    Select(RowOf(L"NvTest Child", true));
    Command(IDM_STARTUP_WEB_SEARCH);
    Command(IDM_STARTUP_PROPERTIES);
    Command(IDM_STARTUP_TASK_MANAGER);
    ASSERT_EQ(recorder.launched.size(), 3u);
    // The web search uses the bare file name, without the folder, the quotes or the argument.
    EXPECT_EQ(recorder.launched[0].file, L"https://duckduckgo.com/?q=child_program.exe");
    EXPECT_EQ(recorder.launched[1].file, nvtest::TestBinFolder() + L"\\child_program.exe");
    EXPECT_EQ(recorder.launched[1].verb, L"properties");
    // Task Manager is launched by a path that contains a backslash, not by its bare name.
    EXPECT_NE(recorder.launched[2].file.find(L"taskmgr.exe"), std::wstring::npos);
    EXPECT_NE(recorder.launched[2].file.find(L'\\'), std::wstring::npos) << "by its full path";

    Select(RowOf(L"NvTest Both", false));
    // With IDNO the value stays. The row is selected again before the second delete, which is
    // answered Yes.
    answer_ = IDNO;
    Command(IDC_STARTUP_DELETE);
    EXPECT_TRUE(Value(false, L"NvTest Both")) << "declined";
    answer_ = IDYES;
    Select(RowOf(L"NvTest Both", false));
    Command(IDC_STARTUP_DELETE);
    EXPECT_FALSE(Value(false, L"NvTest Both"));
    // Only the selected entry goes; the other value in the same place stays.
    EXPECT_TRUE(Value(true, L"NvTest Child"));
    EXPECT_LT(RowOf(L"NvTest Both", false), 0);
}

// The entry dialog adds a value, refuses empty fields and stays open, and edits the selected entry's place.
TEST_F(StartupPageTest, EntryDialogAddsAndEdits) {
    StartWith({2});
    EnterAndWait();
    // The first lambda opens the dialog and the second works in it. The returned handle is checked
    // to make sure a dialog appeared at all.
    const HWND shown = nvtest::RunModal([&] { Command(IDC_STARTUP_ADD); },
                                        [&](HWND dialog) {
                                            EXPECT_EQ(nvtest::WindowText(dialog), LanguageText(L"STRT", 156));
                                            // OK with empty name and command must leave the dialog
                                            // open.
                                            nvtest::Press(dialog, IDOK);
                                            EXPECT_TRUE(nvtest::IsDialogOpen(dialog)) << "empty fields";
                                            SetDlgItemTextW(dialog, IDC_SUENTRY_NAME, L"NvTest Added");
                                            SetDlgItemTextW(dialog, IDC_SUENTRY_COMMAND, L"C:\\added.exe /q");
                                            // Location index 2 is the place that Value reads, so
                                            // the new value is looked up there.
                                            SendDlgItemMessageW(dialog, IDC_SUENTRY_LOCATION, CB_SETCURSEL, 2, 0);
                                            nvtest::Press(dialog, IDOK);
                                        });
    ASSERT_TRUE(shown);
    // The first recorded question is STRT 158.
    EXPECT_EQ(asked_.front(), LanguageText(L"STRT", 158));
    EXPECT_EQ(Value(true, L"NvTest Added")->data, Text(L"C:\\added.exe /q"));
    ASSERT_GE(RowOf(L"NvTest Added", true), 0);

    Select(RowOf(L"NvTest Added", true));
    // Edit opens the selected entry with its command filled in. Clearing Enabled moves the value
    // to the twin key.
    nvtest::RunModal([&] { Command(IDC_STARTUP_EDIT); },
                     [&](HWND dialog) {
                         EXPECT_EQ(nvtest::ItemText(dialog, IDC_SUENTRY_COMMAND), L"C:\\added.exe /q");
                         SendDlgItemMessageW(dialog, IDC_SUENTRY_ENABLED, BM_SETCHECK, BST_UNCHECKED, 0);
                         nvtest::Press(dialog, IDOK);
                     });
    EXPECT_FALSE(Value(true, L"NvTest Added"));
    EXPECT_EQ(Value(false, L"NvTest Added")->data, Text(L"C:\\added.exe /q")) << "moved to the twin";
    EXPECT_GE(RowOf(L"NvTest Added", false), 0);
}

// The entry dialog writes only what the user changed: a command longer than the field's typing limit is
// shown and kept whole, with its type, when only the tick or the name changes; a new command of any length
// is written whole.
TEST_F(StartupPageTest, EntryDialogKeepsALongCommandWhole) {
    // The long command is 13 + 1500 + 7 = 1520 characters. The new command is 3 + 2000 + 4 = 2007
    // characters.
    const std::wstring longCommand = L"%SystemRoot%\\" + std::wstring(1500, L'x') + L".exe /q";
    const std::wstring newCommand = L"C:\\" + std::wstring(2000, L'y') + L".exe";
    SetValue(true, L"NvTest Expand", REG_EXPAND_SZ, Text(longCommand));
    StartWith({2});
    EnterAndWait();
    // Each case gives the change made in the dialog and the name, place, type and bytes expected
    // afterwards. The cases run in order on one entry: listed, ticked and shown track where that
    // entry is now and what the dialog should show.
    struct Case {
        const char *label;
        std::function<void(HWND)> change;
        const wchar_t *name;
        bool enabled;
        DWORD type;
        std::wstring command;
    } cases[] = {
        {"only the tick", [](HWND d) { SendDlgItemMessageW(d, IDC_SUENTRY_ENABLED, BM_SETCHECK, BST_UNCHECKED, 0); },
         L"NvTest Expand", false, REG_EXPAND_SZ, longCommand},
        {"only the name", [](HWND d) { SetDlgItemTextW(d, IDC_SUENTRY_NAME, L"NvTest Both"); }, L"NvTest Both", false,
         REG_EXPAND_SZ, longCommand},
        {"a new command", [&](HWND d) { SetDlgItemTextW(d, IDC_SUENTRY_COMMAND, newCommand.c_str()); }, L"NvTest Both",
         false, REG_EXPAND_SZ, newCommand},
    };
    const wchar_t *listed = L"NvTest Expand";
    bool ticked = true;
    std::wstring shown = longCommand;
    for (const Case &c : cases) {
        const int row = RowOf(listed, ticked);
        ASSERT_GE(row, 0) << c.label;
        Select(row);
        nvtest::RunModal([&] { Command(IDC_STARTUP_EDIT); },
                         [&](HWND dialog) {
                             // The command field must show all of the stored command, even beyond
                             // what the field lets the user type.
                             EXPECT_EQ(nvtest::ItemText(dialog, IDC_SUENTRY_COMMAND), shown) << c.label;
                             c.change(dialog);
                             nvtest::Press(dialog, IDOK);
                         });
        // The old entry's absence is checked only when the name or the place changed. In the third
        // case both stay the same, so the check is skipped.
        if (std::wstring(listed) != c.name || ticked != c.enabled)
            EXPECT_FALSE(Value(ticked, listed)) << c.label << ": the old entry went";
        const std::optional<RegValue> value = Value(c.enabled, c.name);
        ASSERT_TRUE(value) << c.label;
        EXPECT_EQ(value->type, c.type) << c.label;
        EXPECT_EQ(value->data, Text(c.command)) << c.label;
        listed = c.name;
        ticked = c.enabled;
        shown = c.command;
    }
    // None of the three edits asks anything.
    EXPECT_TRUE(asked_.empty());
}

// With a language whose location texts differ, rows show those texts and apply still finds their places.
TEST_F(StartupPageTest, AnotherLanguage) {
    SetValue(true, L"NvTest Expand", REG_SZ, Text(L"x.exe"));
    // The language file is UTF-16 with a 2-byte mark at the start. That mark is skipped and the
    // rest is read as (size - 2) / 2 code units.
    const std::string bytes = nvtest::ReadBytes(nvtest::DistFolder() + L"\\lang\\default.lng");
    std::wstring language(reinterpret_cast<const wchar_t *>(bytes.data() + 2), (bytes.size() - 2) / 2);
    // The search for key 59 starts at the [STRT] section, so a key 59 in an earlier section is not
    // taken.
    const size_t at = language.find(L"\r\n59=", language.find(L"[STRT]"));
    ASSERT_NE(at, std::wstring::npos);
    // Adding 5 skips the five characters of "\r\n59=", so the prefix lands at the start of the
    // text.
    language.insert(at + 5, L"Beim Anmelden: ");
    StartWith({2}, language);
    EnterAndWait();
    const int row = RowOf(L"NvTest Expand", true);
    ASSERT_GE(row, 0);
    // An rfind at position 0 that returns 0 means the location text begins with the prefix.
    EXPECT_EQ(Rows()[row].location.rfind(L"Beim Anmelden: ", 0), 0u);
    ListView_SetCheckState(Control(IDC_STARTUP_LIST), row, FALSE);
    // Apply must map the translated location text back to place 2, so the value moves to the twin.
    Command(IDC_STARTUP_APPLY);
    EXPECT_TRUE(Value(false, L"NvTest Expand"));
    EXPECT_FALSE(Value(true, L"NvTest Expand"));
}

// The autostart tab, read when first shown: its own ticks while it fills move nothing; a tick the user
// changes moves the entry at once (a Run value then shows disabled in the startup list); a copy that fails
// puts the tick back and says so; delete asks, writes an undo set and drops the row; Hide Microsoft only
// hides.
TEST_F(StartupPageTest, AutostartTab) {
    // The fixture supplies the handler and Run entries that the autostart list is expected to
    // show.
    nvtest::AutostartFixture fixture;
    {
        // The Other entry is created in its disabled form, with the handler class as its default
        // value. The block closes the key before the dumps are taken.
        UniqueKey other =
            CreateRegKey(HKEY_CURRENT_USER, nvtest::AutostartFixture::Handler(L"NvTest Other", false), KEY_ALL_ACCESS);
        WriteRegText(other.get(), L"", nvtest::kHandlerClass);
    }
    // These dumps are taken before the page opens. Later dumps that match them show nothing was
    // moved.
    const std::string handler = nvtest::AutostartFixture::Dump(L"NvTest Handler"),
                      other = nvtest::AutostartFixture::Dump(L"NvTest Other", false);
    StartWith({2});
    PageSwitch(StartupPage);
    HWND tabs = Control(IDC_STARTUP_TABS);
    // TabCtrl_SetCurSel does not send TCN_SELCHANGE, so the notification is sent by hand to make
    // the page fill the tab.
    TabCtrl_SetCurSel(tabs, startup::AutostartTab);
    NMHDR change{tabs, IDC_STARTUP_TABS, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(window_, WM_NOTIFY, IDC_STARTUP_TABS, reinterpret_cast<LPARAM>(&change));
    ASSERT_TRUE(PumpUntil([] { return startup::AutostartState().load() == ScanStates::Idle; }));
    PumpUntil([] { return false; }, 100);

    HWND list = Control(IDC_AUTOSTART_LIST);
    auto text = [&](int row, int column) {
        wchar_t buffer[1100] = L"";
        ListView_GetItemText(list, row, column, buffer, 1100);
        return std::wstring(buffer);
    };
    auto find = [&](const std::wstring &name) {
        for (int i = 0, n = ListView_GetItemCount(list); i < n; ++i)
            if (text(i, 0) == name) return i;
        return -1;
    };
    const int handlerRow = find(L"NvTest Handler"), otherRow = find(L"NvTest Other"), runRow = find(L"NvTest Run");
    ASSERT_GE(handlerRow, 0);
    ASSERT_GE(otherRow, 0);
    ASSERT_GE(runRow, 0);
    EXPECT_TRUE(ListView_GetCheckState(list, handlerRow));
    EXPECT_FALSE(ListView_GetCheckState(list, otherRow));
    EXPECT_EQ(text(handlerRow, 1), L"Norvane test child");
    EXPECT_EQ(text(handlerRow, 2), L"Fixture Works");
    // Column 4 is the registry path, and a disabled handler sits under the handlers key with "-"
    // appended.
    EXPECT_EQ(text(otherRow, 4), L"HKEY_CURRENT_USER\\" + nvtest::kHandlers + L"-\\NvTest Other");
    // Filling sets the ticks itself, and those ticks must not be taken as user changes.
    EXPECT_EQ(nvtest::AutostartFixture::Dump(L"NvTest Handler"), handler) << "the fill's own ticks move nothing";
    EXPECT_EQ(nvtest::AutostartFixture::Dump(L"NvTest Other", false), other);

    // A user untick moves the handler to the disabled place at once, and its whole dump matches.
    ListView_SetCheckState(list, handlerRow, FALSE);
    EXPECT_EQ(nvtest::AutostartFixture::Dump(L"NvTest Handler", false), handler) << "moved at once, whole";
    EXPECT_EQ(text(handlerRow, 4), L"HKEY_CURRENT_USER\\" + nvtest::kHandlers + L"-\\NvTest Handler");

    // The copy hook makes every copy fail. It is cleared right after, so later steps copy
    // normally.
    SetRegCopyFaultHook([](const std::wstring &) { return false; });
    ListView_SetCheckState(list, otherRow, TRUE);
    SetRegCopyFaultHook({});
    // The tick goes back to unticked, the entry stays where it was, and STRT 194 is told.
    EXPECT_FALSE(ListView_GetCheckState(list, otherRow)) << "the tick shows where the entry still is";
    EXPECT_EQ(nvtest::AutostartFixture::Dump(L"NvTest Other", false), other);
    ASSERT_FALSE(asked_.empty());
    EXPECT_EQ(asked_.back(), LanguageText(L"STRT", 194));

    // Unticking the Run row moves the Run value into the twin key, and after a refresh the startup
    // list shows it unticked.
    ListView_SetCheckState(list, runRow, FALSE);
    EXPECT_TRUE(Value(false, L"NvTest Run")) << "the Run value went to the twin";
    Command(IDC_STARTUP_REFRESH);
    EXPECT_GE(RowOf(L"NvTest Run", false), 0) << "the startup list shows it disabled";

    // The count before the delete shows that the delete asks exactly one question.
    const size_t questions = asked_.size();
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(list, handlerRow, LVIS_SELECTED, LVIS_SELECTED);
    Command(IDC_AUTOSTART_DELETE);
    ASSERT_EQ(asked_.size(), questions + 1);
    // The question is REG 133 with the entry's name filled in.
    EXPECT_EQ(asked_.back(), FormatText(LanguageText(L"REG", 133), {std::wstring(L"NvTest Handler")}));
    EXPECT_EQ(find(L"NvTest Handler"), -1) << "the row left the list";
    EXPECT_EQ(nvtest::AutostartFixture::Dump(L"NvTest Handler", false), "");
    WIN32_FIND_DATAW found;
    // The undo set is found by its name pattern in the program folder's undo folder.
    UniqueFind set(FindFirstFileW((folder_ + L"\\undo\\StartupEntries-*").c_str(), &found));
    EXPECT_TRUE(set) << "an undo set was written";

    // Rows whose company column contains Microsoft, in any case, are hidden. The list can only
    // shrink, Other stays listed, and the registry is left as it was.
    const int before = ListView_GetItemCount(list);
    Command(IDC_AUTOSTART_HIDE_MICROSOFT);
    for (int i = 0, n = ListView_GetItemCount(list); i < n; ++i)
        EXPECT_FALSE(ContainsNoCase(text(i, 2), L"Microsoft")) << i;
    EXPECT_GE(find(L"NvTest Other"), 0);
    EXPECT_LE(ListView_GetItemCount(list), before);
    EXPECT_EQ(nvtest::AutostartFixture::Dump(L"NvTest Other", false), other) << "hiding changes nothing";
}

} // namespace

// Sorted by a column the way the main window sorts (its header click), the startup list's row commands act
// on the entry the user selected, whose row the sort moved from where it was filled.
TEST_F(StartupPageTest, RowCommandsActOnTheSelectedEntryAfterAColumnSort) {
    SetValue(true, L"NvTest Child", REG_SZ, Text(L"\"" + nvtest::TestBinFolder() + L"\\child_program.exe\" close"));
    SetValue(true, L"NvTest Expand", REG_SZ, Text(L"nvsorttest.exe"));
    SetValue(false, L"NvTest Both", REG_SZ, Text(L"old.exe"));
    StartWith({2});
    EnterAndWait();
    HWND list = Control(IDC_STARTUP_LIST);
    // Sends the column click that the list's header would send. An iItem of -1 marks a click that
    // is not on any row.
    auto sortBy = [&](int column) {
        NMLISTVIEW click{};
        click.hdr = {list, static_cast<UINT_PTR>(IDC_STARTUP_LIST), static_cast<UINT>(LVN_COLUMNCLICK)};
        click.iItem = -1;
        click.iSubItem = column;
        SendMessageW(window_, WM_NOTIFY, IDC_STARTUP_LIST, reinterpret_cast<LPARAM>(&click));
    };
    nvtest::LaunchRecorder recorder;
    const struct {
        const char *label;
        int column;
        const wchar_t *name;
        bool ticked;
        int command;
    } cases[] = {
        {"web search, by command", 1, L"NvTest Child", true, IDM_STARTUP_WEB_SEARCH},
        {"delete, by name", 0, L"NvTest Expand", true, IDC_STARTUP_DELETE},
        {"delete, by name again", 0, L"NvTest Both", false, IDC_STARTUP_DELETE},
    };
    for (const auto &c : cases) {
        // Each case starts from a freshly read list.
        Command(IDC_STARTUP_REFRESH);
        EnterAndWait();
        const int filled = RowOf(c.name, c.ticked);
        ASSERT_GE(filled, 0) << c.label;
        int row = filled;
        // A second click is tried when the first left the row where it was filled.
        for (int click = 0; click < 2 && row == filled; ++click) {
            sortBy(c.column);
            row = RowOf(c.name, c.ticked);
        }
        // Unless the sort moved the row, the selected index and the filled index would agree, and
        // the case would prove nothing.
        ASSERT_NE(row, filled) << c.label << ": the sort moved the row";
        Select(row);
        recorder.launched.clear();
        asked_.clear();
        Command(c.command);
        // Web search is checked only through its launch; continue skips the deletion checks.
        if (c.command == IDM_STARTUP_WEB_SEARCH) {
            ASSERT_EQ(recorder.launched.size(), 1u) << c.label;
            EXPECT_EQ(recorder.launched[0].file, L"https://duckduckgo.com/?q=child_program.exe") << c.label;
            continue;
        }
        // Each delete is answered IDYES, so the entry must be gone from its own place.
        EXPECT_FALSE(Value(c.ticked, c.name)) << c.label << ": the selected entry was deleted";
        EXPECT_LT(RowOf(c.name, c.ticked), 0) << c.label;
    }
    // Child was only ever selected for the web search, so both deletions must have left it alone.
    EXPECT_TRUE(Value(true, L"NvTest Child")) << "never selected for a deletion";
}
