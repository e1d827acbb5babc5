// The settings and language files: accessors, text conversion, encodings and hostile files.
#include "app/paths.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "support/test_support.h"
#include <gtest/gtest.h>
#include <thread>

using namespace nv;
using nvtest::ReadBytes;
using nvtest::WriteBytes;
using nvtest::WriteUtf16File;

namespace {

std::string Ascii(const wchar_t *text) {
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text < 128 ? *text : '?');
    return out;
}

// Each test runs against its own scratch program folder, named after the test, so files written by
// one test never reach another.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        // Widening the name byte by byte is enough here because the test names in this file are
        // plain ASCII identifiers.
        folder_ = nvtest::ScratchFolder(L"settings_" + std::wstring(name.begin(), name.end()));
        CreateDirectoryW((folder_ + L"\\lang").c_str(), nullptr);
        CreateDirectoryW((folder_ + L"\\help").c_str(), nullptr);
        // The lang and help folders are made before InitPaths, because the help path it derives
        // depends on what exists under help.
        InitPaths(folder_);
    }
    // Re-running InitPaths after the write makes paths taken from the language file, such as
    // HelpFile, follow the new content.
    void WriteLanguage(const std::wstring &text) {
        WriteUtf16File(Paths().LanguageFile, text);
        InitPaths(folder_);
    }
    std::wstring folder_;
};

TEST_F(SettingsTest, LanguageTextTurnsEveryTildeIntoOneLineFeed) {
    struct Row {
        const char *label;
        const wchar_t *stored, *expected;
    } rows[] = {
        {"plain", L"Scan", L"Scan"},
        {"one tilde", L"Line one~Line two", L"Line one\nLine two"},
        {"two tildes give an empty line", L"a~~b", L"a\n\nb"},
        {"tilde at the end", L"end~", L"end\n"},
        {"only tildes", L"~~~", L"\n\n\n"},
        {"non-ASCII kept", L"Größe ~ Ærø ✓", L"Größe \n Ærø ✓"},
    };
    // Builds one [FILE] section whose keys are the row indexes, e.g. "1=Line one~Line two", so row
    // i is read back with key i.
    std::wstring file = L"[FILE]\r\n";
    for (size_t i = 0; i < std::size(rows); ++i)
        file += std::to_wstring(i) + L"=" + rows[i].stored + L"\r\n";
    WriteLanguage(file);
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(std::wstring(ReadLanguageText(L"FILE", static_cast<int>(i))), rows[i].expected) << rows[i].label;
    // An absent key and an absent section both give an empty text rather than a null pointer,
    // since the result is wrapped in std::wstring.
    EXPECT_EQ(std::wstring(ReadLanguageText(L"FILE", 999)), L"") << "missing key";
    EXPECT_EQ(std::wstring(ReadLanguageText(L"NOSECTION", 0)), L"") << "missing section";
}

TEST_F(SettingsTest, LanguageTextIsCutAt1023Characters) {
    // Key 1 overflows the limit and key 2 fills it exactly, so together they show the cut is 1023
    // characters plus the terminator.
    WriteLanguage(L"[MAINPAGE]\r\n1=" + std::wstring(1500, L'x') + L"\r\n2=" + std::wstring(1023, L'y') + L"\r\n");
    EXPECT_EQ(std::wstring(ReadLanguageText(L"MAINPAGE", 1)), std::wstring(1023, L'x'));
    EXPECT_EQ(std::wstring(ReadLanguageText(L"MAINPAGE", 2)), std::wstring(1023, L'y'));
}

TEST_F(SettingsTest, EachThreadKeepsItsOwnLanguageText) {
    WriteLanguage(L"[MAINPAGE]\r\n1=first\r\n2=second\r\n");
    // The returned pointer is kept, not copied, to watch whether later reads change the buffer
    // behind it.
    const wchar_t *mine = ReadLanguageText(L"MAINPAGE", 1);
    std::wstring other;
    std::thread([&] { other = ReadLanguageText(L"MAINPAGE", 2); }).join();
    EXPECT_EQ(other, L"second");
    EXPECT_EQ(std::wstring(mine), L"first") << "another thread's read must not overwrite this thread's text";
    // The result is ignored on purpose; only its effect on the buffer that mine points to is
    // checked.
    ReadLanguageText(L"MAINPAGE", 2);
    EXPECT_EQ(std::wstring(mine), L"second") << "the same thread's next read reuses its buffer";
}

TEST_F(SettingsTest, HostileLanguageFilesGiveTextsOrEmptyButNeverFail) {
    struct Row {
        const char *label;
        // The explicit lengths passed to std::string keep the embedded zero bytes, where a plain
        // literal would stop at the first one.
        std::string bytes;
    } rows[] = {
        {"empty", ""},
        {"binary", std::string("\x00\x01\xFF\xFE\x80[\x00]\x00=\x00\n", 14) + std::string(5000, '\xC3')},
        {"truncated UTF-16 (odd byte count)", std::string("\xFF\xFE[\0M\0A\0I\0N\0P\0A\0G\0E\0]\0\r\0\n\0"
                                                          "1\0=\0o\0k\0\r",
                                                          41)},
        {"duplicate sections", "[MAINPAGE]\r\n1=first\r\n[MAINPAGE]\r\n1=second\r\n2=two\r\n"},
        {"no line ends, huge line", "[MAINPAGE]" + std::string(200000, '=')},
    };
    for (const Row &row : rows) {
        WriteBytes(Paths().LanguageFile, row.bytes);
        const std::wstring text = ReadLanguageText(L"MAINPAGE", 1);
        // Content from a damaged file is not pinned down; only the length bound and the absence of
        // a crash are required.
        EXPECT_LE(text.size(), 1023u) << row.label;
        // Paths are derived again from each damaged file, and the help name must still fall back
        // to the bare help folder.
        InitPaths(folder_);
        EXPECT_EQ(Paths().HelpFile, folder_ + L"\\help\\") << row.label << ": no help name, the help folder";
    }
    // The same content as the duplicate-sections row, now checked for its exact value rather than
    // only its length.
    WriteBytes(Paths().LanguageFile, "[MAINPAGE]\r\n1=first\r\n[MAINPAGE]\r\n1=second\r\n2=two\r\n");
    EXPECT_EQ(std::wstring(ReadLanguageText(L"MAINPAGE", 1)), L"first") << "the first of repeated sections counts";
}

// GetPrivateProfileStringW serves as the reference: for every section and key pair,
// ReadLanguageText must match it after tildes become line feeds, covering blanks, quotes,
// comments, repeated keys and sections, and case.
TEST_F(SettingsTest, LanguageTextsReadBySectionEqualTheSingleKeyRead) {
    const std::wstring longQuoted = L"\"" + std::wstring(1030, L'q') + L"\"";
    const std::wstring cutQuoted = L"\"" + std::wstring(1022, L'r') + L"\"";
    WriteLanguage(L"; a comment line\r\n"
                  L"[MAINPAGE]\r\n"
                  L"1=plain\r\n"
                  L"  2  =   spaced value   \r\n"
                  L"3=\"double quoted\"\r\n"
                  L"4='single quoted'\r\n"
                  L"5=\"unmatched\r\n"
                  L"6=\"\"\r\n"
                  L"7=\"\r\n"
                  L"8=\r\n"
                  L"9\r\n"
                  L";10=commented out\r\n"
                  L"11=first~second\r\n"
                  L"11=repeated key\r\n"
                  L"12=a=b=c\r\n"
                  L"13=" +
                  longQuoted +
                  L"\r\n"
                  L"14=" +
                  cutQuoted +
                  L"\r\n"
                  L"Key=Upper\r\n"
                  L"[mainpage]\r\n"
                  L"1=repeated section\r\n"
                  L"15=only in the repeated section\r\n"
                  L"[Menu Text]\r\n"
                  L"1=section name with a blank\r\n");
    // Key 16 appears nowhere, "key" and "KEY" test case folding against Key, and " 1 " tests
    // padding around a name.
    const wchar_t *keys[] = {L"1",  L"2",  L"3",  L"4",  L"5",  L"6",  L"7",   L"8",   L"9",  L"10",
                             L"11", L"12", L"13", L"14", L"15", L"16", L"key", L"KEY", L" 1 "};
    // Section variants differ from the stored names only in case or surrounding blanks; ABSENT
    // should give empty texts for every key.
    for (const wchar_t *section : {L"MAINPAGE", L"MainPage", L" MAINPAGE ", L"Menu Text", L"ABSENT"}) {
        for (const wchar_t *key : keys) {
            // The reference buffer has the same size as ReadLanguageText's buffer, so long values
            // such as key 13 are cut identically on both sides.
            wchar_t expected[kLanguageTextChars] = L"";
            GetPrivateProfileStringW(section, key, L"", expected, kLanguageTextChars, Paths().LanguageFile.c_str());
            for (wchar_t *p = expected; *p; ++p)
                if (*p == L'~') *p = L'\n';
            EXPECT_EQ(std::wstring(ReadLanguageText(section, key)), std::wstring(expected))
                << "section " << Ascii(section) << ", key " << Ascii(key);
        }
    }
}

TEST_F(SettingsTest, EditedLanguageFileIsSeenAtTheNextRead) {
    WriteLanguage(L"[MAINPAGE]\r\n1=before\r\n2=kept\r\n");
    EXPECT_EQ(std::wstring(ReadLanguageText(L"MAINPAGE", 1)), L"before");
    std::wstring workerText;
    // A second thread reads before any edit, so its later reads in the loop show that edits reach
    // a thread that already read the old file.
    std::thread worker([&] { workerText = ReadLanguageText(L"MAINPAGE", 1); });
    worker.join();
    struct Row {
        const char *label;
        std::wstring content; // empty: the file is deleted
        const wchar_t *text1, *text2;
    } rows[] = {
        // The same size, written at once: only the write time tells the files apart.
        {"same size, new text", L"[MAINPAGE]\r\n1=beFORe\r\n2=kept\r\n", L"beFORe", L"kept"},
        {"key removed", L"[MAINPAGE]\r\n2=kept\r\n", L"", L"kept"},
        {"file deleted", L"", L"", L""},
        {"file back", L"[MAINPAGE]\r\n1=back\r\n", L"back", L""},
    };
    for (const Row &row : rows) {
        // Without this pause the first row, the same size written right away, could carry the same
        // write time as the old file.
        Sleep(30); // past the file system's time stamp step
        if (row.content.empty())
            DeleteFileW(Paths().LanguageFile.c_str());
        else
            WriteUtf16File(Paths().LanguageFile, row.content);
        // Key 1 and key 2 are both checked, so a removed key and an unchanged key in the same edit
        // are told apart.
        EXPECT_EQ(std::wstring(ReadLanguageText(L"MAINPAGE", 1)), row.text1) << row.label;
        EXPECT_EQ(std::wstring(ReadLanguageText(L"MAINPAGE", 2)), row.text2) << row.label;
        std::thread([&] { workerText = ReadLanguageText(L"MAINPAGE", 1); }).join();
        EXPECT_EQ(workerText, row.text1) << row.label << ": a worker thread sees the edit too";
    }

    // A file held open without sharing gives empty texts while it is held and its texts afterwards.
    Sleep(30);
    WriteUtf16File(Paths().LanguageFile, L"[TOOLS]\r\n1=Uninstaller\r\n");
    {
        // Share mode 0 makes every other open fail while held is alive, including the read inside
        // ReadLanguageText.
        nv::UniqueFile held(
            CreateFileW(Paths().LanguageFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(std::wstring(ReadLanguageText(L"TOOLS", 1)), L"");
    }
    // After the handle closes, the text is read again, so the empty result from the locked moment
    // was not kept.
    EXPECT_EQ(std::wstring(ReadLanguageText(L"TOOLS", 1)), L"Uninstaller");

    // Another program folder reads its own language file.
    const std::wstring other = nvtest::ScratchFolder(L"settings_other_language");
    CreateDirectoryW((other + L"\\lang").c_str(), nullptr);
    WriteUtf16File(other + L"\\lang\\default.lng", L"[TOOLS]\r\n1=Other\r\n");
    // Pointing the paths at another folder must switch to that folder's language file, and
    // switching back must restore the first one.
    InitPaths(other);
    EXPECT_EQ(std::wstring(ReadLanguageText(L"TOOLS", 1)), L"Other");
    InitPaths(folder_);
    EXPECT_EQ(std::wstring(ReadLanguageText(L"TOOLS", 1)), L"Uninstaller");
}

TEST_F(SettingsTest, HelpFileComesFromTheLanguageFileWithFallback) {
    // Only deutsch.chm is created; english.chm never exists, so the fallback path is returned
    // without checking that the file is there.
    WriteUtf16File(folder_ + L"\\help\\deutsch.chm", L"x");
    struct Row {
        const char *label;
        std::wstring language, expected;
    } rows[] = {
        {"named file exists", L"[LANGUAGE]\r\n3=deutsch.chm\r\n", L"\\help\\deutsch.chm"},
        {"named file missing", L"[LANGUAGE]\r\n3=missing.chm\r\n", L"\\help\\english.chm"},
        // An absent key names the help folder itself, which exists, so no fallback happens.
        {"key absent", L"[LANGUAGE]\r\n0=English\r\n", L"\\help\\"},
    };
    for (const Row &row : rows) {
        WriteLanguage(row.language);
        EXPECT_EQ(Paths().HelpFile, folder_ + row.expected) << row.label;
    }
}

TEST_F(SettingsTest, MissingSettingsFileGivesDefaultsAndFirstWriteMakesAUnicodeFile) {
    // No settings file exists yet in the fresh folder, so both reads must return their given
    // defaults.
    EXPECT_EQ(ReadSettingInt(L"OPTIONS", L"OnTop", 7), 7);
    EXPECT_EQ(ReadSettingText(L"OPTIONS", L"Password", L"dflt", 260), L"dflt");
    WriteSettingText(L"OPTIONS", L"Name", L"Ærø ✓ 日本");
    const std::string bytes = ReadBytes(Paths().SettingsFile);
    ASSERT_GE(bytes.size(), 2u);
    // The byte-order mark lets the non-ASCII name survive the round trip checked on the next line.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << "the settings file is created UTF-16LE with a byte-order mark";
    EXPECT_EQ(ReadSettingText(L"OPTIONS", L"Name", L"", 260), L"Ærø ✓ 日本");
}

TEST_F(SettingsTest, IntegersAndTexts) {
    WriteUtf16File(Paths().SettingsFile, L"[SIZE]\r\nLeft=\r\nTop=-40\r\nRight=abc\r\nBottom=1200\r\n");
    // Right=abc is stored but never read, so its handling is left open; the empty Left is read as
    // absent and gives the default 55.
    EXPECT_EQ(ReadSettingInt(L"SIZE", L"Left", 55), 55) << "empty value counts as absent";
    EXPECT_EQ(ReadSettingInt(L"SIZE", L"Bottom", 0), 1200);
    EXPECT_EQ(ReadSettingInt(L"size", L"bottom", 0), 1200) << "names compare without case";
    WriteSettingInt(L"SIZE", L"Left", -12);
    EXPECT_EQ(ReadSettingText(L"SIZE", L"Left", L"", 260), L"-12");
    WriteSettingText(L"OPTIONS", L"Long", std::wstring(300, L'q').c_str());
    // A buffer of 260 holds 259 characters plus the terminator, so 300 written characters come
    // back as 259.
    EXPECT_EQ(ReadSettingText(L"OPTIONS", L"Long", L"", 260), std::wstring(259, L'q')) << "cut to the buffer";
    // A zero-size buffer must give an empty text, not the default and not an overrun.
    EXPECT_EQ(ReadSettingText(L"OPTIONS", L"Long", L"", 0), L"");
}

TEST_F(SettingsTest, SectionReplacementRewritesOrEmptiesAList) {
    WriteUtf16File(Paths().SettingsFile, L"[TRASHFILES]\r\n0=1*.tmp\r\n1=1*.bak\r\n2=0*.old\r\n[OTHER]\r\nx=1\r\n");
    // Section text is key=value pairs each closed by a zero character: "0=1*.chk" is 8 characters,
    // and 9 keeps its closing zero.
    WriteSettingSection(L"TRASHFILES", std::wstring(L"0=1*.chk\0", 9));
    EXPECT_EQ(ReadSettingText(L"TRASHFILES", L"0", L"", 260), L"1*.chk");
    EXPECT_EQ(ReadSettingText(L"TRASHFILES", L"1", L"gone", 260), L"gone");
    // An empty section text removes every key of that section while leaving [OTHER] as it was.
    WriteSettingSection(L"TRASHFILES", L"");
    EXPECT_EQ(ReadSettingText(L"TRASHFILES", L"0", L"gone", 260), L"gone");
    EXPECT_EQ(ReadSettingText(L"OTHER", L"x", L"", 260), L"1") << "other sections untouched";
}

TEST_F(SettingsTest, ToggleOptionKeepsMenuAndFileTogetherWithTheFileAsTruth) {
    // Each row sets the stored value and a menu check that may disagree with it; the toggle must
    // follow the file, where any nonzero value counts as on, and then write "0" or "1" and set the
    // menu to match.
    struct Row {
        const char *label;
        const wchar_t *stored; // nullptr: key absent
        bool menuChecked;      // the menu may disagree with the file
        const wchar_t *written;
        bool checkedAfter;
    } rows[] = {
        {"absent turns on", nullptr, false, L"1", true},
        {"1 turns off", L"1", true, L"0", false},
        {"2 counts as set", L"2", true, L"0", false},
        {"0 turns on", L"0", false, L"1", true},
        {"file wins over a stale menu", L"1", false, L"0", false},
    };
    HMENU menu = CreatePopupMenu();
    // 30031 is the command id shared by AppendMenuW, CheckMenuItem, ToggleOption and GetMenuState
    // below.
    AppendMenuW(menu, MF_STRING, 30031, L"On top");
    for (const Row &row : rows) {
        WriteUtf16File(Paths().SettingsFile, row.stored ? std::wstring(L"[OPTIONS]\r\nOnTop=") + row.stored + L"\r\n"
                                                        : std::wstring(L"[OPTIONS]\r\n"));
        CheckMenuItem(menu, 30031, MF_BYCOMMAND | (row.menuChecked ? MF_CHECKED : MF_UNCHECKED));
        const bool now = ToggleOption(menu, 30031, L"OnTop");
        EXPECT_EQ(ReadSettingText(L"OPTIONS", L"OnTop", L"", 10), row.written) << row.label;
        EXPECT_EQ(now, row.checkedAfter) << row.label;
        EXPECT_EQ((GetMenuState(menu, 30031, MF_BYCOMMAND) & MF_CHECKED) != 0, row.checkedAfter) << row.label;
    }
    DestroyMenu(menu);
}

TEST_F(SettingsTest, SettingsFileInUseKeepsItsValues) {
    WriteUtf16File(Paths().SettingsFile, L"[OPTIONS]\r\nOnTop=1\r\n");
    {
        // Another program holds the file open without sharing: writes fail, reads give defaults, nothing breaks.
        nv::UniqueFile held(
            CreateFileW(Paths().SettingsFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        // The write fails because the file is locked, and it is not expected to report or throw.
        WriteSettingText(L"OPTIONS", L"OnTop", L"0");
        EXPECT_EQ(ReadSettingInt(L"OPTIONS", L"OnTop", 5), 5);
    }
    // After release the stored 1 is back, showing the failed write of "0" left the file unchanged.
    EXPECT_EQ(ReadSettingInt(L"OPTIONS", L"OnTop", 5), 1);
}

// FormatText fills only the fields it knows from typed arguments, e.g. "%.2d" with 7 gives "07";
// any other field, an argument of the wrong kind or a missing argument leaves the field text as
// written.
TEST(FormatText, FillsKnownFieldsAndKeepsTheRest) {
    struct Row {
        const char *label;
        const wchar_t *format;
        std::vector<FormatArg> args;
        const wchar_t *expected;
    } rows[] = {
        {"uptime", L"%d h %.2d min %.2d s", {5LL, 7LL, 3LL}, L"5 h 07 min 03 s"},
        {"text and number", L"%s: %u rows", {std::wstring(L"Files"), 12LL}, L"Files: 12 rows"},
        {"wide and long forms", L"%ls %lld %I64d", {std::wstring(L"a"), -4LL, 9000000000LL}, L"a -4 9000000000"},
        {"width and flags", L"[%5d][%-4d][%05d][%+d]", {42LL, 7LL, -3LL, 8LL}, L"[   42][7   ][-0003][+8]"},
        {"percent", L"100%% done", {}, L"100% done"},
        {"missing arguments stay literal", L"%d of %d", {1LL}, L"1 of %d"},
        {"wrong kind stays literal", L"%s", {3LL}, L"%s"},
        {"hostile fields stay literal", L"%n%p%x%f%c", {1LL, 2LL}, L"%n%p%x%f%c"},
        {"dangling percent", L"50%", {1LL}, L"50%"},
        {"huge width is bounded", L"%99999999d", {1LL}, nullptr},
    };
    for (const Row &row : rows) {
        // The huge-width row has no expected text, so only its length is bounded; every other row
        // must match exactly.
        const std::wstring out = FormatText(row.format, row.args);
        if (row.expected)
            EXPECT_EQ(out, row.expected) << row.label;
        else
            EXPECT_LT(out.size(), 5000u) << row.label;
    }
}

} // namespace
