// The places programs start from: the location table, Startup folders and their twins read with full paths
// (shortcuts show their stored targets, desktop.ini is left out), win.ini lines as whole words, the program
// path of a command, and the version strings of a program file.
#include "startup/startup_locations.h"
#include "support/shortcut_fixture.h"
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
            EXPECT_EQ(l.view, i >= 9 ? static_cast<REGSAM>(KEY_WOW64_32KEY) : static_cast<REGSAM>(KEY_WOW64_64KEY)) << i;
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
    EXPECT_EQ(Texts(ReadWinIniEntries(14, L"run")),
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
