// Rule lists of the Junk Files tool in the settings file: the stored form, gaps, long and hostile values,
// tick persistence, defaults, junk folders with their tick section, options and the drive choice.
#include "app/ask.h"
#include "app/paths.h"
#include "app/settings.h"
#include "junkfiles/junk_rules.h"
#include "support/test_support.h"
#include <gtest/gtest.h>

using namespace nv;
using nvtest::ReadBytes;
using nvtest::WriteBytes;
using nvtest::WriteUtf16File;

namespace {

// Each test gets its own program folder named after the test, so the settings files of different
// tests never share a path. TearDown puts back an empty ask hook so that no later test is answered
// by a lambda from this one.
class JunkRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // InitPaths must run before any call to Paths(). The test name is widened one char at a
        // time, which is enough for the identifier characters gtest uses in test names.
        InitPaths(nvtest::MakeProgramFolder(L"rules_" + std::wstring(name.begin(), name.end())));
    }
    // Clearing the hook matters because the restore test installs a lambda that captures a local
    // by reference, and that local is gone once the test returns.
    void TearDown() override { SetAskHook({}); }
    // Writes UTF-16 text, which carries the non-ASCII rows. Tests that need exact bytes use
    // WriteBytes instead.
    static void WriteSettings(const std::wstring &text) { WriteUtf16File(Paths().SettingsFile, text); }
    static std::wstring Value(const wchar_t *section, const wchar_t *key) {
        return ReadSettingText(section, key, L"<none>", 1 << 16);
    }
};

// Flattens a list so a whole section compares in one EXPECT: a ticked "*.tmp" described as "first"
// becomes "+*.tmp|first;".
std::wstring Texts(const std::vector<JunkRule> &rows) {
    std::wstring all;
    for (const JunkRule &row : rows)
        all += (row.ticked ? L"+" : L"-") + row.text + L"|" + row.description + L";";
    return all;
}

} // namespace

// The stored form is a flag character, then the text up to the first '>', then the description.
// Only '1' ticks a row; any other flag reads as unticked and is written back as '0'. A '>' is
// always written, even when the description is empty.
TEST_F(JunkRulesTest, StoredValuesParseAndFormat) {
    struct Row {
        const char *label;
        const wchar_t *stored;
        bool ticked;
        const wchar_t *text, *description, *written;
    } rows[] = {
        {"ticked", L"1*.tmp>Temporary files", true, L"*.tmp", L"Temporary files", L"1*.tmp>Temporary files"},
        {"not ticked", L"0*.bak>Backups", false, L"*.bak", L"Backups", L"0*.bak>Backups"},
        {"any other flag is not ticked", L"x*.log>Logs", false, L"*.log", L"Logs", L"0*.log>Logs"},
        {"first > ends the text", L"1a>b>c", true, L"a", L"b>c", L"1a>b>c"},
        {"no description", L"1*.old", true, L"*.old", L"", L"1*.old>"},
        {"empty text", L"1>only a description", true, L"", L"only a description", L"1>only a description"},
        {"flag alone", L"1", true, L"", L"", L"1>"},
        {"non-ASCII", L"1*.тмп>Временные ✓", true, L"*.тмп", L"Временные ✓", L"1*.тмп>Временные ✓"},
    };
    for (const Row &row : rows) {
        const JunkRule rule = ParseRuleValue(row.stored);
        EXPECT_EQ(rule.ticked, row.ticked) << row.label;
        EXPECT_EQ(rule.text, row.text) << row.label;
        EXPECT_EQ(rule.description, row.description) << row.label;
        EXPECT_EQ(FormatRuleValue(rule), row.written) << row.label;
    }
    // Each '\r' and each '\n' becomes its own space, so "a\r\nb" turns into "a  b" with two
    // spaces. A value therefore can never spill onto a second line of the settings file.
    EXPECT_EQ(FormatRuleValue({true, L"a\r\nb", L"c\nd", false}), L"1a  b>c d") << "one value per line";
}

TEST_F(JunkRulesTest, SectionsLoadUntilTheFirstGapAndSaveWithoutGaps) {
    // The lengths sit around the limits. 1,000 characters is accepted, 1,500 is over the rule
    // limit, and "C:\" plus 999 characters makes 1,002. That passes the general rule limit but
    // fails the 1,000-character junk-folder limit.
    const std::wstring longText(1000, L'x'), longDescription(300, L'd'), tooLong(1500, L'y');
    // Mask keys appear in the order 1, 0, 3. Reading by number gives 0 and then 1, then stops at
    // the missing 2, so key 3 is never read. In the exclusions, key 2 is present but empty, and
    // that also ends the list before key 3.
    WriteSettings(L"[TRASHFILES]\r\n1=0*.bak>second\r\n0=1*.tmp>first\r\n3=1*.lost>after the gap\r\n"
                  L"[EXCLUDEFOLDERS]\r\n0=1" +
                  longText + L">" + longDescription + L"\r\n1=1" + tooLong +
                  L">too long\r\n2=\r\n3=1never>read\r\n"
                  L"[TRASHFOLDERS]\r\n0=1C:\\" +
                  std::wstring(999, L'f') + L">limit\r\n");
    const std::vector<JunkRule> masks = ReadRuleSection(kMaskSection);
    EXPECT_EQ(Texts(masks), L"+*.tmp|first;-*.bak|second;") << "keys are read in number order up to the gap";

    const std::vector<JunkRule> exclusions = ReadRuleSection(kExclusionSection);
    ASSERT_EQ(exclusions.size(), 2u) << "an empty value ends the list";
    EXPECT_EQ(exclusions[0].text, longText) << "a 1,000-character text is read whole";
    EXPECT_EQ(exclusions[0].description, longDescription) << "and so is its description";
    EXPECT_TRUE(RuleUsable(exclusions[0], kRuleTextLimit));
    EXPECT_EQ(exclusions[1].text, tooLong) << "a text beyond the limit is kept as stored";
    EXPECT_FALSE(RuleUsable(exclusions[1], kRuleTextLimit)) << "but takes no part in a scan";
    const std::vector<JunkRule> folders = ReadRuleSection(kJunkFolderSection);
    EXPECT_FALSE(RuleUsable(folders[0], kJunkFolderTextLimit)) << "junk-folder paths have a 1,000-character limit";
    EXPECT_TRUE(RuleUsable(folders[0], kRuleTextLimit));

    // Saving renumbers the rows from 0 with no gaps and removes keys that are no longer used, so
    // the old key 3 disappears.
    WriteRuleSection(kMaskSection, masks);
    EXPECT_EQ(Value(kMaskSection, L"0"), L"1*.tmp>first");
    EXPECT_EQ(Value(kMaskSection, L"1"), L"0*.bak>second");
    EXPECT_EQ(Value(kMaskSection, L"3"), L"<none>") << "the row after the gap disappears when the list is saved";
    // An over-long text is stored unchanged, so it survives a save and reload even though
    // RuleUsable rejects it.
    WriteRuleSection(kExclusionSection, exclusions);
    EXPECT_EQ(ReadRuleSection(kExclusionSection)[1].text, tooLong) << "saving loses nothing";
}

// Each row starts from scratch and expects a row count, never a failure. With duplicate keys the
// first value wins, so keys 0 and 1 give two rows. With duplicate sections only the first is read,
// so the second section's key 1 is never seen. A one-byte ANSI file is read as well.
TEST_F(JunkRulesTest, HostileSettingsFilesGiveListsButNeverFail) {
    struct Row {
        const char *label;
        std::string bytes;
        size_t rows;
    } rows[] = {
        {"no file", "", 0},
        {"binary", std::string("\xFF\xFE\x00\xD8[\x00T\x00", 8) + std::string(3000, '\x01'), 0},
        {"no equals signs", "[TRASHFILES]\r\n0\r\n1\r\n", 0},
        {"duplicate keys: the first counts", "[TRASHFILES]\r\n0=1a>first\r\n0=1b>second\r\n1=1c>\r\n", 2},
        {"duplicate sections: the first counts", "[TRASHFILES]\r\n0=1a>\r\n[TRASHFILES]\r\n1=1b>\r\n", 1},
        {"ANSI file", "[TRASHFILES]\r\n0=1*.tmp>Temp\r\n", 1},
        {"huge value", "[TRASHFILES]\r\n0=1" + std::string(200000, 'z') + ">x\r\n", 1},
    };
    for (const Row &row : rows) {
        // The file is deleted first so the "no file" row really has no file and no earlier row's
        // bytes carry over.
        DeleteFileW(Paths().SettingsFile.c_str());
        if (!row.bytes.empty()) WriteBytes(Paths().SettingsFile, row.bytes);
        EXPECT_EQ(ReadRuleSection(kMaskSection).size(), row.rows) << row.label;
    }
    // The file left behind is the last one written, the huge-value row. Its 200,000-character text
    // comes back whole, well past the buffer size that Value uses.
    EXPECT_EQ(ReadRuleSection(kMaskSection)[0].text.size(), 200000u) << "huge value";
}

// StoreRuleTick replaces only the first character. The '>' inside the description stays as it is,
// and nothing past any buffer length is lost.
TEST_F(JunkRulesTest, ATickChangeRewritesOnlyTheFlag) {
    const std::wstring longValue = L"0*.x>" + std::wstring(2000, L'd');
    WriteSettings(L"[TRASHFILES]\r\n0=0*.tmp>Temporary > files\r\n1=" + longValue + L"\r\n");
    StoreRuleTick(kMaskSection, 0, true);
    EXPECT_EQ(Value(kMaskSection, L"0"), L"1*.tmp>Temporary > files");
    StoreRuleTick(kMaskSection, 0, false);
    EXPECT_EQ(Value(kMaskSection, L"0"), L"0*.tmp>Temporary > files");
    StoreRuleTick(kMaskSection, 1, true);
    // substr(1) drops the old '0' flag, so the expected value is the same 2,005 characters with a
    // '1' in front.
    EXPECT_EQ(Value(kMaskSection, L"1"), L"1" + longValue.substr(1)) << "a long value is not cut";
    // An index with no stored row writes nothing, rather than creating a bare flag.
    StoreRuleTick(kMaskSection, 5, true);
    EXPECT_EQ(Value(kMaskSection, L"5"), L"<none>") << "no stored row, nothing written";
}

TEST_F(JunkRulesTest, RestoreCopiesTheDefaultsAfterYes) {
    // The defaults section has a gap at key 2, so only two rows are copied and its key 3 is
    // ignored. The live list has three rows, so restoring also has to remove its key 2.
    WriteSettings(L"[TRASHFILES]\r\n0=1mine>\r\n1=1also mine>\r\n2=1and this>\r\n"
                  L"[TRASHFILESD]\r\n0=1*.tmp>Temp\r\n1=0*.bak>Backup\r\n3=1*.gap>\r\n");
    std::wstring asked;
    SetAskHook([&](const std::wstring &text, const std::wstring &caption, UINT) {
        asked = caption + L": " + text;
        return IDNO;
    });
    // When the hook answers IDNO, the call returns false and leaves the list untouched. The
    // question uses language entry 86 as the caption and 87 as the text. The check that 87 is
    // non-empty keeps the comparison from passing on two empty strings.
    EXPECT_FALSE(RestoreRuleDefaults(kMaskSection, kMaskDefaults, true));
    EXPECT_EQ(asked, LanguageText(L"FILE", 86) + L": " + LanguageText(L"FILE", 87));
    EXPECT_FALSE(LanguageText(L"FILE", 87).empty());
    EXPECT_EQ(ReadRuleSection(kMaskSection).size(), 3u) << "No changes nothing";

    SetAskHook([](const std::wstring &, const std::wstring &, UINT) { return IDYES; });
    EXPECT_TRUE(RestoreRuleDefaults(kMaskSection, kMaskDefaults, true));
    EXPECT_EQ(Texts(ReadRuleSection(kMaskSection)), L"+*.tmp|Temp;-*.bak|Backup;");
    EXPECT_EQ(Value(kMaskSection, L"2"), L"<none>") << "the old third row is gone";
    EXPECT_EQ(ReadRuleSection(kMaskDefaults).size(), 2u) << "defaults are never written";

    // Passing false means no question is asked, and any call to the hook fails the test. The file
    // has no exclusion defaults section, so restoring leaves the live exclusion list empty.
    SetAskHook([](const std::wstring &, const std::wstring &, UINT) -> int {
        ADD_FAILURE() << "asked";
        return IDNO;
    });
    EXPECT_TRUE(RestoreRuleDefaults(kExclusionSection, kExclusionDefaults, false));
    EXPECT_TRUE(ReadRuleSection(kExclusionSection).empty()) << "missing defaults empty the list";
}

TEST_F(JunkRulesTest, JunkFoldersTakeTheirTicksFromTheTickSection) {
    // Built-in folders come first and the stored folders follow. Ticks come from a separate tick
    // section keyed by position across both groups. With no such section, every row starts
    // unticked.
    WriteSettings(L"[TRASHFOLDERS]\r\n0=1D:\\junk one>mine\r\n1=1D:\\junk two>mine too\r\n");
    const std::vector<JunkRule> builtIn = BuiltInJunkFolders();
    ASSERT_GE(builtIn.size(), 7u) << "Windows Temp, Prefetch and the user's Temp resolve everywhere";
    std::vector<JunkRule> rows = LoadJunkFolders();
    ASSERT_EQ(rows.size(), builtIn.size() + 2);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].builtIn, i < builtIn.size()) << i;
        EXPECT_FALSE(rows[i].ticked) << "no TRASHCHECK section: every row starts unticked, row " << i;
    }
    bool tempFound = false;
    for (const JunkRule &row : builtIn) {
        // The user Temp row is found by its language description (entry 68), not by its path,
        // because the path differs from machine to machine.
        if (row.description != LanguageText(L"FILE", 68)) continue;
        tempFound = true;
        EXPECT_EQ(row.text.back(), L'\\') << "the user's Temp folder keeps its trailing backslash";
    }
    EXPECT_TRUE(tempFound);

    // Ticks the first built-in row and the second stored row. After saving, each stored row's flag
    // in its own section mirrors its tick: "junk one" becomes 0 and "junk two" becomes 1. The tick
    // section gets one key per row position.
    rows[0].ticked = true;
    rows[builtIn.size() + 1].ticked = true;
    SaveJunkFolders(rows);
    EXPECT_EQ(Value(kJunkFolderSection, L"0"), L"0D:\\junk one>mine");
    EXPECT_EQ(Value(kJunkFolderSection, L"1"), L"1D:\\junk two>mine too");
    EXPECT_EQ(Value(kJunkFolderSection, L"2"), L"<none>") << "built-in rows are never stored";
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(Value(kJunkFolderTicks, std::to_wstring(i).c_str()), rows[i].ticked ? L"1" : L"0") << i;
    // Row 1 is the second built-in. After reloading, rows 0 and 1 and the last stored row are
    // ticked, and row 2 is not.
    StoreJunkFolderTick(1, true);
    const std::vector<JunkRule> again = LoadJunkFolders();
    EXPECT_TRUE(again[0].ticked && again[1].ticked && !again[2].ticked && again.back().ticked);
}

// A built-in place that does not resolve here (a TMP that names a missing folder) keeps its row, without a
// path: every later row keeps its position and so its stored tick. With the shipped ticks the Recycle Bin and
// Prefetch must stay unticked.
TEST_F(JunkRulesTest, AnUnresolvedBuiltInFolderKeepsItsPositionAndTheTicksTheirRows) {
    const std::vector<JunkRule> usual = BuiltInJunkFolders();
    wchar_t saved[2048] = L"";
    // TMP is pointed at a missing folder only while the two lists are built. It is restored before
    // any ASSERT can end the test early; a nullptr value removes the variable when it was not set
    // before.
    const DWORD cchSaved = GetEnvironmentVariableW(L"TMP", saved, 2048);
    SetEnvironmentVariableW(L"TMP", L"D:\\no such folder\\temp");
    const std::vector<JunkRule> withoutTemp = BuiltInJunkFolders();
    // With no junk-folder section in this file, the list is built-ins only. The tick section gives
    // keys 0 to 10, one per built-in row, in the shipped pattern.
    WriteSettings(L"[TRASHCHECK]\r\n0=1\r\n1=1\r\n2=0\r\n3=0\r\n4=1\r\n5=1\r\n6=0\r\n7=0\r\n8=0\r\n9=0\r\n10=0\r\n");
    const std::vector<JunkRule> rows = LoadJunkFolders();
    SetEnvironmentVariableW(L"TMP", cchSaved ? saved : nullptr);

    ASSERT_EQ(withoutTemp.size(), usual.size());
    ASSERT_EQ(rows.size(), usual.size());
    for (size_t i = 0; i < usual.size(); ++i) {
        EXPECT_EQ(withoutTemp[i].description, usual[i].description) << i;
        if (usual[i].description == LanguageText(L"FILE", 68)) {
            EXPECT_TRUE(withoutTemp[i].text.empty()) << "the unresolved Temp row has no path";
        } else {
            EXPECT_EQ(withoutTemp[i].text, usual[i].text) << i;
        }
    }
    const std::vector<bool> ticks = {true, true, false, false, true, true, false, false, false, false, false};
    // The bound uses both sizes, so a shorter list reports failed rows instead of reading past its
    // end.
    for (size_t i = 0; i < ticks.size() && i < rows.size(); ++i)
        EXPECT_EQ(rows[i].ticked, ticks[i])
            << "row " << i << ": " << std::string(rows[i].description.begin(), rows[i].description.end());
    // The Recycle Bin is the last built-in row, and its description is a fixed string rather than
    // a language entry.
    EXPECT_EQ(rows.back().description, L"* Recycle Bin");
    EXPECT_FALSE(rows.back().ticked);
}

// A damaged section of a hundred thousand keys is read in one pass, not a search of the section per key, and
// gives every row; repeated keys keep their first value and quoted values lose their quotes, as single reads do.
TEST_F(JunkRulesTest, AHugeSectionLoadsWholeAndTheFirstOfRepeatedKeysCounts) {
    // Key 0 appears twice, first quoted and then unquoted, followed by keys 1 to 99,999. The first
    // value counts, and its quotes are stripped as a single-key read would strip them.
    std::string text = "[TRASHFILES]\r\n0=\"1quoted>q\"\r\n0=1second>\r\n";
    for (int key = 1; key < 100000; ++key)
        text += std::to_string(key) + "=1*." + std::to_string(key) + ">\r\n";
    // A second section after the huge one checks that the section's end is found. Without a key 0,
    // its only key, 1, gives an empty list.
    text += "[EXCLUDEFOLDERS]\r\n1=1gap>\r\n";
    WriteBytes(Paths().SettingsFile, text);
    const std::vector<JunkRule> rows = ReadRuleSection(kMaskSection);
    ASSERT_EQ(rows.size(), 100000u);
    EXPECT_EQ(rows[0].text, L"quoted");
    EXPECT_EQ(rows[99999].text, L"*.99999");
    EXPECT_TRUE(ReadRuleSection(kExclusionSection).empty()) << "no key 0: nothing";
}

TEST_F(JunkRulesTest, OptionsAndDriveChoice) {
    // Remove is read as a number. Confirm is absent and defaults to on. StartMenu=2 does not tick
    // its box, because only 1 does, and the absent CleanDir is off.
    WriteSettings(L"[SFOPTIONS]\r\nRemove=3\r\nFolder=D:\\moved here\r\nLogfiles=1\r\nStartMenu=2\r\n"
                  L"[SCANFILESDRIVES]\r\nC=0\r\nE=1\r\n[UNINSTALLDRIVES]\r\nC=1\r\n");
    JunkFilesOptions options = ReadJunkFilesOptions();
    EXPECT_EQ(options.remove, 3);
    EXPECT_EQ(options.folder, L"D:\\moved here");
    EXPECT_TRUE(options.confirm) << "Confirm defaults to 1 for junk files";
    EXPECT_TRUE(options.logFiles);
    EXPECT_FALSE(options.startMenu) << "only 1 ticks a box";
    EXPECT_FALSE(options.cleanDir);
    // Toggling returns the new state. StartMenu goes from 2 to 1 and returns true; Logfiles goes
    // from 1 to 0, returns false and writes "0".
    EXPECT_TRUE(ToggleJunkOption(L"StartMenu")) << "anything but 1 toggles to 1";
    EXPECT_FALSE(ToggleJunkOption(L"Logfiles"));
    EXPECT_EQ(Value(kJunkOptionSection, L"Logfiles"), L"0");

    // For scan drives, a stored key always wins. Without a key, fixed drives and the system drive
    // are ticked and every other type is not. The uninstaller section has no default tick. The
    // lower-case 'c' still finds C=0, so letters match regardless of case.
    struct Row {
        const char *label;
        const wchar_t *section;
        wchar_t letter;
        UINT type;
        bool system, ticked;
    } rows[] = {
        {"stored 0 beats fixed", kScanDriveSection, L'c', DRIVE_FIXED, true, false},
        {"stored 1 beats removable", kScanDriveSection, L'E', DRIVE_REMOVABLE, false, true},
        {"fixed without key", kScanDriveSection, L'F', DRIVE_FIXED, false, true},
        {"system drive without key", kScanDriveSection, L'G', DRIVE_REMOTE, true, true},
        {"removable without key", kScanDriveSection, L'H', DRIVE_REMOVABLE, false, false},
        {"optical without key", kScanDriveSection, L'I', DRIVE_CDROM, false, false},
        {"network without key", kScanDriveSection, L'J', DRIVE_REMOTE, false, false},
        {"RAM disk without key", kScanDriveSection, L'K', DRIVE_RAMDISK, false, false},
        {"uninstaller: missing key is not ticked", kUninstallDriveSection, L'F', DRIVE_FIXED, true, false},
        {"uninstaller: stored 1", kUninstallDriveSection, L'C', DRIVE_FIXED, true, true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ReadDriveTick(row.section, row.letter, row.type, row.system), row.ticked) << row.label;
    // A lower-case letter is stored under its upper-case key.
    StoreDriveTick(kScanDriveSection, L'h', true);
    EXPECT_EQ(Value(kScanDriveSection, L"H"), L"1") << "keys are upper-case letters";
}

// The defaults shipped beside the program: no gaps, the safe masks ticked, the risky ones not.
TEST_F(JunkRulesTest, ShippedDefaultsAreCarefulAndComplete) {
    // The shipped file is copied over the test's settings file; FALSE lets it overwrite an
    // existing file.
    CopyFileW((nvtest::DistFolder() + L"\\norvane.ini").c_str(), Paths().SettingsFile.c_str(), FALSE);
    // Returns a pointer into the vector passed in, which stays valid because every vector here
    // outlives its checks.
    auto find = [](const std::vector<JunkRule> &rows, const wchar_t *text) -> const JunkRule * {
        for (const JunkRule &row : rows)
            if (row.text == text) return &row;
        return nullptr;
    };
    const std::vector<JunkRule> masks = ReadRuleSection(kMaskDefaults);
    for (const wchar_t *safe : {L"*.tmp", L"thumbs.db"}) {
        ASSERT_TRUE(find(masks, safe));
        EXPECT_TRUE(find(masks, safe)->ticked);
    }
    for (const wchar_t *risky : {L"*.bak", L"*.old", L"*.log", L"*.chk", L"~*.*"}) {
        ASSERT_TRUE(find(masks, risky));
        EXPECT_FALSE(find(masks, risky)->ticked);
    }
    const std::vector<JunkRule> exclusions = ReadRuleSection(kExclusionDefaults);
    for (const wchar_t *kept :
         {L"\\Documents\\", L"\\Desktop\\", L"\\Windows\\Installer\\", L"\\System Volume Information\\"}) {
        ASSERT_TRUE(find(exclusions, kept));
        EXPECT_TRUE(find(exclusions, kept)->ticked);
    }
    // The shipped live sections equal their default sections, so a first run shows exactly the
    // defaults.
    for (const auto &[live, defaults] :
         {std::pair{kMaskSection, kMaskDefaults}, std::pair{kExclusionSection, kExclusionDefaults},
          std::pair{kJunkFolderSection, kJunkFolderDefaults}})
        EXPECT_EQ(Texts(ReadRuleSection(live)), Texts(ReadRuleSection(defaults)))
            << "a first run starts from the defaults";
    // There must be exactly one default tick per folder row, built-in and stored together. With n
    // rows, key n-1 holds a one-character value and key n does not exist.
    const size_t folderRows = BuiltInJunkFolders().size() + ReadRuleSection(kJunkFolderDefaults).size();
    EXPECT_EQ(Value(kJunkFolderTickDefaults, std::to_wstring(folderRows - 1).c_str()).size(), 1u);
    EXPECT_EQ(Value(kJunkFolderTickDefaults, std::to_wstring(folderRows).c_str()), L"<none>");
    EXPECT_EQ(ReadJunkFilesOptions().remove, 1) << "the Recycle Bin";
}
