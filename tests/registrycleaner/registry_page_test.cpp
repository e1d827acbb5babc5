// The registry backups and undo sets on disk (listing, restoring, backing up, deleting without ever
// reaching through a link of the undo_links fixture), and the backup and options tabs of the Registry
// Cleaner page driven through the whole program: the exclusion lists, the option boxes and the questions
// of every command.
#include "shell/shell_state.h"
#include "shell/pages.h"
#include "app/paths.h"
#include "app/rule_list.h"
#include "app/settings.h"
#include "platform/launch.h"
#include "registrycleaner/registry_scan_page.h"
#include "app/undo_store.h"
#include "res/resource.h"
#include "support/ask_recorder.h"
#include "support/launch_recorder.h"
#include "support/modal_dialog.h"
#include "support/program_fixture.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <algorithm>
#include <ctime>
#include <functional>

using namespace nv;
using namespace nv::regclean;

namespace {

std::wstring FixtureProgram() {
    return nvtest::TestBinFolder().substr(0, 2) + L"\\work\\undo_links\\prog";
}

// The program folder of the in-process tests: the language file beside bkup\ and undo\.
void UseProgramFolder(const std::wstring &folder) {
    CreateDirectoryW((folder + L"\\lang").c_str(), nullptr);
    CopyFileW((nvtest::DistFolder() + L"\\lang\\default.lng").c_str(), (folder + L"\\lang\\default.lng").c_str(),
              FALSE);
    InitPaths(folder);
}

bool Exists(const std::wstring &path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> Names(const std::vector<StoredItem> &items) {
    std::vector<std::wstring> names;
    for (const StoredItem &item : items)
        names.push_back(item.name);
    return names;
}

// A finished process with the given exit code, as Registry Editor would leave one.
LaunchResult EndedProcess(DWORD exitCode) {
    std::wstring command = L"\"" + SystemProgramPath(L"cmd.exe") + L"\" /c exit " + std::to_wstring(exitCode);
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION info{};
    LaunchResult result;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &info))
        return result;
    CloseHandle(info.hThread);
    result.code = 42;
    result.process.reset(info.hProcess);
    return result;
}

// Registry Editor stand-in: records each request and answers with a process of the chosen exit code.
class FakeRegistryEditor {
public:
    explicit FakeRegistryEditor(std::function<DWORD(const LaunchRequest &)> exitCode) {
        SetLaunchHook([this, exitCode](const LaunchRequest &request) {
            launched.push_back(request);
            return EndedProcess(exitCode(request));
        });
    }
    ~FakeRegistryEditor() { SetLaunchHook(nullptr); }
    std::vector<LaunchRequest> launched;
};

// ---- the store on disk ----

TEST(UndoStore, ListsWhatIsThereAndMakesMissingFolders) {
    UseProgramFolder(FixtureProgram());
    // Foreign files in undo\ and folders in bkup\ are not rows; a set that is a link is a row, never entered.
    const std::vector<StoredItem> sets = ListUndoSets();
    EXPECT_EQ(Names(sets), (std::vector<std::wstring>{L"DeleteSet-1", L"linkset", L"RestoreSet-1"}));
    for (const StoredItem &set : sets) {
        if (set.name == L"linkset") {
            EXPECT_TRUE(set.isLink);
        }
        if (set.name == L"RestoreSet-1") {
            EXPECT_EQ(set.size, 218u + 218 + 214 + 236 + 172 + 218 + 5) << "its own files, no link";
        }
    }
    EXPECT_EQ(Names(ListBackups()), std::vector<std::wstring>{L"BkUp_1.reg"});

    // Missing folders are made; a read-only folder is listed as it is.
    const std::wstring fresh = nvtest::ScratchFolder(L"regpage_missing");
    UseProgramFolder(fresh);
    EXPECT_TRUE(ListBackups().empty());
    EXPECT_TRUE(ListUndoSets().empty());
    EXPECT_TRUE(Exists(fresh + L"\\bkup")) << "made when missing";
    EXPECT_TRUE(Exists(fresh + L"\\undo"));
    nvtest::WriteBytes(fresh + L"\\bkup\\BkUp_7.reg", "x");
    SetFileAttributesW((fresh + L"\\bkup").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Names(ListBackups()), std::vector<std::wstring>{L"BkUp_7.reg"});
    SetFileAttributesW((fresh + L"\\bkup").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(UndoStore, RestoreImportsOnlyTheSetsOwnWholeEntriesOneAtATimeAndReportsTheOthers) {
    UseProgramFolder(FixtureProgram());
    const std::wstring set = Paths().UndoFolder + L"RestoreSet-1\\";
    FakeRegistryEditor regedit([](const LaunchRequest &request) {
        return request.parameters.find(L"ScanHKCU1-1.reg") != std::wstring::npos ? 1u : 0u;
    });
    int steps = 0;
    const RestoreOutcome outcome = RestoreUndoSet(L"RestoreSet-1", nullptr, [&] { ++steps; });
    // Not the text file, the file in a subfolder, nor the file link or folder link to files outside the set;
    // nor a file of another name, a cut one or one that deletes a key, which are named instead.
    ASSERT_EQ(regedit.launched.size(), 3u);
    const wchar_t *expected[] = {L"ScanHKCU1-0.reg", L"ScanHKCU1-1.reg", L"ScanHKCU1-2.REG"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(regedit.launched[i].file, SystemProgramPath(L"regedit.exe"));
        EXPECT_EQ(regedit.launched[i].parameters, L"/s " + QuoteArgument(set + expected[i]));
        EXPECT_TRUE(regedit.launched[i].extended) << "waited for by its process";
    }
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(outcome.files, 6u);
    EXPECT_EQ(outcome.failed,
              (std::vector<std::wstring>{L"a.reg", L"ScanHKCU1-1.reg", L"ScanHKCU1-3.reg", L"ScanHKCU1-4.reg"}));

    // Names that leave the undo folder import nothing.
    for (const wchar_t *name : {L"..", L"..\\bkup", L"RestoreSet-1\\nested", L""})
        EXPECT_EQ(RestoreUndoSet(name, nullptr).files, 0u) << testing::PrintToString(std::wstring(name));
    EXPECT_EQ(regedit.launched.size(), 3u);
}

TEST(UndoStore, DeletingSetsNeverReachesThroughALink) {
    UseProgramFolder(FixtureProgram());
    const std::wstring root = FixtureProgram() + L"\\..";
    const std::string precious = nvtest::ReadBytes(root + L"\\precious\\keep.reg");
    ASSERT_FALSE(precious.empty());
    const std::wstring undo = Paths().UndoFolder;

    EXPECT_EQ(DeleteUndoSets({L"..\\bkup", L".."}, false), (std::vector<std::wstring>{L"..\\bkup", L".."}));
    EXPECT_TRUE(Exists(Paths().BackupFolder + L"BkUp_1.reg"));

    const std::vector<std::wstring> kept = DeleteUndoSets({L"DeleteSet-1", L"linkset"}, false);
    // A set is reported as kept exactly when something of it is still there (here: the links, which Wine
    // cannot remove as links).
    for (const wchar_t *name : {L"DeleteSet-1", L"linkset"})
        EXPECT_EQ(Exists(undo + name), std::find(kept.begin(), kept.end(), name) != kept.end()) << name;
    // The set's own files and folders are gone; what the links point at is untouched (the fixture's verify
    // step checks every byte).
    EXPECT_FALSE(Exists(undo + L"DeleteSet-1\\ScanHKCU1-0.reg"));
    EXPECT_FALSE(Exists(undo + L"DeleteSet-1\\junkdir\\deeper\\j.txt"));
    EXPECT_EQ(nvtest::ReadBytes(root + L"\\precious\\keep.reg"), precious);
    EXPECT_TRUE(Exists(root + L"\\precious\\sub\\data.bin"));
    EXPECT_TRUE(Exists(undo + L"RestoreSet-1\\a.reg")) << "other sets stay";
}

TEST(UndoStore, BackUpNowIsJudgedByItsFile) {
    const std::wstring folder = nvtest::ScratchFolder(L"regpage_backup");
    UseProgramFolder(folder);
    BackupFolderPath(); // made here
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    // Two backups in the same second: the second takes the next free number.
    const long long now = static_cast<long long>(std::time(nullptr));
    for (long long t = now; t < now + 3; ++t)
        nvtest::WriteBytes(folder + L"\\bkup\\BkUp_" + std::to_wstring(t) + L".reg", "old");

    // Registry Editor ends with 0 and writes nothing: a failure.
    {
        FakeRegistryEditor regedit([](const LaunchRequest &) { return 0u; });
        const BackupOutcome outcome = BackUpNow(nullptr);
        EXPECT_FALSE(outcome.written);
        ASSERT_EQ(regedit.launched.size(), 1u);
        const long long number = std::stoll(outcome.fileName.substr(5));
        EXPECT_GE(number, now + 3) << "never over an earlier backup";
        const std::wstring path = folder + L"\\bkup\\" + outcome.fileName;
        EXPECT_EQ(regedit.launched[0].parameters, L"/e " + QuoteArgument(path) + L" \"HKEY_LOCAL_MACHINE\\SOFTWARE\"");
        EXPECT_EQ(regedit.launched[0].file, SystemProgramPath(L"regedit.exe"));
    }
    // It writes the file: done.
    {
        FakeRegistryEditor regedit([&](const LaunchRequest &request) {
            // "/e PATH ..." (the path holds no blank, so it is not quoted)
            nvtest::WriteBytes(request.parameters.substr(3, request.parameters.find(L' ', 3) - 3), "REGEDIT4\r\n");
            return 0u;
        });
        EXPECT_TRUE(BackUpNow(nullptr).written);
    }
    wchar_t after[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_EQ(std::wstring(after), std::wstring(before)) << "the current folder is left alone";
}

// ---- the page ----

HWND Control(int id) {
    return GetDlgItem(Host().mainWindow, id);
}

std::wstring Cell(HWND list, int row, int column = 0) {
    wchar_t text[1100] = L"";
    ListView_GetItemText(list, row, column, text, 1100);
    return text;
}

std::wstring Stored(const wchar_t *section, const wchar_t *key) {
    return ReadSettingText(section, key, L"<none>", 1100);
}

class RegistryPageTest : public nvtest::ProgramTest {
protected:
    void TearDown() override {
        if (window_) Dispose();
    }
    // The program with the settings given and a backup and an undo set in its folders.
    void StartWith(const std::wstring &settings) {
        const std::string bytes = Utf16(settings);
        Prepare(&bytes);
        CreateDirectoryW((folder_ + L"\\bkup").c_str(), nullptr);
        nvtest::WriteBytes(folder_ + L"\\bkup\\BkUp_5.reg", "REGEDIT4\r\n");
        CreateDirectoryW((folder_ + L"\\undo").c_str(), nullptr);
        CreateDirectoryW((folder_ + L"\\undo\\InvalidEntries-5").c_str(), nullptr);
        nvtest::WriteBytes(folder_ + L"\\undo\\InvalidEntries-5\\ScanHKCU5-0.reg",
                           Utf16(L"Windows Registry Editor Version 5.00\r\n\r\n"
                                 L"[HKEY_CURRENT_USER\\Software\\NorvaneTest\\PageFixture]\r\n\r\n"));
        Launch();
        PageSwitch(RegistryPage);
    }
    void ShowTab(int tab) {
        HWND tabs = Control(IDC_REG_TABS);
        TabCtrl_SetCurSel(tabs, tab);
        NMHDR change{tabs, IDC_REG_TABS, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(window_, WM_NOTIFY, IDC_REG_TABS, reinterpret_cast<LPARAM>(&change));
    }
    void Command(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void Select(int id, std::initializer_list<int> rows) {
        HWND list = Control(id);
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        for (int row : rows)
            ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Opens the add dialog with `command`, types `text` and presses OK (then Cancel, when OK left it open).
    // Returns what the field held when the dialog opened.
    std::wstring AddThroughDialog(int command, const std::wstring &text) {
        std::wstring prefilled;
        const HWND dialog = nvtest::RunModal([&] { Command(command); },
                                             [&](HWND box) {
                                                 prefilled = nvtest::ItemText(box, IDC_ADDREG_TEXT);
                                                 SetDlgItemTextW(box, IDC_ADDREG_TEXT, text.c_str());
                                                 nvtest::Press(box, IDOK);
                                                 if (nvtest::IsDialogOpen(box)) nvtest::Press(box, IDCANCEL);
                                             });
        EXPECT_NE(dialog, nullptr) << "the add dialog opened";
        return prefilled;
    }
    static std::wstring Lang(int key) { return ReadLanguageText(L"REG", key); }
};

TEST_F(RegistryPageTest, BackupTabListsTheFoldersWithItsStatusTexts) {
    StartWith(L"");
    ShowTab(4);
    EXPECT_EQ(nvtest::StatusText(0), Lang(169));
    EXPECT_EQ(nvtest::StatusText(1), L"");
    EXPECT_TRUE(IsWindowVisible(Control(IDC_REG_BACKUPS)));
    HWND backups = Control(IDC_REG_BACKUPS), sets = Control(IDC_REG_UNDO_SETS);
    ASSERT_EQ(ListView_GetItemCount(backups), 1);
    EXPECT_EQ(Cell(backups, 0), L"BkUp_5.reg");
    EXPECT_EQ(Cell(backups, 0, 2), L"10 bytes");
    const std::wstring date = Cell(backups, 0, 1); // "dd.mm.yyyy hh:mm"
    EXPECT_EQ(date.size(), 16u) << testing::PrintToString(date);
    EXPECT_EQ(date.substr(2, 1) + date.substr(5, 1) + date.substr(10, 1) + date.substr(13, 1), L".. :");
    ASSERT_EQ(ListView_GetItemCount(sets), 1);
    EXPECT_EQ(Cell(sets, 0), L"InvalidEntries-5");
    EXPECT_EQ(Cell(sets, 0, 2), L"194 bytes");

    // A new set appears when a fix run says so.
    CreateDirectoryW((folder_ + L"\\undo\\InvalidEntries-6").c_str(), nullptr);
    UndoSetsChanged();
    EXPECT_EQ(ListView_GetItemCount(sets), 2);

    // Double-clicks: the backup in Notepad, the set in Explorer, by their full paths.
    nvtest::LaunchRecorder recorder;
    for (int id : {IDC_REG_BACKUPS, IDC_REG_UNDO_SETS}) {
        Select(id, {0});
        NMITEMACTIVATE activate{};
        activate.hdr = {Control(id), static_cast<UINT_PTR>(id), static_cast<UINT>(LVN_ITEMACTIVATE)};
        activate.iItem = 0;
        SendMessageW(window_, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&activate));
    }
    ASSERT_EQ(recorder.launched.size(), 2u);
    EXPECT_EQ(recorder.launched[0].file, SystemProgramPath(L"notepad.exe"));
    EXPECT_EQ(recorder.launched[0].parameters, QuoteArgument(Paths().BackupFolder + L"BkUp_5.reg"));
    EXPECT_EQ(recorder.launched[1].verb, L"explore");
    EXPECT_EQ(recorder.launched[1].file, Paths().UndoFolder + L"InvalidEntries-5");
}

// Every command of the backup tab: the warning without a selection, and its question as Confirm says.
TEST_F(RegistryPageTest, EveryCommandAsksAsTheConfirmOptionSays) {
    struct Case {
        int command;
        int list;     // the list whose first row is selected first; 0: none needed
        int emptyKey; // the warning without a selection (0: none)
        int questionKey;
        bool always; // asked whatever Confirm says
    };
    const Case cases[] = {
        {IDC_REG_BACKUP_NOW, 0, 0, 0, true},
        {IDC_REG_RESTORE_BACKUP, IDC_REG_BACKUPS, 4, 0, false},
        {IDC_REG_DELETE_BACKUPS, IDC_REG_BACKUPS, 6, 7, false},
        {IDC_REG_VIEW_BACKUP, IDC_REG_BACKUPS, 123, 0, false},
        {IDC_REG_UNDO, IDC_REG_UNDO_SETS, 124, 125, true},
        {IDC_REG_DELETE_SETS, IDC_REG_UNDO_SETS, 11, 10, false},
        {IDC_REG_DELETE_ALL_SETS, 0, 0, 10, false},
        {IDC_REG_EXPLORE_SET, IDC_REG_UNDO_SETS, 128, 0, false},
    };
    for (const wchar_t *confirm : {L"", L"[SROPTIONS]\r\nConfirm=0\r\n"}) {
        StartWith(confirm);
        ShowTab(4);
        const bool asks = *confirm == L'\0';
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "command " << c.command << (asks ? " confirm on" : " confirm off"));
            nvtest::LaunchRecorder launches;
            if (c.emptyKey) {
                Select(c.list, {});
                nvtest::AskRecorder ask(IDYES);
                Command(c.command);
                ASSERT_EQ(ask.asked.size(), 1u);
                EXPECT_EQ(ask.asked[0].text, Lang(c.emptyKey));
                EXPECT_EQ(ask.asked[0].caption, Lang(5));
                EXPECT_TRUE(launches.launched.empty());
            }
            if (c.list) Select(c.list, {0});
            nvtest::AskRecorder ask(IDNO);
            Command(c.command);
            const bool asked = c.command == IDC_REG_BACKUP_NOW || (c.questionKey && (c.always || asks));
            ASSERT_EQ(!ask.asked.empty() && ask.asked[0].type == (MB_YESNO | MB_ICONQUESTION), asked);
            if (asked) {
                EXPECT_EQ(ask.asked.size(), 1u) << "No ends the command";
                EXPECT_TRUE(launches.launched.empty());
                EXPECT_EQ(ask.asked[0].caption, Lang(1));
                if (c.questionKey == 125)
                    EXPECT_EQ(ask.asked[0].text, Lang(125) + L"InvalidEntries-5?");
                else
                    EXPECT_EQ(ask.asked[0].text, Lang(c.command == IDC_REG_BACKUP_NOW ? 0 : c.questionKey));
            }
        }
        // Without a question nothing was kept from going ahead: the deletions ran.
        EXPECT_EQ(Exists(folder_ + L"\\bkup\\BkUp_5.reg"), asks);
        EXPECT_EQ(Exists(folder_ + L"\\undo\\InvalidEntries-5"), asks);
        Dispose();
        window_ = nullptr;
    }
}

TEST_F(RegistryPageTest, BackUpNowWithoutAFileIsReportedAsAFailure) {
    StartWith(L"");
    ShowTab(4);
    FakeRegistryEditor regedit([](const LaunchRequest &) { return 0u; });
    nvtest::AskRecorder ask(IDYES);
    Command(IDC_REG_BACKUP_NOW);
    ASSERT_EQ(ask.asked.size(), 2u);
    EXPECT_EQ(ask.asked[1].type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_NE(ask.asked[1].text.find(L"BkUp_"), std::wstring::npos);
    EXPECT_EQ(ListView_GetItemCount(Control(IDC_REG_BACKUPS)), 1) << "no row for a backup that is not there";

    // An undo set whose import fails is reported with the file's name.
    ask.asked.clear();
    FakeRegistryEditor failing([](const LaunchRequest &) { return 1u; });
    Select(IDC_REG_UNDO_SETS, {0});
    Command(IDC_REG_UNDO);
    ASSERT_EQ(failing.launched.size(), 1u);
    ASSERT_EQ(ask.asked.size(), 2u);
    EXPECT_EQ(ask.asked[1].type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_NE(ask.asked[1].text.find(L"ScanHKCU5-0.reg"), std::wstring::npos);
}

TEST_F(RegistryPageTest, ExclusionListsAddRemoveAndTick) {
    StartWith(L"[EXCLUDEREGISTRY]\r\n0=1HKCU: a\r\n1=0HKLM: b\r\n2=1c\r\n");
    ShowTab(5);
    EXPECT_EQ(nvtest::StatusText(0), Lang(170));
    HWND keys = Control(IDC_REG_KEY_EXCLUSIONS), files = Control(IDC_REG_FILE_EXCLUSIONS);
    ASSERT_EQ(ListView_GetItemCount(keys), 3);
    EXPECT_EQ(Cell(keys, 1), L"HKLM: b");
    EXPECT_FALSE(ListView_GetCheckState(keys, 1));
    EXPECT_TRUE(ListView_GetCheckState(keys, 2));

    // A full key is stored in the short form under the next number; a path as typed.
    EXPECT_EQ(AddThroughDialog(IDC_REG_ADD_KEY_EXCL, L"HKEY_CURRENT_USER\\x"), L"");
    EXPECT_EQ(Stored(kKeyExclusionSection, L"3"), L"1HKCU: x");
    EXPECT_EQ(ListView_GetItemCount(keys), 4);
    AddThroughDialog(IDC_REG_ADD_FILE_EXCL, L"C:\\Tools\\");
    EXPECT_EQ(Stored(kFileExclusionSection, L"0"), L"1C:\\Tools\\");
    EXPECT_EQ(ListView_GetItemCount(files), 1);

    // An empty or blank text is refused with a message and stores nothing.
    for (const wchar_t *blank : {L"", L"   "}) {
        nvtest::AskRecorder ask;
        AddThroughDialog(IDC_REG_ADD_KEY_EXCL, blank);
        ASSERT_EQ(ask.asked.size(), 1u);
        EXPECT_EQ(ask.asked[0].text, Lang(203));
    }
    EXPECT_EQ(Stored(kKeyExclusionSection, L"4"), L"<none>");

    // Ticks rewrite only the flag.
    ListView_SetCheckState(keys, 1, TRUE);
    ListView_SetCheckState(keys, 0, FALSE);
    EXPECT_EQ(Stored(kKeyExclusionSection, L"1"), L"1HKLM: b");
    EXPECT_EQ(Stored(kKeyExclusionSection, L"0"), L"0HKCU: a");

    // Removing: a warning without a selection, always a question, then the rest renumbered.
    {
        nvtest::AskRecorder ask(IDYES);
        Select(IDC_REG_KEY_EXCLUSIONS, {});
        Command(IDC_REG_REMOVE_KEY_EXCL);
        ASSERT_EQ(ask.asked.size(), 1u);
        EXPECT_EQ(ask.asked[0].text, std::wstring(ReadLanguageText(L"CLEANUN", 7)));
        ask.Answer(IDNO);
        Select(IDC_REG_KEY_EXCLUSIONS, {1});
        Command(IDC_REG_REMOVE_KEY_EXCL);
        EXPECT_EQ(ListView_GetItemCount(keys), 4) << "No keeps the rows";
        ask.Answer(IDYES);
        Select(IDC_REG_KEY_EXCLUSIONS, {1, 3});
        Command(IDC_REG_REMOVE_KEY_EXCL);
        EXPECT_EQ(ask.asked.back().text, std::wstring(ReadLanguageText(L"CLEANUN", 9)));
    }
    EXPECT_EQ(Stored(kKeyExclusionSection, L"0"), L"0HKCU: a");
    EXPECT_EQ(Stored(kKeyExclusionSection, L"1"), L"1c");
    EXPECT_EQ(Stored(kKeyExclusionSection, L"2"), L"<none>");
    ASSERT_EQ(ListView_GetItemCount(keys), 2);
    EXPECT_EQ(Cell(keys, 1), L"c");
}

// Sorted by its header, an exclusion list ticks and removes the rules of the rows the user sees.
TEST_F(RegistryPageTest, SortedExclusionListActsOnTheRowsTheUserSees) {
    StartWith(L"[EXCLUDEREGISTRY]\r\n0=1HKCU: c\r\n1=1HKLM: b\r\n2=1HKCU: a\r\n");
    ShowTab(5);
    HWND keys = Control(IDC_REG_KEY_EXCLUSIONS);
    ASSERT_EQ(ListView_GetItemCount(keys), 3);
    // The main window's header click, until the rows stand in another order than the stored one.
    for (int click = 0; click < 2 && Cell(keys, 0) != L"HKCU: a"; ++click) {
        NMLISTVIEW header{};
        header.hdr = {keys, static_cast<UINT_PTR>(IDC_REG_KEY_EXCLUSIONS), static_cast<UINT>(LVN_COLUMNCLICK)};
        header.iItem = -1;
        header.iSubItem = 0;
        SendMessageW(window_, WM_NOTIFY, IDC_REG_KEY_EXCLUSIONS, reinterpret_cast<LPARAM>(&header));
    }
    ASSERT_EQ(Cell(keys, 0), L"HKCU: a");
    ListView_SetCheckState(keys, 0, FALSE);
    EXPECT_EQ(Stored(kKeyExclusionSection, L"2"), L"0HKCU: a") << "the tick of the row shown";
    EXPECT_EQ(Stored(kKeyExclusionSection, L"0"), L"1HKCU: c");
    nvtest::AskRecorder ask(IDYES);
    int storedFirst = -1; // "HKCU: c"
    for (int row = 0; row < 3; ++row)
        if (Cell(keys, row) == L"HKCU: c") storedFirst = row;
    ASSERT_GT(storedFirst, 0) << "the sort moved it";
    Select(IDC_REG_KEY_EXCLUSIONS, {storedFirst});
    Command(IDC_REG_REMOVE_KEY_EXCL);
    EXPECT_EQ(Stored(kKeyExclusionSection, L"0"), L"1HKLM: b");
    EXPECT_EQ(Stored(kKeyExclusionSection, L"1"), L"0HKCU: a");
    EXPECT_EQ(Stored(kKeyExclusionSection, L"2"), L"<none>");
}

TEST_F(RegistryPageTest, OptionBoxesFollowWhatIsStored) {
    StartWith(L"[SROPTIONS]\r\nUndo=0\r\n");
    ShowTab(5);
    const struct {
        int id;
        const wchar_t *key;
        bool shown;
    } boxes[] = {{IDC_REG_OPTION_CONFIRM, L"Confirm", true},
                 {IDC_REG_OPTION_UNDO, L"Undo", false},
                 {IDC_REG_OPTION_EXCLUDE, L"Exclude", true}};
    for (const auto &box : boxes) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(box.key)));
        EXPECT_EQ(IsDlgButtonChecked(window_, box.id) == BST_CHECKED, box.shown);
        Command(box.id);
        EXPECT_EQ(Stored(kOptionSection, box.key), box.shown ? L"0" : L"1");
        EXPECT_EQ(IsDlgButtonChecked(window_, box.id) == BST_CHECKED, !box.shown);
        Command(box.id);
        EXPECT_EQ(Stored(kOptionSection, box.key), box.shown ? L"1" : L"0");
    }
}

} // namespace
