// The places programs start from: the location table, Startup folders and their twins read with full paths
// (shortcuts show their stored targets, desktop.ini is left out), win.ini lines as whole words, the program
// path of a command, and the version strings of a program file.
#include "startup/startup_entries.h"
#include "startup/startup_locations.h"
#include "platform/shell_link.h"
#include "platform/registry.h"
#include "support/shortcut_fixture.h"
#include "support/test_support.h"
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
#include <functional>
#include <set>

using namespace nv;
using nvtest::MakeTree;

namespace {

std::wstring ScratchFor() {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return nvtest::ScratchFolder(L"startup_" + std::wstring(name.begin(), name.end()));
}

// The win.ini lines a test writes are taken away again, whatever the test's end.
class WinIniLines {
public:
    ~WinIniLines() {
        for (const wchar_t *line : {L"run", L"run-", L"load", L"load-"})
            WriteProfileStringW(L"windows", line, nullptr);
    }
    void Set(const wchar_t *line, const std::wstring &value) { WriteProfileStringW(L"windows", line, value.c_str()); }
};

std::set<std::wstring> Texts(const std::vector<StartupEntry> &entries) {
    std::set<std::wstring> texts;
    for (const StartupEntry &e : entries)
        texts.insert((e.enabled ? L"+" : L"-") + e.name + L"|" + e.command);
    return texts;
}

} // namespace

TEST(StartupLocations, SixteenPlacesInTheirOrderWithTheirViewsAndTwins) {
    const auto &locations = StartupLocations();
    for (int i = 0; i < kStartupLocationCount; ++i) {
        const StartupLocation &l = locations[i];
        EXPECT_EQ(l.index, i);
        EXPECT_EQ(l.kind, i < 2 ? LocationKind::Folder : i < 14 ? LocationKind::RunKey : LocationKind::WinIniLine) << i;
        if (l.kind == LocationKind::RunKey) {
            EXPECT_EQ(l.view, i >= 9 ? static_cast<REGSAM>(KEY_WOW64_32KEY) : static_cast<REGSAM>(KEY_WOW64_64KEY))
                << i;
            EXPECT_EQ(std::wstring(l.subkey).find(L"Wow6432Node") != std::wstring::npos, i >= 9) << i;
            EXPECT_EQ(l.root, i <= 3 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE) << i;
        }
        EXPECT_EQ(l.icon, i <= 1 ? 0 : i <= 13 ? i - 1 : 13) << i;
    }
    EXPECT_EQ(TwinName(L"Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
              L"Software\\Microsoft\\Windows\\CurrentVersion\\Run-");
    EXPECT_EQ(std::wstring(locations[14].iniLine), L"run");
    EXPECT_EQ(std::wstring(locations[15].iniLine), L"load");
}

// A Startup folder with desktop.ini, a shortcut, a plain file and a file that only pretends to be a shortcut;
// its twin with a disabled shortcut. A twin "folder" that is a file gives nothing.
TEST(StartupLocations, FoldersAndTheirTwinsListEveryEntryButDesktopIni) {
    const std::wstring root = ScratchFor();
    MakeTree(root, {L"Startup\\desktop.ini", L"Startup\\backup.cmd", L"Startup\\fake.lnk", L"Startup-\\",
                    L"targets\\tool.exe", L"targets\\old.exe", L"Other\\", L"Other-"});
    nvtest::MakeWorkingShortcut(root + L"\\Startup\\Tool.lnk", root + L"\\targets\\tool.exe");
    nvtest::MakeWorkingShortcut(root + L"\\Startup-\\Old.lnk", root + L"\\targets\\old.exe");
    const std::vector<StartupEntry> entries = ReadFolderEntries(0, root + L"\\Startup");
    EXPECT_EQ(Texts(entries), (std::set<std::wstring>{L"+backup.cmd|backup.cmd", L"+fake.lnk|",
                                                      L"+Tool.lnk|" + root + L"\\targets\\tool.exe",
                                                      L"-Old.lnk|" + root + L"\\targets\\old.exe"}));
    for (const StartupEntry &e : entries) {
        EXPECT_EQ(e.location, 0);
        EXPECT_EQ(e.path, root + (e.enabled ? L"\\Startup\\" : L"\\Startup-\\") + e.name);
    }
    EXPECT_TRUE(ReadFolderEntries(1, root + L"\\Other").empty()) << "an empty folder and a twin that is a file";
    EXPECT_TRUE(ReadFolderEntries(1, root + L"\\missing").empty());
    EXPECT_TRUE(ReadFolderEntries(1, L"").empty());
}

// win.ini lines are lists of words: each word gives a row named after its file name; words are matched and
// cut whole, never as parts of longer words.
TEST(StartupLocations, WinIniLinesAreWholeWords) {
    WinIniLines ini;
    ini.Set(L"run", L"  C:\\Tools\\one.exe   two.exe");
    ini.Set(L"run-", L"C:\\x\\xabc.exe");
    ini.Set(L"load", L"  ");
    EXPECT_EQ(
        Texts(ReadWinIniEntries(14, L"run")),
        (std::set<std::wstring>{L"+one.exe|C:\\Tools\\one.exe", L"+two.exe|two.exe", L"-xabc.exe|C:\\x\\xabc.exe"}));
    EXPECT_TRUE(ReadWinIniEntries(15, L"load").empty()) << "blanks only give nothing";

    const struct {
        const char *label;
        std::wstring line, word;
        bool has;
        std::wstring without;
    } rows[] = {
        {"part of a longer word", L"xabc.exe abc.exe2", L"abc.exe", false, L"xabc.exe abc.exe2"},
        {"case ignored", L"a.exe ABC.EXE b.exe", L"abc.exe", true, L"a.exe b.exe"},
        {"first only", L"abc.exe abc.exe", L"abc.exe", true, L"abc.exe"},
        {"blanks folded", L"   abc.exe    b.exe  ", L"b.exe", true, L"abc.exe"},
        {"empty", L"", L"abc.exe", false, L""},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(IniLineHasWord(row.line, row.word), row.has) << row.label;
        EXPECT_EQ(IniLineWithout(row.line, row.word), row.without) << row.label;
    }
    std::wstring longLine;
    for (int i = 0; i < 1000; ++i)
        longLine += L"prog" + std::to_wstring(i) + L".exe ";
    ASSERT_GT(longLine.size(), 10000u);
    ini.Set(L"load", longLine);
    EXPECT_EQ(ReadWinIniEntries(15, L"load").size(), 1000u) << "a line of over 10,000 characters is read whole";
}

TEST(StartupLocations, CommandToFilePath) {
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const struct {
        const char *label;
        std::wstring command, path;
    } rows[] = {
        {"quoted with arguments", L"\"C:\\Program Files\\App\\app.exe\" /start", L"C:\\Program Files\\App\\app.exe"},
        {"unquoted with arguments", L"C:\\Tools\\t.exe -q", L"C:\\Tools\\t.exe"},
        {"case of .exe", L"C:\\Tools\\T.EXE /x", L"C:\\Tools\\T.EXE"},
        {"environment", L"%SystemRoot%\\notepad.exe file.txt", std::wstring(windows) + L"\\notepad.exe"},
        {"text before the drive", L"rundll32 C:\\x\\y.dll,Entry", L"C:\\x\\y.dll,Entry"},
        {":\\ at the very start", L":\\odd", L":\\odd"},
        {"no path", L"two.exe", L"two.exe"},
        {"empty", L"", L""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(CommandToFilePath(row.command), row.path) << row.label;
}

TEST(StartupLocations, VersionStringsOfAProgramFile) {
    // The test child lists a German translation first: its strings are the ones read.
    const std::wstring child = nvtest::TestBinFolder() + L"\\child_program.exe";
    const VersionStrings strings = ReadVersionStrings(child);
    EXPECT_EQ(strings.description, L"Norvane test child");
    EXPECT_EQ(strings.company, L"Fixture Works");
    EXPECT_EQ(ProgramFileOf(L"\"" + child + L"\" print-hang"), child);
    EXPECT_EQ(ProgramFileOf(L"child_program.exe"), child) << "found along the search path (the program's folder)";
    EXPECT_EQ(ProgramFileOf(L"no-such-program.exe /q"), L"no-such-program.exe") << "kept when not found";

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const VersionStrings own = ReadVersionStrings(self);
    EXPECT_EQ(own.description, L"Norvane maintenance suite");
    EXPECT_EQ(own.company, L"Quillmark Software");
    const std::wstring plain = ScratchFor() + L"\\plain.exe";
    nvtest::WriteBytes(plain, "MZ not a program");
    for (const std::wstring &file : {plain, plain + L".missing"}) {
        const VersionStrings none = ReadVersionStrings(file);
        EXPECT_TRUE(none.description.empty() && none.company.empty());
    }
}

// A Run key and its twin read exactly: every type kept with its bytes (REG_EXPAND_SZ unexpanded, 600
// characters and 64 KB of data, an empty value, a name of 300 characters), the same name in both places
// listed twice.
TEST(StartupLocations, RunKeysKeepEveryValueExactly) {
    nvtest::ScratchKey scratch(L"startup_run");
    const std::wstring run = scratch.path() + L"\\Run";
    UniqueKey key = CreateRegKey(HKEY_CURRENT_USER, run, KEY_ALL_ACCESS);
    UniqueKey twin = CreateRegKey(HKEY_CURRENT_USER, TwinName(run), KEY_ALL_ACCESS);
    ASSERT_TRUE(key && twin);
    auto set = [](HKEY k, const std::wstring &name, DWORD type, const std::vector<BYTE> &data) {
        ASSERT_EQ(RegSetValueExW(k, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    };
    auto text = [](const std::wstring &t) {
        const BYTE *b = reinterpret_cast<const BYTE *>(t.c_str());
        return std::vector<BYTE>(b, b + (t.size() + 1) * sizeof(wchar_t));
    };
    const std::wstring longCommand = L"C:\\Tools\\" + std::wstring(590, L'x') + L".exe";
    const std::vector<BYTE> big(65536, 0xAB), dword = {1, 0, 0, 0};
    set(key.get(), L"Plain", REG_SZ, text(L"C:\\Tools\\plain.exe /q"));
    set(key.get(), L"Expand", REG_EXPAND_SZ, text(L"%ProgramFiles%\\App\\app.exe"));
    set(key.get(), L"Number", REG_DWORD, dword);
    set(key.get(), L"Long", REG_SZ, text(longCommand));
    set(key.get(), L"Big", REG_BINARY, big);
    set(key.get(), L"Empty", REG_SZ, {});
    set(key.get(), std::wstring(300, L'n'), REG_SZ, text(L"named.exe"));
    set(key.get(), L"Both", REG_SZ, text(L"new.exe"));
    set(twin.get(), L"Both", REG_SZ, text(L"old.exe"));
    StartupLocation location = StartupLocations()[2];
    location.subkey = run.c_str();
    const std::vector<StartupEntry> entries = ReadRunKeyEntries(location);
    ASSERT_EQ(entries.size(), 9u);
    auto find = [&](const std::wstring &name, bool enabled) -> const StartupEntry & {
        for (const StartupEntry &e : entries)
            if (e.name == name && e.enabled == enabled) return e;
        ADD_FAILURE() << "no row";
        return entries.front();
    };
    EXPECT_EQ(find(L"Plain", true).command, L"C:\\Tools\\plain.exe /q");
    EXPECT_EQ(find(L"Expand", true).type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(find(L"Expand", true).command, L"%ProgramFiles%\\App\\app.exe");
    EXPECT_EQ(find(L"Number", true).command, L"1");
    EXPECT_EQ(find(L"Number", true).data, dword);
    EXPECT_EQ(find(L"Long", true).command, longCommand) << "600 characters, not cut";
    EXPECT_EQ(find(L"Big", true).data, big) << "64 KB kept whole";
    EXPECT_TRUE(find(L"Empty", true).data.empty());
    EXPECT_EQ(find(std::wstring(300, L'n'), true).command, L"named.exe");
    EXPECT_EQ(find(L"Both", true).command, L"new.exe");
    EXPECT_EQ(find(L"Both", false).command, L"old.exe");
    for (const StartupEntry &e : entries)
        EXPECT_EQ(e.location, 2);
    location.subkey = L"Software\\NorvaneTest\\no such key";
    EXPECT_TRUE(ReadRunKeyEntries(location).empty());
}

// A value moves with its type and bytes, the new place first; a name taken at the destination is never
// overwritten and both values stay.
TEST(StartupLocations, ValuesMoveExactlyAndNeverOverAnother) {
    nvtest::ScratchKey scratch(L"startup_move");
    UniqueKey from = CreateRegKey(HKEY_CURRENT_USER, scratch.path() + L"\\Run", KEY_ALL_ACCESS);
    UniqueKey to = CreateRegKey(HKEY_CURRENT_USER, scratch.path() + L"\\Run-", KEY_ALL_ACCESS);
    ASSERT_TRUE(from && to);
    const struct {
        const char *label;
        DWORD type;
        std::vector<BYTE> data;
    } rows[] = {
        {"expand string without its NUL", REG_EXPAND_SZ, {'%', 0, 'x', 0}},
        {"dword", REG_DWORD, {7, 0, 0, 0}},
        {"64 KB binary", REG_BINARY, std::vector<BYTE>(65536, 0x11)},
        {"empty", REG_NONE, {}},
    };
    for (const auto &row : rows) {
        RegSetValueExW(from.get(), L"v", 0, row.type, row.data.data(), static_cast<DWORD>(row.data.size()));
        // Compared with what the key holds (Wine adds a NUL to string data written without one).
        const std::optional<RegValue> before = ReadRegValue(from.get(), L"v");
        ASSERT_TRUE(before) << row.label;
        EXPECT_EQ(MoveRegValue(from.get(), to.get(), L"v"), RegMoveResult::Moved) << row.label;
        const std::optional<RegValue> moved = ReadRegValue(to.get(), L"v");
        ASSERT_TRUE(moved) << row.label;
        EXPECT_EQ(moved->type, row.type) << row.label;
        EXPECT_EQ(moved->data, before->data) << row.label;
        EXPECT_FALSE(ReadRegValue(from.get(), L"v")) << row.label;
        RegDeleteValueW(to.get(), L"v");
    }
    WriteRegText(from.get(), L"same", L"enabled copy");
    WriteRegText(to.get(), L"same", L"disabled copy");
    EXPECT_EQ(MoveRegValue(from.get(), to.get(), L"same"), RegMoveResult::NameTaken);
    EXPECT_EQ(ReadRegText(from.get(), L"same"), L"enabled copy");
    EXPECT_EQ(ReadRegText(to.get(), L"same"), L"disabled copy");
    EXPECT_EQ(MoveRegValue(from.get(), to.get(), L"missing"), RegMoveResult::Missing);
}

// ---- changing entries ---------------------------------------------------------------------------------

namespace {

std::vector<BYTE> Text(const std::wstring &t) {
    const BYTE *b = reinterpret_cast<const BYTE *>(t.c_str());
    return std::vector<BYTE>(b, b + (t.size() + 1) * sizeof(wchar_t));
}

// The value names a test puts into the real Run keys start with this, and go again afterwards together with
// twin keys the test left empty.
constexpr wchar_t kTestPrefix[] = L"NvTest ";

class RunPlaces {
public:
    explicit RunPlaces(std::initializer_list<int> locations) : locations_(locations) { Clean(); }
    ~RunPlaces() { Clean(); }
    void Set(int location, bool enabled, const std::wstring &name, DWORD type, const std::vector<BYTE> &data) {
        const StartupPlace place = PlaceOf(location);
        UniqueKey key =
            CreateRegKey(place.root, enabled ? place.key : TwinName(place.key), KEY_ALL_ACCESS | place.view);
        ASSERT_TRUE(key);
        ASSERT_EQ(RegSetValueExW(key.get(), name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }
    std::optional<RegValue> Get(int location, bool enabled, const std::wstring &name) {
        const StartupPlace place = PlaceOf(location);
        UniqueKey key = OpenRegKey(place.root, enabled ? place.key : TwinName(place.key), KEY_READ | place.view);
        return key ? ReadRegValue(key.get(), name.c_str()) : std::nullopt;
    }

private:
    void Clean() {
        for (int location : locations_) {
            const StartupPlace place = PlaceOf(location);
            for (const bool enabled : {true, false}) {
                const std::wstring path = enabled ? place.key : TwinName(place.key);
                UniqueKey key = OpenRegKey(place.root, path, KEY_ALL_ACCESS | place.view);
                if (!key) continue;
                std::vector<std::wstring> names;
                ForEachRegValue(key.get(), 0, [&](const RegValueView &v) {
                    if (v.name.starts_with(kTestPrefix)) names.emplace_back(v.name);
                    return true;
                });
                for (const std::wstring &name : names)
                    RegDeleteValueW(key.get(), name.c_str());
                if (!enabled && QueryRegKeyCounts(key.get()).value_or(RegKeyCounts{1, 1}).values == 0)
                    RegDeleteKeyExW(place.root, path.c_str(), place.view, 0);
            }
        }
    }
    std::vector<int> locations_;
};

const StartupEntry *Find(const std::vector<StartupEntry> &entries, const std::wstring &name, bool enabled) {
    for (const StartupEntry &e : entries)
        if (e.name == name && e.enabled == enabled) return &e;
    return nullptr;
}

StartupPlace FolderPlace(const std::wstring &folder) {
    StartupPlace place;
    place.kind = LocationKind::Folder;
    place.folder = folder;
    return place;
}

} // namespace

// Run keys of both views: values of every kind move to the twin and back with their type and bytes, are
// deleted from where they were listed, and a name in both places is never overwritten.
TEST(StartupEntries, RunValuesMoveExactlyInBothViews) {
    RunPlaces places({2, 9});
    const std::wstring longName = kTestPrefix + std::wstring(300, L'n');
    const struct {
        const char *label;
        std::wstring name;
        DWORD type;
        std::vector<BYTE> data;
    } rows[] = {
        {"expandable", L"NvTest Expand", REG_EXPAND_SZ, Text(L"%ProgramFiles%\\App\\app.exe /x")},
        {"dword", L"NvTest Number", REG_DWORD, {7, 0, 0, 0}},
        {"600 characters", L"NvTest Long", REG_SZ, Text(L"C:\\" + std::wstring(600, L'x') + L".exe")},
        {"qword", L"NvTest Qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"multi string", L"NvTest Multi", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
        {"64 KB binary", L"NvTest Big", REG_BINARY, std::vector<BYTE>(65536, 0x5A)},
        {"empty", L"NvTest Empty", REG_NONE, {}},
        {"300-character name", longName, REG_SZ, Text(L"named.exe")},
    };
    for (const int location : {2, 9}) {
        const StartupPlace place = PlaceOf(location);
        for (const auto &row : rows)
            places.Set(location, true, row.name, row.type, row.data);
        for (const auto &row : rows) {
            const std::string where = row.label + std::string(" in location ") + std::to_string(location);
            const std::optional<RegValue> before = places.Get(location, true, row.name);
            ASSERT_TRUE(before) << where;
            const std::vector<StartupEntry> listed = ReadPlace(place);
            const StartupEntry *entry = Find(listed, row.name, true);
            ASSERT_TRUE(entry) << where;
            EXPECT_EQ(MoveEntry(place, *entry, true), EntryChange::Unchanged) << where;
            ASSERT_EQ(MoveEntry(place, *entry, false), EntryChange::Done) << where;
            const std::optional<RegValue> disabled = places.Get(location, false, row.name);
            ASSERT_TRUE(disabled) << where;
            EXPECT_EQ(disabled->type, before->type) << where;
            EXPECT_EQ(disabled->data, before->data) << where;
            EXPECT_FALSE(places.Get(location, true, row.name)) << where;
            const std::vector<StartupEntry> relisted = ReadPlace(place);
            const StartupEntry *twin = Find(relisted, row.name, false);
            ASSERT_TRUE(twin) << where << ": listed unticked after a refresh";
            EXPECT_EQ(MoveEntry(place, *twin, true), EntryChange::Done) << where;
            EXPECT_EQ(places.Get(location, true, row.name)->data, before->data) << where;
            EXPECT_EQ(MoveEntry(place, *twin, true), EntryChange::Missing) << where << ": already moved";
            EXPECT_EQ(MoveEntry(place, *entry, false), EntryChange::Done) << where << ": moved again";
            EXPECT_EQ(DeleteEntry(place, *twin), EntryChange::Done) << where;
            EXPECT_FALSE(places.Get(location, false, row.name)) << where;
            EXPECT_EQ(DeleteEntry(place, *twin), EntryChange::Missing) << where;
        }
        // The same name in both places: the enabled copy cannot be disabled over the disabled one.
        places.Set(location, true, L"NvTest Both", REG_SZ, Text(L"new.exe"));
        places.Set(location, false, L"NvTest Both", REG_SZ, Text(L"old.exe"));
        const std::vector<StartupEntry> both = ReadPlace(place);
        ASSERT_TRUE(Find(both, L"NvTest Both", true) && Find(both, L"NvTest Both", false));
        EXPECT_EQ(MoveEntry(place, *Find(both, L"NvTest Both", true), false), EntryChange::NameTaken);
        EXPECT_EQ(MoveEntry(place, *Find(both, L"NvTest Both", false), true), EntryChange::NameTaken);
        EXPECT_EQ(places.Get(location, true, L"NvTest Both")->data, Text(L"new.exe"));
        EXPECT_EQ(places.Get(location, false, L"NvTest Both")->data, Text(L"old.exe"));
    }
}

// Editing a Run value changes only what was changed: a new command keeps an expandable value expandable, a
// new name or place moves the bytes as they are, a name taken at the new place is refused, and an entry
// moved to a Startup folder becomes a shortcut there.
TEST(StartupEntries, EditingRunValues) {
    RunPlaces places({2, 4});
    const StartupPlace user = PlaceOf(2), machine = PlaceOf(4);
    places.Set(2, true, L"NvTest Expand", REG_EXPAND_SZ, Text(L"%SystemRoot%\\old.exe"));
    places.Set(2, true, L"NvTest Number", REG_DWORD, {9, 0, 0, 0});
    places.Set(4, false, L"NvTest Taken", REG_SZ, Text(L"there.exe"));
    auto entry = [&](const StartupPlace &place, const std::wstring &name, bool enabled) {
        const std::vector<StartupEntry> entries = ReadPlace(place);
        const StartupEntry *found = Find(entries, name, enabled);
        return found ? *found : StartupEntry{};
    };
    StartupEntry expand = entry(user, L"NvTest Expand", true);
    EXPECT_EQ(EditEntry(user, expand, user, {expand.name, expand.command, true}), EntryChange::Unchanged);
    EXPECT_EQ(EditEntry(user, expand, user, {expand.name, L"%SystemRoot%\\new.exe", true}), EntryChange::Done);
    std::optional<RegValue> value = places.Get(2, true, L"NvTest Expand");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(value->data, Text(L"%SystemRoot%\\new.exe"));

    StartupEntry number = entry(user, L"NvTest Number", true);
    EXPECT_EQ(EditEntry(user, number, machine, {L"NvTest Taken", number.command, false}), EntryChange::NameTaken);
    EXPECT_TRUE(places.Get(2, true, L"NvTest Number")) << "nothing moved";
    EXPECT_EQ(places.Get(4, false, L"NvTest Taken")->data, Text(L"there.exe"));
    EXPECT_EQ(EditEntry(user, number, machine, {L"NvTest Renamed", number.command, false}), EntryChange::Done);
    EXPECT_FALSE(places.Get(2, true, L"NvTest Number"));
    value = places.Get(4, false, L"NvTest Renamed");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_DWORD)) << "moved as it is";
    EXPECT_EQ(value->data, (std::vector<BYTE>{9, 0, 0, 0}));

    const std::wstring folder = ScratchFor() + L"\\Startup";
    expand = entry(user, L"NvTest Expand", true);
    EXPECT_EQ(EditEntry(user, expand, FolderPlace(folder), {L"Tool", L"C:\\Tools\\tool.exe /min", true}),
              EntryChange::Done);
    EXPECT_FALSE(places.Get(2, true, L"NvTest Expand"));
    ShellLinkScope com;
    Shortcut shortcut;
    ASSERT_TRUE(shortcut.Load(folder + L"\\Tool.lnk"));
    EXPECT_EQ(shortcut.Target(), L"C:\\Tools\\tool.exe");
}

// Startup folders: a shortcut is disabled into the twin folder and enabled back (the emptied twin goes), a
// plain file is moved and renamed as it is but its command cannot change, a changed shortcut keeps its
// arguments, a twin "folder" that is a file stops every move, and new entries never overwrite a file.
TEST(StartupEntries, FolderEntries) {
    const std::wstring root = ScratchFor();
    const std::wstring folder = root + L"\\Startup", twin = folder + L"-";
    MakeTree(root, {L"Startup\\desktop.ini", L"Startup\\backup.cmd", L"Startup\\fake.lnk", L"targets\\a.exe"});
    ShellLinkScope com;
    ASSERT_TRUE(WriteShortcut(folder + L"\\Tool.lnk", root + L"\\targets\\a.exe", L"/min", L"Tool"));
    const StartupPlace place = FolderPlace(folder);
    auto entry = [&](const std::wstring &name, bool enabled) {
        const std::vector<StartupEntry> entries = ReadPlace(place);
        const StartupEntry *found = Find(entries, name, enabled);
        return found ? *found : StartupEntry{};
    };
    const std::string backup = nvtest::ReadBytes(folder + L"\\backup.cmd");

    // Disable and enable: the only file of the twin folder takes the twin folder with it.
    ASSERT_EQ(MoveEntry(place, entry(L"Tool.lnk", true), false), EntryChange::Done);
    EXPECT_TRUE(nvtest::Exists(twin + L"\\Tool.lnk"));
    EXPECT_EQ(entry(L"Tool.lnk", false).command, root + L"\\targets\\a.exe");
    ASSERT_EQ(MoveEntry(place, entry(L"Tool.lnk", false), true), EntryChange::Done);
    EXPECT_FALSE(nvtest::Exists(twin)) << "the emptied twin folder is removed";

    // A plain file: a new command is refused and changes nothing; a new name and tick move it as it is.
    StartupEntry plain = entry(L"backup.cmd", true);
    EXPECT_EQ(EditEntry(place, plain, place, {L"backup.cmd", L"C:\\other.exe", true}), EntryChange::Refused);
    EXPECT_EQ(nvtest::ReadBytes(folder + L"\\backup.cmd"), backup);
    EXPECT_EQ(EditEntry(place, plain, place, {L"nightly.cmd", L"backup.cmd", false}), EntryChange::Done);
    EXPECT_EQ(nvtest::ReadBytes(twin + L"\\nightly.cmd"), backup) << "no shortcut in its place";
    EXPECT_FALSE(nvtest::Exists(folder + L"\\backup.cmd"));
    EXPECT_FALSE(nvtest::Exists(twin + L"\\nightly.cmd.lnk"));

    // A file named .lnk that is no shortcut counts as a plain file.
    StartupEntry fake = entry(L"fake.lnk", true);
    EXPECT_EQ(EditEntry(place, fake, place, {L"fake.lnk", L"C:\\x.exe", true}), EntryChange::Refused);

    // A shortcut's new command is set on the shortcut itself, no second ".lnk": the command typed is the
    // whole command, and the arguments the list never showed ("/min") do not stay behind.
    StartupEntry tool = entry(L"Tool.lnk", true);
    for (const auto &[command, arguments] : {std::pair<std::wstring, std::wstring>{root + L"\\targets\\b.exe", L""},
                                             {root + L"\\targets\\a.exe --profile=work", L"--profile=work"}}) {
        EXPECT_EQ(EditEntry(place, tool, place, {L"Tool.lnk", command, true}), EntryChange::Done);
        Shortcut edited;
        ASSERT_TRUE(edited.Load(folder + L"\\Tool.lnk"));
        EXPECT_EQ(edited.Target(), command.substr(0, command.find(L".exe") + 4));
        wchar_t stored[64] = L"";
        edited.Link()->GetArguments(stored, 64);
        EXPECT_EQ(stored, arguments) << testing::PrintToString(command);
        tool = entry(L"Tool.lnk", true);
    }
    EXPECT_FALSE(nvtest::Exists(folder + L"\\Tool.lnk.new"));
    EXPECT_FALSE(nvtest::Exists(folder + L"\\Tool.lnk.lnk"));

    // New shortcuts: ".lnk" once, never over a file that is there.
    EXPECT_EQ(CreateEntry(place, {L"Fresh.lnk", L"\"C:\\Program Files\\F\\f.exe\" -q", true}), EntryChange::Done);
    Shortcut fresh;
    ASSERT_TRUE(fresh.Load(folder + L"\\Fresh.lnk"));
    EXPECT_EQ(fresh.Target(), L"C:\\Program Files\\F\\f.exe");
    EXPECT_EQ(CreateEntry(place, {L"Fresh", L"C:\\y.exe", true}), EntryChange::NameTaken);
    EXPECT_EQ(CreateEntry(place, {L"..\\..\\Escaped", L"C:\\y.exe", true}), EntryChange::Failed);
    EXPECT_FALSE(nvtest::Exists(root + L"\\Escaped.lnk"));

    // A twin folder that is a file: nothing moves, nothing is lost.
    nvtest::RemoveTree(twin);
    nvtest::WriteBytes(twin, "a file, not a folder");
    EXPECT_EQ(MoveEntry(place, entry(L"Fresh.lnk", true), false), EntryChange::Failed);
    EXPECT_TRUE(nvtest::Exists(folder + L"\\Fresh.lnk"));
    EXPECT_EQ(nvtest::ReadBytes(twin), "a file, not a folder");
}

// A shortcut moved to a Run key or win.ini takes its arguments along, its target quoted as the platform
// splits a command, and comes back the same; what only a shortcut can keep (a working folder, a hot key, a
// window state) or a command with a blank for win.ini keeps it where it is, and nothing is lost.
TEST(StartupEntries, ShortcutsMovedToOtherPlacesAndBack) {
    RunPlaces places({2});
    WinIniLines ini;
    const std::wstring root = ScratchFor(), folder = root + L"\\Startup";
    MakeTree(root, {L"Startup\\desktop.ini", L"bin\\tray.exe", L"Program Dir\\tray.exe"});
    const std::wstring plain = root + L"\\bin\\tray.exe", spaced = root + L"\\Program Dir\\tray.exe";
    const StartupPlace startup = FolderPlace(folder), run = PlaceOf(2), winIni = PlaceOf(14);
    ShellLinkScope com;
    struct Case {
        const char *label;
        std::wstring target, arguments;
        std::function<void(IShellLinkW *)> more; // what else the shortcut holds
        const StartupPlace *to;
        EntryChange change;
        std::wstring command; // at the new place
    } cases[] = {
        {"arguments to a Run key",
         plain,
         L"/p D:\\report.txt",
         {},
         &run,
         EntryChange::Done,
         L"\"" + plain + L"\" /p D:\\report.txt"},
        {"a blank in the target to a Run key", spaced, L"", {}, &run, EntryChange::Done, L"\"" + spaced + L"\""},
        {"a blank and arguments to a Run key",
         spaced,
         L"--minimized --profile=work",
         {},
         &run,
         EntryChange::Done,
         L"\"" + spaced + L"\" --minimized --profile=work"},
        {"no arguments to win.ini", plain, L"", {}, &winIni, EntryChange::Done, plain},
        {"arguments to win.ini", plain, L"/p", {}, &winIni, EntryChange::Refused, L""},
        {"a working folder", plain, L"/p", [](IShellLinkW *l) { l->SetWorkingDirectory(L"C:\\windows"); }, &run,
         EntryChange::CannotCarry, L""},
        {"a hot key", plain, L"", [](IShellLinkW *l) { l->SetHotkey(MAKEWORD('T', HOTKEYF_CONTROL | HOTKEYF_ALT)); },
         &winIni, EntryChange::CannotCarry, L""},
        {"maximised", plain, L"", [](IShellLinkW *l) { l->SetShowCmd(SW_SHOWMAXIMIZED); }, &run,
         EntryChange::CannotCarry, L""},
    };
    for (const Case &c : cases) {
        const std::wstring path = folder + L"\\Tray.lnk";
        Shortcut made;
        ASSERT_TRUE(made.Create()) << c.label;
        made.Link()->SetPath(c.target.c_str());
        made.Link()->SetArguments(c.arguments.c_str());
        if (c.more) c.more(made.Link());
        ASSERT_TRUE(made.SaveAs(path)) << c.label;
        const std::string bytes = nvtest::ReadBytes(path);
        const std::vector<StartupEntry> listed = ReadPlace(startup);
        const StartupEntry *entry = Find(listed, L"Tray.lnk", true);
        ASSERT_TRUE(entry) << c.label;
        EXPECT_EQ(entry->command, c.target) << c.label << ": the list shows the target";

        EXPECT_EQ(EditEntry(startup, *entry, *c.to, {L"NvTest Tray", entry->command, true}), c.change) << c.label;
        if (c.change != EntryChange::Done) {
            EXPECT_EQ(nvtest::ReadBytes(path), bytes) << c.label << ": the shortcut stays as it was";
            EXPECT_FALSE(places.Get(2, true, L"NvTest Tray")) << c.label;
            EXPECT_EQ(ReadWinIniLine(L"run"), L"") << c.label;
            DeleteFileW(path.c_str());
            continue;
        }
        EXPECT_FALSE(nvtest::Exists(path)) << c.label;
        const std::vector<StartupEntry> there = ReadPlace(*c.to);
        const StartupEntry *moved = Find(there, c.to == &run ? L"NvTest Tray" : L"tray.exe", true);
        ASSERT_TRUE(moved) << c.label;
        EXPECT_EQ(moved->command, c.command) << c.label;

        // And back into the folder: the same target and arguments.
        EXPECT_EQ(EditEntry(*c.to, *moved, startup, {L"Tray", moved->command, true}), EntryChange::Done) << c.label;
        Shortcut back;
        ASSERT_TRUE(back.Load(path)) << c.label;
        EXPECT_EQ(back.Target(), c.target) << c.label;
        wchar_t arguments[128] = L"";
        back.Link()->GetArguments(arguments, 128);
        EXPECT_EQ(arguments, c.arguments) << c.label;
        EXPECT_FALSE(places.Get(2, true, L"NvTest Tray")) << c.label;
        EXPECT_EQ(ReadWinIniLine(L"run"), L"") << c.label;
        DeleteFileW(path.c_str());
    }
}

// The startup_links fixture: a Startup folder whose twin "Startup-" is a host-made directory link to another
// folder (as if to the all-users Startup folder). Nothing is made in, listed from, moved into or out of,
// or deleted through the link; each refusal says why; the linked folder keeps exactly what it held (the
// fixture's cleanup step checks it byte for byte).
TEST(StartupEntries, ATwinFolderThatIsALinkIsNeverUsed) {
    const std::wstring root = nvtest::TestBinFolder().substr(0, 2) + L"\\work\\startup_links";
    const std::wstring folder = root + L"\\Startup";
    ASSERT_TRUE(GetFileAttributesW((folder + L"-").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)
        << "the startup_links fixture is missing";
    ASSERT_TRUE(nvtest::Exists(root + L"\\AllUsers\\Everyone.lnk"));
    const StartupPlace place = FolderPlace(folder);
    ShellLinkScope com;
    ASSERT_TRUE(WriteShortcut(folder + L"\\Mine.lnk", root + L"\\AllUsers\\Everyone.lnk", L"", L"Mine"));
    const std::string mine = nvtest::ReadBytes(folder + L"\\Mine.lnk");

    const std::vector<StartupEntry> listed = ReadPlace(place);
    ASSERT_EQ(listed.size(), 1u) << "nothing of the linked folder is listed as a disabled entry";
    const StartupEntry enabled = listed[0];
    StartupEntry everyone{0, false, L"Everyone.lnk", L"", root + L"\\Startup-\\Everyone.lnk"};
    const struct {
        const char *label;
        std::function<EntryChange()> change;
    } cases[] = {
        {"disable", [&] { return MoveEntry(place, enabled, false); }},
        {"edit unticked",
         [&] {
             return EditEntry(place, enabled, place, {L"Mine.lnk", enabled.command, false});
         }},
        {"add unticked",
         [&] {
             return CreateEntry(place, {L"Fresh", L"C:\\fresh.exe", false});
         }},
        {"enable one of the linked folder", [&] { return MoveEntry(place, everyone, true); }},
        {"edit one of the linked folder",
         [&] {
             return EditEntry(place, everyone, place, {L"x.lnk", L"", true});
         }},
        {"delete one of the linked folder", [&] { return DeleteEntry(place, everyone); }},
        {"move one of the linked folder to a Run key",
         [&] {
             return EditEntry(place, everyone, PlaceOf(2), {L"NvTest Everyone", L"C:\\x.exe", true});
         }},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.change(), EntryChange::TwinIsLink) << c.label;
    EXPECT_EQ(nvtest::ReadBytes(folder + L"\\Mine.lnk"), mine);
    EXPECT_FALSE(nvtest::Exists(root + L"\\AllUsers\\Mine.lnk"));
    EXPECT_FALSE(nvtest::Exists(root + L"\\AllUsers\\Fresh.lnk"));
    DeleteFileW((folder + L"\\Mine.lnk").c_str());
}

// win.ini lines through the profile functions: words move, are deleted and edited whole, never as a part
// of a longer word, and a word already in the other line is never doubled.
TEST(StartupEntries, WinIniWords) {
    WinIniLines ini;
    ini.Set(L"run", L"C:\\a\\one.exe two.exe");
    ini.Set(L"run-", L"xtwo.exe");
    const StartupPlace run = PlaceOf(14), load = PlaceOf(15);
    auto entry = [&](const StartupPlace &place, const std::wstring &command, bool enabled) {
        for (const StartupEntry &e : ReadPlace(place))
            if (e.command == command && e.enabled == enabled) return e;
        ADD_FAILURE() << "no entry";
        return StartupEntry{};
    };
    ASSERT_EQ(MoveEntry(run, entry(run, L"two.exe", true), false), EntryChange::Done);
    EXPECT_EQ(ReadWinIniLine(L"run"), L"C:\\a\\one.exe");
    EXPECT_EQ(ReadWinIniLine(L"run-"), L"xtwo.exe two.exe");
    ASSERT_EQ(MoveEntry(run, entry(run, L"two.exe", false), true), EntryChange::Done);
    EXPECT_EQ(ReadWinIniLine(L"run-"), L"xtwo.exe") << "the longer word stays";
    ini.Set(L"run-", L"xtwo.exe TWO.EXE");
    EXPECT_EQ(MoveEntry(run, entry(run, L"TWO.EXE", false), true), EntryChange::NameTaken);
    EXPECT_EQ(DeleteEntry(run, entry(run, L"TWO.EXE", false)), EntryChange::Done);
    EXPECT_EQ(ReadWinIniLine(L"run-"), L"xtwo.exe");
    EXPECT_EQ(ReadWinIniLine(L"run"), L"C:\\a\\one.exe two.exe") << "deleting a disabled word leaves run alone";

    // Edits: a new word in place, a move to the load line, no blanks inside a word.
    StartupEntry one = entry(run, L"C:\\a\\one.exe", true);
    EXPECT_EQ(EditEntry(run, one, run, {L"one.exe", L"C:\\a\\uno.exe", true}), EntryChange::Done);
    EXPECT_EQ(ReadWinIniLine(L"run"), L"two.exe C:\\a\\uno.exe");
    EXPECT_EQ(EditEntry(run, entry(run, L"two.exe", true), load, {L"two.exe", L"two.exe", false}), EntryChange::Done);
    EXPECT_EQ(ReadWinIniLine(L"load-"), L"two.exe");
    EXPECT_EQ(ReadWinIniLine(L"run"), L"C:\\a\\uno.exe");
    EXPECT_EQ(CreateEntry(load, {L"x", L"C:\\Program Files\\x.exe", true}), EntryChange::Refused);
    EXPECT_EQ(CreateEntry(load, {L"x", L"C:\\x.exe", true}), EntryChange::Done);
    EXPECT_EQ(CreateEntry(load, {L"x", L"c:\\X.EXE", true}), EntryChange::NameTaken);

    // A line of over 10,000 characters loses exactly the one word.
    std::wstring longLine;
    for (int i = 0; i < 1000; ++i)
        longLine += L"prog" + std::to_wstring(i) + L".exe ";
    longLine.pop_back();
    ini.Set(L"load", longLine);
    EXPECT_EQ(DeleteEntry(load, entry(load, L"prog500.exe", true)), EntryChange::Done);
    EXPECT_EQ(ReadWinIniLine(L"load"), IniLineWithout(longLine, L"prog500.exe"));
    EXPECT_EQ(ReadWinIniLine(L"load").size(), longLine.size() - 12);
}

// The web search puts the program's file name, UTF-8 and percent-encoded, under a fixed https address.
TEST(StartupEntries, WebSearchAddress) {
    const struct {
        const char *label;
        std::wstring command, address;
    } rows[] = {
        {"quoted with arguments", L"\"C:\\Program Files\\App\\app.exe\" /x", L"https://duckduckgo.com/?q=app.exe"},
        {"characters of a query", L"C:\\x\\a&b=c#d+e f.exe", L"https://duckduckgo.com/?q=a%26b%3Dc%23d%2Be%20f.exe"},
        {"not ASCII", L"C:\\x\\\u00e9t\u00e9.exe", L"https://duckduckgo.com/?q=%C3%A9t%C3%A9.exe"},
        {"empty", L"", L"https://duckduckgo.com/?q="},
    };
    for (const auto &row : rows)
        EXPECT_EQ(WebSearchAddress(row.command), row.address) << row.label;
}
