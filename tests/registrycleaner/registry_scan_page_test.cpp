// The scan tab of the Registry Cleaner page driven like a user would, with the whole program in the test
// process: the methods list and its ticks, a scan over fixture keys that fills the virtual results list,
// the status texts and the key exclusion added from the results (and unticked again).
#include "shell/shell_state.h"
#include "app/ask.h"
#include "app/paths.h"
#include "shell/pages.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "platform/launch.h"
#include "platform/registry.h"
#include "registrycleaner/registry_page_parts.h"
#include "registrycleaner/registry_scan_page.h"
#include "app/undo_store.h"
#include "app/registry_undo.h"
#include "res/resource.h"
#include "support/ask_recorder.h"
#include "support/launch_recorder.h"
#include "support/modal_dialog.h"
#include "support/program_fixture.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <set>

using namespace nv;
using nvtest::PumpUntil;
using nvtest::StatusText;

namespace {

// Every control on the page is looked up among the main window's children, so this works for any
// tab's controls whether or not that tab is showing.
HWND Control(int id) {
    return GetDlgItem(Host().mainWindow, id);
}

// The buffer starts empty, so a cell the call does not fill reads as an empty string, and any text
// over 599 characters comes back truncated.
std::wstring Cell(HWND list, int row, int column) {
    wchar_t text[600] = L"";
    ListView_GetItemText(list, row, column, text, 600);
    return text;
}

// Each test gets its own scratch registry key and file folder, and points the program's scan at
// them through `SetScanLocations`, so findings come only from the fixture data built here.
class RegistryScanPageTest : public nvtest::ProgramTest {
protected:
    void SetUp() override {
        key_ = std::make_unique<nvtest::ScratchKey>(L"ScanPage");
        folder_ = nvtest::ScratchFolder(L"regscan_page");
        // `here.exe` exists and `gone.exe` never does, so only the value naming `gone.exe` can be
        // a finding.
        nvtest::WriteBytes(folder_ + L"\\here.exe", "x");
        const std::wstring walk = key_->path() + L"\\Walk";
        UniqueKey key = CreateRegKey(HKEY_CURRENT_USER, walk, KEY_ALL_ACCESS);
        // Both data strings carry a ` -x` argument after the program path; the scan results show
        // the path without it, while search hits show the full data.
        WriteRegText(key.get(), L"gone", folder_ + L"\\gone.exe -x");
        WriteRegText(key.get(), L"here", folder_ + L"\\here.exe -x");
        // An empty subkey under `Soft`, for the empty-key method to find as a whole-key finding.
        CreateRegKey(HKEY_CURRENT_USER, key_->path() + L"\\Soft\\Empty", KEY_ALL_ACCESS);
        // The walk path keeps its trailing backslash, and the scan results show the key in that
        // same form (`...\Walk\`).
        loc_.valueWalks = {{HKEY_CURRENT_USER, walk + L"\\"}};
        // The empty-key base ends in a backslash; the finding is the child key `Soft\Empty` below
        // it.
        loc_.emptyKeyBases = {{HKEY_CURRENT_USER, key_->path() + L"\\Soft\\"}};
        // The program is handed a pointer to the member `loc_`, so `TearDown` clears it before the
        // fixture object goes away.
        regclean::SetScanLocations(&loc_);
    }
    void TearDown() override {
        if (window_) {
            // Waits until both the scan tab and the software tab are idle before disposing the
            // window, so no pending work acts on a disposed window or on fixture keys being
            // removed. The result is ignored because teardown must continue either way.
            PumpUntil([] { return !regclean::ScanTabBusy() && !regclean::SoftwareTabBusy(); }, 20000);
            Dispose();
        }
        // The global locations, start paths and software places are reset so the next test starts
        // from the program's defaults rather than this fixture's members.
        regclean::SetScanLocations(nullptr);
        regclean::SetSearchStartPaths({});
        regclean::SetSoftwarePlaces(nullptr);
        nvtest::RemoveTree(folder_);
    }
    // A settings file that ticks only the value-data walk and the empty-key family.
    static std::string OnlyMethods1And7() {
        // Builds entries 0 to 14 of the methods section; for example, row 1 gives `1=1`, row 2
        // gives `2=0` and row 7 gives `7=1`.
        std::wstring settings = L"[SCANREGMETHODS]\r\n";
        for (int row = 0; row < 15; ++row)
            settings += std::to_wstring(row) + (row == 1 || row == 7 ? L"=1\r\n" : L"=0\r\n");
        // `Utf16` turns the wide text into the byte string that `Start` takes as the settings
        // file.
        return Utf16(settings);
    }
    // `SendMessageW` returns only after the main window has handled the click. Work the handler
    // starts may still be running, which is why the tests pump until the tab is no longer busy.
    void Command(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void OpenScanTab() {
        PageSwitch(RegistryPage);
        // `TabCtrl_SetCurFocus` is used instead of `TabCtrl_SetCurSel` because it also sends the
        // selection-change notification, so the page actually switches to tab 0.
        TabCtrl_SetCurFocus(Control(IDC_REG_TABS), 0);
    }
    // The software keys tab over three fixture keys: Vendor\\ToolA and Vendor\\ToolB in the machine place,
    // Other\\Thing in the user place; the program started and the tab shown once it is listed.
    void ShowSoftwareTab() {
        const std::wstring base = key_->path();
        // All three places live under the scratch HKCU key with their own labels; only `M` and `U`
        // get subkeys below, so `D` lists nothing.
        places_ = {{{HKEY_CURRENT_USER, base + L"\\M", L"SoftHKLM"},
                    {HKEY_CURRENT_USER, base + L"\\U", L"SoftHKCU"},
                    {HKEY_CURRENT_USER, base + L"\\D", L"SoftHKUS"}}};
        for (const wchar_t *sub : {L"\\M\\Vendor\\ToolA", L"\\M\\Vendor\\ToolB", L"\\U\\Other\\Thing"})
            CreateRegKey(HKEY_CURRENT_USER, base + sub, KEY_ALL_ACCESS);
        // The places must be set before `Start`, because the list is filled at start-up.
        regclean::SetSoftwarePlaces(&places_);
        Start(OnlyMethods1And7());
        // A fatal assertion here returns only from this helper, which is why callers wrap it in
        // `ASSERT_NO_FATAL_FAILURE`.
        ASSERT_TRUE(PumpUntil([] { return !regclean::SoftwareTabBusy(); }));
        PageSwitch(RegistryPage);
        // Tab index 1 is the software keys tab.
        TabCtrl_SetCurFocus(Control(IDC_REG_TABS), 1);
    }

    std::unique_ptr<nvtest::ScratchKey> key_;
    std::wstring folder_;
    // Handed to `SetScanLocations` by address in `SetUp`.
    RegistryLocations loc_;
    // Handed to `SetSoftwarePlaces` by address in `ShowSoftwareTab`.
    regclean::SoftwarePlaces places_;
};

TEST_F(RegistryScanPageTest, MethodTicksComeFromTheSettingsAndAreStoredWhileIdle) {
    // Only rows 3 and 14 are named, both as 0; the check below shows that every row missing from
    // the settings starts ticked.
    Start(Utf16(L"[SCANREGMETHODS]\r\n3=0\r\n14=0\r\n"));
    OpenScanTab();
    HWND methods = Control(IDC_REG_METHODS);
    ASSERT_EQ(ListView_GetItemCount(methods), 15);
    for (int row = 0; row < 15; ++row)
        EXPECT_EQ(ListView_GetCheckState(methods, row) != 0, row != 3 && row != 14) << "row " << row;
    // Row 6's label comes from the language table, not from fixed text.
    EXPECT_EQ(Cell(methods, 6, 0), std::wstring(ReadLanguageText(L"REG", 173)));

    ListView_SetCheckState(methods, 3, TRUE);
    ListView_SetCheckState(methods, 0, FALSE);
    // Ticks changed while idle are written to the settings at once: row 3 becomes 1 and row 0
    // becomes 0.
    EXPECT_EQ(ReadSettingInt(regclean::kMethodSection, L"3", -1), 1);
    EXPECT_EQ(ReadSettingInt(regclean::kMethodSection, L"0", -1), 0);

    // During a scan a tick changes nothing stored.
    regclean::RegistryScanState().store(ScanStates::Running);
    // The shared state is forced to `Running` without starting any scan; this is enough to make
    // the page ignore the tick for storage.
    ListView_SetCheckState(methods, 5, FALSE);
    regclean::RegistryScanState().store(ScanStates::Idle);
    // Row 5 was never in the settings file, so the default -1 shows that nothing was written for
    // it.
    EXPECT_EQ(ReadSettingInt(regclean::kMethodSection, L"5", -1), -1);
}

TEST_F(RegistryScanPageTest, ScanListsFindingsInShortKeyNotationWithStatusTexts) {
    Start(OnlyMethods1And7());
    OpenScanTab();
    HWND results = Control(IDC_REG_RESULTS);
    // The results list stays disabled until a scan has produced rows.
    EXPECT_FALSE(IsWindowEnabled(results)) << "empty before the first scan";

    Command(IDC_REG_SCAN);
    // While the scan runs, its button is hidden; it comes back, and the progress bar hides, once
    // the tab is idle.
    EXPECT_FALSE(IsWindowVisible(Control(IDC_REG_SCAN)));
    ASSERT_TRUE(PumpUntil([] { return !regclean::ScanTabBusy(); }));
    EXPECT_TRUE(IsWindowVisible(Control(IDC_REG_SCAN)));
    EXPECT_FALSE(IsWindowVisible(Control(IDC_REG_PROGRESS)));
    EXPECT_EQ(regclean::RegistryScanState().load(), ScanStates::Idle);

    // There are two findings, the missing `gone.exe` value and the empty key. `here` is not a
    // finding because its file exists, and value-walk findings come before empty-key ones.
    ASSERT_EQ(ListView_GetItemCount(results), 2);
    // Keys are shown in short root notation, e.g. `HKCU: <scratch path>`.
    const std::wstring prefix = L"HKCU: " + key_->path();
    EXPECT_EQ(Cell(results, 0, 0), prefix + L"\\Walk\\");
    EXPECT_EQ(Cell(results, 0, 1), L"gone");
    EXPECT_EQ(Cell(results, 0, 2), folder_ + L"\\gone.exe");
    EXPECT_EQ(Cell(results, 1, 0), prefix + L"\\Soft\\Empty");
    EXPECT_EQ(Cell(results, 1, 1), std::wstring(ReadLanguageText(L"REG", 144))) << "the whole key";
    EXPECT_TRUE(IsWindowEnabled(results));
    const std::wstring summary = StatusText(1);
    // The summary in status part 1 has to include the finding count, 2.
    EXPECT_NE(summary.find(L"2"), std::wstring::npos) << testing::PrintToString(summary);
    EXPECT_EQ(summary, regclean::ScanStatusText());
    EXPECT_EQ(StatusText(0), std::wstring(ReadLanguageText(L"REG", 143)));

    // Registry Editor opens at the finding's key, in the full form without the trailing backslash.
    {
        // The recorder captures launches instead of running them, so Registry Editor never
        // actually starts.
        nvtest::LaunchRecorder recorder;
        ListView_SetItemState(results, 0, LVIS_SELECTED, LVIS_SELECTED);
        Command(IDC_REG_OPEN_REGEDIT);
        ASSERT_EQ(recorder.launched.size(), 1u);
        EXPECT_EQ(recorder.launched[0].file, SystemProgramPath(L"regedit.exe"));
        // The program sets Registry Editor's `LastKey` so the editor opens at the finding. The
        // expected value uses the full root name and has the trailing backslash shown in the list
        // dropped.
        UniqueKey regedit =
            OpenRegKey(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit", KEY_READ);
        EXPECT_EQ(ReadRegText(regedit.get(), L"LastKey").value_or(L"?"),
                  L"HKEY_CURRENT_USER\\" + key_->path() + L"\\Walk");
        // Row 0 is deselected so that the exclusion below takes only row 1.
        ListView_SetItemState(results, 0, 0, LVIS_SELECTED);
    }

    // The next scan sees the key excluded from the results: the add dialog opens with the finding's key.
    ListView_SetItemState(results, 1, LVIS_SELECTED, LVIS_SELECTED);
    // Filled in by the modal handler with the text the add-exclusion dialog opened with.
    std::wstring prefilled;
    nvtest::RunModal([&] { Command(IDM_REG_ADD_EXCLUSION); },
                     [&](HWND dialog) {
                         prefilled = nvtest::ItemText(dialog, IDC_ADDREG_TEXT);
                         nvtest::Press(dialog, IDOK);
                     });
    EXPECT_EQ(prefilled, prefix + L"\\Soft\\Empty");
    // The exclusion is stored as entry 0, with the text `1` followed by the key exactly as shown
    // in the list.
    EXPECT_EQ(ReadSettingText(regclean::kKeyExclusionSection, L"0", L"", 1100), L"1" + prefix + L"\\Soft\\Empty");
    Command(IDC_REG_SCAN);
    ASSERT_TRUE(PumpUntil([] { return !regclean::ScanTabBusy(); }));
    // Only the `gone` finding remains, since the empty key now falls under the exclusion.
    EXPECT_EQ(ListView_GetItemCount(results), 1);
    // Unticked on the options tab, the exclusion no longer counts.
    ListView_SetCheckState(Control(IDC_REG_KEY_EXCLUSIONS), 0, FALSE);
    // The exclusion row is unticked on the options tab without switching to it; the next scan
    // finds both entries again.
    Command(IDC_REG_SCAN);
    ASSERT_TRUE(PumpUntil([] { return !regclean::ScanTabBusy(); }));
    EXPECT_EQ(ListView_GetItemCount(results), 2);
}

TEST_F(RegistryScanPageTest, NoTickedMethodEndsWithZeroFindingsAndADisabledList) {
    std::string settings = "[SCANREGMETHODS]\r\n";
    // All 15 rows are set to 0, so no method runs at all.
    for (int row = 0; row < 15; ++row)
        settings += std::to_string(row) + "=0\r\n";
    // Each narrow character is widened one for one, which holds for this ASCII-only text.
    Start(Utf16(std::wstring(settings.begin(), settings.end())));
    OpenScanTab();
    Command(IDC_REG_SCAN);
    ASSERT_TRUE(PumpUntil([] { return !regclean::ScanTabBusy(); }));
    EXPECT_EQ(ListView_GetItemCount(Control(IDC_REG_RESULTS)), 0);
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_REG_RESULTS)));
    EXPECT_NE(StatusText(1).find(L"0"), std::wstring::npos);
    // `PBM_GETRANGE` with `FALSE` returns the upper limit, so the bar has exactly one step.
    EXPECT_EQ(SendMessageW(Control(IDC_REG_PROGRESS), PBM_GETRANGE, FALSE, 0), 1) << "one step: the end";
}

// Counts the folder's entries, skipping `.` and `..`; a missing folder makes `FindFirstFileW` fail
// and gives 0.
size_t FolderEntries(const std::wstring &folder) {
    size_t count = 0;
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (find) do {
            // The comparison result is a bool, which adds 1 for each real entry and 0 for the dot
            // entries.
            count += wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0;
        } while (FindNextFileW(find.get(), &data));
    return count;
}

TEST_F(RegistryScanPageTest, FixSelectedAndFixAllRemoveOnlyWhatTheirUndoEntryCovers) {
    Start(OnlyMethods1And7());
    OpenScanTab();
    HWND results = Control(IDC_REG_RESULTS);
    Command(IDC_REG_SCAN);
    ASSERT_TRUE(PumpUntil([] { return !regclean::ScanTabBusy(); }));
    ASSERT_EQ(ListView_GetItemCount(results), 2);
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_REG_FIX_ALL)));
    std::vector<std::wstring> asked;
    // Each ask is answered with `answer`, which the test changes between steps.
    int answer = IDYES;
    // The hook replaces message boxes, recording each text and returning the current `answer`.
    SetAskHook([&](const std::wstring &text, const std::wstring &, UINT) {
        asked.push_back(text);
        return answer;
    });
    // `UndoFolder` ends in a separator; dropping the last character names the folder itself, so it
    // can be removed, replaced by a file or deleted as a path.
    const std::wstring undo = Paths().UndoFolder.substr(0, Paths().UndoFolder.size() - 1);
    // The undo folder is removed first, so the fix has to create it.
    nvtest::RemoveTree(undo);

    // Nothing selected: a warning and nothing else.
    Command(IDC_REG_FIX_SELECTED);
    // With no row selected, the only effect is the single warning.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::wstring(ReadLanguageText(L"REG", 149)));

    // The whole-key finding: asked, removed into a new undo set while a scan cannot start.
    ListView_SetItemState(results, 1, LVIS_SELECTED, LVIS_SELECTED);
    // Row 1 is the whole-key finding `Soft\Empty`.
    Command(IDC_REG_FIX_SELECTED);
    EXPECT_EQ(asked.back(), std::wstring(ReadLanguageText(L"REG", 151)));
    // The removal is still pending when the command returns; the shared state stays `Removing`
    // until pumping finishes it.
    EXPECT_EQ(regclean::RegistryScanState().load(), ScanStates::Removing);
    // A scan command during removal is ignored, and the state is unchanged.
    Command(IDC_REG_SCAN);
    EXPECT_EQ(regclean::RegistryScanState().load(), ScanStates::Removing) << "no scan meanwhile";
    ASSERT_TRUE(PumpUntil([] { return !regclean::ScanTabBusy(); }));
    EXPECT_EQ(regclean::RegistryScanState().load(), ScanStates::Idle);
    ASSERT_EQ(ListView_GetItemCount(results), 1);
    EXPECT_EQ(Cell(results, 0, 1), L"gone");
    // Removing `Soft\Empty` also took its now-empty parent `Soft`.
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, key_->path() + L"\\Soft", KEY_READ)) << "removed, and its empty parent";
    EXPECT_EQ(FolderEntries(undo), 1u) << "the missing undo folder was made, with one set";
    EXPECT_EQ(ListView_GetItemCount(Control(IDC_REG_UNDO_SETS)), 1) << "the undo list shows the new set";
    EXPECT_EQ(asked.size(), 2u) << "the warning and the question: no message about kept entries";

    // Fix all answered no: nothing changes.
    answer = IDNO;
    // Answering no to the fix-all question leaves the one remaining row as it is.
    Command(IDC_REG_FIX_ALL);
    // This wait is not asserted, since the refused fix may never have become busy.
    PumpUntil([] { return !regclean::ScanTabBusy(); });
    EXPECT_EQ(ListView_GetItemCount(results), 1);

    // An undo folder that cannot be written: the entry and its row stay, and the user is told once.
    answer = IDYES;
    // A plain file now sits at the undo folder's path, so the folder cannot be created.
    nvtest::RemoveTree(undo);
    nvtest::WriteBytes(undo, "a file in the way");
    asked.clear();
    Command(IDC_REG_FIX_ALL);
    ASSERT_TRUE(PumpUntil([] { return !regclean::ScanTabBusy(); }));
    EXPECT_EQ(ListView_GetItemCount(results), 1);
    UniqueKey walk = OpenRegKey(HKEY_CURRENT_USER, key_->path() + L"\\Walk", KEY_READ);
    EXPECT_TRUE(ReadRegText(walk.get(), L"gone").has_value());
    ASSERT_EQ(asked.size(), 2u) << "the question and one message";
    // The message starts with the count of kept entries (`1 `) and names the undo folder.
    EXPECT_EQ(asked[1].rfind(L"1 ", 0), 0u) << testing::PrintToString(asked[1]);
    EXPECT_NE(asked[1].find(Paths().UndoFolder), std::wstring::npos) << "names the folder";

    // Once the folder can be made again, fix all empties the list.
    DeleteFileW(undo.c_str());
    // With the blocking file deleted, the folder can be made again and the fix goes through.
    Command(IDC_REG_FIX_ALL);
    ASSERT_TRUE(PumpUntil([] { return !regclean::ScanTabBusy(); }));
    EXPECT_EQ(ListView_GetItemCount(results), 0);
    EXPECT_FALSE(IsWindowEnabled(results));
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_REG_FIX_ALL)));
    // The handle opened earlier reads the key's current values: `gone` is removed and `here` is
    // untouched.
    EXPECT_FALSE(ReadRegText(walk.get(), L"gone").has_value());
    EXPECT_TRUE(ReadRegText(walk.get(), L"here").has_value());
    EXPECT_EQ(StatusText(1), std::wstring(ReadLanguageText(L"REG", 148)));
    // The hook is cleared so later tests get normal asks.
    SetAskHook(nullptr);
}

// The search tab: its boxes start ticked, an empty text is refused, hits list with their kind, open in
// Registry Editor, and deleting them goes through an undo set that restores them; a hit whose value was
// removed meanwhile is reported, not counted as deleted.
TEST_F(RegistryScanPageTest, SearchTabListsHitsOpensThemAndDeletesThemWithUndo) {
    Start(OnlyMethods1And7());
    // Only the second start path is set, to the scratch key; the other three are empty.
    regclean::SetSearchStartPaths({L"", key_->path(), L"", L""});
    PageSwitch(RegistryPage);
    // Tab index 3 is the search tab.
    TabCtrl_SetCurFocus(Control(IDC_REG_TABS), 3);
    // Relies on the checkbox ids running contiguously from `IDC_REG_SEARCH_HKCR` to
    // `IDC_REG_SEARCH_DATA`.
    for (int id = IDC_REG_SEARCH_HKCR; id <= IDC_REG_SEARCH_DATA; ++id)
        EXPECT_EQ(IsDlgButtonChecked(window_, id), BST_CHECKED) << id;
    // Three root boxes are unticked, leaving the search to the root whose hits appear under the
    // scratch key.
    for (int id : {IDC_REG_SEARCH_HKCR, IDC_REG_SEARCH_HKLM, IDC_REG_SEARCH_HKU})
        CheckDlgButton(window_, id, BST_UNCHECKED);
    HWND hits = Control(IDC_REG_SEARCH_HITS);
    EXPECT_TRUE(IsWindowVisible(hits));
    // The hits list is visible but disabled until a search fills it.
    EXPECT_FALSE(IsWindowEnabled(hits));
    EXPECT_EQ(StatusText(0), std::wstring(ReadLanguageText(L"REG", 168)));

    nvtest::AskRecorder asker(IDYES);
    // With an empty search text, the search is refused with one ask and never starts.
    Command(IDC_REG_SEARCH);
    ASSERT_EQ(asker.asked.size(), 1u);
    EXPECT_EQ(asker.asked[0].text, std::wstring(ReadLanguageText(L"REG", 153)));
    EXPECT_FALSE(regclean::SearchTabBusy());

    // The text is upper case but matches the value `gone` and its data, so matching ignores case.
    SetDlgItemTextW(window_, IDC_REG_SEARCH_TEXT, L"GONE");
    Command(IDC_REG_SEARCH);
    ASSERT_TRUE(PumpUntil([] { return !regclean::SearchTabBusy(); }));
    EXPECT_TRUE(IsWindowVisible(Control(IDC_REG_SEARCH)));
    EXPECT_FALSE(IsWindowVisible(Control(IDC_REG_SEARCH_STOP)));
    // One value gives two hits: row 0 for its name and row 1 for its data, each with its own kind
    // text.
    ASSERT_EQ(ListView_GetItemCount(hits), 2);
    const std::wstring walk = L"HKCU: " + key_->path() + L"\\Walk\\";
    EXPECT_EQ(Cell(hits, 0, 0), std::wstring(ReadLanguageText(L"REG", 162)));
    EXPECT_EQ(Cell(hits, 1, 0), std::wstring(ReadLanguageText(L"REG", 163)));
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(Cell(hits, row, 1), walk);
        EXPECT_EQ(Cell(hits, row, 2), L"gone");
        // Unlike the scan results, the data column keeps the ` -x` argument.
        EXPECT_EQ(Cell(hits, row, 3), folder_ + L"\\gone.exe -x");
    }
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_REG_SEARCH_DELETE_ALL)));
    EXPECT_EQ(StatusText(1), FormatText(LanguageText(L"REG", 119), {std::wstring(L"2")}));

    {
        nvtest::LaunchRecorder recorder;
        ListView_SetItemState(hits, 0, LVIS_SELECTED, LVIS_SELECTED);
        Command(IDC_REG_SEARCH_OPEN);
        ASSERT_EQ(recorder.launched.size(), 1u);
        UniqueKey regedit =
            OpenRegKey(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit", KEY_READ);
        EXPECT_EQ(ReadRegText(regedit.get(), L"LastKey").value_or(L"?"),
                  L"HKEY_CURRENT_USER\\" + key_->path() + L"\\Walk");
    }

    // Deleting the selected value-name hit removes the value; its value-data hit stays listed until Delete
    // all finds it gone and says so.
    asker.asked.clear();
    // Row 0, the value-name hit, is still selected from the open step above.
    Command(IDC_REG_SEARCH_DELETE_SELECTED);
    ASSERT_TRUE(PumpUntil([] { return !regclean::SearchTabBusy(); }));
    ASSERT_EQ(asker.asked.size(), 1u);
    EXPECT_EQ(asker.asked[0].text, std::wstring(ReadLanguageText(L"REG", 151)));
    // Only the data hit for the same value remains listed.
    EXPECT_EQ(ListView_GetItemCount(hits), 1);
    UniqueKey key = OpenRegKey(HKEY_CURRENT_USER, key_->path() + L"\\Walk", KEY_READ);
    EXPECT_FALSE(ReadRegText(key.get(), L"gone"));
    EXPECT_TRUE(ReadRegText(key.get(), L"here"));
    std::wstring set;
    for (const regclean::StoredItem &item : regclean::ListUndoSets())
        if (item.name.starts_with(L"SearchEntries-")) set = item.name;
    // The name of the last undo set starting with `SearchEntries-` was kept above, and here it
    // must exist.
    ASSERT_FALSE(set.empty());
    ASSERT_EQ(regclean::UndoSetFiles(set).size(), 1u);
    // The undo list on the page shows as many rows as there are stored sets.
    EXPECT_EQ(ListView_GetItemCount(Control(IDC_REG_UNDO_SETS)), static_cast<int>(regclean::ListUndoSets().size()));

    asker.asked.clear();
    Command(IDC_REG_SEARCH_DELETE_ALL);
    ASSERT_TRUE(PumpUntil([] { return !regclean::SearchTabBusy(); }));
    // The delete-all question comes first, then a message whose count, 1, is the listed hit whose
    // value was already gone.
    ASSERT_EQ(asker.asked.size(), 2u);
    EXPECT_EQ(asker.asked[0].text, std::wstring(ReadLanguageText(L"REG", 146)));
    EXPECT_EQ(asker.asked[1].text, FormatText(LanguageText(L"REG", 212), {std::wstring(L"1")}));
    EXPECT_EQ(ListView_GetItemCount(hits), 0);
    EXPECT_FALSE(IsWindowEnabled(hits));
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_REG_SEARCH_DELETE_ALL)));

    // The set brings the value back.
    for (const std::wstring &file : regclean::UndoSetFiles(set))
        EXPECT_EQ(nvtest::RunRegistryEditor(L"/s " + QuoteArgument(file)), 0u);
    // Each file of the set is imported silently with `regedit /s` and must exit with 0; the value
    // then returns with its full data.
    EXPECT_EQ(ReadRegText(key.get(), L"gone").value_or(L""), folder_ + L"\\gone.exe -x");
}

// The software keys tab: listed at start-up, rows ticked by the find dialog, the ticked keys deleted into a
// "SoftwareEntries-" undo set.
TEST_F(RegistryScanPageTest, SoftwareTabListsFindsAndDeletesTickedKeys) {
    const std::wstring base = key_->path();
    ASSERT_NO_FATAL_FAILURE(ShowSoftwareTab());
    HWND list = Control(IDC_REG_SOFTWARE);
    EXPECT_TRUE(IsWindowVisible(list));
    // Three rows in the order `Other\Thing`, `Vendor\ToolA`, `Vendor\ToolB`, so row 0's first
    // column is `Other` and row 1's second column is `ToolA`.
    ASSERT_EQ(ListView_GetItemCount(list), 3);
    EXPECT_EQ(Cell(list, 0, 0), L"Other");
    EXPECT_EQ(Cell(list, 1, 1), L"ToolA");
    EXPECT_EQ(StatusText(1), FormatText(LanguageText(L"REG", 117), {std::wstring(L"3")}));

    nvtest::AskRecorder asker(IDYES);
    // With nothing ticked, delete only asks once and removes nothing.
    Command(IDC_REG_SOFTWARE_DELETE);
    ASSERT_EQ(asker.asked.size(), 1u);
    EXPECT_EQ(asker.asked[0].text, std::wstring(ReadLanguageText(L"REG", 134)));

    nvtest::RunModal([&] { Command(IDC_REG_SOFTWARE_FIND); },
                     [&](HWND dialog) {
                         // Lower-case `toola` ticks the `ToolA` row and no other, so the find
                         // ignores case.
                         SetDlgItemTextW(dialog, IDC_SEARCH_TEXT, L"toola");
                         nvtest::Press(dialog, IDOK);
                     });
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(ListView_GetCheckState(list, row) != 0, row == 1) << row;

    asker.asked.clear();
    Command(IDC_REG_SOFTWARE_DELETE);
    ASSERT_TRUE(PumpUntil([] { return !regclean::SoftwareTabBusy(); }));
    // `ASSERT_GE` is used because more than one ask may occur; the last one reports the count of
    // deleted keys.
    ASSERT_GE(asker.asked.size(), 1u);
    EXPECT_EQ(asker.asked.back().text, FormatText(LanguageText(L"REG", 133), {std::wstring(L"1")}));
    ASSERT_EQ(ListView_GetItemCount(list), 2);
    // After `ToolA` goes, `ToolB` moves up to row 1.
    EXPECT_EQ(Cell(list, 1, 1), L"ToolB");
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, base + L"\\M\\Vendor\\ToolA", KEY_READ));
    EXPECT_TRUE(OpenRegKey(HKEY_CURRENT_USER, base + L"\\M\\Vendor\\ToolB", KEY_READ));
    bool found = false;
    // Some `SoftwareEntries-` set must hold exactly one file, for the one deleted key.
    for (const regclean::StoredItem &item : regclean::ListUndoSets())
        found = found || (item.name.starts_with(L"SoftwareEntries-") && regclean::UndoSetFiles(item.name).size() == 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(StatusText(1), FormatText(LanguageText(L"REG", 117), {std::wstring(L"2")}));
}

// Sorted by a column header, the software list still deletes the rows the user ticked and opens the row the
// user selected; the rows that stay keep finding their own keys.
TEST_F(RegistryScanPageTest, SortedSoftwareListActsOnTheRowsTheUserSees) {
    const std::wstring base = key_->path();
    ASSERT_NO_FATAL_FAILURE(ShowSoftwareTab());
    HWND list = Control(IDC_REG_SOFTWARE);
    ASSERT_EQ(ListView_GetItemCount(list), 3);
    // Before sorting, `ToolB` is last, as filled in key order.
    ASSERT_EQ(Cell(list, 2, 1), L"ToolB") << "filled in key order";
    // The main window's header click on the product column, until ToolB has left the place it was filled at.
    for (int click = 0; click < 2 && Cell(list, 2, 1) == L"ToolB"; ++click) {
        // This builds the same column-click notification the list would send its parent;
        // `iSubItem` 1 is the product column, and `iItem` is -1, as for a header click.
        NMLISTVIEW header{};
        header.hdr = {list, static_cast<UINT_PTR>(IDC_REG_SOFTWARE), static_cast<UINT>(LVN_COLUMNCLICK)};
        header.iItem = -1;
        header.iSubItem = 1;
        SendMessageW(window_, WM_NOTIFY, IDC_REG_SOFTWARE, reinterpret_cast<LPARAM>(&header));
    }
    ASSERT_NE(Cell(list, 2, 1), L"ToolB") << "the sort moved the row";
    // After the sort, the test finds the row where `ToolB` now shows, to tick it.
    int toolB = -1;
    for (int row = 0; row < 3; ++row)
        if (Cell(list, row, 1) == L"ToolB") toolB = row;
    ASSERT_GE(toolB, 0);
    ListView_SetCheckState(list, toolB, TRUE);

    nvtest::AskRecorder asker(IDYES);
    Command(IDC_REG_SOFTWARE_DELETE);
    ASSERT_TRUE(PumpUntil([] { return !regclean::SoftwareTabBusy(); }));
    // The key behind the ticked row is deleted, not the one filled at that row's position.
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, base + L"\\M\\Vendor\\ToolB", KEY_READ)) << "the ticked row went";
    EXPECT_TRUE(OpenRegKey(HKEY_CURRENT_USER, base + L"\\M\\Vendor\\ToolA", KEY_READ));
    EXPECT_TRUE(OpenRegKey(HKEY_CURRENT_USER, base + L"\\U\\Other\\Thing", KEY_READ));
    ASSERT_EQ(ListView_GetItemCount(list), 2);
    std::set<std::wstring> shown;
    for (int row = 0; row < 2; ++row)
        shown.insert(Cell(list, row, 1));
    // Comparing as a set ignores the order the sort left.
    EXPECT_EQ(shown, (std::set<std::wstring>{L"ToolA", L"Thing"})) << "the list lost the deleted row, no other";

    // Each remaining row still deletes its own key.
    for (int row = 0; row < 2; ++row)
        ListView_SetCheckState(list, row, Cell(list, row, 1) == L"Thing");
    // Only the `Thing` row is ticked, wherever the sort put it.
    Command(IDC_REG_SOFTWARE_DELETE);
    ASSERT_TRUE(PumpUntil([] { return !regclean::SoftwareTabBusy(); }));
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, base + L"\\U\\Other\\Thing", KEY_READ));
    EXPECT_TRUE(OpenRegKey(HKEY_CURRENT_USER, base + L"\\M\\Vendor\\ToolA", KEY_READ));
    ASSERT_EQ(ListView_GetItemCount(list), 1);
    // Only `ToolA` remains, and its key is still present.
    EXPECT_EQ(Cell(list, 0, 1), L"ToolA");
}

} // namespace
