// The broken-shortcut engine on real shortcut files: which targets count as gone and which are never
// checked, what the walk examines (not the start folder's own files, not names that only start with
// ".lnk", not skipped folders, never through a directory link), and stop requests.
#include "junkfiles/shortcut_scan.h"
#include "support/shortcut_fixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <set>

using namespace nv;
using nvtest::MakeBrokenShortcut;
using nvtest::MakeTree;
using nvtest::MakeWorkingShortcut;

namespace {

// Each wide character is cut down to one byte, so non-ASCII text comes out garbled; it feeds only
// the text of failure messages, never a comparison.
std::string Narrow(const std::wstring &text) {
    return std::string(text.begin(), text.end());
}

// Takes the text after the last backslash, for example L"a\\1.lnk" gives L"1.lnk". If there is no
// backslash, npos + 1 wraps to 0 and the whole string comes back.
std::wstring NameOf(const std::wstring &path) {
    return path.substr(path.find_last_of(L'\\') + 1);
}

// Collects what the sink received during one scan, together with the totals the engine returned.
struct Outcome {
    std::vector<ShortcutRow> rows;
    ShortcutScanTotals totals;
    std::vector<std::wstring> statuses;
    // Turns each listed path into a path relative to `base`. It fails the test if a row lies
    // outside `base` or if two rows give the same relative path. For example, base root and row
    // root\a\gone.lnk give a\gone.lnk.
    std::set<std::wstring> Relative(const std::wstring &base) const {
        std::set<std::wstring> relative;
        for (const ShortcutRow &row : rows) {
            // rfind with start position 0 only matches at the front, so this is a starts-with test
            // on `base` plus the separator.
            EXPECT_EQ(row.path.rfind(base + L"\\", 0), 0u) << Narrow(row.path);
            EXPECT_TRUE(relative.insert(row.path.substr(base.size() + 1)).second) << "listed twice";
        }
        return relative;
    }
};

// Runs a scan over `roots`; `onRow` may change the state (a stop request).
Outcome Scan(const std::vector<std::wstring> &roots, const std::wstring &fixedDrives = L"CD",
             std::function<void(ScanState &)> onRow = {}) {
    Outcome outcome;
    // The scan must see Running; a row callback may move the state to StopRequested while the
    // engine is still working.
    ScanState state{ScanStates::Running};
    ShortcutScanSink sink;
    sink.status = [&](const std::wstring &folder) { outcome.statuses.push_back(folder); };
    sink.row = [&](ShortcutRow &&row) {
        outcome.rows.push_back(std::move(row));
        // The state change runs after the row is stored, so a stop requested here still keeps the
        // row that triggered it.
        if (onRow) onRow(state);
    };
    outcome.totals = RunShortcutScan({roots, fixedDrives}, state, sink);
    // The engine's own row count must match the number of rows the sink actually received.
    EXPECT_EQ(outcome.totals.rows, outcome.rows.size());
    EXPECT_NE(state.load(), ScanStates::Idle) << "the caller, not the engine, ends the state";
    return outcome;
}

TEST(ShortcutScan, EachKindOfTargetGetsItsVerdict) {
    const std::wstring root = nvtest::ScratchFolder(L"shortcut_check");
    MakeTree(root, {L"folder\\", L"gonedir\\"});
    MakeWorkingShortcut(root + L"\\there.lnk", root + L"\\there.txt");
    MakeBrokenShortcut(root + L"\\gone.lnk", root + L"\\gone.txt");
    ASSERT_TRUE(nvtest::SaveShortcut(root + L"\\folder.lnk", root + L"\\folder"));
    ASSERT_TRUE(nvtest::SaveShortcut(root + L"\\gonedir.lnk", root + L"\\gonedir"));
    ASSERT_TRUE(RemoveDirectoryW((root + L"\\gonedir").c_str()));
    // The target is a shell item given only by its folder ID, with an empty path, so there is no
    // file for the engine to look for.
    ASSERT_TRUE(nvtest::SaveShortcut(root + L"\\item.lnk", L"", CSIDL_DRIVES));
    // The explicit length keeps the embedded zero bytes, which constructing from a plain C string
    // would cut off at the first one.
    nvtest::WriteBytes(root + L"\\garbage.lnk", std::string("L\0\0\0 not a shortcut", 20));
    nvtest::WriteBytes(root + L"\\empty.lnk", "");

    const struct {
        const char *label;
        const wchar_t *name;
        const wchar_t *fixedDrives;
        ShortcutVerdict verdict;
        const wchar_t *targetName; // last part of the target reported for a broken one
    } rows[] = {
        {"file target there", L"there.lnk", L"CD", ShortcutVerdict::Fine, nullptr},
        {"file target gone", L"gone.lnk", L"CD", ShortcutVerdict::Broken, L"gone.txt"},
        {"folder target there", L"folder.lnk", L"CD", ShortcutVerdict::Fine, nullptr},
        {"folder target gone", L"gonedir.lnk", L"CD", ShortcutVerdict::Broken, L"gonedir"},
        {"gone, but its drive is not a fixed one", L"gone.lnk", L"C", ShortcutVerdict::NotChecked, nullptr},
        {"shell item without a path", L"item.lnk", L"CD", ShortcutVerdict::NotChecked, nullptr},
        {"not a shortcut", L"garbage.lnk", L"CD", ShortcutVerdict::Unreadable, nullptr},
        {"empty file", L"empty.lnk", L"CD", ShortcutVerdict::Unreadable, nullptr},
        {"no such file", L"missing.lnk", L"CD", ShortcutVerdict::Unreadable, nullptr},
    };
    nvtest::ComScope com;
    for (const auto &row : rows) {
        const ShortcutCheck check = CheckShortcut(root + L"\\" + row.name, row.fixedDrives);
        EXPECT_EQ(check.verdict, row.verdict) << row.label;
        if (row.targetName) {
            // The last part is compared ordinally and without regard to case, so the verdict row
            // only fixes the target's name, not its letter case or the rest of its path.
            EXPECT_EQ(CompareStringOrdinal(NameOf(check.target).c_str(), -1, row.targetName, -1, TRUE), CSTR_EQUAL)
                << row.label << ": " << Narrow(check.target);
        }
    }
}

TEST(ShortcutScan, ListsBrokenShortcutsBelowTheStartFolderOnly) {
    const std::wstring root = nvtest::ScratchFolder(L"shortcut_walk");
    MakeTree(root, {L"a\\b\\", L"Recycler\\", L"targets\\gonedir\\"});
    const std::wstring targets = root + L"\\targets\\";
    // This file sits directly in the start folder, so the walk must not list it even though it is
    // broken.
    MakeBrokenShortcut(root + L"\\top.lnk", targets + L"top.txt"); // the start folder's own file
    MakeBrokenShortcut(root + L"\\a\\gone.lnk", targets + L"gone.txt");
    MakeBrokenShortcut(root + L"\\a\\b\\deep.lnk", targets + L"deep.txt");
    MakeWorkingShortcut(root + L"\\a\\there.lnk", targets + L"there.txt");
    ASSERT_TRUE(nvtest::SaveShortcut(root + L"\\a\\gonedir.lnk", targets + L"gonedir"));
    ASSERT_TRUE(RemoveDirectoryW((targets + L"gonedir").c_str()));
    // Recycler is a folder the walk skips, so this broken shortcut must not appear.
    MakeBrokenShortcut(root + L"\\Recycler\\skipped.lnk", targets + L"skipped.txt");
    // A name that only starts with the extension is not a shortcut file.
    MakeBrokenShortcut(root + L"\\a\\longer.lnk", targets + L"longer.txt");
    // After the rename the file name ends in ".lnk1", which must not be matched as a shortcut.
    ASSERT_TRUE(MoveFileW((root + L"\\a\\longer.lnk").c_str(), (root + L"\\a\\longer.lnk1").c_str()));

    const Outcome outcome = Scan({root});
    EXPECT_EQ(outcome.Relative(root), (std::set<std::wstring>{L"a\\gone.lnk", L"a\\gonedir.lnk", L"a\\b\\deep.lnk"}));
    EXPECT_FALSE(outcome.totals.stopped);
    for (const ShortcutRow &row : outcome.rows) {
        EXPECT_FALSE(row.target.empty()) << Narrow(row.path);
        // A FILETIME with both halves zero would mean the last-write time was never filled in.
        EXPECT_TRUE(row.lastWrite.dwHighDateTime != 0 || row.lastWrite.dwLowDateTime != 0) << Narrow(row.path);
    }
    // Status reports begin with the start folder itself, even though its own files are not
    // examined.
    EXPECT_EQ(outcome.statuses.front(), root);
    EXPECT_TRUE(std::count(outcome.statuses.begin(), outcome.statuses.end(), root + L"\\a\\b")) << "each folder shown";
    // Every start folder is searched in turn; one that is missing is passed over.
    const Outcome two = Scan({root + L"\\missing", root + L"\\a\\b", root + L"\\a"});
    EXPECT_EQ(two.rows.size(), 1u) << "a start folder's own files are never examined";
    // Start folders inside each other (the Start menu inside the application data) list a shortcut once.
    EXPECT_EQ(Scan({root, root + L"\\A"}).Relative(root).size(), 3u);
}

TEST(ShortcutScan, NeverWalksThroughADirectoryLink) {
    // junk\tolink -> precious, junk\sub\deeplink -> precious\sub, junk\sub\deeper\loop -> junk\sub.
    // junk\sub\filelink.lnk is a file link to precious\behind_link.lnk.
    const std::wstring base = nvtest::LinkFixture(L"shortcuts");
    // If the prepared tree of directory links is absent, the assertions below would pass without
    // testing anything.
    ASSERT_TRUE(nvtest::Exists(base + L"\\junk\\tolink\\keep1.tmp")) << "the junk_links fixture is missing";
    const std::wstring targets = nvtest::ScratchFolder(L"shortcut_link_targets");
    MakeBrokenShortcut(base + L"\\precious\\behind_link.lnk", targets + L"\\one.txt");
    MakeBrokenShortcut(base + L"\\precious\\sub\\behind_deep_link.lnk", targets + L"\\two.txt");
    MakeBrokenShortcut(base + L"\\junk\\sub\\own.lnk", targets + L"\\three.txt");

    // Both broken shortcuts under precious can only be reached through a directory link, so only
    // sub\own.lnk may be listed.
    const Outcome outcome = Scan({base + L"\\junk"});
    EXPECT_EQ(outcome.Relative(base + L"\\junk"), (std::set<std::wstring>{L"sub\\own.lnk"}));
    // No status report may name a link folder, which also shows that the loop link back to
    // junk\sub was never entered.
    for (const std::wstring &status : outcome.statuses)
        for (const wchar_t *link : {L"\\tolink", L"\\deeplink", L"\\loop"})
            EXPECT_EQ(status.find(link), std::wstring::npos) << "listed a link: " << Narrow(status);
}

TEST(ShortcutScan, StopsAtTheNextShortcutOrFolder) {
    const std::wstring root = nvtest::ScratchFolder(L"shortcut_stop");
    MakeTree(root, {L"a\\", L"b\\", L"targets\\"});
    // Three shortcuts go in a and one in b, so a full scan has four rows to stop among.
    for (const wchar_t *name : {L"a\\1.lnk", L"a\\2.lnk", L"a\\3.lnk", L"b\\4.lnk"})
        MakeBrokenShortcut(root + L"\\" + name, root + L"\\targets\\" + NameOf(name) + L".txt");
    ASSERT_EQ(Scan({root}).rows.size(), 4u);

    // Every delivered row requests a stop. The scan ends after the first row, and the second copy
    // of the root is never started.
    const Outcome stopped = Scan({root, root}, L"CD", [](ScanState &state) { state.store(ScanStates::StopRequested); });
    EXPECT_EQ(stopped.rows.size(), 1u);
    EXPECT_TRUE(stopped.totals.stopped);
    EXPECT_EQ(std::count(stopped.statuses.begin(), stopped.statuses.end(), root), 1) << "the next root was searched";
}

TEST(ShortcutScan, ShellFoldersAreTheDesktopStartMenuRecentItemsAndAppData) {
    const std::vector<std::wstring> folders = ShortcutShellFolders();
    ASSERT_EQ(folders.size(), 4u);
    for (const std::wstring &folder : folders)
        EXPECT_TRUE(nvtest::Exists(folder)) << Narrow(folder);
    wchar_t desktop[MAX_PATH] = L"";
    // If the call fails, `desktop` stays empty and the comparison below fails.
    SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop);
    EXPECT_EQ(folders.front(), desktop);
}

} // namespace
