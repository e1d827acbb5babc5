// The install monitor's baseline and comparison on fixture trees of the sandbox drive S:, the host-made
// links of the junk_links fixture and scratch keys.
#include "app/paths.h"
#include "app/settings.h"
#include "uninstaller/install_monitor.h"
#include "uninstaller/monitor_files.h"
#include "support/registry_fixture.h"
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
#include <algorithm>

using namespace nv;
using namespace nv::uninst;
using nvtest::MakeTree;

namespace {

// The lines of a UTF-16 line file, checked for the format on the way: no byte-order mark, CR LF after
// every line.
std::vector<std::wstring> FileLines(const std::wstring &path) {
    // An unreadable or absent file gives an empty list, so a test that expects no changes passes
    // and one that expects lines fails.
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return {};
    EXPECT_EQ(bytes.size() % 2, 0u) << "UTF-16";
    // Each UTF-16 code unit takes two bytes, copied in the host's byte order into a string of half
    // the byte count.
    std::wstring text(bytes.size() / 2, L'\0');
    if (!bytes.empty()) memcpy(text.data(), bytes.data(), bytes.size());
    if (!text.empty()) {
        EXPECT_NE(text[0], 0xFEFF) << "no byte-order mark";
        // Only the end of the text is checked here; the line breaks inside are left to SplitLines.
        EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == L"\r\n") << "each line ends in CR LF";
    }
    std::vector<std::wstring> lines;
    // SplitLines yields views into text, so each line is copied into its own string before text
    // goes out of scope.
    for (std::wstring_view line : SplitLines(text))
        lines.emplace_back(line);
    return lines;
}

// Empties the root of S: so that the drive baselines hold only what the calling test makes.
void EmptyDriveS() {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(L"S:\\*", &data);
    if (find == INVALID_HANDLE_VALUE) {
        // A drive's root has no "." entry: an empty drive lists nothing.
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND))
            << "drive S: is missing: run through scripts/test.sh";
        return;
    }
    std::vector<std::wstring> names;
    do {
        // wcscmp returns nonzero for a different name, so only entries other than "." and ".." are
        // kept.
        if (wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L"..")) names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // Names are removed only after FindClose, so the listing is not changed while it is being
    // read. Each name goes to both calls because only the names were kept, not whether each is a
    // folder or a file.
    for (const std::wstring &name : names) {
        nvtest::RemoveTree(L"S:\\" + name);
        DeleteFileW((L"S:\\" + name).c_str());
    }
}

// A ticked row by default; the text goes in the second field, and the last two fields stay empty
// and false.
RuleRow Row(const std::wstring &text, bool ticked = true) {
    return {ticked, text, L"", false};
}

class InstallMonitorTest : public ::testing::Test {
protected:
    // Each test gets its own program and data folders named after it, so the baseline files of one
    // test never meet another's.
    void SetUp() override {
        InitPaths(nvtest::MakeProgramFolder(L"monprog_" + nvtest::CurrentTestName()));
        // The trailing backslash matters: Baseline and Changes append file names to this folder
        // directly.
        run_.dataFolder = nvtest::ScratchFolder(L"mondata_" + nvtest::CurrentTestName()) + L"\\";
    }
    std::vector<std::wstring> Baseline(const std::wstring &name) { return FileLines(run_.dataFolder + name); }
    std::vector<std::wstring> Changes(const std::wstring &name) {
        return FileLines(run_.dataFolder + L"Temp\\" + name);
    }
    MonitorRun run_;
};

TEST_F(InstallMonitorTest, BaselineOfDriveFoldersAndKeysInTheirFormats) {
    EmptyDriveS();
    // winsxs, $Recycle.Bin and LCU are made so that their absence from the drive baseline shows
    // they are skipped.
    MakeTree(L"S:", {L"a.txt", L"sub\\b.txt", L"sub\\deeper\\c.txt", L"z.txt", L"winsxs\\w.txt", L"$Recycle.Bin\\r.txt",
                     L"LCU\\l.txt"});
    const std::wstring outside = nvtest::ScratchFolderOfTest(L"monout_");
    MakeTree(outside, {L"one.txt", L"inner\\two.txt"});
    // The program's data folder lies inside a watched folder: neither it nor what it holds is listed.
    const std::wstring withData = nvtest::ScratchFolderOfTest(L"monwithdata_");
    MakeTree(withData, {L"keep.txt"});
    // The data folder now lies inside withData, which is watched below, so the expectation for
    // "Folder - 1" checks that it is left out.
    run_.dataFolder = withData + L"\\data\\";
    CreateDirectoryW(run_.dataFolder.c_str(), nullptr);
    nvtest::ScratchKey key(L"monitor_baseline");
    HKEY k = key.get();
    // Size 4 is one UTF-16 character plus its terminating null. The default value, with the empty
    // name, is set to show that it gets no line.
    RegSetValueExW(k, L"", 0, REG_SZ, reinterpret_cast<const BYTE *>(L"d"), 4);
    RegSetValueExW(k, L"named", 0, REG_SZ, reinterpret_cast<const BYTE *>(L"v"), 4);
    HKEY sub = nullptr;
    RegCreateKeyExW(k, L"Sub\\Deep", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
    // The name ends in "]" so its line "]x]" shows that a value name is written unchanged after
    // the "]" marker.
    RegSetValueExW(sub, L"x]", 0, REG_DWORD, reinterpret_cast<const BYTE *>("\1\0\0\0"), 4);
    RegCloseKey(sub);
    // A Wow6432Node subkey is made so that its absence from the key baseline can be checked.
    RegCreateKeyExW(k, L"Wow6432Node\\Hidden", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
    RegCloseKey(sub);

    MonitorScope scope;
    scope.drives = {L"S:"};
    // The folder given with a trailing backslash still yields paths with a single backslash, as in
    // outside + "\\inner".
    scope.folders = {Row(L"S:\\sub"), Row(outside + L"\\"), Row(withData)};
    scope.keys = {Row(L"HKEY_CURRENT_USER\\" + key.path())};
    // Folder rows are matched to ticked drives by index; only row 0, S:\sub, lies on S:.
    const std::vector<size_t> onDrive = FoldersOnTickedDrives(scope);
    ASSERT_EQ(onDrive, std::vector<size_t>{0}) << "the folder on the ticked drive";
    // With row 0 unticked, the ticked rows take the numbers 0 and 1 in order: outside is "Folder -
    // 0" and withData "Folder - 1".
    scope.folders[0].ticked = false;
    ASSERT_EQ(TakeBaseline(scope, run_), MonitorEnd::Done);

    // Breadth-first: the root's entries a.txt, sub and z.txt come first, then sub's b.txt and
    // deeper, then deeper's c.txt.
    EXPECT_EQ(Baseline(L"Drive - S.pnt"),
              (std::vector<std::wstring>{L"S:\\a.txt", L"S:\\sub", L"S:\\z.txt", L"S:\\sub\\b.txt", L"S:\\sub\\deeper",
                                         L"S:\\sub\\deeper\\c.txt"}))
        << "breadth-first, winsxs, LCU and recycle folders left out (names sorted as Wine lists them)";
    EXPECT_EQ(Baseline(L"Folder - 0.pnt"),
              (std::vector<std::wstring>{outside + L"\\inner", outside + L"\\one.txt", outside + L"\\inner\\two.txt"}));
    EXPECT_EQ(Baseline(L"Folder - 1.pnt"), std::vector<std::wstring>{withData + L"\\keep.txt"});
    const std::wstring p = key.path() + L"\\";
    // Key lines end in a backslash, and value lines are the key path, "]" and the name. The
    // watched key itself has no line, and its lines leave out the root name.
    EXPECT_EQ(Baseline(L"Registry-0.pnt"),
              (std::vector<std::wstring>{p + L"]named", p + L"Sub\\", p + L"Sub\\Deep\\", p + L"Sub\\Deep\\]x]"}))
        << "no default value, nothing of WOW6432Node";
    FILETIME taken{};
    // BaselineTime succeeds while a baseline is stored and fails once DeleteBaseline has removed
    // it.
    EXPECT_TRUE(BaselineTime(run_.dataFolder, taken));
    DeleteBaseline(run_.dataFolder);
    EXPECT_FALSE(BaselineTime(run_.dataFolder, taken));
}

TEST_F(InstallMonitorTest, LinksAreListedNeverWalked) {
    const std::wstring junk = nvtest::LinkFixture(L"monitor_walk") + L"\\junk";
    MonitorScope scope;
    scope.folders = {Row(junk)};
    ASSERT_EQ(TakeBaseline(scope, run_), MonitorEnd::Done);
    const std::vector<std::wstring> lines = Baseline(L"Folder - 0.pnt");
    // The link appears as an entry; any line holding "keep" would show that the walk went through
    // a link into its target.
    EXPECT_NE(std::find(lines.begin(), lines.end(), junk + L"\\tolink"), lines.end()) << "the link's own line";
    for (const std::wstring &line : lines)
        EXPECT_EQ(line.find(L"keep"), std::wstring::npos)
            << "walked through a link: " << std::string(line.begin(), line.end());
    // The count is tested as a bool, so this asserts that it is zero.
    ASSERT_FALSE(CompareWithBaseline(scope, run_).newFiles) << "an unchanged tree with links has nothing new";
}

// A ticked folder that the setup makes must not shift the other folders' baselines.
TEST_F(InstallMonitorTest, FolderMadeBySetupKeepsTheOthersNumbers) {
    const std::wstring root = nvtest::ScratchFolderOfTest(L"monnum_");
    MakeTree(root, {L"docs\\old.txt", L"docs\\older.txt"});
    MonitorScope scope;
    // app does not exist when the baseline is taken. The unticked D: row takes no number, so docs
    // is the second ticked row.
    scope.folders = {Row(root + L"\\app"), Row(L"D:\\not-ticked", false), Row(root + L"\\docs")};
    ASSERT_EQ(TakeBaseline(scope, run_), MonitorEnd::Done);
    // The missing ticked folder gets a ".none" file under number 0, and docs keeps number 1 with a
    // normal baseline.
    EXPECT_TRUE(nvtest::Exists(run_.dataFolder + L"Folder - 0.none"));
    EXPECT_TRUE(nvtest::Exists(run_.dataFolder + L"Folder - 1.pnt"));
    MakeTree(root, {L"app\\bin\\app.exe", L"docs\\new.txt"});
    const CompareResult result = CompareWithBaseline(scope, run_);
    EXPECT_EQ(result.end, MonitorEnd::Done);
    EXPECT_TRUE(result.issues.empty());
    // The setup-made folder and all it holds are reported, parents before children, followed by
    // the new file in docs.
    EXPECT_EQ(Changes(kFileChanges),
              (std::vector<std::wstring>{root + L"\\app", root + L"\\app\\bin", root + L"\\app\\bin\\app.exe",
                                         root + L"\\docs\\new.txt"}));
}

TEST_F(InstallMonitorTest, ComparisonReportsNewFilesFoldersKeysAndValues) {
    EmptyDriveS();
    MakeTree(L"S:", {L"old.txt", L"keep\\k.txt", L"gone.txt"});
    const std::wstring folder = nvtest::ScratchFolderOfTest(L"moncmp_");
    MakeTree(folder, {L"f.txt"});
    nvtest::ScratchKey key(L"monitor_compare");
    RegSetValueExW(key.get(), L"same", 0, REG_SZ, reinterpret_cast<const BYTE *>(L"1"), 4);
    MonitorScope scope;
    scope.drives = {L"S:"};
    scope.folders = {Row(folder)};
    scope.keys = {Row(L"HKEY_CURRENT_USER\\" + key.path())};
    ASSERT_EQ(TakeBaseline(scope, run_), MonitorEnd::Done);

    // One new folder with a file, and one new file in a folder that already existed.
    MakeTree(L"S:", {L"new\\inside.txt", L"keep\\k2.txt"});
    DeleteFileW(L"S:\\gone.txt");
    MakeTree(folder, {L"g.txt"});
    // Only the data of "same" changes, so it must not show in the key changes, which name keys and
    // values but not data.
    RegSetValueExW(key.get(), L"same", 0, REG_SZ, reinterpret_cast<const BYTE *>(L"2"), 4); // data changed only
    RegSetValueExW(key.get(), L"added", 0, REG_SZ, reinterpret_cast<const BYTE *>(L"1"), 4);
    HKEY sub = nullptr;
    RegCreateKeyExW(key.get(), L"Vendor\\Deep", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
    RegSetValueExW(sub, L"x]", 0, REG_SZ, reinterpret_cast<const BYTE *>(L"1"), 4);
    RegCloseKey(sub);

    const CompareResult result = CompareWithBaseline(scope, run_);
    EXPECT_EQ(result.end, MonitorEnd::Done);
    EXPECT_EQ(Changes(kFileChanges),
              (std::vector<std::wstring>{L"S:\\new", L"S:\\keep\\k2.txt", L"S:\\new\\inside.txt", folder + L"\\g.txt"}))
        << "the drive's entries first, a new folder before its file, no line for the deleted file";
    const std::wstring p = L"[HKEY_CURRENT_USER\\" + key.path() + L"\\";
    // Lines in the change file start with "[" and the root name, and a new key's line ends in
    // "\\]". Vendor is reported as a key of its own before its subkey.
    EXPECT_EQ(Changes(kRegistryChanges), (std::vector<std::wstring>{p + L"]added", p + L"Vendor\\]",
                                                                    p + L"Vendor\\Deep\\]", p + L"Vendor\\Deep\\]x]"}));
    // Each count matches the four lines of its change file.
    EXPECT_EQ(result.newFiles, 4u);
    EXPECT_EQ(result.newRegistry, 4u);
    // The baseline stays for a further comparison.
    EXPECT_TRUE(nvtest::Exists(run_.dataFolder + L"Drive - S.pnt"));
}

// The baseline listed in another order, or without the last line feed, still names the unchanged entries.
TEST_F(InstallMonitorTest, ReorderedOrUnterminatedBaselineFindsUnchangedEntries) {
    const std::wstring folder = nvtest::ScratchFolderOfTest(L"monorder_");
    MakeTree(folder, {L"a.txt", L"b.txt", L"c\\d.txt", L"e.txt"});
    MonitorScope scope;
    scope.folders = {Row(folder)};
    ASSERT_EQ(TakeBaseline(scope, run_), MonitorEnd::Done);
    const std::wstring file = run_.dataFolder + L"Folder - 0.pnt";
    std::vector<std::wstring> lines = Baseline(L"Folder - 0.pnt");
    // Five lines: a.txt, b.txt, e.txt, the folder c, and c\d.txt.
    ASSERT_EQ(lines.size(), 5u);
    struct Case {
        const char *label;
        std::wstring text;
    };
    std::wstring reversed, unterminated;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        reversed += *it + L"\r\n";
    for (const std::wstring &line : lines)
        unterminated += line + L"\r\n";
    // Drops the final CR LF so that the last line is unterminated.
    unterminated.resize(unterminated.size() - 2);
    for (const Case &c : {Case{"reversed", reversed}, Case{"no line end after the last line", unterminated}}) {
        // The baseline is overwritten before each comparison of the unchanged tree, so any new
        // entry could come only from misreading the file.
        nvtest::WriteBytes(file, nvtest::Utf16Bytes(c.text));
        const CompareResult result = CompareWithBaseline(scope, run_);
        EXPECT_EQ(result.newFiles, 0u) << c.label;
        EXPECT_TRUE(Changes(kFileChanges).empty()) << c.label;
    }
}

TEST_F(InstallMonitorTest, BadBaselinesAreNamedAndAddNothing) {
    const std::wstring folder = nvtest::ScratchFolderOfTest(L"monbad_");
    MakeTree(folder, {L"a.txt", L"b.txt"});
    MonitorScope scope;
    scope.folders = {Row(folder)};
    // Q: has a baseline file but no drive, so every case first reports it as RootGone, ahead of
    // the folder's issue.
    scope.drives = {L"Q:"}; // no such drive in the test prefix
    nvtest::WriteBytes(run_.dataFolder + DriveBaselineName(L'Q'), nvtest::Utf16Bytes(L"Q:\\old.txt\r\n"));
    const std::wstring file = run_.dataFolder + FolderBaselineName(0);
    struct Case {
        const char *label;
        std::string bytes;
        bool present;
        RootProblem problem;
    };
    // Each case leaves the tree unchanged and varies only the folder's baseline file; "missing"
    // writes no file at all.
    const Case cases[] = {
        {"missing", "", false, RootProblem::MissingBaseline},
        {"from another folder", nvtest::Utf16Bytes(L"C:\\elsewhere\\a.txt\r\n"), true, RootProblem::BadBaseline},
        {"not UTF-16 (odd length)", "abc", true, RootProblem::BadBaseline},
        {"hostile text", nvtest::Utf16Bytes(folder + L"\r\n..\\..\\x\r\n"), true, RootProblem::BadBaseline},
    };
    for (const Case &c : cases) {
        DeleteFileW(file.c_str());
        if (c.present) nvtest::WriteBytes(file, c.bytes);
        const CompareResult result = CompareWithBaseline(scope, run_);
        // Exactly two issues every time: the drive first, then the folder, named by its root.
        ASSERT_EQ(result.issues.size(), 2u) << c.label;
        EXPECT_EQ(result.issues[0].problem, RootProblem::RootGone) << "the vanished drive";
        EXPECT_EQ(result.issues[1].problem, c.problem) << c.label;
        EXPECT_EQ(result.issues[1].root, folder) << c.label;
        // A baseline named as bad adds none of the folder's entries to the change file.
        EXPECT_TRUE(Changes(kFileChanges).empty()) << c.label;
    }
}

TEST_F(InstallMonitorTest, StoppedBaselineAndComparisonLeaveNothing) {
    const std::wstring folder = nvtest::ScratchFolderOfTest(L"monstop_");
    MakeTree(folder, {L"a.txt", L"b\\c.txt"});
    MonitorScope scope;
    scope.folders = {Row(folder)};
    ASSERT_EQ(TakeBaseline(scope, run_), MonitorEnd::Done);
    // A callback that always asks to stop ends the comparison at once, and no Temp folder is left
    // behind.
    run_.stopRequested = [] { return true; };
    EXPECT_EQ(CompareWithBaseline(scope, run_).end, MonitorEnd::Stopped);
    EXPECT_FALSE(nvtest::Exists(run_.dataFolder + L"Temp")) << "a stopped comparison leaves no work folder";
    // Stopping a new baseline also deletes the baseline that the first call took.
    EXPECT_EQ(TakeBaseline(scope, run_), MonitorEnd::Stopped);
    FILETIME taken{};
    EXPECT_FALSE(BaselineTime(run_.dataFolder, taken)) << "a stopped baseline is deleted";
    run_.stopRequested = {};
    // With the callback cleared, the comparison runs but finds no baseline, because the stopped
    // one was deleted.
    EXPECT_EQ(CompareWithBaseline(scope, run_).end, MonitorEnd::NoBaseline);
}

TEST(LineDiffTest, AddedLinesOfTheNewerFile) {
    struct Case {
        const char *label;
        std::string older, current, added;
    };
    // Lines are matched one copy against one copy and in any order, LF and CR LF ends compare
    // alike, and each output line ends in CR LF. An empty older file makes every line added.
    const Case cases[] = {
        {"line added", "[windows]\r\nload=\r\n", "[windows]\r\nload=\r\nrun=app.exe\r\n", "run=app.exe\r\n"},
        {"line changed: its new form", "a\r\nrun=\r\n", "a\r\nrun=x.exe\r\n", "run=x.exe\r\n"},
        {"line removed: nothing", "a\r\nb\r\n", "a\r\n", ""},
        {"lines reordered: nothing", "a\r\nb\r\nc\r\n", "c\r\na\r\nb\r\n", ""},
        {"last line without line end counts", "a\r\n", "a\r\nb", "b\r\n"},
        {"a second copy of a line is added", "a\r\n", "a\r\na\r\n", "a\r\n"},
        {"LF line ends compare like CR LF", "a\r\nb\r\n", "a\nb\n", ""},
        {"no older copy: every line", "", "x\r\n", "x\r\n"},
    };
    const std::wstring folder = nvtest::ScratchFolder(L"linediff");
    for (const Case &c : cases) {
        nvtest::WriteBytes(folder + L"\\old", c.older);
        nvtest::WriteBytes(folder + L"\\new", c.current);
        ASSERT_TRUE(LineDiff(folder + L"\\old", folder + L"\\new", folder + L"\\out")) << c.label;
        EXPECT_EQ(nvtest::ReadBytes(folder + L"\\out"), c.added) << c.label;
    }
}

TEST(MonitorScopeTest, KeyTextsAndScopeChanges) {
    struct Case {
        const char *label;
        std::wstring text;
        bool known;
        std::wstring path;
    };
    // Only full root names are known, and case matters. The path keeps a single trailing backslash
    // and is empty for a whole root.
    const Case cases[] = {
        {"root and path", L"HKEY_LOCAL_MACHINE\\SOFTWARE", true, L"SOFTWARE\\"},
        {"trailing backslash kept once", L"HKEY_CURRENT_USER\\Software\\", true, L"Software\\"},
        {"whole root", L"HKEY_CURRENT_USER", true, L""},
        {"short root names are not the lists'", L"HKCU\\Software", false, L""},
        {"case matters", L"hkey_current_user\\Software", false, L""},
        {"no root", L"Software\\x", false, L""},
    };
    for (const Case &c : cases) {
        HKEY root = nullptr;
        std::wstring name, path;
        EXPECT_EQ(SplitMonitorKey(c.text, root, name, path), c.known) << c.label;
        if (c.known) {
            EXPECT_EQ(path, c.path) << c.label;
        }
    }
    MonitorScope a;
    a.drives = {L"C:"};
    a.folders = {Row(L"C:\\x"), Row(L"C:\\y", false)};
    MonitorScope b = a;
    b.folders.push_back(Row(L"C:\\z", false));
    // Adding an unticked row leaves the watched scope the same; ticking a row or choosing system
    // files changes it.
    EXPECT_TRUE(SameWatchedScope(a, b)) << "an unticked row added watches nothing more";
    b.folders[1].ticked = true;
    EXPECT_FALSE(SameWatchedScope(a, b)) << "a tick given";
    b = a;
    b.systemFiles = true;
    EXPECT_FALSE(SameWatchedScope(a, b)) << "start-up files chosen";
}

} // namespace
