// The places programs start from: the location table, Startup folders and their twins read with full paths
// (shortcuts show their stored targets, desktop.ini is left out), win.ini lines as whole words, the program
// path of a command, and the version strings of a program file.
#include "startup/startup_locations.h"
#include "platform/registry.h"
#include "support/shortcut_fixture.h"
#include "support/test_support.h"
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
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
