// Records of monitored installations and the removal of an installation's traces, on a fixture
// installation: running programs, files with user files among them, host-made links, scratch keys and a
// win.ini edited after the record.
#include "app/paths.h"
#include "app/settings.h"
#include "uninstaller/install_records.h"
#include "uninstaller/monitor_files.h"
#include "support/child_process.h"
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
#include <algorithm>

using namespace nv;
using namespace nv::uninst;
using nvtest::MakeTree;

namespace {

// A child counts as running only when it has a process handle and a zero-timeout wait on that
// handle times out; a null handle reads as not running.
bool StillRunning(const nvtest::ChildProcess &child) {
    return child.pi.hProcess && WaitForSingleObject(child.pi.hProcess, 0) == WAIT_TIMEOUT;
}

// Gives false both when the key cannot be opened and when the value is absent; the null buffers
// make the query test only whether the value exists.
bool ValueExists(HKEY key, const std::wstring &path, const wchar_t *name) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(key, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    const bool exists = RegQueryValueExW(opened, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return exists;
}

// Looks only under HKEY_CURRENT_USER, where the scratch keys of these tests live.
bool KeyExists(const std::wstring &path) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// Creates the key path when it is missing and stores the string "v"; the size 4 is two 2-byte
// wchar_t, the letter and its terminating null.
void SetValue(const std::wstring &path, const wchar_t *name) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(L"v"), 4);
    RegCloseKey(key);
}

class TraceRemovalTest : public ::testing::Test {
protected:
    // Each test gets a program folder and a data folder named after the test, so records and Temp
    // folders of different tests never meet; data_ ends in a backslash so names can be appended
    // directly.
    void SetUp() override {
        InitPaths(nvtest::MakeProgramFolder(L"traceprog_" + nvtest::CurrentTestName()));
        data_ = nvtest::ScratchFolder(L"tracedata_" + nvtest::CurrentTestName()) + L"\\";
    }
    // Runs after every test, including the one that points the startup files at a scratch folder.
    void TearDown() override { SetStartupFileFolderForTests(L""); }
    // A record folder holding the given change files.
    std::wstring Record(const std::vector<std::wstring> &files, const std::vector<std::wstring> &registry,
                        const std::string &winIniAdded = "") {
        // Uses the same "name - number" form that SaveRecord produces, so LoadRecord and
        // DeleteRecord treat it as a saved record.
        const std::wstring folder = data_ + L"Setup - 1767225600";
        CreateDirectoryW(folder.c_str(), nullptr);
        // The change files go under their standard names; winini.chn is written only when text is
        // given, so other records have no startup changes.
        RewriteLineFile(folder + L"\\" + kFileChanges, files);
        RewriteLineFile(folder + L"\\" + kRegistryChanges, registry);
        if (!winIniAdded.empty()) nvtest::WriteBytes(folder + L"\\winini.chn", winIniAdded);
        return folder;
    }
    // Scratch data folder of the current test, with trailing backslash; records and Temp are made
    // inside it.
    std::wstring data_;
};

TEST(RecordNameTest, NamesThatAreNoFolderNameAreRefused) {
    struct Case {
        const char *label;
        std::wstring name;
        RecordNameCheck check;
    };
    // Each case names one refusal reason; "too long" exceeds kRecordNameLimit by exactly one, and
    // "LPT1.txt" shows an extension does not hide a device name.
    const Case cases[] = {
        {"plain", L"Photo Editor 2.1", RecordNameCheck::Fine},
        {"empty", L"", RecordNameCheck::Empty},
        {"backslash", L"..\\..\\Windows", RecordNameCheck::BadCharacters},
        {"slash", L"a/b", RecordNameCheck::BadCharacters},
        {"colon", L"C:x", RecordNameCheck::BadCharacters},
        {"wildcard", L"a*", RecordNameCheck::BadCharacters},
        {"control character", L"a\tb", RecordNameCheck::BadCharacters},
        {"dots", L"..", RecordNameCheck::DotsOnly},
        {"trailing dot", L"name.", RecordNameCheck::DotsOnly},
        {"device", L"con", RecordNameCheck::DeviceName},
        {"device with extension", L"LPT1.txt", RecordNameCheck::DeviceName},
        {"too long", std::wstring(kRecordNameLimit + 1, L'a'), RecordNameCheck::TooLong},
    };
    // The label is printed on failure so the failing case can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(CheckRecordName(c.name), c.check) << c.label;
}

// SaveRecord moves Temp into "name - number"; the steps go from a refused name, to a move blocked
// by an existing folder, to a move that succeeds.
TEST_F(TraceRemovalTest, SavingAReportMovesTempOrFailsAndKeepsIt) {
    CreateDirectoryW((data_ + L"Temp").c_str(), nullptr);
    nvtest::WriteBytes(data_ + L"Temp\\harddisk.dog", "x");
    std::wstring folder;
    // A name with backslashes would place the record outside data_, so it is refused before
    // anything moves.
    EXPECT_FALSE(SaveRecord(data_, L"..\\escape", 5, folder)) << "a refused name";
    // Pre-creating "Taken - 5" makes the destination of the next save exist already.
    CreateDirectoryW((data_ + L"Taken - 5").c_str(), nullptr);
    EXPECT_FALSE(SaveRecord(data_, L"Taken", 5, folder)) << "a failed move is a failure";
    EXPECT_TRUE(nvtest::Exists(data_ + L"Temp\\harddisk.dog")) << "the changes stay in Temp";
    // With name "Editor" and number 7 the record folder becomes data_ + "Editor - 7", holding what
    // Temp held.
    ASSERT_TRUE(SaveRecord(data_, L"Editor", 7, folder));
    EXPECT_EQ(folder, data_ + L"Editor - 7");
    EXPECT_TRUE(nvtest::Exists(folder + L"\\harddisk.dog"));
    // A Temp folder exists again after the move, ready for the next monitoring.
    EXPECT_TRUE(nvtest::Exists(data_ + L"Temp")) << "an empty Temp folder again";
    std::vector<std::wstring> names;
    // Only the two record folders are listed; Temp is not among them.
    for (const RecordInfo &record : ListRecords(data_))
        names.push_back(record.name);
    // Sorted so the check does not depend on the order ListRecords returns.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Editor - 7", L"Taken - 5"}));
}

TEST(RegistryRowTest, KeyRowsEndInBackslashBracketValuesSplitAtTheLast) {
    struct Case {
        const char *label;
        std::wstring row;
        bool ok, isKey;
        std::wstring path, value;
    };
    // Rows have the form "[ROOT\path\]value"; a row ending in "\]" is a key, otherwise the value
    // name follows the last "\]", so "x]" and "a\b" stay whole as value names.
    const Case cases[] = {
        {"key", L"[HKEY_CURRENT_USER\\Software\\Vendor\\]", true, true, L"Software\\Vendor", L""},
        {"value", L"[HKEY_LOCAL_MACHINE\\Software\\Vendor\\]Path", true, false, L"Software\\Vendor", L"Path"},
        {"value named x]", L"[HKEY_CURRENT_USER\\Software\\V\\]x]", true, false, L"Software\\V", L"x]"},
        {"value name with \\", L"[HKEY_CURRENT_USER\\S\\]a\\b", true, false, L"S", L"a\\b"},
        {"value of the root", L"[HKEY_CURRENT_USER\\]name", true, false, L"", L"name"},
        {"the root as a key is refused", L"[HKEY_CURRENT_USER\\]", false, false, L"", L""},
        {"unknown root", L"[HKEY_NOWHERE\\S\\]v", false, false, L"", L""},
        {"no bracket", L"HKEY_CURRENT_USER\\S\\]v", false, false, L"", L""},
        {"no \\]", L"[HKEY_CURRENT_USER\\S]v", false, false, L"", L""},
    };
    for (const Case &c : cases) {
        RegistryRow row;
        ASSERT_EQ(ParseRegistryRow(c.row, row), c.ok) << c.label;
        // Fields of a refused row are left unchecked.
        if (!c.ok) continue;
        EXPECT_EQ(row.isKey, c.isKey) << c.label;
        EXPECT_EQ(row.path, c.path) << c.label;
        EXPECT_EQ(row.valueName, c.value) << c.label;
    }
    // Matching ignores case and needs a backslash boundary, so "C:\App2" is not below "C:\App";
    // the registry form applies the same rule to bracketed rows.
    EXPECT_TRUE(RowAtOrBelow(L"C:\\App\\x.dll", L"C:\\App"));
    EXPECT_TRUE(RowAtOrBelow(L"C:\\app", L"C:\\App"));
    EXPECT_FALSE(RowAtOrBelow(L"C:\\App2\\x.dll", L"C:\\App")) << "a folder's name is no prefix of another's";
    EXPECT_TRUE(RegistryRowAtOrBelow(L"[HKEY_CURRENT_USER\\S\\V\\]x", L"[HKEY_CURRENT_USER\\S\\V\\]"));
    EXPECT_FALSE(RegistryRowAtOrBelow(L"[HKEY_CURRENT_USER\\S\\V2\\]", L"[HKEY_CURRENT_USER\\S\\V\\]"));
}

// Two copies of the child program run from different folders under the same file name, so ending
// programs must go by full path.
TEST_F(TraceRemovalTest, RemovesExactlyWhatTheRecordNames) {
    // The installation: a program folder with its running program, a data folder where the user saved a
    // file of their own, and a folder with host-made links into files that are not the installation's.
    const std::wstring app = nvtest::ScratchFolderOfTest(L"traceapp_");
    const std::wstring other = nvtest::ScratchFolderOfTest(L"traceother_");
    const std::wstring exe = app + L"\\setup.exe";
    ASSERT_TRUE(CopyFileW((nvtest::TestBinFolder() + L"\\child_program.exe").c_str(), exe.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(exe.c_str(), (other + L"\\setup.exe").c_str(), FALSE));
    // "my letter.txt" is left out of the record and stands for a file the user saved.
    MakeTree(app, {L"lib\\a.dll", L"data\\settings.ini", L"data\\my letter.txt"});
    // The junk folder holds a.tmp and "tolink", whose contents are reached through a link.
    const std::wstring linked = nvtest::LinkFixture(L"monitor_trace") + L"\\junk";
    nvtest::ChildProcess recorded(L"print-hang", exe);
    nvtest::ChildProcess sameName(L"print-hang", other + L"\\setup.exe");
    ASSERT_TRUE(StillRunning(recorded));
    ASSERT_TRUE(StillRunning(sameName));

    // "user's own" stays unrecorded, so key k must survive; the "x]" value and the Vendor\Sub key
    // with its value are recorded.
    nvtest::ScratchKey key(L"trace_removal");
    const std::wstring k = key.path();
    SetValue(k, L"user's own");
    SetValue(k, L"x]");
    SetValue(k + L"\\Vendor\\Sub", L"v");
    // The root ends in a backslash, so appending "]x]" makes a value row and "Vendor\]" a key row.
    const std::wstring root = L"[HKEY_CURRENT_USER\\" + k + L"\\";

    const std::wstring startup = nvtest::ScratchFolderOfTest(L"tracestartup_");
    // Startup files are read from the scratch folder, leaving the machine's own win.ini alone.
    SetStartupFileFolderForTests(startup);
    // The setup added "run=" and "load="; the user later added a line and changed another.
    nvtest::WriteBytes(startup + L"\\win.ini", "[windows]\r\nrun=setup.exe\r\nload=\r\ndevice=later\r\nuser=1\r\n");

    // Nine file rows, all under app or linked; the startup text records "run=setup.exe" and
    // "device=old".
    const std::wstring record =
        Record({app, exe, app + L"\\lib", app + L"\\lib\\a.dll", app + L"\\data", app + L"\\data\\settings.ini", linked,
                linked + L"\\a.tmp", linked + L"\\tolink"},
               {root + L"]x]", root + L"Vendor\\]", root + L"Vendor\\Sub\\]", root + L"Vendor\\Sub\\]v"},
               "run=setup.exe\r\ndevice=old\r\n");
    RecordChanges changes = LoadRecord(record);
    ASSERT_EQ(changes.files.size(), 9u);
    // The first startup view holds the two recorded win.ini lines.
    ASSERT_EQ(changes.startup[0].size(), 2u);

    std::vector<std::wstring> asked;
    TraceHooks hooks;
    // The hook notes each folder it is asked about and declines, so unrecorded content stays in
    // place.
    hooks.removeUnrecorded = [&](const std::wstring &folder) {
        asked.push_back(folder);
        return false;
    };
    // Only startup view 0 is allowed to be fixed.
    hooks.fixStartupView = [](size_t view) { return view == 0; };
    UndoSet undo = NewUndoSet(L"Trace");
    // Ends the recorded programs, removes files and registry items, edits win.ini and writes undo
    // entries into the undo set.
    const TraceResult result = RemoveTraces(record, changes, undo, hooks);

    EXPECT_TRUE(result.programsNotEnded.empty());
    EXPECT_FALSE(StillRunning(recorded)) << "the recorded program was ended";
    EXPECT_TRUE(StillRunning(sameName)) << "a program of the same name elsewhere runs on";
    EXPECT_FALSE(nvtest::Exists(exe));
    EXPECT_FALSE(nvtest::Exists(app + L"\\lib"));
    EXPECT_TRUE(nvtest::Exists(app + L"\\data\\my letter.txt")) << "the user's file stays, and so does its folder";
    EXPECT_FALSE(nvtest::Exists(app + L"\\data\\settings.ini"));
    // The folders are asked about in this order: app\data, then app, then linked.
    EXPECT_EQ(asked, (std::vector<std::wstring>{app + L"\\data", app, linked}))
        << "asked about each recorded folder holding what the record does not name";
    EXPECT_FALSE(nvtest::Exists(linked + L"\\a.tmp"));
    // keep1.tmp lies through the link, so it is not removed.
    EXPECT_TRUE(nvtest::Exists(linked + L"\\tolink\\keep1.tmp")) << "nothing through the link";

    // The key k stays because it still holds the user's value; Vendor goes with its Sub key.
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, k, L"x]")) << "a value named x] is a value";
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, k, L"user's own")) << "its key stays with the user's value";
    EXPECT_FALSE(KeyExists(k + L"\\Vendor"));
    EXPECT_FALSE(undo.folder.empty()) << "undo entries were written";

    // "run=setup.exe" matches the record and is taken out; the recorded "device=old" no longer
    // matches "device=later", so that line stays.
    EXPECT_EQ(nvtest::ReadBytes(startup + L"\\win.ini"), "[windows]\r\nload=\r\ndevice=later\r\nuser=1\r\n")
        << "the added line is taken out, later edits stay";

    // The record is rewritten with rows only for items still present; every registry row was
    // removed, so that view is empty.
    EXPECT_FALSE(result.recordDeleted) << "a record whose items are not all gone stays";
    RecordChanges left = LoadRecord(record);
    // Both lists are sorted so the comparison ignores row order.
    std::sort(left.files.begin(), left.files.end());
    std::vector<std::wstring> kept{app, app + L"\\data", linked, linked + L"\\tolink"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left.files, kept) << "the rows of what is still there";
    EXPECT_TRUE(left.registry.empty());
}

TEST_F(TraceRemovalTest, AskingAllowsUnrecordedFilesButNeverThroughALink) {
    const std::wstring app = nvtest::ScratchFolderOfTest(L"traceyes_");
    MakeTree(app, {L"x.dll", L"user\\notes.txt"});
    // The sub folder holds "deeplink", a link whose target contains keep2.tmp.
    const std::wstring linked = nvtest::LinkFixture(L"monitor_trace") + L"\\junk\\sub";
    const std::wstring record = Record({app, app + L"\\x.dll", linked}, {});
    RecordChanges changes = LoadRecord(record);
    TraceHooks hooks;
    // Agreeing lets app go with user\notes.txt, which the record does not name.
    hooks.removeUnrecorded = [](const std::wstring &) { return true; };
    UndoSet undo = NewUndoSet(L"Trace");
    const TraceResult result = RemoveTraces(record, changes, undo, hooks);
    EXPECT_FALSE(nvtest::Exists(app)) << "the user agreed to its unrecorded content";
    EXPECT_TRUE(nvtest::Exists(linked + L"\\deeplink\\keep2.tmp")) << "the link's target is untouched";
    EXPECT_TRUE(nvtest::Exists(linked)) << "a folder holding a link stays";
    // The single kept row is the linked folder, which stays because it holds a link.
    EXPECT_EQ(result.filesKept, 1u);
}

// Shows that a record with no change files loads as empty views, and that rows naming nothing
// removable leave everything in place.
TEST_F(TraceRemovalTest, EmptyOrDamagedRecordsRemoveNothingElse) {
    const std::wstring record = data_ + L"Junk - 1";
    CreateDirectoryW(record.c_str(), nullptr);
    RecordChanges changes = LoadRecord(record);
    EXPECT_TRUE(changes.files.empty() && changes.registry.empty()) << "missing change files: empty views";
    // Rows that name nothing this program may remove: a root key, relative and wildcard paths.
    RewriteLineFile(record + L"\\" + kFileChanges, {L"relative\\path", L"D:\\*", L"C:\\"});
    // Registry rows: the bare root as a key, and a line that parses as no row.
    RewriteLineFile(record + L"\\" + kRegistryChanges, {L"[HKEY_CURRENT_USER\\]", L"garbage"});
    // A file the record does not account for, placed in the record folder.
    nvtest::WriteBytes(record + L"\\stray.txt", "not the record's");
    changes = LoadRecord(record);
    UndoSet undo = NewUndoSet(L"Trace");
    // Default hooks: nothing is asked and no startup view is fixed.
    const TraceResult result = RemoveTraces(record, changes, undo, {});
    EXPECT_EQ(result.filesKept + result.registryKept, 4u) << "nothing named there was removed";
    // The "C:\" row removed nothing from the system drive.
    EXPECT_TRUE(nvtest::Exists(L"C:\\windows"));
    EXPECT_TRUE(nvtest::Exists(record + L"\\stray.txt"));
    // DeleteRecord refuses a folder holding a file that is not the record's, and leaves that file
    // in place.
    EXPECT_FALSE(DeleteRecord(record)) << "a record folder with a stranger's file is kept";
    EXPECT_TRUE(nvtest::Exists(record + L"\\stray.txt"));
}

} // namespace
