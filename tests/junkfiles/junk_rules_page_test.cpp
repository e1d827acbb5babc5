// The rule tabs of the Junk Files page driven like a user would: the three lists through their buttons,
// the rule editor and the folder browser, questions answered Yes and No, ticks on the page and off it,
// built-in junk folders, long and hostile stored values, sorted lists, context menus and the options tab.
#include "app/ask.h"
#include "app/helpers.h"
#include "shell/pages.h"
#include "app/paths.h"
#include "app/settings.h"
#include "junkfiles/junk_page_parts.h"
#include "junkfiles/junk_rules.h"
#include "junkfiles/junk_rules_page.h"
#include "res/resource.h"
#include "support/modal_dialog.h"
#include "support/program_fixture.h"
#include "ui/menu_banner.h"
#include <commctrl.h>
#include <shlobj.h>
#include <windowsx.h>
#include <ctime>
#include <functional>
#include <optional>

using namespace nv;
using nvtest::ItemText;
using nvtest::Press;

namespace {

// ---- dialogs one after another: the folder browser, then the rule editor ----

struct DialogSteps {
    // One step per expected dialog, run in the order the dialogs appear; a step that leaves its
    // dialog open stalls open(), because the next tick sees the same dialog and skips it.
    std::vector<std::function<void(HWND)>> steps;
    // Index of the step to run next; after open() returns it is also the count of dialogs that
    // were answered.
    size_t next = 0;
    // Compared on every tick so that a dialog still open after its step is not answered a second
    // time.
    HWND last = nullptr; // the dialog answered last
    // True while a step runs, so a tick dispatched by a modal loop the step itself starts returns
    // at once instead of answering a dialog from inside another step.
    bool running = false;
    // Ticks that found nothing new to answer; it is never reset, so 500 empty ticks over the whole
    // call, each at least 10 ms apart, stop the timer and leave open() unanswered.
    int idle = 0;
    // The thread timer's id as returned by SetTimer with no window, needed to kill it from the
    // callback.
    UINT_PTR timer = 0;
};
// The thread timer callback receives no user data, so the running AnswerDialogs call publishes its
// state here; it is set only for the length of that call.
DialogSteps *g_steps = nullptr;

// EnumThreadWindows callback that stores the first top-level window of this thread that is a
// visible, enabled standard dialog; an owner disabled by a nested modal dialog is skipped, so the
// innermost dialog is the one found.
BOOL CALLBACK FindOpenDialog(HWND window, LPARAM result) {
    // Sixteen characters hold "#32770" and its terminator; a longer class name is cut short and
    // can never match it.
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770" && IsWindowVisible(window) && IsWindowEnabled(window)) {
        *reinterpret_cast<HWND *>(result) = window;
        // FALSE stops the enumeration at the first match.
        return FALSE;
    }
    // TRUE keeps looking at the next window.
    return TRUE;
}

// Runs every 10 ms from whatever message loop is active on the thread, including the modal loops
// of the dialogs and message boxes that open() starts, which is how the answers reach a dialog
// while open() is still blocked.
void CALLBACK OnStepTimer(HWND, UINT, UINT_PTR, DWORD) {
    DialogSteps &s = *g_steps;
    // A tick that arrives while a step is running does nothing.
    if (s.running) return;
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindOpenDialog, reinterpret_cast<LPARAM>(&dialog));
    // Nothing to answer when no dialog is open, or when the found dialog is the one answered last
    // and nvtest::IsDialogOpen still reports it open.
    if (!dialog || (dialog == s.last && nvtest::IsDialogOpen(dialog))) {
        // After 500 such ticks the timer is killed, so a test whose dialogs never come still ends
        // once open() returns by itself.
        if (++s.idle > 500) KillTimer(nullptr, s.timer);
        return;
    }
    // Remembered before the step runs, so the step's own dialog is not answered again on a later
    // tick.
    s.last = dialog;
    // More dialogs than steps: the test fails, reporting only the title's length, and the extra
    // dialog is ended with IDCANCEL so that open() can return.
    if (s.next >= s.steps.size()) {
        ADD_FAILURE() << "a dialog more than expected: " << nvtest::WindowText(dialog).size() << " characters of title";
        EndDialog(dialog, IDCANCEL);
        return;
    }
    // next is advanced before the step runs, so the returned count includes a step even if that
    // step fails its checks.
    s.running = true;
    s.steps[s.next++](dialog);
    s.running = false;
}

// Runs open() and answers the modal dialogs it shows, in turn, with the steps (each must close its
// dialog). Returns how many dialogs came.
size_t AnswerDialogs(const std::function<void()> &open, std::vector<std::function<void(HWND)>> steps) {
    // Lives on this stack frame; g_steps points at it only until the function returns.
    DialogSteps state;
    state.steps = std::move(steps);
    g_steps = &state;
    // A null window makes this a thread timer with an id chosen by the system, dispatched from any
    // message loop on the thread.
    state.timer = SetTimer(nullptr, 0, 10, OnStepTimer);
    // Blocks until every dialog it shows has closed; the timer answers them in the meantime.
    open();
    // The idle count may already have killed the timer; killing it a second time only fails.
    KillTimer(nullptr, state.timer);
    g_steps = nullptr;
    // Counts only the dialogs that had a step; an unexpected extra dialog is cancelled and not
    // counted.
    return state.next;
}

// Steps for the editor and for any dialog to cancel; the folder picker is answered by its hook.
std::function<void(HWND)> CancelDialog() {
    // Sends the Cancel command instead of calling EndDialog, so the dialog's own handler closes it
    // as a Cancel press would.
    return [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0); };
}
// Filled by an Editor step with what the editor showed when it opened, before anything is typed.
struct EditorSeen {
    std::wstring title, text, description;
};
// Records what the editor shows, types the new texts (nullopt: leave the field) and presses OK or Cancel.
std::function<void(HWND)> Editor(EditorSeen &seen, std::optional<std::wstring> text,
                                 std::optional<std::wstring> description, bool ok = true) {
    // seen is captured by reference and must outlive the AnswerDialogs call; the optional texts
    // and the OK flag are copied into the step.
    return [&seen, text, description, ok](HWND dialog) {
        // Read before typing, so the test can check the editor's initial title and fields.
        seen = {nvtest::WindowText(dialog), ItemText(dialog, IDC_RULE_TEXT), ItemText(dialog, IDC_RULE_DESCRIPTION)};
        if (text) SetDlgItemTextW(dialog, IDC_RULE_TEXT, text->c_str());
        if (description) SetDlgItemTextW(dialog, IDC_RULE_DESCRIPTION, description->c_str());
        Press(dialog, ok ? IDOK : IDCANCEL);
    };
}

// ---- the page ----

std::wstring Lang(int key) {
    // Expected texts come from the same FILE language section the page uses, so the checks compare
    // keys rather than literal wording.
    return LanguageText(L"FILE", key);
}

std::wstring Cell(HWND list, int row, int column) {
    // An 8192-character buffer, so a cell is returned whole up to 8191 characters; the 1,000- and
    // 507-character texts below fit.
    std::vector<wchar_t> text(8192);
    ListView_GetItemText(list, row, column, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// "+text|description;" per row in the order shown ("-" for a row not ticked).
std::wstring Rows(HWND list) {
    // Two rows, the first ticked, give for example "+*.tmp|Temporary files;-*.bak|Backups;".
    std::wstring all;
    for (int row = 0, n = ListView_GetItemCount(list); row < n; ++row)
        all +=
            (ListView_GetCheckState(list, row) ? L"+" : L"-") + Cell(list, row, 0) + L"|" + Cell(list, row, 1) + L";";
    return all;
}

// The section as the file holds it: "key=value;" per line.
std::wstring Section(const wchar_t *section) {
    // A buffer of 262,144 characters; GetPrivateProfileSectionW fills it with null-separated
    // "key=value" strings, and cch counts the characters copied, without the final terminator.
    std::vector<wchar_t> buffer(1 << 18);
    const DWORD cch = GetPrivateProfileSectionW(section, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                Paths().SettingsFile.c_str());
    std::wstring all;
    // Walks the strings one by one, stopping at the copied count or at the empty string that ends
    // the list.
    for (const wchar_t *p = buffer.data(); p < buffer.data() + cch && *p; p += wcslen(p) + 1)
        all += std::wstring(p) + L";";
    return all;
}

std::wstring Value(const wchar_t *section, const wchar_t *key) {
    return ReadSettingText(section, key, L"<none>", 1 << 16);
}

// One question as it reached the ask hook: its text, its caption and its MB_ flags.
struct Asked {
    std::wstring text, caption;
    // The MB_ flags as passed to the hook; the tests mask out the icon bits.
    UINT type;
};

class RulesPageTest : public nvtest::ProgramTest {
protected:
    // The ask hook captures this fixture; clearing it keeps a later question from reaching a
    // destroyed test object.
    void TearDown() override { SetAskHook({}); }

    // The page as a user sees it after a look at each rule list (a list is filled when first shown).
    void StartPage(const std::wstring &settings, junk::Tab tab = junk::MasksTab) {
        Start(Utf16(settings));
        PageSwitch(JunkFilesPage);
        // Showing each list's tab once fills all three lists; then the requested tab is shown
        // last.
        for (junk::Tab list : {junk::MasksTab, junk::FoldersTab, junk::ExclusionsTab})
            ShowTab(list);
        ShowTab(tab);
    }
    void ShowTab(junk::Tab tab) {
        // TabCtrl_SetCurSel does not send TCN_SELCHANGE, so the notification the page listens for
        // is sent by hand after the selection is set.
        HWND tabs = GetDlgItem(window_, IDC_JUNK_TABS);
        TabCtrl_SetCurSel(tabs, tab);
        // NMHDR holds, in order, the sending control, its id and the notification code.
        NMHDR change{tabs, IDC_JUNK_TABS, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(window_, WM_NOTIFY, IDC_JUNK_TABS, reinterpret_cast<LPARAM>(&change));
    }
    // Every question and message is answered with `answer` and remembered.
    void AnswerAll(int answer) {
        // Emptied here, so asked_ holds only what was asked after this call.
        asked_.clear();
        // Every question gets the same answer; its text, caption and flags are kept for the
        // checks.
        SetAskHook([this, answer](const std::wstring &text, const std::wstring &caption, UINT type) {
            asked_.push_back({text, caption, type});
            return answer;
        });
    }
    HWND List(int id) const { return GetDlgItem(window_, id); }
    void Select(int id, std::initializer_list<int> rows) {
        HWND list = List(id);
        // Row -1 applies the change to every row, so the old selection is cleared before the new
        // rows are selected.
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        for (int row : rows)
            ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Sends the parent the NM_CLICK a mouse click on the list would send; the page updates its
    // Edit and Remove buttons on this notification, not when the selection is set.
    void Click(int id) {
        NMITEMACTIVATE click{};
        click.hdr = {List(id), static_cast<UINT_PTR>(id), static_cast<UINT>(NM_CLICK)};
        SendMessageW(window_, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&click));
    }
    // Shows the rows in the reverse of their loaded order, as a column click may.
    static void Reverse(HWND list) {
        // The comparator receives each row's lParam and b - a sorts them in descending order;
        // calling it twice gives the same descending order, not the loaded order back.
        ListView_SortItems(
            list, [](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }, 0);
    }
    // No control handle is passed; the page is expected to act on the command id alone.
    void Command(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Selects the rows and presses the list's Remove button, answering every question with `answer`.
    void RemoveRows(int list, int remove, std::initializer_list<int> rows, int answer = IDYES) {
        // The answer hook is set before the button is pressed, so the removal question is answered
        // and recorded.
        Select(list, rows);
        AnswerAll(answer);
        Command(remove);
    }
    // The button's current enabled state, which Select alone does not change.
    bool Enabled(int id) const { return IsWindowEnabled(GetDlgItem(window_, id)) != FALSE; }

    std::vector<Asked> asked_;
};

// ---- masks and exclusions ----

struct ListCase {
    // Shown in failure messages so a failure names the list it came from.
    const char *label;
    // Control ids of the list and of its four buttons.
    int list, add, edit, remove, restore;
    // The section holding the list, and the section Restore copies from.
    const wchar_t *section, *defaults;
    // FILE language keys of the Add editor's title and description hint and of the Edit editor's
    // title.
    int addTitle, addDescription, editTitle;
    bool browses; // Add starts with the folder browser
};

// Masks and exclusions share one test body; only exclusions open the folder browser on Add.
const ListCase kListCases[] = {
    {"masks", IDC_MASK_LIST, IDC_MASK_ADD, IDC_MASK_EDIT, IDC_MASK_REMOVE, IDC_MASK_RESTORE, L"TRASHFILES",
     L"TRASHFILESD", 73, 74, 75, false},
    {"exclusions", IDC_EXCLUDE_LIST, IDC_EXCLUDE_ADD, IDC_EXCLUDE_EDIT, IDC_EXCLUDE_REMOVE, IDC_EXCLUDE_RESTORE,
     L"EXCLUDEFOLDERS", L"EXCLUDEFOLDERSD", 77, 78, 79, true},
};

// Keys 0, 1 and 3 with no key 2, so loading stops after key 1 and key 3 stays hidden; key 1 has
// the flag "x", and its description contains ">", which the first ">" does not split.
std::wstring ListSettings(const ListCase &c) {
    return L"[" + std::wstring(c.section) +
           L"]\r\n0=1*.tmp>Temporary files\r\n1=x*.bak>Backups > old copies\r\n3=1*.lost>after the gap\r\n"
           L"[" +
           std::wstring(c.defaults) + L"]\r\n0=1*.d1>default one\r\n1=0*.d2>default two\r\n";
}

TEST_F(RulesPageTest, MasksAndExclusionsGoThroughThePageIntoTheirSection) {
    // Each case starts its own program and disposes it at the end of the loop.
    for (const ListCase &c : kListCases) {
        // Used only by the exclusions case, as the folder the picker hook returns.
        const std::wstring folder = nvtest::ScratchFolder(L"rules_page_pick");
        // Exclusions are checked on their own tab; masks on the masks tab.
        StartPage(ListSettings(c), c.browses ? junk::ExclusionsTab : junk::MasksTab);
        HWND list = List(c.list);
        EXPECT_EQ(Rows(list), L"+*.tmp|Temporary files;-*.bak|Backups > old copies;")
            << c.label << ": loaded up to the gap, a flag other than 1 is not ticked, > kept in the description";
        // With no row selected, Edit and Remove start disabled.
        EXPECT_FALSE(Enabled(c.edit)) << c.label;
        EXPECT_FALSE(Enabled(c.remove)) << c.label;

        // Remove: No keeps everything; Yes rewrites the section without gaps.
        Select(c.list, {1});
        Click(c.list);
        EXPECT_TRUE(Enabled(c.edit) && Enabled(c.remove)) << c.label << ": a click on a selected row";
        // The No answer must leave the list and the file as they were, hidden key 3 included.
        AnswerAll(IDNO);
        Command(c.remove);
        ASSERT_EQ(asked_.size(), 1u) << c.label;
        EXPECT_EQ(asked_[0].text, Lang(85)) << c.label;
        EXPECT_EQ(asked_[0].caption, Lang(86)) << c.label;
        EXPECT_EQ(ListView_GetItemCount(list), 2) << c.label;
        EXPECT_EQ(Value(c.section, L"3"), L"1*.lost>after the gap") << c.label << ": No writes nothing";
        EXPECT_FALSE(Enabled(c.edit) || Enabled(c.remove)) << c.label << ": disabled whatever the answer";
        // Yes rewrites the section from the rows that remain: only key 0 is left, and key 3, which
        // was never shown, is dropped too.
        RemoveRows(c.list, c.remove, {1});
        EXPECT_EQ(Section(c.section), L"0=1*.tmp>Temporary files;") << c.label << ": the key after the gap is gone";
        EXPECT_EQ(Rows(list), L"+*.tmp|Temporary files;") << c.label;

        // Add: the editor starts empty (or with the folder chosen) and writes a ticked row under the next key.
        EditorSeen seen;
        std::vector<std::function<void(HWND)>> steps;
        // With the hook the folder browser never shows, so the editor is the only dialog
        // AnswerDialogs sees.
        if (c.browses) SetFolderPickerHook([folder](const std::wstring &) { return std::optional<std::wstring>(folder); });
        // For exclusions the text is left as the picked folder; for masks "*.new" is typed; the
        // description is always "a > b".
        steps.push_back(Editor(seen, c.browses ? std::nullopt : std::optional<std::wstring>(L"*.new"), L"a > b"));
        EXPECT_EQ(AnswerDialogs([&] { Command(c.add); }, steps), steps.size()) << c.label;
        // Cleared, so a later Add shows the real browser again.
        SetFolderPickerHook({});
        EXPECT_EQ(seen.title, Lang(c.addTitle)) << c.label;
        EXPECT_EQ(seen.text, c.browses ? folder : L"") << c.label;
        EXPECT_EQ(seen.description, Lang(c.addDescription)) << c.label;
        const std::wstring added = c.browses ? folder : L"*.new";
        // One row is left under key 0, so the added row takes key 1, ticked: "1" + text + ">" +
        // description.
        EXPECT_EQ(Value(c.section, L"1"), L"1" + added + L">a > b") << c.label;
        EXPECT_EQ(Rows(list), L"+*.tmp|Temporary files;+" + added + L"|a > b;") << c.label;

        // Edit: the selected row's texts, written back under its own key, ticked; Cancel changes nothing.
        ListView_SetCheckState(list, 0, FALSE);
        ASSERT_EQ(Value(c.section, L"0"), L"0*.tmp>Temporary files") << c.label;
        Select(c.list, {0});
        // Byte-for-byte snapshot: Cancel must not write anything, not even the same values.
        const std::string before = nvtest::ReadBytes(Paths().SettingsFile);
        // Cancel typed "*.changed" but pressed Cancel, so neither the list nor the file changes.
        AnswerDialogs([&] { Command(c.edit); }, {Editor(seen, L"*.changed", std::nullopt, false)});
        EXPECT_EQ(nvtest::ReadBytes(Paths().SettingsFile), before) << c.label << ": Cancel";
        // The row is selected again before the second edit.
        Select(c.list, {0});
        AnswerDialogs([&] { Command(c.edit); }, {Editor(seen, L"*.tmp2", std::nullopt)});
        EXPECT_EQ(seen.title, Lang(c.editTitle)) << c.label;
        EXPECT_EQ(seen.text, L"*.tmp") << c.label;
        EXPECT_EQ(seen.description, L"Temporary files") << c.label;
        // The edit writes under row 0's own key and ticks it again, although it had just been
        // unticked.
        EXPECT_EQ(Section(c.section), L"0=1*.tmp2>Temporary files;1=1" + added + L">a > b;") << c.label;
        // After an edit both row buttons are disabled again.
        EXPECT_FALSE(Enabled(c.edit) || Enabled(c.remove)) << c.label;

        // Restore: No keeps the list; Yes copies the default section.
        AnswerAll(IDNO);
        Command(c.restore);
        ASSERT_EQ(asked_.size(), 1u) << c.label;
        EXPECT_EQ(asked_[0].text, Lang(87)) << c.label;
        EXPECT_EQ(asked_[0].caption, Lang(86)) << c.label;
        EXPECT_EQ(Value(c.section, L"0"), L"1*.tmp2>Temporary files") << c.label;
        // Yes replaces the section with a copy of the defaults section, flags included, and
        // reloads the list from it.
        AnswerAll(IDYES);
        Command(c.restore);
        EXPECT_EQ(Section(c.section), L"0=1*.d1>default one;1=0*.d2>default two;") << c.label;
        EXPECT_EQ(Rows(list), L"+*.d1|default one;-*.d2|default two;") << c.label;
        // Ends the program so the next case starts from its own settings.
        Dispose();
    }
}

TEST_F(RulesPageTest, LongAndHostileValuesPassThroughUnchanged) {
    // Two characters plus 998 make 1,000.
    const std::wstring longText = L"*." + std::wstring(998, L'k');         // 1,000 characters
    // One backslash plus 1,499 make 1,500 characters.
    const std::wstring tooLong = L"\\" + std::wstring(1499, L'e');         // beyond what can be typed
    // Seven characters plus 500 make 507, with ">" and ">>" after the first character.
    const std::wstring description = L"a>b>>c " + std::wstring(500, L'd'); // ">" and length in the description
    // The exclusion is stored unticked, with "0" as its flag.
    StartPage(L"[TRASHFILES]\r\n0=1" + longText + L">" + description + L"\r\n[EXCLUDEFOLDERS]\r\n0=0" + tooLong +
              L">too long\r\n");
    HWND masks = List(IDC_MASK_LIST);
    // Cell's buffer holds the whole text, so a cut on the page would show here.
    EXPECT_EQ(Cell(masks, 0, 0), longText) << "a 1,000-character text is shown whole";
    EXPECT_EQ(Cell(masks, 0, 1), description);

    // Editing with the fields left as they were writes the same value back.
    EditorSeen seen;
    Select(IDC_MASK_LIST, {0});
    // Both fields left alone: the value written back must equal what was loaded.
    AnswerDialogs([&] { Command(IDC_MASK_EDIT); }, {Editor(seen, std::nullopt, std::nullopt)});
    EXPECT_EQ(seen.text, longText);
    EXPECT_EQ(Value(L"TRASHFILES", L"0"), L"1" + longText + L">" + description);
    Select(IDC_EXCLUDE_LIST, {0});
    // Only the description is typed; the flag becomes 1 and the 1,500-character text must come
    // back whole.
    AnswerDialogs([&] { Command(IDC_EXCLUDE_EDIT); }, {Editor(seen, std::nullopt, L"kept")});
    EXPECT_EQ(Value(L"EXCLUDEFOLDERS", L"0"), L"1" + tooLong + L">kept") << "a long stored text is not cut";

    // A tick rewrites the first character of a long value and nothing else.
    ListView_SetCheckState(masks, 0, FALSE);
    EXPECT_EQ(Value(L"TRASHFILES", L"0"), L"0" + longText + L">" + description);
    Close();
}

// A rule list is filled when its tab is first shown, so that a huge damaged section costs its time only to
// the user who opens that list; every row is there then, ticks as stored.
TEST_F(RulesPageTest, AListIsFilledWhenItsTabIsFirstShown) {
    // 20,000 keys, ticked on odd keys: key 19999 is stored "=1" and shown ticked, key 19998 "=0"
    // and not ticked.
    std::wstring settings = L"[TRASHFILES]\r\n";
    for (int key = 0; key < 20000; ++key)
        settings += std::to_wstring(key) + (key % 2 ? L"=1*.m" : L"=0*.m") + std::to_wstring(key) + L">damaged\r\n";
    settings += L"[EXCLUDEFOLDERS]\r\n0=1\\ex\\>one\r\n";
    Start(Utf16(settings));
    PageSwitch(JunkFilesPage);
    HWND masks = List(IDC_MASK_LIST), exclusions = List(IDC_EXCLUDE_LIST);
    // Switching to the page alone fills no rule list.
    EXPECT_EQ(ListView_GetItemCount(masks), 0);
    // Snapshot to prove below that filling the lists writes nothing.
    const std::string before = nvtest::ReadBytes(Paths().SettingsFile);
    ShowTab(junk::MasksTab);
    ASSERT_EQ(ListView_GetItemCount(masks), 20000);
    EXPECT_TRUE(ListView_GetCheckState(masks, 19999));
    EXPECT_FALSE(ListView_GetCheckState(masks, 19998));
    EXPECT_EQ(ListView_GetItemCount(exclusions), 0) << "only the list shown is filled";
    // Leaving the tab and coming back must not load the list a second time or add rows.
    ShowTab(junk::ScanTab);
    ShowTab(junk::MasksTab);
    EXPECT_EQ(ListView_GetItemCount(masks), 20000) << "filled once";
    ShowTab(junk::ExclusionsTab);
    EXPECT_EQ(Rows(exclusions), L"+\\ex\\|one;");
    EXPECT_EQ(nvtest::ReadBytes(Paths().SettingsFile), before) << "filling writes no ticks";
    Close();
}

TEST_F(RulesPageTest, CorruptRuleSectionsLoadWhatTheyCanAndWriteNothing) {
    // Each line is broken in its own way: no "=", an empty key, a non-numeric key, an empty value
    // in the middle, and odd flags and option values.
    const std::wstring corrupt =
        L"[TRASHFILES]\r\nno equals sign here\r\n=1*.nokey>x\r\n0=1*.tmp>ok\r\nzero=1*.name>x\r\n"
        L"1=\r\n2=1*.after>an empty value ends the list\r\n"
        L"[TRASHFOLDERS]\r\n0=>\r\n1=1\r\n2=1D:\\work\\x\r\n"
        L"[TRASHCHECK]\r\n0=yes\r\n1=-5\r\n2=1 1\r\n99999999999999999999=1\r\n"
        L"[EXCLUDEFOLDERS]\r\n0\r\n1=1\\keep\\>hidden behind a key without value\r\n"
        L"[SFOPTIONS]\r\nRemove=banana\r\nLogfiles=2\r\nCleanDir=x1\r\n"
        // The status meter keeps the day it last graded the system: today's is there already.
        L"[SYSFILES]\r\nLastDay=" +
        std::to_wstring(time(nullptr) / 86400) + L"\r\n";
    // The settings file is written between Prepare and Launch, rather than through Start, so the
    // program finds these exact bytes.
    Prepare(nullptr);
    nvtest::WriteBytes(folder_ + L"\\norvane.ini", Utf16(corrupt));
    // Snapshot of the file as the program will find it.
    const std::string before = nvtest::ReadBytes(folder_ + L"\\norvane.ini");
    Launch();
    PageSwitch(JunkFilesPage);
    // The options tab is shown as well, so its check boxes are loaded before they are checked.
    for (junk::Tab tab : {junk::MasksTab, junk::FoldersTab, junk::ExclusionsTab, junk::OptionsTab})
        ShowTab(tab);
    EXPECT_EQ(Rows(List(IDC_MASK_LIST)), L"+*.tmp|ok;");
    // Built-in folder rows come before the user rows in the folder list.
    const int builtIn = static_cast<int>(BuiltInJunkFolders().size());
    HWND folders = List(IDC_FOLDER_LIST);
    // Keys 0, 1 and 2 of TRASHFOLDERS each give a row after the built-ins; the last one holds
    // D:\work\x.
    ASSERT_EQ(ListView_GetItemCount(folders), builtIn + 3);
    EXPECT_EQ(Cell(folders, builtIn + 2, 0), L"D:\\work\\x");
    EXPECT_EQ(Rows(List(IDC_EXCLUDE_LIST)), L"") << "key 0 without a value ends the list";
    // With Remove unreadable the recycle choice is shown; Logfiles=2 and CleanDir=x1 both show
    // unticked.
    for (int id : {IDC_REMOVE_RECYCLE, IDC_OPTION_LOGFILES, IDC_OPTION_CLEANDIR})
        EXPECT_EQ(Button_GetCheck(GetDlgItem(window_, id)), id == IDC_REMOVE_RECYCLE ? BST_CHECKED : BST_UNCHECKED)
            << "control " << id;
    EXPECT_EQ(nvtest::ReadBytes(Paths().SettingsFile), before) << "loading writes nothing";

    // The first save leaves a clean section of what was shown.
    RemoveRows(IDC_MASK_LIST, IDC_MASK_REMOVE, {0});
    EXPECT_EQ(Section(L"TRASHFILES"), L"");
    Close();
}

// ---- ticks ----

TEST_F(RulesPageTest, TicksAreStoredOnlyWhileTheJunkFilesPageIsShown) {
    // The first mask is stored with the flag "x", and TRASHCHECK holds "01" under key 0 and
    // nothing under the user folder's key.
    StartPage(L"[TRASHFILES]\r\n0=x*.a>first\r\n1=1*.b>second\r\n[EXCLUDEFOLDERS]\r\n0=0\\ex\\>one\r\n"
              L"[TRASHFOLDERS]\r\n0=1D:\\work\\mine>mine\r\n[TRASHCHECK]\r\n0=01\r\n");
    // The first user row's index equals the number of built-in rows, and that index is also its
    // TRASHCHECK key.
    const int mine = static_cast<int>(BuiltInJunkFolders().size());
    const std::wstring mineKey = std::to_wstring(mine);
    HWND masks = List(IDC_MASK_LIST), folders = List(IDC_FOLDER_LIST), exclusions = List(IDC_EXCLUDE_LIST);
    // The user folder is stored with flag 1 but shown unticked, because its tick comes from
    // TRASHCHECK, which has no key for it.
    ASSERT_FALSE(ListView_GetCheckState(folders, mine)) << "TRASHCHECK decides, not the stored flag";
    const std::string loaded = nvtest::ReadBytes(Paths().SettingsFile);
    // Reloading all three lists must not write back the ticks it shows.
    for (int id : {IDC_MASK_RELOAD, IDC_FOLDER_RELOAD, IDC_EXCLUDE_RELOAD})
        Command(id);
    EXPECT_EQ(nvtest::ReadBytes(Paths().SettingsFile), loaded) << "reloading writes no ticks (\"01\" stays)";

    // Ticking replaces the "x" flag with "1" and keeps the text and description.
    ListView_SetCheckState(masks, 0, TRUE);
    EXPECT_EQ(Value(L"TRASHFILES", L"0"), L"1*.a>first") << "only the flag changes";
    ListView_SetCheckState(masks, 1, FALSE);
    EXPECT_EQ(Value(L"TRASHFILES", L"1"), L"0*.b>second");
    ListView_SetCheckState(exclusions, 0, TRUE);
    EXPECT_EQ(Value(L"EXCLUDEFOLDERS", L"0"), L"1\\ex\\>one");
    // A folder tick goes to TRASHCHECK under the row's index, not into TRASHFOLDERS.
    ListView_SetCheckState(folders, mine, TRUE);
    EXPECT_EQ(Value(L"TRASHCHECK", mineKey.c_str()), L"1");
    // Unticking built-in row 0 replaces the stored "01" with "0".
    ListView_SetCheckState(folders, 0, FALSE);
    EXPECT_EQ(Value(L"TRASHCHECK", L"0"), L"0") << "built-in rows have their tick key too";
    EXPECT_EQ(Value(L"TRASHFOLDERS", L"0"), L"1D:\\work\\mine>mine") << "a tick leaves the folder list alone";

    // Another page is current: untick and reload, nothing is written.
    PageSwitch(HomePage);
    const std::string onHome = nvtest::ReadBytes(Paths().SettingsFile);
    for (HWND list : {masks, folders, exclusions})
        for (int row = 0; row < ListView_GetItemCount(list); ++row)
            ListView_SetCheckState(list, row, FALSE);
    // Lists are reloaded directly, since no button of the hidden page can be pressed.
    junk::LoadRuleList(junk::RuleList::Folders);
    junk::LoadRuleList(junk::RuleList::Masks);
    // Ticks set after the reload must not be written either.
    for (int row = 0; row < ListView_GetItemCount(folders); ++row)
        ListView_SetCheckState(folders, row, TRUE);
    EXPECT_EQ(nvtest::ReadBytes(Paths().SettingsFile), onHome);
    Close();
}

// A column click reorders the rows on the screen; every write still reaches the row's own key.
TEST_F(RulesPageTest, ReorderedListsWriteTheRowsTheyShow) {
    // Keys 0, 1 and 2 hold zzz, aaa and mmm; after Reverse, mmm is shown first and zzz last.
    StartPage(L"[TRASHFILES]\r\n0=1*.zzz>last\r\n1=1*.aaa>first\r\n2=1*.mmm>middle\r\n");
    HWND masks = List(IDC_MASK_LIST);
    Reverse(masks);
    ASSERT_EQ(Rows(masks), L"+*.mmm|middle;+*.aaa|first;+*.zzz|last;");
    // Screen row 0 is mmm, so the write goes to key 2.
    ListView_SetCheckState(masks, 0, FALSE);
    EXPECT_EQ(Section(L"TRASHFILES"), L"0=1*.zzz>last;1=1*.aaa>first;2=0*.mmm>middle;");

    EditorSeen seen;
    // Screen row 1 is aaa, stored under key 1.
    Select(IDC_MASK_LIST, {1});
    AnswerDialogs([&] { Command(IDC_MASK_EDIT); }, {Editor(seen, L"*.aab", std::nullopt)});
    EXPECT_EQ(seen.text, L"*.aaa");
    EXPECT_EQ(Section(L"TRASHFILES"), L"0=1*.zzz>last;1=1*.aab>first;2=0*.mmm>middle;");

    // A removal keeps the stored order of the rows left.
    Reverse(masks);
    RemoveRows(IDC_MASK_LIST, IDC_MASK_REMOVE, {0});
    EXPECT_EQ(Section(L"TRASHFILES"), L"0=1*.zzz>last;1=1*.aab>first;");
    Close();
}

// ---- junk folders ----

TEST_F(RulesPageTest, BuiltInJunkFoldersAreNeverStoredNorChanged) {
    const std::wstring folder = nvtest::ScratchFolder(L"rules_page_junk");
    // Two user folders, a ticked by its stored flag and b not, one default folder, and default
    // ticks for keys 0 and 1.
    StartPage(L"[TRASHFOLDERS]\r\n0=1D:\\work\\a>user a\r\n1=0D:\\work\\b>user b\r\n"
              L"[TRASHFOLDERSD]\r\n0=1D:\\work\\default>default folder\r\n"
              L"[TRASHCHECKDEF]\r\n0=1\r\n1=0\r\n",
              junk::FoldersTab);
    const std::vector<JunkRule> builtIns = BuiltInJunkFolders();
    const int n = static_cast<int>(builtIns.size());
    ASSERT_GT(n, 0);
    HWND list = List(IDC_FOLDER_LIST);
    // n built-in rows, then the two user rows.
    ASSERT_EQ(ListView_GetItemCount(list), n + 2);
    for (int row = 0; row < n + 2; ++row) {
        // Without a TRASHCHECK section no row is ticked, not even user folder a with its stored
        // flag 1.
        EXPECT_FALSE(ListView_GetCheckState(list, row)) << "row " << row << ": no TRASHCHECK, nothing ticked";
        // Column 2 holds "0" for every built-in row and stays empty for user rows.
        EXPECT_EQ(Cell(list, row, 2), row < n ? L"0" : L"") << "row " << row << ": the built-in mark";
    }
    EXPECT_EQ(Cell(list, 0, 0), builtIns[0].text);

    // A built-in row can be neither edited nor removed; the settings stay as they are.
    const std::string before = nvtest::ReadBytes(Paths().SettingsFile);
    AnswerAll(IDYES);
    Select(IDC_FOLDER_LIST, {1});
    // Edit on a built-in row opens no dialog; a warning goes through the ask hook instead.
    EXPECT_EQ(AnswerDialogs([&] { Command(IDC_FOLDER_EDIT); }, {}), 0u) << "no editor for a built-in row";
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].text, Lang(80));
    EXPECT_EQ(asked_[0].caption, Lang(81));
    // Only the icon bits are compared; the other MB_ flags are not checked.
    EXPECT_EQ(asked_[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    // A built-in row together with the first user row: the warning comes and nothing is removed.
    RemoveRows(IDC_FOLDER_LIST, IDC_FOLDER_REMOVE, {1, n});
    ASSERT_EQ(asked_.size(), 1u) << "the warning comes before any question";
    EXPECT_EQ(asked_[0].text, Lang(83));
    EXPECT_EQ(asked_[0].caption, Lang(84));
    EXPECT_EQ(ListView_GetItemCount(list), n + 2);
    // Reordered so that a user row comes first: it leaves the list, then the built-in row ends the removal
    // and the list shows again what the settings hold.
    Reverse(list);
    ASSERT_EQ(Cell(list, 0, 0), L"D:\\work\\b");
    // The removal question comes first and is answered Yes, then the built-in row brings the
    // warning; the list is shown again as stored and the file is unchanged.
    RemoveRows(IDC_FOLDER_LIST, IDC_FOLDER_REMOVE, {0, n + 1});
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[0].text, Lang(85));
    EXPECT_EQ(asked_[1].text, Lang(83));
    EXPECT_EQ(ListView_GetItemCount(list), n + 2);
    EXPECT_EQ(nvtest::ReadBytes(Paths().SettingsFile), before);

    // Removing a user row saves the user rows alone and a tick key for every row.
    RemoveRows(IDC_FOLDER_LIST, IDC_FOLDER_REMOVE, {n + 1});
    // Folder a is saved with flag 0 because its row is unticked: on a save the stored flag follows
    // the tick.
    EXPECT_EQ(Section(L"TRASHFOLDERS"), L"0=0D:\\work\\a>user a;");
    // The remaining user row's tick key is written; the key of the removed row is gone.
    EXPECT_EQ(Value(L"TRASHCHECK", std::to_wstring(n).c_str()), L"0");
    EXPECT_EQ(Value(L"TRASHCHECK", std::to_wstring(n + 1).c_str()), L"<none>");

    // Add: the folder browser, then the editor; a cancelled browser and an empty text add nothing.
    EditorSeen seen;
    const std::string beforeAdd = nvtest::ReadBytes(Paths().SettingsFile);
    // Without a picker hook the real browser opens and is cancelled; the editor then opens empty,
    // and OK with an empty text must not change the file.
    AnswerDialogs([&] { Command(IDC_FOLDER_ADD); }, {CancelDialog(), Editor(seen, std::nullopt, std::nullopt)});
    EXPECT_EQ(seen.title, Lang(77));
    EXPECT_EQ(seen.text, L"");
    EXPECT_EQ(nvtest::ReadBytes(Paths().SettingsFile), beforeAdd);
    // With the hook the browser is skipped, so the editor is the only dialog.
    SetFolderPickerHook([folder](const std::wstring &) { return std::optional<std::wstring>(folder); });
    AnswerDialogs([&] { Command(IDC_FOLDER_ADD); }, {Editor(seen, std::nullopt, L"mine > yours")});
    SetFolderPickerHook({});
    EXPECT_EQ(seen.text, folder);
    EXPECT_EQ(seen.description, Lang(78));
    // The added folder takes the next key, 1, ticked, and its tick key n + 1 is written as 1.
    EXPECT_EQ(Section(L"TRASHFOLDERS"), L"0=0D:\\work\\a>user a;1=1" + folder + L">mine > yours;");
    EXPECT_EQ(Value(L"TRASHCHECK", std::to_wstring(n + 1).c_str()), L"1");
    EXPECT_TRUE(ListView_GetCheckState(list, n + 1));

    // Edit a user row; an empty text keeps the folder.
    Select(IDC_FOLDER_LIST, {n});
    AnswerDialogs([&] { Command(IDC_FOLDER_EDIT); }, {Editor(seen, L"D:\\work\\c", std::nullopt)});
    EXPECT_EQ(seen.title, Lang(79));
    EXPECT_EQ(seen.text, L"D:\\work\\a");
    // Row n + 1 is the folder just added; an empty text leaves it as it is.
    Select(IDC_FOLDER_LIST, {n + 1});
    AnswerDialogs([&] { Command(IDC_FOLDER_EDIT); }, {Editor(seen, L"", std::nullopt)});
    EXPECT_EQ(Section(L"TRASHFOLDERS"), L"0=0D:\\work\\c>user a;1=1" + folder + L">mine > yours;");
    // Every stored folder is compared with every built-in text.
    for (const JunkRule &row : ReadRuleSection(kJunkFolderSection))
        for (const JunkRule &builtIn : builtIns)
            EXPECT_NE(row.text, builtIn.text) << "built-in rows stored";

    // Restore: the folders with the question, then their ticks without one.
    AnswerAll(IDYES);
    Command(IDC_FOLDER_RESTORE);
    EXPECT_EQ(asked_.size(), 1u);
    EXPECT_EQ(Section(L"TRASHFOLDERS"), L"0=1D:\\work\\default>default folder;");
    // The ticks are a copy of TRASHCHECKDEF: key 0 ticked, key 1 not.
    EXPECT_EQ(Section(L"TRASHCHECK"), L"0=1;1=0;");
    // Only one default user folder follows the n built-in rows.
    EXPECT_EQ(ListView_GetItemCount(list), n + 1);
    // Row 0 is a built-in row, ticked by the copied key 0.
    EXPECT_TRUE(ListView_GetCheckState(list, 0));
    Close();
}

// ---- row buttons and context menus ----

struct MenuSeen {
    // Command id of each item, with 0 for a separator.
    std::vector<int> ids;
    // Item texts, taken from the item's record when it has one and empty for separators.
    std::vector<std::wstring> texts;
    // True when any item's data matches a menu item record.
    bool banner = false;
    // Stays false when no popup menu was seen before the timer was killed.
    bool shown = false;
};
MenuSeen *g_menuSeen = nullptr;

// Polls for the popup menu window while the menu's modal loop runs inside the WM_CONTEXTMENU send,
// reads it once and closes it.
void CALLBACK ReadMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup || !IsWindowVisible(popup)) return;
    // Killed at once, so the menu is read only once.
    KillTimer(nullptr, timer);
    // MN_GETHMENU asks the menu window for the menu it shows.
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    MenuSeen &seen = *g_menuSeen;
    seen.shown = true;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        wchar_t text[128] = L"";
        MENUITEMINFOW info{sizeof(info), MIIM_FTYPE | MIIM_ID | MIIM_DATA};
        GetMenuItemInfoW(menu, i, TRUE, &info);
        GetMenuStringW(menu, i, text, 128, MF_BYPOSITION);
        // Items whose data matches a record take their separator flag and text from that record
        // instead of the menu's own string.
        const MenuItemRecord *record = FindMenuItemRecord(info.dwItemData);
        const bool separator = (info.fType & MFT_SEPARATOR) || (record && (record->type & MFT_SEPARATOR));
        seen.ids.push_back(separator ? 0 : static_cast<int>(info.wID));
        seen.texts.push_back(separator ? L"" : record ? record->text : text);
        if (record) seen.banner = true;
    }
    // Closes the menu so the WM_CONTEXTMENU send can return.
    EndMenu();
}

MenuSeen ContextMenuOf(HWND window, HWND list) {
    MenuSeen seen;
    g_menuSeen = &seen;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, ReadMenu);
    RECT r;
    GetWindowRect(list, &r);
    // Screen coordinates 20 and 30 pixels inside the list's top-left corner, as a right-click
    // there would give.
    SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(r.left + 20, r.top + 30));
    // If no menu appeared the timer is still running and is killed here, with shown left false.
    KillTimer(nullptr, timer);
    g_menuSeen = nullptr;
    return seen;
}

} // namespace

TEST_F(RulesPageTest, RowButtonsFollowTheSelectionAndMenusOfferTheRowCommands) {
    struct Row {
        const char *label;
        nv::VersionRecord version;
        bool banner;
    } versions[] = {{"Windows XP", {true, 5, 1, 2600}, true}, {"Windows 10", {true, 10, 0, 19045}, false}};
    struct ListRow {
        // Language keys of the Edit and Remove texts; masks use different keys from folders and
        // exclusions.
        int list, edit, remove, reload, editText, removeText;
        junk::Tab tab;
    } lists[] = {
        {IDC_MASK_LIST, IDC_MASK_EDIT, IDC_MASK_REMOVE, IDC_MASK_RELOAD, 22, 23, junk::MasksTab},
        {IDC_FOLDER_LIST, IDC_FOLDER_EDIT, IDC_FOLDER_REMOVE, IDC_FOLDER_RELOAD, 29, 30, junk::FoldersTab},
        {IDC_EXCLUDE_LIST, IDC_EXCLUDE_EDIT, IDC_EXCLUDE_REMOVE, IDC_EXCLUDE_RELOAD, 29, 30, junk::ExclusionsTab},
    };
    for (const Row &version : versions) {
        // Set before StartPage, so the program starts with this version.
        nvtest::g_testVersion = version.version;
        StartPage(L"[TRASHFILES]\r\n0=1*.a>a\r\n[EXCLUDEFOLDERS]\r\n0=1\\x\\>x\r\n");
        for (const ListRow &l : lists) {
            ShowTab(l.tab);
            // Clearing the selection and clicking disables the row buttons.
            Select(l.list, {});
            Click(l.list);
            EXPECT_FALSE(Enabled(l.edit) || Enabled(l.remove)) << version.label << " list " << l.list;
            const MenuSeen none = ContextMenuOf(window_, List(l.list));
            // Either no menu comes or its first item is not the Edit command.
            EXPECT_TRUE(none.ids.empty() || none.ids.front() != l.edit)
                << version.label << " list " << l.list << ": no row menu without a selected row";

            Select(l.list, {0});
            Click(l.list);
            EXPECT_TRUE(Enabled(l.edit) && Enabled(l.remove)) << version.label << " list " << l.list;
            const MenuSeen seen = ContextMenuOf(window_, List(l.list));
            ASSERT_TRUE(seen.shown) << version.label << " list " << l.list;
            // Edit, Remove, a separator, Reload and command 30016, in that order, on every list.
            EXPECT_EQ(seen.ids, (std::vector<int>{l.edit, l.remove, 0, l.reload, 30016}))
                << version.label << " list " << l.list;
            // Command 30016 takes its text from key 43 of the MAINMENU section, not from FILE.
            EXPECT_EQ(seen.texts, (std::vector<std::wstring>{Lang(l.editText), Lang(l.removeText), L"", Lang(108),
                                                             LanguageText(L"MAINMENU", 43)}))
                << version.label << " list " << l.list;
            EXPECT_EQ(seen.banner, version.banner) << version.label << " list " << l.list;
            Command(l.reload);
            // The reload leaves no row selected, so both buttons go disabled.
            EXPECT_FALSE(Enabled(l.edit) || Enabled(l.remove)) << version.label << ": a reload leaves no selection";
        }
        Dispose();
    }
    // Later tests run with this version record again.
    nvtest::g_testVersion = {true, 10, 0, 19045};
}

// ---- options ----

TEST_F(RulesPageTest, OptionsTabWritesSfoptions) {
    const std::wstring target = nvtest::ScratchFolder(L"rules_page_target");
    // Remove=2 selects the delete choice; the stored folder appears in the move choice's label.
    StartPage(L"[SFOPTIONS]\r\nRemove=2\r\nFolder=D:\\work\\old\r\nLogfiles=1\r\nZeroFiles=0\r\n", junk::OptionsTab);
    auto control = [this](int id) { return GetDlgItem(window_, id); };
    auto checked = [&](int id) { return Button_GetCheck(control(id)) == BST_CHECKED; };
    EXPECT_TRUE(checked(IDC_REMOVE_DELETE));
    EXPECT_FALSE(checked(IDC_REMOVE_RECYCLE) || checked(IDC_REMOVE_MOVE));
    // The label is key 71's text, a space and the folder.
    EXPECT_EQ(nvtest::WindowText(control(IDC_REMOVE_MOVE)), Lang(71) + L" D:\\work\\old");
    EXPECT_TRUE(IsWindowVisible(control(IDC_OPTION_CLEANDIR))) << "the options tab shows its boxes";

    struct Box {
        int id;
        const wchar_t *key;
        // Only Logfiles=1 starts ticked; ZeroFiles=0 and the absent keys start unticked.
        bool shown; // as the file holds it at the start
    } boxes[] = {
        {IDC_OPTION_CONFIRM, L"Confirm", false},           {IDC_OPTION_ZEROFILES, L"ZeroFiles", false},
        {IDC_OPTION_EMPTYFOLDERS, L"EmptyFolders", false}, {IDC_OPTION_LOGFILES, L"Logfiles", true},
        {IDC_OPTION_STARTMENU, L"StartMenu", false},       {IDC_OPTION_PROGRAMFILES, L"ProgramFiles", false},
        {IDC_OPTION_WINSYSTEM, L"WinSystem", false},       {IDC_OPTION_CLEANDIR, L"CleanDir", false},
    };
    for (const Box &box : boxes) {
        EXPECT_EQ(checked(box.id), box.shown) << "control " << box.id;
        // Each click toggles the box and writes 1 or 0 at once; a second click restores both.
        SendMessageW(control(box.id), BM_CLICK, 0, 0);
        EXPECT_EQ(Value(L"SFOPTIONS", box.key), box.shown ? L"0" : L"1") << "control " << box.id;
        EXPECT_EQ(checked(box.id), !box.shown) << "control " << box.id;
        SendMessageW(control(box.id), BM_CLICK, 0, 0);
        EXPECT_EQ(Value(L"SFOPTIONS", box.key), box.shown ? L"1" : L"0") << "control " << box.id;
    }

    // The recycle choice writes Remove=1.
    SendMessageW(control(IDC_REMOVE_RECYCLE), BM_CLICK, 0, 0);
    EXPECT_EQ(Value(L"SFOPTIONS", L"Remove"), L"1");
    // Move to a folder: a cancelled browser keeps the folder; a chosen one is stored and shown.
    EXPECT_EQ(AnswerDialogs([&] { SendMessageW(control(IDC_REMOVE_MOVE), BM_CLICK, 0, 0); }, {CancelDialog()}), 1u);
    EXPECT_EQ(Value(L"SFOPTIONS", L"Remove"), L"3");
    EXPECT_EQ(Value(L"SFOPTIONS", L"Folder"), L"D:\\work\\old");
    EXPECT_TRUE(checked(IDC_REMOVE_MOVE));
    // The delete choice writes Remove=2.
    SendMessageW(control(IDC_REMOVE_DELETE), BM_CLICK, 0, 0);
    EXPECT_EQ(Value(L"SFOPTIONS", L"Remove"), L"2");
    // The hook supplies the folder, so no dialog appears and no AnswerDialogs call is needed.
    SetFolderPickerHook([target](const std::wstring &) { return std::optional<std::wstring>(target); });
    SendMessageW(control(IDC_REMOVE_MOVE), BM_CLICK, 0, 0);
    SetFolderPickerHook({});
    EXPECT_EQ(Value(L"SFOPTIONS", L"Remove"), L"3");
    EXPECT_EQ(Value(L"SFOPTIONS", L"Folder"), target);
    // The label now shows the new folder after key 71's text.
    EXPECT_EQ(nvtest::WindowText(control(IDC_REMOVE_MOVE)), Lang(71) + L" " + target);
    EXPECT_FALSE(checked(IDC_REMOVE_DELETE));
    Close();
}
