// The safe tree walker: breadth-first order, each folder listed once, never through a reparse point.
#include "platform/tree_walk.h"
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

using namespace nv;
using nvtest::LinkFixture;
using nvtest::MakeTree;

namespace {

// Seen records everything one walk reported, so each test can check listing order, depths and
// reparse points once the walk is over.
struct Seen {
    std::vector<std::wstring> listed;     // folders in the order they were listed
    std::map<std::wstring, size_t> depth; // every reported entry and its depth
    std::set<std::wstring> reparsePoints; // reported entries that are reparse points
};

// Any listing hook in the given options is replaced by one that records folders in listing order.
// The visitor always answers Continue, so an early end can only come from the walker itself.
WalkEnd Walk(const std::wstring &root, Seen &seen, WalkOptions options = {}) {
    options.listing = [&](const std::wstring &folder, size_t) { seen.listed.push_back(folder); };
    return WalkTree(root, options, [&](const WalkEntry &entry) {
        // emplace gives false when the path is already in the map, which is how an entry reported
        // twice is caught.
        EXPECT_TRUE(seen.depth.emplace(entry.path, entry.depth).second) << "reported twice";
        EXPECT_EQ(entry.path, entry.folder + L"\\" + std::wstring(entry.name));
        if (entry.IsReparsePoint()) seen.reparsePoints.insert(entry.path);
        return WalkAction::Continue;
    });
}

} // namespace

TEST(TreeWalk, ListsEachFolderOnceBreadthFirst) {
    const std::wstring root = nvtest::ScratchFolder(L"walk_order");
    MakeTree(root, {L"z.txt", L"a\\x.txt", L"a\\b\\y.txt", L"c\\d\\e\\", L"c\\d\\f.txt"});
    Seen seen;
    // The start carries a trailing backslash, yet the first listed folder is expected to be plain
    // root, so the walker must drop it.
    ASSERT_EQ(Walk(root + L"\\", seen), WalkEnd::Completed) << "one trailing backslash is dropped";
    // Folders are grouped by depth. Order inside a level is not fixed, so each slice of listed is
    // compared as a set, but the slices must come in this order.
    const std::vector<std::wstring> levels[] = {
        {root}, {root + L"\\a", root + L"\\c"}, {root + L"\\a\\b", root + L"\\c\\d"}, {root + L"\\c\\d\\e"}};
    size_t at = 0;
    for (const auto &level : levels) {
        // Keeps the slice below from reading past the end when fewer folders were listed than
        // expected.
        ASSERT_LE(at + level.size(), seen.listed.size());
        std::set<std::wstring> got(seen.listed.begin() + at, seen.listed.begin() + at + level.size());
        EXPECT_EQ(got, std::set<std::wstring>(level.begin(), level.end())) << "level starting at " << at;
        at += level.size();
    }
    EXPECT_EQ(at, seen.listed.size()) << "every folder is listed exactly once";
    // Nine entries: z.txt, a, c at depth 0; x.txt, b, d at depth 1; y.txt, e, f.txt at depth 2.
    // The empty folder e is still reported and listed.
    EXPECT_EQ(seen.depth.size(), 9u);
    EXPECT_EQ(seen.depth[root + L"\\z.txt"], 0u);
    EXPECT_EQ(seen.depth[root + L"\\c\\d\\f.txt"], 2u);
    EXPECT_FALSE(seen.depth.count(root)) << "the start folder itself is not reported";
}

TEST(TreeWalk, NeverGoesThroughADirectoryLink) {
    const std::wstring junk = LinkFixture(L"walk") + L"\\junk";
    Seen seen;
    ASSERT_EQ(Walk(junk, seen), WalkEnd::Completed);
    // Each directory link is reported but never listed. The prefix check below proves that nothing
    // was reported from beneath any of them.
    const std::set<std::wstring> links = {junk + L"\\tolink", junk + L"\\sub\\deeplink", junk + L"\\sub\\deeper\\loop"};
    EXPECT_EQ(seen.reparsePoints, links) << "host-made directory links show as reparse points and are reported";
    EXPECT_EQ(seen.listed, (std::vector<std::wstring>{junk, junk + L"\\sub", junk + L"\\sub\\deeper"}));
    for (const auto &[path, depth] : seen.depth)
        for (const std::wstring &link : links)
            EXPECT_NE(path.rfind(link + L"\\", 0), 0u)
                << "reached through a link: " << std::string(path.begin(), path.end());
    EXPECT_TRUE(seen.depth.count(junk + L"\\filelink.tmp")) << "a file link is an ordinary file entry";

    Seen through;
    // Starting on a link is refused before any listing, so the listing hook never runs.
    EXPECT_EQ(Walk(junk + L"\\tolink", through), WalkEnd::RootRefused) << "a link is not walked even as the start";
    EXPECT_TRUE(through.listed.empty());
}

TEST(TreeWalk, VisitorAndStopTestSteerTheWalk) {
    const std::wstring root = nvtest::ScratchFolder(L"walk_steer");
    MakeTree(root, {L"keep\\k.txt", L"skip\\s.txt", L"skip\\inner\\t.txt", L"gone\\g.txt", L"last\\l.txt"});
    // Each row sets how the visitor treats the folder named skip and whether the stop test fires,
    // then states the expected end and which files must be seen.
    struct Row {
        const char *label;
        WalkAction onSkip; // what the visitor answers for "skip"
        bool stopAfterFirstListing;
        WalkEnd end;
        bool seesSkipContent, seesKeepContent;
    } rows[] = {
        {"skipped folder keeps its content out", WalkAction::SkipFolder, false, WalkEnd::Completed, false, true},
        {"Stop from the visitor ends at once", WalkAction::Stop, false, WalkEnd::Stopped, false, false},
        {"stop test polled before each listing", WalkAction::Continue, true, WalkEnd::Stopped, false, false},
    };
    for (const Row &row : rows) {
        std::set<std::wstring> seen;
        int listings = 0;
        WalkOptions options;
        options.listing = [&](const std::wstring &, size_t) { ++listings; };
        // The stop test turns true after the root listing. Since k.txt sits one level down, not
        // seeing it shows the test is polled before the second listing.
        if (row.stopAfterFirstListing) options.stopRequested = [&] { return listings >= 1; };
        const WalkEnd end = WalkTree(root, options, [&](const WalkEntry &entry) {
            seen.insert(std::wstring(entry.name));
            return std::wstring(entry.name) == L"skip" ? row.onSkip : WalkAction::Continue;
        });
        EXPECT_EQ(end, row.end) << row.label;
        EXPECT_EQ(seen.count(L"s.txt") == 1, row.seesSkipContent) << row.label;
        EXPECT_EQ(seen.count(L"k.txt") == 1, row.seesKeepContent) << row.label;
    }

    // A folder that vanishes after it was queued yields nothing and the walk goes on.
    std::set<std::wstring> seen;
    WalkOptions options;
    // On every listing after the root's, gone is removed. It was queued from the root listing, so
    // its own listing finds nothing, and last is still walked.
    options.listing = [&](const std::wstring &folder, size_t) {
        if (folder == root) return;
        nvtest::RemoveTree(root + L"\\gone");
    };
    EXPECT_EQ(WalkTree(root, options,
                       [&](const WalkEntry &entry) {
                           seen.insert(std::wstring(entry.name));
                           return WalkAction::Continue;
                       }),
              WalkEnd::Completed);
    EXPECT_FALSE(seen.count(L"g.txt"));
    EXPECT_TRUE(seen.count(L"l.txt"));

    Seen none;
    // A missing path, a file and an empty path are each refused as start folders.
    EXPECT_EQ(Walk(root + L"\\missing", none), WalkEnd::RootRefused);
    EXPECT_EQ(Walk(root + L"\\keep\\k.txt", none), WalkEnd::RootRefused) << "a file is no start folder";
    EXPECT_EQ(Walk(L"", none), WalkEnd::RootRefused);
}

TEST(TreeWalk, PathLengthRuleSkipsLongEntries) {
    const std::wstring root = nvtest::ScratchFolder(L"walk_long");
    const std::wstring folder = root + L"\\" + std::wstring(200, L'f');
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // The child path is folder, backslash and name: size + 1 + (256 − size) = 257 characters. The
    // two asserts below pin the limit so that 256 characters pass.
    const std::wstring shortName = std::wstring(10, L's'), longName = std::wstring(260 - folder.size() - 4, L'n');
    nvtest::WriteBytes(folder + L"\\" + shortName, "x");
    nvtest::WriteBytes(folder + L"\\" + longName, "x");
    ASSERT_FALSE(ChildPathAllowed(folder.size(), longName.size()));
    ASSERT_TRUE(ChildPathAllowed(folder.size(), longName.size() - 1));
    // With the rule on, the long name is left out; with it off, the long name is reported. The
    // short name is reported either way.
    for (bool rule : {true, false}) {
        std::set<std::wstring> names;
        WalkOptions options;
        options.pathLengthRule = rule;
        WalkTree(root, options, [&](const WalkEntry &entry) {
            names.insert(std::wstring(entry.name));
            return WalkAction::Continue;
        });
        EXPECT_TRUE(names.count(shortName)) << "rule " << rule;
        EXPECT_EQ(names.count(longName) == 1, !rule) << "rule " << rule;
    }
}
