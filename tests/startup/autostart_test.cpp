// The autostart groups read from the test prefix's own keys: handlers, protocol filters, Active Setup
// components, shell service objects and Run values; entries disabled and enabled exactly (a key with its
// whole tree, a value with its type and bytes), a copy that fails leaving everything as it was, a name taken
// at the twin, entries deleted with undo and brought back byte for byte, and rows that cannot move.
#include "app/registry_undo.h"
#include "platform/launch.h"
#include "startup/autostart.h"
#include "startup/startup_locations.h"
#include "support/autostart_fixture.h"
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
#include <functional>

using namespace nv;
using nvtest::AutostartFixture;

namespace {

// It returns the first row with that item, or nullptr. The pointer is valid only while the vector
// lives.
const AutostartRow *Find(const std::vector<AutostartRow> &rows, const std::wstring &item) {
    for (const AutostartRow &row : rows)
        if (row.item == item) return &row;
    return nullptr;
}

// Each call reads the group afresh and returns a copy. An item that is not listed gives a default
// row with empty name, command and place, which the table tests read as "no row".
AutostartRow Listed(int group, const std::wstring &item) {
    const std::vector<AutostartRow> rows = AutostartReader().ReadGroup(group);
    const AutostartRow *row = Find(rows, item);
    return row ? *row : AutostartRow{};
}

// The folder must end in a backslash, since "*.reg" is appended directly. Only bare file names are
// returned, and UniqueFind closes the search handle.
std::vector<std::wstring> RegFiles(const std::wstring &folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((folder + L"*.reg").c_str(), &data));
    if (find) do
            names.push_back(data.cFileName);
        while (FindNextFileW(find.get(), &data));
    return names;
}

// This is the fixture's program, which the handler classes and Run values point to.
std::wstring Child() {
    return nvtest::TestBinFolder() + L"\\child_program.exe";
}

// Group numbers map to fixed header texts. Numbers past the last group, and negative ones, give an
// empty header.
TEST(AutostartGroups, HeadersFollowTheFixedOrder) {
    struct Row {
        int group;
        std::wstring header;
    } rows[] = {
        {0, L"Logon: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
        {3, L"Logon: HKCU\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
        {13, L"Logon: HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce"},
        {16, L"Logon: Win.ini: \"Run\" Section"},
        {17, L"Logon: Win.ini: \"Load\" Section"},
        {21, L"Explorer: HKLM\\Software\\Classes\\Protocols\\Handler"},
        {22, L"Explorer: HKCU\\SOFTWARE\\Microsoft\\Internet Explorer\\Desktop\\Components"},
        {24, L"Explorer: HKLM\\Software\\Wow6432Node\\Microsoft\\Active Setup\\Installed Components"},
        {29, L"Explorer: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\ShellServiceObjectDelayLoad"},
        {37, L"Explorer: HKLM\\Software\\Classes\\AllFileSystemObjects\\ShellEx\\DragDropHandlers"},
        {44, L"Explorer: HKLM\\Software\\Wow6432Node\\Classes\\Directory\\Shellex\\DragDropHandlers"},
        {50, L"Explorer: HKLM\\Software\\Wow6432Node\\Classes\\Directory\\Shellex\\CopyHookHandlers"},
        {55, L"Explorer: HKLM\\Software\\Wow6432Node\\Classes\\Folder\\Shellex\\ColumnHandlers"},
        {60, L"Explorer: HKCU\\Software\\Classes\\Folder\\ShellEx\\ExtShellFolderViews"},
        {66, L"Explorer: "
             L"HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ShellIconOverlayIdentifiers"},
        {68, L"Explorer: HKLM\\Software\\Microsoft\\Ctf\\LangBarAddin"},
        {69, L""},
        {-1, L""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(AutostartGroupHeader(row.group), row.header) << "group " << row.group;
    // Group 14 is checked only for its "Logon: " prefix.
    EXPECT_EQ(AutostartGroupHeader(14).rfind(L"Logon: ", 0), 0u);
}

TEST(Autostart, HandlersAndRunValuesAreListedWithTheirProgramAndPlace) {
    // AutostartFixture builds the handler keys and the Run value that these tests read and move.
    AutostartFixture fixture;
    AutostartReader reader;
    const std::vector<AutostartRow> handlers = reader.ReadGroup(30);

    const AutostartRow *handler = Find(handlers, L"NvTest Handler");
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->name, L"NvTest Handler") << "a default value naming a class: the subkey is the label";
    EXPECT_TRUE(handler->enabled);
    EXPECT_EQ(handler->command, Child());
    EXPECT_EQ(handler->description, L"Norvane test child");
    EXPECT_EQ(handler->company, L"Fixture Works");
    // A key entry's place is its key path, with the subkey after a backslash.
    EXPECT_EQ(AutostartPlaceText(*handler), L"HKEY_CURRENT_USER\\" + nvtest::kHandlers + L"\\NvTest Handler");

    const AutostartRow *byClass = Find(handlers, nvtest::kNamedByClass);
    ASSERT_TRUE(byClass) << "a handler without a default value is named by its class";
    EXPECT_EQ(byClass->name, L"Norvane test child") << "an empty label shows the description";

    EXPECT_FALSE(Find(handlers, L"NvTest Nowhere")) << "a class that points nowhere gives no row";
    // The AutorunsDisabled subkey under the handlers is neither listed itself nor a source of
    // rows.
    EXPECT_FALSE(Find(handlers, L"AutorunsDisabled"));
    for (const AutostartRow &row : handlers)
        EXPECT_EQ(row.key.find(L"AutorunsDisabled"), std::wstring::npos);

    const std::vector<AutostartRow> runs = reader.ReadGroup(0);
    const AutostartRow *run = Find(runs, L"NvTest Run");
    ASSERT_TRUE(run);
    // command is the stored line with quotes and argument, while file holds the path alone.
    EXPECT_EQ(run->command, L"\"" + Child() + L"\" close") << "a Run command shows as stored";
    EXPECT_EQ(run->file, Child());
    // A value entry's place joins the key path and the value name with "|".
    EXPECT_EQ(AutostartPlaceText(*run), L"HKEY_CURRENT_USER\\" + nvtest::kRunKey + L"|NvTest Run");
}

// Protocol filters, Active Setup components and shell service objects, each in its own reader's form.
TEST(Autostart, OtherReadersListWhatTheyShould) {
    AutostartFixture fixture;
    const std::wstring filters = L"Software\\Classes\\Protocols\\Filter",
                       setup = L"Software\\Microsoft\\Active Setup\\Installed Components",
                       objects = L"Software\\Microsoft\\Windows\\CurrentVersion\\ShellServiceObjectDelayLoad";
    {
        UniqueKey filter = CreateRegKey(HKEY_CURRENT_USER, filters + L"\\NvTest Filter", KEY_ALL_ACCESS);
        WriteRegText(filter.get(), L"CLSID", nvtest::kHandlerClass);
        CreateRegKey(HKEY_CURRENT_USER, filters + L"\\NvTest No Class", KEY_ALL_ACCESS);
        UniqueKey stub = CreateRegKey(HKEY_LOCAL_MACHINE, setup + L"\\NvTest Setup", KEY_ALL_ACCESS);
        WriteRegText(stub.get(), L"StubPath", L"child_program.exe /setup");
        UniqueKey empty = CreateRegKey(HKEY_LOCAL_MACHINE, setup + L"\\NvTest Empty Stub", KEY_ALL_ACCESS);
        WriteRegText(empty.get(), L"StubPath", L"");
        UniqueKey list = CreateRegKey(HKEY_CURRENT_USER, objects, KEY_ALL_ACCESS);
        WriteRegText(list.get(), L"NvTest Object", nvtest::kHandlerClass);
        WriteRegText(list.get(), nvtest::kNamedByClass.c_str(), L"NvTest Labelled");
    }
    struct Row {
        const char *label;
        int group;
        std::wstring item, name, command; // an empty name: no row
        std::wstring place;
    } rows[] = {
        {"filter with a class", 18, L"NvTest Filter", L"NvTest Filter", Child(),
         L"HKEY_CURRENT_USER\\" + filters + L"\\NvTest Filter"},
        {"filter without a class", 18, L"NvTest No Class", L"", L"", L""},
        {"setup without a default value", 23, L"NvTest Setup", L"N/A", L"child_program.exe /setup",
         L"HKEY_LOCAL_MACHINE\\" + setup + L"\\NvTest Setup"},
        {"setup with an empty stub", 23, L"NvTest Empty Stub", L"", L"", L""},
        {"object named, class as data", 29, L"NvTest Object", L"NvTest Object", Child(),
         L"HKEY_CURRENT_USER\\" + objects + L"|NvTest Object"},
        {"object named by its class", 29, nvtest::kNamedByClass, L"NvTest Labelled", Child(),
         L"HKEY_CURRENT_USER\\" + objects + L"|" + nvtest::kNamedByClass},
    };
    for (const Row &row : rows) {
        const AutostartRow listed = Listed(row.group, row.item);
        EXPECT_EQ(listed.name, row.name) << row.label;
        EXPECT_EQ(listed.command, row.command) << row.label;
        EXPECT_EQ(AutostartPlaceText(listed), row.place) << row.label;
    }
    // A shell service object disabled here moves as a value, and comes back.
    AutostartRow object = Listed(29, L"NvTest Object");
    EXPECT_EQ(SetAutostartEnabled(object, false), AutostartChange::Done);
    EXPECT_EQ(AutostartPlaceText(Listed(29, L"NvTest Object")), L"HKEY_CURRENT_USER\\" + objects + L"-|NvTest Object");
    EXPECT_EQ(SetAutostartEnabled(object, true), AutostartChange::Done);

    // Cleanup removes the test's subkeys and the twin key, but only the two values from the list
    // key, which stays.
    DeleteRegKeyTree(HKEY_CURRENT_USER, filters + L"\\NvTest Filter");
    DeleteRegKeyTree(HKEY_CURRENT_USER, filters + L"\\NvTest No Class");
    DeleteRegKeyTree(HKEY_LOCAL_MACHINE, setup + L"\\NvTest Setup");
    DeleteRegKeyTree(HKEY_LOCAL_MACHINE, setup + L"\\NvTest Empty Stub");
    RegDeleteKeyExW(HKEY_CURRENT_USER, (objects + L"-").c_str(), KEY_WOW64_64KEY, 0);
    if (UniqueKey list = OpenRegKey(HKEY_CURRENT_USER, objects, KEY_ALL_ACCESS)) {
        RegDeleteValueW(list.get(), L"NvTest Object");
        RegDeleteValueW(list.get(), nvtest::kNamedByClass.c_str());
    }
}

// Dump with false reads the entry under the twin key, the handlers path plus "-".
TEST(Autostart, DisablingAndEnablingMoveTheWholeKeyExactly) {
    AutostartFixture fixture;
    const std::string original = AutostartFixture::Dump(L"NvTest Handler");
    const std::string parked = AutostartFixture::Dump(L"AutorunsDisabled");
    // The "deep" value must be in the dump, so the copy is checked for nested keys and not only
    // the top one.
    ASSERT_NE(original.find(nvtest::Utf16Bytes(L"deep")), std::string::npos);

    AutostartRow row = Listed(30, L"NvTest Handler");
    // SetAutostartEnabled updates the row in place, so its place text afterwards points at the
    // twin.
    EXPECT_EQ(SetAutostartEnabled(row, false), AutostartChange::Done);
    EXPECT_EQ(AutostartFixture::Dump(L"NvTest Handler", false), original) << "every value and subkey, exactly";
    EXPECT_EQ(AutostartFixture::Dump(L"NvTest Handler"), "") << "the old key is gone";
    EXPECT_EQ(AutostartPlaceText(row), L"HKEY_CURRENT_USER\\" + nvtest::kHandlers + L"-\\NvTest Handler");
    const AutostartRow relisted = Listed(30, L"NvTest Handler");
    EXPECT_FALSE(relisted.enabled) << "listed from the twin, unticked";
    EXPECT_EQ(relisted.key, row.key);
    // A second disable of an entry already in the twin reports Unchanged and moves nothing.
    EXPECT_EQ(SetAutostartEnabled(row, false), AutostartChange::Unchanged);

    EXPECT_EQ(SetAutostartEnabled(row, true), AutostartChange::Done);
    EXPECT_EQ(AutostartFixture::Dump(L"NvTest Handler"), original);
    EXPECT_EQ(AutostartFixture::Dump(L"NvTest Handler", false), "");
    EXPECT_EQ(AutostartFixture::Dump(L"AutorunsDisabled"), parked) << "parked entries stay untouched";
}

// A copy that cannot be made completely is taken away again: the entry stays where it was, whole, and no
// twin is left behind.
TEST(Autostart, AFailedCopyLeavesTheEntryWhereItWas) {
    // Each arrangement runs after the entry is listed and dumped, so the row still describes the
    // entry as it was.
    struct Row {
        const char *label;
        std::function<void()> arrange;
        AutostartChange expected;
        bool gone; // the entry was taken away by the arrangement
    } rows[] = {
        {"a key of the copy refused",
         [] { SetRegCopyFaultHook([](const std::wstring &key) { return key.find(L"deep") == std::wstring::npos; }); },
         AutostartChange::Failed, false},
        {"a subkey that cannot be read",
         [] { ASSERT_TRUE(nvtest::LockKey(AutostartFixture::Handler(L"NvTest Handler\\inner"))); },
         AutostartChange::Failed, false},
        {"the entry taken away meanwhile",
         [] { DeleteRegKeyTree(HKEY_CURRENT_USER, AutostartFixture::Handler(L"NvTest Handler")); },
         AutostartChange::Missing, true},
    };
    for (const Row &test : rows) {
        // A fresh fixture for each row restores the handler that the third row deletes.
        AutostartFixture fixture;
        AutostartRow row = Listed(30, L"NvTest Handler");
        ASSERT_EQ(row.kind, AutostartKind::Key) << test.label;
        const std::string before = AutostartFixture::Dump(L"NvTest Handler");
        test.arrange();
        EXPECT_EQ(SetAutostartEnabled(row, false), test.expected) << test.label;
        // The hook is cleared and the key unlocked for every row, even rows that set neither, so
        // the dump below can read the whole tree again.
        SetRegCopyFaultHook({});
        nvtest::UnlockKey(AutostartFixture::Handler(L"NvTest Handler\\inner"));
        EXPECT_EQ(AutostartFixture::Dump(L"NvTest Handler"), test.gone ? std::string() : before) << test.label;
        // The row must stay enabled after a failed or missing move.
        EXPECT_TRUE(row.enabled) << test.label;
        EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, nvtest::kHandlers + L"-", KEY_READ)) << test.label << ": no twin";
    }
}

// When the twin already holds an entry of the same name, disabling reports NameTaken for a key
// entry and for a value entry alike. Both the entry and the twin's own stay byte for byte.
TEST(Autostart, ANameTakenAtTheTwinKeepsBoth) {
    AutostartFixture fixture;
    UniqueKey other =
        CreateRegKey(HKEY_CURRENT_USER, AutostartFixture::Handler(L"NvTest Handler", false), KEY_ALL_ACCESS);
    WriteRegText(other.get(), L"", L"the twin's own");
    UniqueKey run = CreateRegKey(HKEY_CURRENT_USER, nvtest::kRunKey + L"-", KEY_ALL_ACCESS);
    WriteRegText(run.get(), L"NvTest Run", L"the twin's own");
    const std::string key = AutostartFixture::Dump(L"NvTest Handler"),
                      twin = AutostartFixture::Dump(L"NvTest Handler", false);

    AutostartRow handler = Listed(30, L"NvTest Handler");
    ASSERT_TRUE(handler.enabled) << "listed from the key first";
    EXPECT_EQ(SetAutostartEnabled(handler, false), AutostartChange::NameTaken);
    EXPECT_EQ(AutostartFixture::Dump(L"NvTest Handler"), key);
    EXPECT_EQ(AutostartFixture::Dump(L"NvTest Handler", false), twin);

    AutostartRow value = Listed(0, L"NvTest Run");
    ASSERT_TRUE(value.enabled);
    EXPECT_EQ(SetAutostartEnabled(value, false), AutostartChange::NameTaken);
    EXPECT_EQ(ReadRegText(run.get(), L"NvTest Run"), L"the twin's own");
    EXPECT_TRUE(value.enabled);
}

// Run values of every type, 64 KB of data and a name of 300 characters move with their type and bytes, and
// the startup list finds them disabled in the same twin.
TEST(Autostart, RunValuesMoveExactlyAndTheStartupListSeesThemDisabled) {
    AutostartFixture fixture;
    std::vector<nvtest::RegValueRow> values = nvtest::RegValueKinds();
    // 64 * 1024 gives 65536 bytes of counting data.
    values.push_back({"64 KB", L"big", REG_BINARY, nvtest::CountingBytes(64 * 1024)});
    values.push_back({"a long name", std::wstring(300, L'n'), REG_SZ, nvtest::SzBytes(L"x.exe")});
    UniqueKey run = OpenRegKey(HKEY_CURRENT_USER, nvtest::kRunKey, KEY_ALL_ACCESS);
    ASSERT_TRUE(run);
    for (nvtest::RegValueRow value : values) {
        // The prefix keeps the test's values apart from the fixture's. The long name grows to 313
        // characters with it.
        value.name = L"NvTest Binary" + value.name;
        nvtest::SetRow(run.get(), value);
        const std::optional<RegValue> before = ReadRegValue(run.get(), value.name.c_str());
        ASSERT_TRUE(before) << value.label;
        AutostartRow row = Listed(0, value.name);
        ASSERT_EQ(row.item, value.name) << value.label;
        EXPECT_EQ(SetAutostartEnabled(row, false), AutostartChange::Done) << value.label;

        UniqueKey twin = OpenRegKey(HKEY_CURRENT_USER, nvtest::kRunKey + L"-", KEY_READ);
        const std::optional<RegValue> moved = twin ? ReadRegValue(twin.get(), value.name.c_str()) : std::nullopt;
        ASSERT_TRUE(moved) << value.label;
        EXPECT_EQ(moved->type, before->type) << value.label;
        EXPECT_EQ(moved->data, before->data) << value.label;
        bool seen = false;
        // seen ends as the negation of enabled of the last entry with that name.
        for (const StartupEntry &entry : ReadRunKeyEntries(StartupLocations()[2]))
            if (entry.name == value.name) seen = !entry.enabled;
        EXPECT_TRUE(seen) << value.label << ": disabled in the startup list";

        EXPECT_EQ(SetAutostartEnabled(row, true), AutostartChange::Done) << value.label;
        const std::optional<RegValue> back = ReadRegValue(run.get(), value.name.c_str());
        ASSERT_TRUE(back) << value.label;
        EXPECT_EQ(back->data, before->data) << value.label;
        // Deleting each value leaves the Run key with the fixture's value alone for the next one.
        RegDeleteValueW(run.get(), value.name.c_str());
    }
}

// Each deletion writes its undo entry first, into a set of its own even within one second; importing the
// sets brings the key tree and the value back byte for byte.
TEST(Autostart, DeletedEntriesComeBackFromTheirUndoSets) {
    // Both entries are deleted, and their undo files are imported with the registry editor. The
    // dumps must then match those taken before.
    AutostartFixture fixture;
    const std::wstring undo = nvtest::ScratchFolder(L"autostart_undo");
    const std::string handler = AutostartFixture::Dump(L"NvTest Handler");
    const std::string run = nvtest::DumpKeyTree(HKEY_CURRENT_USER, nvtest::kRunKey);

    {
        UniqueKey key = OpenRegKey(HKEY_CURRENT_USER, nvtest::kRunKey, KEY_READ);
        const auto counts = key ? QueryRegKeyCounts(key.get()) : std::nullopt;
        // This precondition makes the Run key dump after the import comparable byte for byte with
        // the one taken here.
        ASSERT_TRUE(counts && counts->values == 1 && counts->subkeys == 0) << "the Run key holds the fixture's alone";
    }

    // The two sets are made back to back, normally within one second, yet must get different
    // folders.
    UndoSet first = NewUndoSet(L"Startup", undo), second = NewUndoSet(L"Startup", undo);
    EXPECT_EQ(DeleteAutostartEntry(Listed(30, L"NvTest Handler"), first), UndoOutcome::Removed);
    EXPECT_EQ(DeleteAutostartEntry(Listed(0, L"NvTest Run"), second), UndoOutcome::Removed);
    EXPECT_EQ(AutostartFixture::Dump(L"NvTest Handler"), "");
    // The place itself is Windows' own key: emptied, it stays.
    EXPECT_TRUE(OpenRegKey(HKEY_CURRENT_USER, nvtest::kRunKey, KEY_READ)) << "the emptied Run key stays";
    EXPECT_EQ(first.name.rfind(L"StartupEntries-", 0), 0u);
    EXPECT_NE(first.folder, second.folder) << "two deletions in one second";

    for (const UndoSet *set : {&first, &second}) {
        const std::vector<std::wstring> files = RegFiles(set->folder);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].rfind(L"Startup", 0), 0u);
        // The /s switch imports without asking, and an exit code of 0 is required. QuoteArgument
        // keeps a path with spaces as one argument.
        EXPECT_EQ(nvtest::RunRegistryEditor(L"/s " + QuoteArgument(set->folder + files[0])), 0u);
    }
    EXPECT_EQ(AutostartFixture::Dump(L"NvTest Handler"), handler);
    EXPECT_EQ(nvtest::DumpKeyTree(HKEY_CURRENT_USER, nvtest::kRunKey), run);
    nvtest::RemoveTree(undo);
}

TEST(Autostart, FolderAndWinIniRowsNeverMove) {
    // This writes a run line into the windows section of Win.ini, which group 16 lists.
    WriteProfileStringW(L"windows", L"run", L"nvtest_autostart.exe");
    AutostartRow row;
    for (const AutostartRow &listed : AutostartReader().ReadGroup(16))
        if (listed.name == L"nvtest_autostart.exe") row = listed;
    ASSERT_EQ(row.name, L"nvtest_autostart.exe");
    // An empty place text marks a row with no key to move it to.
    EXPECT_EQ(AutostartPlaceText(row), L"");
    EXPECT_EQ(SetAutostartEnabled(row, false), AutostartChange::NotMovable);
    wchar_t line[200] = L"";
    GetProfileStringW(L"windows", L"run", L"", line, 200);
    EXPECT_EQ(std::wstring(line), L"nvtest_autostart.exe");
    UndoSet set = NewUndoSet(L"Startup", nvtest::ScratchFolder(L"autostart_undo_none"));
    EXPECT_EQ(DeleteAutostartEntry(row, set), UndoOutcome::Failed);
    // A failed deletion leaves the set's folder empty, so no undo folder is made for it.
    EXPECT_TRUE(set.folder.empty()) << "nothing written";
    // A nullptr string removes the run key from the windows section again.
    WriteProfileStringW(L"windows", L"run", nullptr);
}

} // namespace
