// Removal with undo against the real registry and Registry Editor: every undo entry restores what was
// removed byte for byte, nothing is removed unless its entry was written, and undo sets never share or
// overwrite files.
#include "app/paths.h"
#include "app/settings.h"
#include "platform/launch.h"
#include "platform/registry.h"
#include "registrycleaner/registry_fix.h"
#include "app/registry_undo.h"
#include "app/undo_store.h"
#include "registrycleaner/registry_scan.h"
#include "support/registry_fixture.h"
#include "support/test_support.h"
#include <gtest/gtest.h>
#include <regex>

using namespace nv;

namespace {

// Returns the bare names in folder that match mask, with "." and ".." dropped, and returns an
// empty list when the search finds nothing or the folder does not exist. Callers append each name
// straight onto an undo set's folder, so that folder must already end in a backslash.
std::vector<std::wstring> Entries(const std::wstring &folder, const wchar_t *mask = L"*") {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((folder + L"\\" + mask).c_str(), &data));
    if (!find) return names;
    do {
        const std::wstring name = data.cFileName;
        // A "*" search also reports "." and "..". Dropping them means the counts and list
        // comparisons below see only real files and folders.
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find.get(), &data));
    return names;
}

// Imports every undo entry of the set with Registry Editor, as a restore does.
void ImportSet(const UndoSet &set) {
    // An empty folder would make Entries search "\*.reg", which is the root of the current drive,
    // so the restore would run files that are not part of the set.
    ASSERT_FALSE(set.folder.empty());
    // Runs Registry Editor once per entry file, in the order the directory search returns them,
    // with its silent switch. Each import must exit with 0, and the file's name is attached to any
    // failure.
    for (const std::wstring &file : Entries(set.folder, L"*.reg"))
        EXPECT_EQ(nvtest::RunRegistryEditor(L"/s " + QuoteArgument(set.folder + file)), 0u) << file.c_str();
}

// Gives each test its own program folder and its own scratch key, both named after the test. Undo
// folders and registry data therefore never carry over from one test to another.
class RegistryUndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Test names are C++ identifiers and so plain ASCII. That is why copying each char into a
        // wchar_t gives the right wide name.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::wstring wide(name.begin(), name.end());
        program_ = nvtest::MakeProgramFolder(L"undo_" + wide);
        // Every later call to Paths() in a test, including the undo folder, is resolved after this
        // call, against this test's program folder.
        InitPaths(program_);
        key_ = std::make_unique<nvtest::ScratchKey>(L"Undo" + wide);
        // The scratch key always holds something, so pruning stops at it.
        WriteRegText(key_->get(), L"sentinel", L"stays");
    }
    // Only the program folder, and the undo sets inside it, are removed here. The scratch key is
    // owned by key_.
    void TearDown() override { nvtest::RemoveTree(program_); }
    // Callers sometimes pass a sub path ending in a backslash, to check that the removal calls
    // accept a trailing separator.
    std::wstring Path(const std::wstring &sub) const { return key_->path() + L"\\" + sub; }

    std::wstring program_;
    std::unique_ptr<nvtest::ScratchKey> key_;
};

// Covers every value kind, a tree, a key name that needs escaping, and a 300-level chain. All of
// them are removed into one set, and importing that set must give back the exact starting dump.
TEST_F(RegistryUndoTest, RemovedValuesAndTreesComeBackByteForByteFromTheSet) {
    const auto rows = nvtest::RegValueKinds();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Each value kind gets its own parentN\v key, so removing that key's only value leaves
        // both v and parentN empty, and both are pruned.
        UniqueKey made = CreateRegKey(HKEY_CURRENT_USER, Path(L"parent" + std::to_wstring(i) + L"\\v"), KEY_ALL_ACCESS);
        nvtest::SetRow(made.get(), rows[i]);
    }
    {
        UniqueKey tree = CreateRegKey(HKEY_CURRENT_USER, Path(L"tree"), KEY_ALL_ACCESS);
        for (const auto &row : rows)
            nvtest::SetRow(tree.get(), row);
        // The "]", the space and the é test how the key header is escaped in the entry file.
        // "empty" has no values but must still come back.
        UniqueKey sub = CreateRegKey(HKEY_CURRENT_USER, Path(L"tree\\sub ]\u00e9\\empty"), KEY_ALL_ACCESS);
    }
    std::wstring deep = L"deep";
    // "deep" plus 299 appended "\d" levels gives a bottom key 300 levels down.
    for (int level = 1; level < 300; ++level)
        deep += L"\\d";
    {
        UniqueKey bottom = CreateRegKey(HKEY_CURRENT_USER, Path(deep), KEY_ALL_ACCESS);
        ASSERT_TRUE(bottom) << "300 levels";
        WriteRegText(bottom.get(), L"bottom", L"300");
    }
    // Taken before any removal. This dump includes the sentinel and is what the import must
    // reproduce.
    const std::string before = nvtest::DumpKeyTree(HKEY_CURRENT_USER, key_->path());
    // The undo folder must be absent here, so the first write has to create it, which is checked
    // after the removals.
    ASSERT_EQ(GetFileAttributesW(Paths().UndoFolder.c_str()), INVALID_FILE_ATTRIBUTES) << "starts without the folder";

    UndoSet set = NewUndoSet(L"Invalid");
    // Numbers 0 to rows.size()+1 are handed out in call order. Each removal gets its own number,
    // so no two entry files get the same name.
    int sequence = 0;
    // These value paths end in a backslash, while the "deep" tree path below does not. Both forms
    // must be accepted.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(RemoveValueWithUndo(HKEY_CURRENT_USER, Path(L"parent" + std::to_wstring(i) + L"\\v\\"), rows[i].name,
                                      L"ScanHKCU", sequence++, true, set),
                  UndoOutcome::Removed)
            << rows[i].label;
    EXPECT_EQ(RemoveKeyTreeWithUndo(HKEY_CURRENT_USER, Path(L"tree\\"), L"ScanHKCU", sequence++, true, set),
              UndoOutcome::Removed);
    EXPECT_EQ(RemoveKeyTreeWithUndo(HKEY_CURRENT_USER, Path(L"deep"), L"ScanHKCU", sequence++, true, set),
              UndoOutcome::Removed);
    // The only value went, so its key and the parent left empty went with it.
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, Path(L"parent0"), KEY_READ));
    // Everything is gone except the sentinel. The dump format is "[key]" followed by
    // name|type|data lines, and type 1 is REG_SZ.
    EXPECT_EQ(nvtest::DumpKeyTree(HKEY_CURRENT_USER, key_->path()), "[" + nvtest::Utf16Bytes(key_->path()) + "]\n" +
                                                                        nvtest::Utf16Bytes(L"sentinel") + "|1|" +
                                                                        nvtest::SzBytes(L"stays") + "\n");
    // One file per removal: one per value row, one for "tree" and one for "deep".
    EXPECT_EQ(Entries(set.folder, L"*.reg").size(), rows.size() + 2) << "one entry per removal, in one set";
    // The undo folder holds exactly one entry, the folder of this set.
    EXPECT_EQ(Entries(Paths().UndoFolder), std::vector<std::wstring>{set.name}) << "the missing folder was made";

    ImportSet(set);
    EXPECT_EQ(nvtest::DumpKeyTree(HKEY_CURRENT_USER, key_->path()), before);
}

// A fix run must give the numbers 0, 1 and 2 to its three written entries. The finding whose hive
// cannot be parsed comes back Missing and uses up no number.
TEST_F(RegistryUndoTest, FixRunNumbersItsEntriesInOneSetAndUndoOffLeavesNone) {
    for (const wchar_t *name : {L"a", L"b", L"c", L"d"}) {
        UniqueKey made = CreateRegKey(HKEY_CURRENT_USER, Path(name), KEY_ALL_ACCESS);
        WriteRegText(made.get(), L"v", name);
        WriteRegText(made.get(), L"other", name);
    }
    // Findings name their key in the form "HKCU: path", which FixRegistryFindings parses into a
    // hive and a sub path.
    const std::wstring prefix = L"HKCU: " + key_->path() + L"\\";
    std::vector<RegistryFinding> findings = {
        {prefix + L"a\\", L"v", L"", 1, false},
        {L"HKXX: nowhere\\", L"v", L"", 1, false}, // names no hive: passed over without a number
        {prefix + L"b\\", L"", L"", 7, true},
        {prefix + L"c", L"v", L"", 1, false},
    };
    UndoSet set = NewUndoSet(L"Invalid");
    // Returns one outcome per finding, in the same order as the findings.
    const auto outcomes = FixRegistryFindings(findings, true, set);
    EXPECT_EQ(outcomes, (std::vector<UndoOutcome>{UndoOutcome::Removed, UndoOutcome::Missing, UndoOutcome::Removed,
                                                  UndoOutcome::Removed}));
    // The mask is "*", so this count of 3 also shows that the set folder holds nothing but the
    // entry files.
    std::vector<std::wstring> files = Entries(set.folder);
    ASSERT_EQ(files.size(), 3u);
    // Sorts by the text from the dash onward, for example "-0.reg" before "-1.reg". For these
    // single-digit numbers, that text order is the order of the numbers.
    std::sort(files.begin(), files.end(), [](const std::wstring &x, const std::wstring &y) {
        return x.substr(x.find(L'-')) < y.substr(y.find(L'-'));
    });
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(std::regex_match(files[i], std::wregex(L"ScanHKCU\\d+-" + std::to_wstring(i) + L"\\.reg")))
            << testing::PrintToString(files[i]);
    // The set is named after its tag, with an optional numeric suffix after the digits.
    EXPECT_TRUE(std::regex_match(set.name, std::wregex(L"InvalidEntries-\\d+(-\\d+)?")));

    // Undo off: the removal happens and no set appears.
    WriteSettingInt(L"SROPTIONS", L"Undo", 0);
    // With the Undo setting at 0, creating the set is allowed but nothing is ever written into it.
    UndoSet off = NewUndoSet(L"Invalid");
    EXPECT_EQ(RemoveValueWithUndo(HKEY_CURRENT_USER, Path(L"d"), L"v", L"ScanHKCU", 0, true, off),
              UndoOutcome::Removed);
    EXPECT_TRUE(off.folder.empty());
    // The only set folder is still the one from the fix run. The removal with undo turned off made
    // no new one.
    EXPECT_EQ(Entries(Paths().UndoFolder), std::vector<std::wstring>{set.name});
    // And the caller's flag alone turns it off too.
    WriteSettingInt(L"SROPTIONS", L"Undo", 1);
    // The setting is back to 1, but the caller passes false, and that is enough to write no entry.
    // The reused sequence 0 does not matter here, since no file is written.
    EXPECT_EQ(RemoveValueWithUndo(HKEY_CURRENT_USER, Path(L"d"), L"other", L"ScanHKCU", 0, false, off),
              UndoOutcome::Removed);
    EXPECT_TRUE(off.folder.empty());
}

TEST_F(RegistryUndoTest, NothingIsRemovedWithoutItsUndoEntry) {
    // A plain file sits at the path used as the undo folder, so the folder cannot be created
    // there.
    const std::wstring busyFolder = program_ + L"\\not-a-folder";
    nvtest::WriteBytes(busyFolder, "a file where the undo folder should be");
    // Each row sets up one way of failing. Both the value removal and the tree removal must then
    // report the expected outcome and leave the key exactly as it was.
    struct Row {
        const char *label;
        std::function<void()> prepare;
        // An empty string is passed to NewUndoSet and means the program's own undo folder.
        std::wstring undoFolder; // empty: the program's
        UndoOutcome expected;
        std::wstring value = L"v"; // the value the value removal names
    } rows[] = {
        {"a value no file carries (the removed one, and one in the tree)",
         [&] {
             // The same uncarriable value is placed in k and in k\inner. The value removal names
             // the value directly, and the tree removal meets it at two depths.
             UniqueKey k = CreateRegKey(HKEY_CURRENT_USER, Path(L"k"), KEY_ALL_ACCESS);
             nvtest::SetRow(k.get(), nvtest::RegValuesNoFileCarries()[0]);
             UniqueKey inner = CreateRegKey(HKEY_CURRENT_USER, Path(L"k\\inner"), KEY_ALL_ACCESS);
             nvtest::SetRow(inner.get(), nvtest::RegValuesNoFileCarries()[0]);
         },
         L"", UndoOutcome::CannotCarry, nvtest::RegValuesNoFileCarries()[0].name},
        {"a subkey that cannot be read",
         [&] {
             // The handle returned here is a temporary, so it is released at once and does not
             // stay open while the key is locked.
             CreateRegKey(HKEY_CURRENT_USER, Path(L"k\\locked"), KEY_ALL_ACCESS);
             ASSERT_TRUE(nvtest::LockKey(Path(L"k\\locked")));
         },
         L"", UndoOutcome::Unreadable},
        {"an undo folder that cannot be made", [] {}, busyFolder, UndoOutcome::NotWritten},
    };
    for (const Row &row : rows) {
        {
            // Each row starts again from k holding a single text value v.
            UniqueKey k = CreateRegKey(HKEY_CURRENT_USER, Path(L"k"), KEY_ALL_ACCESS);
            WriteRegText(k.get(), L"v", L"value");
        }
        row.prepare();
        const std::string before = nvtest::DumpKeyTree(HKEY_CURRENT_USER, Path(L"k"));
        UndoSet set = NewUndoSet(L"Invalid", row.undoFolder);
        // A value removal never reads the locked subkey. It would succeed, so it is only tried for
        // the other rows.
        if (row.expected != UndoOutcome::Unreadable) { // a value removal reads no subkey
            EXPECT_EQ(RemoveValueWithUndo(HKEY_CURRENT_USER, Path(L"k"), row.value, L"ScanHKCU", 0, true, set),
                      row.expected)
                << row.label;
        }
        EXPECT_EQ(RemoveKeyTreeWithUndo(HKEY_CURRENT_USER, Path(L"k"), L"ScanHKCU", 1, true, set), row.expected)
            << row.label;
        EXPECT_EQ(nvtest::DumpKeyTree(HKEY_CURRENT_USER, Path(L"k")), before) << row.label << ": nothing removed";
        // A failed removal must not leave the set holding a folder.
        EXPECT_TRUE(set.folder.empty()) << row.label;
        // For the row with the blocked folder, this checks that nothing went into the program's
        // own undo folder instead.
        EXPECT_TRUE(Entries(Paths().UndoFolder).empty()) << row.label << ": no set left behind";
        // The key is unlocked on every row, even rows that never locked it, so that RegDeleteTreeW
        // can clear k before the next row.
        nvtest::UnlockKey(Path(L"k\\locked"));
        RegDeleteTreeW(HKEY_CURRENT_USER, Path(L"k").c_str());
    }
    // The failed attempts to create the folder did not overwrite or replace the file in the way.
    EXPECT_EQ(nvtest::ReadBytes(busyFolder), "a file where the undo folder should be");

    // With undo off the value that no file carries goes.
    WriteSettingInt(L"SROPTIONS", L"Undo", 0);
    {
        UniqueKey k = CreateRegKey(HKEY_CURRENT_USER, Path(L"k"), KEY_ALL_ACCESS);
        // Row 2 is the uncarriable value named "embedded", which is the name removed below.
        nvtest::SetRow(k.get(), nvtest::RegValuesNoFileCarries()[2]);
    }
    UndoSet set = NewUndoSet(L"Invalid");
    EXPECT_EQ(RemoveValueWithUndo(HKEY_CURRENT_USER, Path(L"k"), L"embedded", L"ScanHKCU", 0, true, set),
              UndoOutcome::Removed);
    // k held only that value, so pruning removed k as well. The sentinel stops pruning at the
    // scratch key.
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, Path(L"k"), KEY_READ));
}

// Access denied is a failure: the entry stays and is never reported as already gone.
TEST_F(RegistryUndoTest, AccessDeniedIsAFailureNotMissing) {
    // One locked key sits directly under the scratch key. The other sits inside "tree", so
    // removing "tree" must fail partway down.
    for (const wchar_t *sub : {L"locked", L"tree\\locked"}) {
        UniqueKey made = CreateRegKey(HKEY_CURRENT_USER, Path(sub), KEY_ALL_ACCESS);
        WriteRegText(made.get(), L"v", L"value");
    }
    const std::string before = nvtest::DumpKeyTree(HKEY_CURRENT_USER, key_->path());
    ASSERT_TRUE(nvtest::LockKey(Path(L"locked")));
    ASSERT_TRUE(nvtest::LockKey(Path(L"tree\\locked")));
    const std::wstring prefix = L"HKCU: " + key_->path() + L"\\";
    // Findings 0 to 2 touch locked keys. Findings 3 and 4 name a key "gone" that was never
    // created, which is the only case that may report Missing.
    const std::vector<RegistryFinding> findings = {
        {prefix + L"locked\\", L"v", L"", 1, false}, {prefix + L"locked\\", L"", L"", 7, true},
        {prefix + L"tree\\", L"", L"", 7, true},     {prefix + L"gone\\", L"v", L"", 1, false},
        {prefix + L"gone\\", L"", L"", 7, true},
    };
    // With undo on, the export or the removal meets the lock. With undo off, only the removal can.
    for (bool withUndo : {true, false}) {
        UndoSet set = NewUndoSet(L"Invalid");
        const auto outcomes = FixRegistryFindings(findings, withUndo, set);
        ASSERT_EQ(outcomes.size(), findings.size());
        // Only "not removed" is checked here. Which failure outcome comes back is left open.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_FALSE(EntryRemoved(outcomes[i])) << "finding " << i << (withUndo ? " with undo" : "");
        EXPECT_EQ(outcomes[3], UndoOutcome::Missing) << "a value that is truly not there";
        EXPECT_EQ(outcomes[4], UndoOutcome::Missing) << "a key that is truly not there";
        EXPECT_TRUE(set.folder.empty()) << "nothing was written";
    }
    nvtest::UnlockKey(Path(L"locked"));
    nvtest::UnlockKey(Path(L"tree\\locked"));
    // Once unlocked, the tree must match the dump taken before the locks, so a partly done removal
    // would show up here.
    EXPECT_EQ(nvtest::DumpKeyTree(HKEY_CURRENT_USER, key_->path()), before);
}

// A tree holding a registry link, and a link removed as a tree of its own: each link goes itself, the key it
// names stays untouched, and the undo set brings the link back as a link.
TEST_F(RegistryUndoTest, ALinkIsRemovedItselfAndComesBackAsALink) {
    // The link target lives outside the test's scratch key, so removing anything under the scratch
    // key must never reach it.
    nvtest::ScratchKey target(L"UndoLinkTarget");
    {
        WriteRegText(target.get(), L"t", L"target's");
        UniqueKey sub = CreateRegKey(HKEY_CURRENT_USER, target.path() + L"\\sub", KEY_ALL_ACCESS);
        WriteRegText(sub.get(), L"t", L"target's");
    }
    // The user's hive under its own name, from the walk's list of the keys it reaches twice.
    const std::wstring skip = SystemRegistryLocations().walkSkips.at(0);
    // The first path part of the skip entry is used as the hive's name under \REGISTRY\USER, which
    // gives a native path to the target key.
    const std::wstring targetName = L"\\REGISTRY\\USER\\" + skip.substr(0, skip.find(L'\\')) + L"\\" + target.path();
    const std::string targetBefore = nvtest::DumpKeyTree(HKEY_CURRENT_USER, target.path());
    // The removals are run first without undo and then with undo. Each pass rebuilds the tree and
    // the links, because the pass before removed them.
    for (bool withUndo : {false, true}) {
        {
            UniqueKey tree = CreateRegKey(HKEY_CURRENT_USER, Path(L"tree"), KEY_ALL_ACCESS);
            WriteRegText(tree.get(), L"v", L"tree's");
        }
        // One link sits inside a normal tree, and one is removed as a tree on its own.
        ASSERT_TRUE(CreateRegLink(HKEY_CURRENT_USER, Path(L"tree\\lnk"), targetName));
        ASSERT_TRUE(CreateRegLink(HKEY_CURRENT_USER, Path(L"alone"), targetName));
        // A dangling link is not removed by the platform's tree deletion (it follows the link): one left by an
        // earlier run goes the program's way first.
        UndoSet none = NewUndoSet(L"Invalid");
        // The outcome is ignored because on the first pass there may be no dangling link to
        // remove. Undo is off, so nothing is written.
        RemoveKeyTreeWithUndo(HKEY_CURRENT_USER, Path(L"dangling"), L"ScanHKCU", 9, false, none);
        ASSERT_TRUE(CreateRegLink(HKEY_CURRENT_USER, Path(L"dangling"), targetName + L"Nowhere"));
        // Reading "t" through the link proves that the link resolves. The handle is released
        // before removal so it does not hold the target open.
        UniqueKey through = OpenRegKey(HKEY_CURRENT_USER, Path(L"tree\\lnk\\sub"), KEY_READ);
        ASSERT_EQ(ReadRegText(through.get(), L"t").value_or(L""), L"target's") << "the link leads to the target";
        through.reset();

        UndoSet set = NewUndoSet(L"Invalid");
        EXPECT_EQ(RemoveKeyTreeWithUndo(HKEY_CURRENT_USER, Path(L"tree"), L"ScanHKCU", 0, withUndo, set),
                  UndoOutcome::Removed);
        EXPECT_EQ(RemoveKeyTreeWithUndo(HKEY_CURRENT_USER, Path(L"alone"), L"ScanHKCU", 1, withUndo, set),
                  UndoOutcome::Removed);
        // OpenRegKeyItself is used so that a link still present would be found, rather than the
        // key it points to.
        EXPECT_FALSE(OpenRegKeyItself(HKEY_CURRENT_USER, Path(L"tree"), KEY_READ));
        EXPECT_FALSE(OpenRegKeyItself(HKEY_CURRENT_USER, Path(L"alone"), KEY_READ));
        // A link to a key that is not there is there itself: removed, not taken for gone.
        EXPECT_EQ(RemoveKeyTreeWithUndo(HKEY_CURRENT_USER, Path(L"dangling"), L"ScanHKCU", 2, withUndo, set),
                  UndoOutcome::Removed);
        EXPECT_FALSE(OpenRegKeyItself(HKEY_CURRENT_USER, Path(L"dangling"), KEY_READ));
        EXPECT_EQ(nvtest::DumpKeyTree(HKEY_CURRENT_USER, target.path()), targetBefore) << "the target is untouched";
        // Without undo there is nothing to restore, and the next pass rebuilds everything.
        if (!withUndo) continue;

        // Restores by set name. The three files restored are the entries for tree, alone and
        // dangling.
        const regclean::RestoreOutcome restored = regclean::RestoreUndoSet(set.name, nullptr);
        EXPECT_EQ(restored.files, 3u);
        EXPECT_TRUE(restored.failed.empty());
        // The link comes back as a link, with its original native target path.
        EXPECT_EQ(ReadRegLinkTarget(HKEY_CURRENT_USER, Path(L"tree\\lnk")).value_or(L""), targetName);
        EXPECT_EQ(ReadRegLinkTarget(HKEY_CURRENT_USER, Path(L"alone")).value_or(L""), targetName);
        UniqueKey tree = OpenRegKey(HKEY_CURRENT_USER, Path(L"tree"), KEY_READ);
        EXPECT_EQ(ReadRegText(tree.get(), L"v").value_or(L""), L"tree's");
        EXPECT_EQ(nvtest::DumpKeyTree(HKEY_CURRENT_USER, target.path()), targetBefore)
            << "the restore wrote nothing into the target";
    }
    // Cleans up after the with-undo pass restored tree and alone. The dangling link is removed the
    // program's way, because platform tree deletion does not remove it.
    DeleteRegKeyTree(HKEY_CURRENT_USER, Path(L"tree"));
    DeleteRegKeyTree(HKEY_CURRENT_USER, Path(L"alone"));
    UndoSet none = NewUndoSet(L"Invalid");
    EXPECT_EQ(RemoveKeyTreeWithUndo(HKEY_CURRENT_USER, Path(L"dangling"), L"ScanHKCU", 9, false, none),
              UndoOutcome::Removed);
}

// A value's undo entry holds that value alone: a sibling that no file can carry does not stop the removal,
// and a restore brings the value back without setting the key's other values and subkeys back.
TEST_F(RegistryUndoTest, AValueEntryRestoresTheValueAndNothingElse) {
    {
        UniqueKey k = CreateRegKey(HKEY_CURRENT_USER, Path(L"k"), KEY_ALL_ACCESS);
        // The backslash and the quotes test escaping. The file below must hold "C:\\gone
        // \"x\".exe".
        WriteRegText(k.get(), L"v", L"C:\\gone \"x\".exe");
        WriteRegText(k.get(), L"sibling", L"as it was");
        // A sibling that no file can carry. Because the entry holds only v, this value must not
        // stop the removal.
        nvtest::SetRow(k.get(), nvtest::RegValuesNoFileCarries()[2]);
        UniqueKey sub = CreateRegKey(HKEY_CURRENT_USER, Path(L"k\\sub"), KEY_ALL_ACCESS);
        WriteRegText(sub.get(), L"w", L"sub");
    }
    UndoSet set = NewUndoSet(L"Invalid");
    ASSERT_EQ(RemoveValueWithUndo(HKEY_CURRENT_USER, Path(L"k"), L"v", L"ScanHKCU", 0, true, set),
              UndoOutcome::Removed);
    const std::vector<std::wstring> files = Entries(set.folder);
    ASSERT_EQ(files.size(), 1u);
    // Expected bytes: the FF FE byte-order mark, then UTF-16 text with the header line, a blank
    // line, the key in brackets, the escaped value, and a closing blank line, all with CRLF line
    // ends.
    EXPECT_EQ(nvtest::ReadBytes(set.folder + files[0]),
              "\xFF\xFE" + nvtest::Utf16Bytes(L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" +
                                              Path(L"k") + L"]\r\n\"v\"=\"C:\\\\gone \\\"x\\\".exe\"\r\n\r\n"));
    // Changed after the removal: the sibling's new text and the subkey's removal stay after the restore.
    {
        UniqueKey k = OpenRegKey(HKEY_CURRENT_USER, Path(L"k"), KEY_ALL_ACCESS);
        WriteRegText(k.get(), L"sibling", L"changed since");
    }
    // The subkey is deleted after the removal. A restore that wrote the whole key back would
    // recreate it.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, Path(L"k\\sub").c_str()), ERROR_SUCCESS);
    // The state before import. Once v is deleted again, the key must match this dump exactly.
    const std::string embedded = nvtest::DumpKeyTree(HKEY_CURRENT_USER, Path(L"k"));
    ImportSet(set);
    UniqueKey k = OpenRegKey(HKEY_CURRENT_USER, Path(L"k"), KEY_READ);
    EXPECT_EQ(ReadRegText(k.get(), L"v").value_or(L""), L"C:\\gone \"x\".exe");
    EXPECT_EQ(ReadRegText(k.get(), L"sibling").value_or(L""), L"changed since");
    // The subkey stays gone, because the entry named v alone.
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, Path(L"k\\sub"), KEY_READ));
    k.reset();
    // The uncarried sibling is untouched byte for byte: only the value came back.
    RegDeleteValueW(OpenRegKey(HKEY_CURRENT_USER, Path(L"k"), KEY_SET_VALUE).get(), L"v");
    EXPECT_EQ(nvtest::DumpKeyTree(HKEY_CURRENT_USER, Path(L"k")), embedded);
}

TEST_F(RegistryUndoTest, SetsOfTheSameSecondNeverShareOrOverwrite) {
    // Both sets are created within the same second, and their names must still differ.
    UndoSet first = NewUndoSet(L"Invalid");
    UndoSet second = NewUndoSet(L"Invalid");
    EXPECT_NE(first.name, second.name);
    // Another program took the name meanwhile, with a file of the same name as ours inside.
    CreateDirectoryW(Paths().UndoFolder.c_str(), nullptr);
    // first has written nothing yet, so its folder is only chosen later. The folder in the way is
    // found when the first entry is written.
    const std::wstring foreign = Paths().UndoFolder + first.name;
    CreateDirectoryW(foreign.c_str(), nullptr);
    const std::wstring foreignFile = foreign + L"\\ScanHKCU0-0.reg";
    nvtest::WriteBytes(foreignFile, "theirs");
    for (const wchar_t *name : {L"x", L"y"}) {
        UniqueKey made = CreateRegKey(HKEY_CURRENT_USER, Path(name), KEY_ALL_ACCESS);
        WriteRegText(made.get(), L"v", name);
    }
    // The same tag and number twice in one second: two files all the same.
    EXPECT_EQ(ExportForUndo(HKEY_CURRENT_USER, Path(L"x"), L"ScanHKCU", 0, first), UndoOutcome::Removed);
    EXPECT_EQ(ExportForUndo(HKEY_CURRENT_USER, Path(L"y"), L"ScanHKCU", 0, first), UndoOutcome::Removed);
    // first's folder is some other folder than the one already taken, whose path would end in a
    // backslash like every set folder.
    EXPECT_NE(first.folder, foreign + L"\\");
    EXPECT_EQ(Entries(first.folder).size(), 2u);
    // The folder in the way keeps its single file, with the bytes unchanged.
    EXPECT_EQ(Entries(foreign), std::vector<std::wstring>{L"ScanHKCU0-0.reg"});
    EXPECT_EQ(nvtest::ReadBytes(foreignFile), "theirs");
    EXPECT_EQ(ExportForUndo(HKEY_CURRENT_USER, Path(L"x"), L"ScanHKCU", 0, second), UndoOutcome::Removed);
    // A separate set gets its own folder, even though its entry has the same tag and number.
    EXPECT_NE(second.folder, first.folder);
}

// Removals named through HKEY_CLASSES_ROOT must write entries under the hive that really holds the
// key. Here that is HKCU for the user's class and HKLM for the machine's class.
TEST_F(RegistryUndoTest, ClassesEntriesGoInTheHiveThatHoldsThem) {
    const std::wstring userClass = L"NorvaneTestUserClass", machineClass = L"NorvaneTestMachineClass";
    {
        UniqueKey user = CreateRegKey(HKEY_CURRENT_USER, L"Software\\Classes\\" + userClass, KEY_ALL_ACCESS);
        WriteRegText(user.get(), L"v", L"user");
        WriteRegText(user.get(), L"keep", L"user");
        // Creating a key under HKLM needs write access to the machine hive. The ASSERT stops the
        // test if that access is not there.
        UniqueKey machine =
            CreateRegKey(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" + machineClass + L"\\shell", KEY_ALL_ACCESS);
        ASSERT_TRUE(machine);
        WriteRegText(machine.get(), L"", L"machine");
    }
    UndoSet set = NewUndoSet(L"Invalid");
    // Only v goes. The user class's "keep" value must survive.
    EXPECT_EQ(RemoveValueWithUndo(HKEY_CLASSES_ROOT, userClass + L"\\", L"v", L"ScanHKCR", 0, true, set),
              UndoOutcome::Removed);
    EXPECT_EQ(RemoveKeyTreeWithUndo(HKEY_CLASSES_ROOT, machineClass + L"\\", L"ScanHKCR", 1, true, set),
              UndoOutcome::Removed);
    UniqueKey user = OpenRegKey(HKEY_CURRENT_USER, L"Software\\Classes\\" + userClass, KEY_READ);
    EXPECT_FALSE(ReadRegText(user.get(), L"v").has_value());
    EXPECT_TRUE(ReadRegText(user.get(), L"keep").has_value());
    EXPECT_FALSE(OpenRegKey(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" + machineClass, KEY_READ));
    std::string texts;
    // The entry files are joined so that each key header can be looked for in any of them.
    for (const std::wstring &file : Entries(set.folder))
        texts += nvtest::ReadBytes(set.folder + file);
    EXPECT_NE(texts.find(nvtest::Utf16Bytes(L"[HKEY_CURRENT_USER\\Software\\Classes\\" + userClass + L"]")),
              std::string::npos);
    EXPECT_NE(texts.find(nvtest::Utf16Bytes(L"[HKEY_LOCAL_MACHINE\\Software\\Classes\\" + machineClass + L"]")),
              std::string::npos);
    ImportSet(set);
    EXPECT_TRUE(OpenRegKey(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" + machineClass + L"\\shell", KEY_READ));
    // The machine class must come back under HKLM, not as a copy under the user's classes.
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, L"Software\\Classes\\" + machineClass, KEY_READ))
        << "a machine-wide entry comes back machine-wide";
    // The read handle is closed before its key tree is deleted.
    user.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Classes\\" + userClass).c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + machineClass).c_str());
}

} // namespace
