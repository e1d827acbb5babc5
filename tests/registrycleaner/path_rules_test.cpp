// The string rules of the registry checks: which strings name a file, how they are cut, and when the file
// is truly gone, on real files of the sandbox drive and of the Windows folder.
#include "app/path_rules.h"
#include "support/test_support.h"
#include <gtest/gtest.h>

using namespace nv;

namespace {

TEST(HasSingleDriveColon, Cases) {
    struct Row {
        const wchar_t *text;
        bool expected;
    } rows[] = {
        {L"C:\\x", true},     {L"C:\\x:y", false}, {L"C:x", false},         {L"x", false},
        {L"http://a", false}, {L"", false},        {L"\\\\?\\C:\\x", true}, {L"a:b C:\\x", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(HasSingleDriveColon(row.text), row.expected) << testing::PrintToString(std::wstring(row.text));
}

// ExtractFilePath cuts the text in place and returns whether it names a file at all. Each row is
// one step of the rule. For the comma rows, in "C:\\a\\b.d,x" the comma stands at index 8 and the
// text is refused. In "C:\\ab\\c.d,x" it stands at index 9, and the text is cut to "C:\\ab\\c.d".
// Known extensions (.exe, .dll, .ocx, .mui, .ini) end the cut at the first one found. A star cuts
// back to its folder.
TEST(ExtractFilePath, EveryStepOfTheRule) {
    struct Row {
        const char *label;
        const wchar_t *text;
        bool candidate;
        // Null in the rows the rule refuses; it is never read for them.
        const wchar_t *cut; // what is left when it is a candidate
    } rows[] = {
        {"plain program", L"C:\\x\\app.exe", true, L"C:\\x\\app.exe"},
        {"program with arguments", L"C:\\x\\app.exe /s", true, L"C:\\x\\app.exe"},
        {"quoted with arguments", L"\"C:\\Program Files\\a.exe\" -x", true, L"C:\\Program Files\\a.exe"},
        {"quote never closed", L"\"C:\\x\\a.exe -x", false, nullptr},
        {"rundll32 and entry", L"rundll32 C:\\Windows\\x.dll,Entry", true, L"C:\\Windows\\x.dll"},
        {"RUNDLL32 in capitals", L"RUNDLL32 C:\\Windows\\x.dll,Entry", true, L"C:\\Windows\\x.dll"},
        {"resource after comma", L"C:\\Windows\\System32\\shell32.dll,-154", true,
         L"C:\\Windows\\System32\\shell32.dll"},
        {"comma at index 0", L",C:\\x\\a.exe", false, nullptr},
        {"comma at index 8", L"C:\\a\\b.d,x", false, nullptr},
        {"comma at index 9", L"C:\\ab\\c.d,x", true, L"C:\\ab\\c.d"},
        {"at sign and resource", L"@C:\\x\\res.dll,-12", true, L"C:\\x\\res.dll"},
        {"mui with index", L"C:\\x\\app.exe.mui[5]", true, L"C:\\x\\app.exe.mui"},
        {"mui then separator", L"C:\\x\\a.mui b.txt", true, L"C:\\x\\a.mui"},
        {"exe then dot", L"C:\\x\\app.exe.FriendlyAppName", true, L"C:\\x\\app.exe"},
        {"dll then dot", L"C:\\x\\a.dll.ApplicationCompany", true, L"C:\\x\\a.dll"},
        {"exe then backslash", L"C:\\x.exe\\y", true, L"C:\\x.exe"},
        {"only the first exe counts", L"C:\\a.exeb\\c.exe d", true, L"C:\\a.exeb\\c.exe d"},
        {"semicolon without extension", L"C:\\x\\y.txt;C:\\z", true, L"C:\\x\\y.txt"},
        {"slash without extension", L"C:\\x\\y.txt/abc", false, nullptr},
        {"file url", L"file://C:\\x\\page.htm", true, L"C:\\x\\page.htm"},
        {"short file url keeps its slashes", L"file://C:\\x", false, nullptr},
        {"star", L"C:\\x\\*.tmp", true, L"C:\\x\\"},
        {"pipe", L"C:\\x\\a.ocx|foo", true, L"C:\\x\\a.ocx"},
        {"ocx then blank", L"C:\\x\\a.ocx -x", true, L"C:\\x\\a.ocx"},
        {"sys inside a longer name", L"C:\\x\\a.system", true, L"C:\\x\\a.system"},
        {"ocx preferred over sys", L"C:\\x\\a.sys\\b.ocx y", true, L"C:\\x\\a.sys\\b.ocx"},
        {"ini then semicolon", L"C:\\x\\a.ini;b", true, L"C:\\x\\a.ini"},
        {"exe found before dll", L"C:\\a.dll\\b.exe c", true, L"C:\\a.dll\\b.exe"},
    };
    for (const Row &row : rows) {
        std::wstring text = row.text;
        const bool candidate = ExtractFilePath(text);
        EXPECT_EQ(candidate, row.candidate) << row.label;
        // The cut is compared only when both the row and the call say candidate, so a null cut is
        // never turned into a string, and a wrong verdict fails once rather than twice.
        if (row.candidate && candidate) {
            EXPECT_EQ(text, row.cut) << row.label;
        }
    }
}

// Each exclusion is a tick flag and a text. A ticked text matches anywhere in the path in any case
// ("\\acme\\" against "\\ACME\\"), and the path is then no candidate. An unticked one is ignored.
TEST(ExtractFilePath, FileExclusionsAreSubstringsInAnyCase) {
    const ExclusionSet exclusions({{true, L"\\acme\\"}, {false, L"\\other\\"}});
    std::wstring excluded = L"C:\\Program Files\\ACME\\a.exe";
    EXPECT_FALSE(ExtractFilePath(excluded, exclusions));
    std::wstring unticked = L"C:\\Other\\a.exe";
    EXPECT_TRUE(ExtractFilePath(unticked, exclusions)) << "an unticked exclusion does not apply";
}

// Files made for the path tests in the sandbox drive and, where a system folder form is tested, in the test
// prefix's system folders.
class PathFiles : public ::testing::Test {
protected:
    // The folder and file names carry a comma, ".exe " followed by a blank, a long name and
    // "Program Files", which ProbePath and IsReferenceMissing must see past. Each parent folder is
    // listed before its child so that CreateDirectoryW can make it.
    void SetUp() override {
        root_ = nvtest::ScratchFolder(L"regpaths");
        for (const wchar_t *folder :
             {L"\\Apps", L"\\Acme, Inc", L"\\Acme, Inc\\App", L"\\My.exe Tools", L"\\A folder with a long name",
              L"\\Tools", L"\\Program Files", L"\\Program Files\\HApp"})
            CreateDirectoryW((root_ + folder).c_str(), nullptr);
        for (const wchar_t *file :
             {L"\\Apps\\a.txt", L"\\here.exe", L"\\Acme, Inc\\App\\app.exe", L"\\My.exe Tools\\t.exe",
              L"\\A folder with a long name\\long file name.dll", L"\\Tools\\sync.cmd", L"\\Tools\\run.bat",
              L"\\Tools\\script.vbs", L"\\Tools\\tool.ps1", L"\\Program Files\\HApp\\app.exe"})
            nvtest::WriteBytes(root_ + file, "x");
        // The file exists only in the WOW64 system folder, so its System32 form can be present
        // only through that folder.
        wchar_t wow64[MAX_PATH] = {};
        GetSystemWow64DirectoryW(wow64, MAX_PATH);
        only32_ = std::wstring(wow64) + L"\\norvane_only32.txt";
        nvtest::WriteBytes(only32_, "x");
    }
    // only32_ lies outside root_, so removing the tree would not delete it.
    void TearDown() override {
        DeleteFileW(only32_.c_str());
        nvtest::RemoveTree(root_);
    }
    std::wstring root_, only32_;
};

// Turns a state into a word so that a failed EXPECT_STREQ prints which verdict came back. Any
// value other than the two named ones prints "unknown".
const char *Name(PathState state) {
    return state == PathState::Present ? "present" : state == PathState::Missing ? "missing" : "unknown";
}

TEST_F(PathFiles, ProbePathJudgesOnlyLocalFixedVolumes) {
    // The Present and Missing rows rely on the scratch folder being on D:, a fixed drive.
    ASSERT_EQ(GetDriveTypeW(L"D:\\"), static_cast<UINT>(DRIVE_FIXED)) << "the sandbox drive";
    // The 8.3 form of the long folder and file name, probed as its own row; the test stops if the
    // volume gives no short name.
    wchar_t shortName[MAX_PATH] = {};
    ASSERT_GT(
        GetShortPathNameW((root_ + L"\\A folder with a long name\\long file name.dll").c_str(), shortName, MAX_PATH),
        0u);
    std::wstring manyVariables;
    // Two hundred copies of %SystemRoot% expand past what ProbePath accepts, and it answers
    // Unknown rather than Missing.
    for (int i = 0; i < 200; ++i)
        manyVariables += L"%SystemRoot%";
    struct Row {
        const char *label;
        std::wstring path;
        PathState expected;
    } rows[] = {
        {"existing file", root_ + L"\\here.exe", PathState::Present},
        {"missing file", root_ + L"\\gone.exe", PathState::Missing},
        {"missing folder on the way", root_ + L"\\no\\such\\gone.exe", PathState::Missing},
        {"environment variable", L"%SystemRoot%\\notepad.exe", PathState::Present},
        {"environment variable, missing", L"%SystemRoot%\\norvane_gone.exe", PathState::Missing},
        {"undefined variable", L"%NORVANE_UNDEFINED%\\x.exe", PathState::Unknown},
        {"expansion too long", manyVariables + L"\\x.exe", PathState::Unknown},
        {"(x86) form of a 64-bit path", root_ + L"\\Apps (x86)\\a.txt", PathState::Present},
        {"32-bit system folder only", L"%SystemRoot%\\System32\\norvane_only32.txt", PathState::Present},
        {"Sysnative", L"%SystemRoot%\\Sysnative\\kernel32.dll", PathState::Present},
        {"Sysnative, missing", L"%SystemRoot%\\Sysnative\\norvane_gone.dll", PathState::Missing},
        {"8.3 short name", shortName, PathState::Present},
        {"long-path prefix", L"\\\\?\\" + root_ + L"\\here.exe", PathState::Present},
        {"long-path prefix, missing", L"\\\\?\\" + root_ + L"\\gone.exe", PathState::Missing},
        {"long-path UNC", L"\\\\?\\UNC\\server\\share\\x.exe", PathState::Unknown},
        {"UNC path", L"\\\\server\\share\\x.exe", PathState::Unknown},
        {"absent drive letter", L"Q:\\x.exe", PathState::Unknown},
        {"optical drive without disc", L"X:\\x.exe", PathState::Unknown},
        {"network drive", L"Y:\\gone.exe", PathState::Unknown},
        {"relative path", L"x\\gone.exe", PathState::Unknown},
        {"empty", L"", PathState::Unknown},
    };
    for (const Row &row : rows)
        EXPECT_STREQ(Name(ProbePath(row.path)), Name(row.expected)) << row.label;
    // IsPathMissing is true only for a Missing verdict. The network path gives Unknown, so it is
    // not missing even though no such file exists.
    EXPECT_TRUE(IsPathMissing(root_ + L"\\gone.exe"));
    EXPECT_FALSE(IsPathMissing(L"Y:\\gone.exe")) << "only a missing path on a fixed volume is missing";
}

// With the drive exclusion off a scan also judges removable and network volumes, but only those that answer.
TEST_F(PathFiles, AScanMayJudgeNetworkVolumesThatAnswer) {
    // The rows need Y: to be a network drive; another drive type would change every verdict.
    ASSERT_EQ(GetDriveTypeW(L"Y:\\"), static_cast<UINT>(DRIVE_REMOTE)) << "the test prefix's network drive";
    // A real file on the network drive, so the Answering probe can report Present as well as
    // Missing.
    nvtest::WriteBytes(L"Y:\\norvane_here.exe", "MZ");
    struct Row {
        const char *label;
        std::wstring path;
        PathState fixedOnly, answering;
    } rows[] = {
        {"network drive, gone", L"Y:\\norvane_gone.exe", PathState::Unknown, PathState::Missing},
        {"network drive, there", L"Y:\\norvane_here.exe", PathState::Unknown, PathState::Present},
        {"network drive, long-path form", L"\\\\?\\Y:\\norvane_gone.exe", PathState::Unknown, PathState::Missing},
        {"optical drive without disc", L"X:\\gone.exe", PathState::Unknown, PathState::Unknown},
        {"absent drive letter", L"Q:\\gone.exe", PathState::Unknown, PathState::Unknown},
        {"share that does not answer", L"\\\\norvane-nowhere\\share\\gone.exe", PathState::Unknown, PathState::Unknown},
        {"long-path UNC", L"\\\\?\\UNC\\norvane-nowhere\\share\\gone.exe", PathState::Unknown, PathState::Unknown},
        {"fixed drive, gone", root_ + L"\\gone.exe", PathState::Missing, PathState::Missing},
    };
    // A default cache judges fixed volumes only. One built with JudgedVolumes::Answering also
    // judges network volumes that reply, while drives without media, absent letters and
    // unreachable shares stay Unknown.
    PathProbeCache fixedOnly, answering(JudgedVolumes::Answering);
    for (const Row &row : rows) {
        EXPECT_STREQ(Name(fixedOnly.Probe(row.path)), Name(row.fixedOnly)) << row.label;
        EXPECT_STREQ(Name(answering.Probe(row.path)), Name(row.answering)) << row.label;
    }
    // Without a cache IsReferenceMissing judges fixed volumes only. Passing the Answering cache
    // turns the same gone network file into missing.
    EXPECT_FALSE(IsReferenceMissing(L"Y:\\norvane_gone.exe", L"Y:\\norvane_gone.exe")) << "fixed volumes by default";
    EXPECT_TRUE(IsReferenceMissing(L"Y:\\norvane_gone.exe", L"Y:\\norvane_gone.exe", &answering));
    // The file on Y: is outside root_ and TearDown does not remove it.
    DeleteFileW(L"Y:\\norvane_here.exe");
}

// IsReferenceMissing gets both the original text and its cut. Where the cut keeps arguments, as
// "sync.cmd --silent", the part before them decides. A gone file under "Program Files (x86)" is
// missing even though the blank splits the first word. A present one is found through the (x86)
// form of "Program Files\\HApp".
TEST_F(PathFiles, ReferenceIsResolvedAsTheSystemResolvesACommandLine) {
    struct Row {
        const char *label;
        std::wstring text;
        bool missing;
    } rows[] = {
        {"comma inside a folder name", root_ + L"\\Acme, Inc\\App\\app.exe", false},
        {"program name with .exe and a blank", root_ + L"\\My.exe Tools\\t.exe", false},
        {"unquoted program with arguments", root_ + L"\\here.exe /x /y", false},
        {"quoted program with arguments", L"\"" + root_ + L"\\here.exe\" -x", false},
        {"truly gone", root_ + L"\\gone.exe /x", true},
        {"truly gone, quoted", L"\"" + root_ + L"\\gone.exe\" -x", true},
        // Programs of no extension the cut knows: the cut keeps the arguments, the part before them counts.
        {"cmd with an argument", root_ + L"\\Tools\\sync.cmd --silent", false},
        {"a program named without its .exe", root_ + L"\\here", false},
        {"a program named without its .exe, quoted", L"\"" + root_ + L"\\here\"", false},
        {"bat with a placeholder", root_ + L"\\Tools\\run.bat %1", false},
        {"vbs with an argument", root_ + L"\\Tools\\script.vbs arg", false},
        {"ps1 with arguments", root_ + L"\\Tools\\tool.ps1 -NoLogo -File x", false},
        {"quoted cmd with an argument", L"\"" + root_ + L"\\Tools\\sync.cmd\" /q", false},
        {"program under a folder with a blank, unquoted with an argument",
         root_ + L"\\Program Files\\HApp\\app.exe -nosplash", false},
        {"gone script with an argument", root_ + L"\\Tools\\gone.cmd --silent", true},
        // A folder that holds the first word of the path ("Program Files") is no program.
        {"gone under (x86), quoted with a placeholder", L"\"" + root_ + L"\\Program Files (x86)\\Gone\\app.exe\" %1",
         true},
        {"gone under (x86), unquoted with an argument", root_ + L"\\Program Files (x86)\\Gone\\app.exe /s", true},
        {"gone under (x86), unquoted", root_ + L"\\Program Files (x86)\\Gone\\app.exe", true},
        {"gone under (x86), icon index", root_ + L"\\Program Files (x86)\\Gone\\app.exe,0", true},
        {"gone under (x86), quoted with an icon index", L"\"" + root_ + L"\\Program Files (x86)\\Gone\\app.exe\",0",
         true},
        {"gone under (x86), cached program name", root_ + L"\\Program Files (x86)\\Gone\\app.exe.FriendlyAppName",
         true},
        {"gone script under a folder with a blank", root_ + L"\\Program Files\\Gone\\run.cmd x", true},
        {"present under (x86), quoted with a placeholder", L"\"" + root_ + L"\\Program Files (x86)\\HApp\\app.exe\" %1",
         false},
    };
    for (const Row &row : rows) {
        std::wstring cut = row.text;
        // Every row must first pass the cut. The test stops on one that does not, since
        // IsReferenceMissing is only ever handed a candidate and its cut.
        ASSERT_TRUE(ExtractFilePath(cut)) << row.label;
        EXPECT_EQ(IsReferenceMissing(row.text, cut), row.missing)
            << row.label << ": cut to " << testing::PrintToString(cut);
    }
}

} // namespace
