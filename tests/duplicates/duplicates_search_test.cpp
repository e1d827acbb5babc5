// The duplicate search on fixture trees: identity by every byte (a CRC-32 collision pair stays apart), each
// file searched once (repeated and nested folders, hard links, directory links), the walk's skips, stop,
// bad folder rows, and removal that acts only on a file as the search saw it, in each mode.
#include "duplicates/duplicates_search.h"
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
#include <shellapi.h>
#include <algorithm>
#include <map>
#include <set>

using namespace nv;
using namespace nv::dup;
using nvtest::Exists;
using nvtest::WriteBytes;

namespace {

std::wstring Scratch() {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return nvtest::ScratchFolder(L"dup_" + std::wstring(name.begin(), name.end()));
}

std::wstring DupFixture(const std::wstring &name) {
    const std::wstring bin = nvtest::TestBinFolder();
    return bin.substr(0, bin.find_last_of(L'\\')) + L"\\work\\dup_links\\" + name;
}

std::string Bytes(size_t cb, unsigned seed) {
    std::string bytes(cb, '\0');
    for (size_t i = 0; i < cb; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

struct Outcome {
    DuplicateSearchTotals totals;
    std::vector<DuplicateGroup> groups;
    // Each group as the set of its members' paths relative to `base`.
    std::set<std::set<std::wstring>> Relative(const std::wstring &base) const {
        std::set<std::set<std::wstring>> result;
        std::set<std::wstring> seen;
        for (const DuplicateGroup &group : groups) {
            std::set<std::wstring> members;
            for (const DuplicateFile &file : group.members) {
                const std::wstring path = file.Path();
                EXPECT_EQ(path.rfind(base + L"\\", 0), 0u) << "outside the tree";
                EXPECT_TRUE(seen.insert(path).second) << "a file listed twice";
                members.insert(path.substr(base.size() + 1));
            }
            result.insert(members);
        }
        return result;
    }
};

Outcome Search(std::vector<std::wstring> folders, ULONGLONG minimumSize = 0,
               std::function<void(int step, ScanState &)> hook = {}) {
    Outcome outcome;
    ScanState state{ScanStates::Running};
    DuplicateSearchSink sink;
    sink.step = [&](int step, size_t) {
        if (hook) hook(step, state);
    };
    outcome.totals = RunDuplicateSearch({std::move(folders), minimumSize}, state, sink, outcome.groups);
    return outcome;
}

using Groups = std::set<std::set<std::wstring>>;

// Two different byte strings of equal length and equal CRC-32: the last four bytes of the second are
// solved for (the CRC is affine in them over GF(2)).
std::string CollidingTwin(const std::string &original) {
    std::string twin = original;
    twin[0] ^= 0x5A; // differ early, so the files differ wherever a sample may look
    const uint32_t target = Crc32(0, original.data(), original.size());
    const size_t at = twin.size() - 4;
    const auto crcWith = [&](uint32_t x) {
        std::string probe = twin;
        for (int k = 0; k < 4; ++k)
            probe[at + k] = static_cast<char>(x >> (8 * k));
        return Crc32(0, probe.data(), probe.size());
    };
    const uint32_t base = crcWith(0);
    // Columns: the change of the CRC for each bit of x; solve M x = target ^ base by elimination.
    uint32_t column[32];
    for (int bit = 0; bit < 32; ++bit)
        column[bit] = crcWith(1u << bit) ^ base;
    uint32_t rows[32] = {}; // row r: bits of M's row r, then the right-hand side bit in a separate array
    uint32_t rhs = target ^ base, rhsBits[32];
    for (int r = 0; r < 32; ++r) {
        for (int bit = 0; bit < 32; ++bit)
            if (column[bit] >> r & 1) rows[r] |= 1u << bit;
        rhsBits[r] = rhs >> r & 1;
    }
    for (int col = 0, r = 0; col < 32 && r < 32; ++col) {
        int pivot = r;
        while (pivot < 32 && !(rows[pivot] >> col & 1))
            ++pivot;
        if (pivot == 32) continue;
        std::swap(rows[r], rows[pivot]);
        std::swap(rhsBits[r], rhsBits[pivot]);
        for (int other = 0; other < 32; ++other)
            if (other != r && (rows[other] >> col & 1)) {
                rows[other] ^= rows[r];
                rhsBits[other] ^= rhsBits[r];
            }
        ++r;
    }
    uint32_t x = 0;
    for (int r = 0; r < 32; ++r)
        if (rows[r]) x |= rhsBits[r] << __builtin_ctz(rows[r]);
    for (int k = 0; k < 4; ++k)
        twin[at + k] = static_cast<char>(x >> (8 * k));
    return twin;
}

TEST(DuplicateSearch, Crc32IsTheStandardOne) {
    const std::string check = "123456789";
    EXPECT_EQ(Crc32(0, check.data(), check.size()), 0xCBF43926u);
    const std::string big = Bytes(100003, 7);
    const uint32_t whole = Crc32(0, big.data(), big.size());
    EXPECT_EQ(Crc32(Crc32(0, big.data(), 4097), big.data() + 4097, big.size() - 4097), whole);
    EXPECT_EQ(Crc32Text(0x0ABCDEF1u), L"ABCDEF1");
    EXPECT_EQ(Crc32Text(0), L"0");
}

// Only files of equal size and equal content form a group; what only looks alike stays apart.
TEST(DuplicateSearch, GroupsOnlyEqualContent) {
    const std::wstring root = Scratch();
    const std::string data = Bytes(70000, 1);
    std::string lastByte = data, middle = data;
    lastByte.back() ^= 1;
    middle[3334] ^= 0x10; // between any evenly spaced 20-byte sample's offsets
    const std::string collision = CollidingTwin(Bytes(4096, 2));
    ASSERT_EQ(Crc32(0, collision.data(), collision.size()), Crc32(0, Bytes(4096, 2).data(), 4096));
    ASSERT_NE(collision, Bytes(4096, 2));
    const std::map<std::wstring, std::string> files = {
        {L"a\\data.bin", data},          {L"b\\data copy.bin", data},     {L"b\\deep\\third.bin", data},
        {L"a\\last byte.bin", lastByte}, {L"a\\middle.bin", middle},      {L"a\\crc1.bin", Bytes(4096, 2)},
        {L"b\\crc2.bin", collision},     {L"a\\empty1.txt", ""},          {L"b\\empty2.txt", ""},
        {L"a\\small1.txt", "same text"}, {L"b\\small2.txt", "same text"}, {L"a\\lonely.txt", "lonely"},
    };
    for (const auto &[name, bytes] : files) {
        nvtest::MakeTree(root, {name.c_str()});
        WriteBytes(root + L"\\" + name, bytes);
    }
    const Outcome all = Search({root});
    EXPECT_FALSE(all.totals.stopped);
    EXPECT_EQ(all.Relative(root), (Groups{{L"a\\data.bin", L"b\\data copy.bin", L"b\\deep\\third.bin"},
                                          {L"a\\small1.txt", L"b\\small2.txt"}}));
    ASSERT_EQ(all.groups.size(), 2u);
    EXPECT_EQ(all.groups[0].checksum, Crc32Text(Crc32(0, data.data(), data.size()))) << "the group's header";
    EXPECT_EQ(all.totals.groupedFiles, 5u);

    // A minimum size leaves out smaller files even when they are equal.
    EXPECT_EQ(Search({root}, 1000).Relative(root),
              (Groups{{L"a\\data.bin", L"b\\data copy.bin", L"b\\deep\\third.bin"}}));
    EXPECT_TRUE(Search({root}, ~0ull).groups.empty());
}

// Short files that differ in any single byte, wherever it is, never form a group.
TEST(DuplicateSearch, ShortFilesDifferingAnywhereStayApart) {
    for (size_t length : {15u, 21u}) {
        const std::wstring root = Scratch();
        const std::string base = Bytes(length, 3);
        WriteBytes(root + L"\\base.bin", base);
        for (size_t at = 0; at < length; ++at) {
            std::string changed = base;
            changed[at] ^= 0x01;
            WriteBytes(root + L"\\changed" + std::to_wstring(at) + L".bin", changed);
        }
        WriteBytes(root + L"\\same.bin", base);
        EXPECT_EQ(Search({root}).Relative(root), (Groups{{L"base.bin", L"same.bin"}})) << length << " bytes";
    }
}

// More equal files than can be held open at once still make one group per content, each file listed once.
TEST(DuplicateSearch, LargeSizeGroupsGiveOneGroupPerContent) {
    struct Case {
        const char *label;
        size_t sameA, sameB; // files of content A and of content B, all of one size
    };
    for (const Case &c : {Case{"257 equal", 257, 0}, Case{"300 equal", 300, 0}, Case{"600 equal", 600, 0},
                          Case{"300 and 260 of two contents", 300, 260}, Case{"256 and one other", 256, 1}}) {
        const std::wstring root = Scratch();
        const std::string a = Bytes(64, 11), b = Bytes(64, 12);
        std::set<std::wstring> groupA, groupB;
        // Interleaved, so that each chunk of the comparison holds both contents.
        for (size_t i = 0; i < std::max(c.sameA, c.sameB); ++i) {
            if (i < c.sameA) {
                const std::wstring name = L"a" + std::to_wstring(i) + L".bin";
                WriteBytes(root + L"\\" + name, a);
                groupA.insert(name);
            }
            if (i < c.sameB) {
                const std::wstring name = L"b" + std::to_wstring(i) + L".bin";
                WriteBytes(root + L"\\" + name, b);
                groupB.insert(name);
            }
        }
        Groups expected;
        if (groupA.size() > 1) expected.insert(groupA);
        if (groupB.size() > 1) expected.insert(groupB);
        const Outcome found = Search({root});
        EXPECT_EQ(found.Relative(root), expected) << c.label;
        EXPECT_EQ(found.groups.size(), expected.size()) << c.label;
    }
}

// A folder listed twice, or inside another listed folder, is searched once: no file is its own copy.
TEST(DuplicateSearch, RepeatedAndNestedFoldersAreSearchedOnce) {
    const std::wstring root = Scratch();
    nvtest::MakeTree(root, {L"top\\one.txt", L"top\\sub\\two.txt", L"other\\three.txt"});
    WriteBytes(root + L"\\other\\copy of one.txt", nvtest::ReadBytes(root + L"\\top\\one.txt"));
    const std::wstring top = root + L"\\top", sub = root + L"\\top\\sub";
    const std::wstring lowerTop = root + L"\\TOP\\";
    const Outcome outcome = Search({sub, top, lowerTop, root + L"\\other", top + L"\\.\\sub\\..\\"});
    EXPECT_EQ(outcome.Relative(root), (Groups{{L"top\\one.txt", L"other\\copy of one.txt"}}));
    std::map<std::wstring, DroppedReason> dropped;
    for (const DroppedFolder &folder : outcome.totals.dropped)
        dropped[folder.folder] = folder.reason;
    EXPECT_EQ(dropped, (std::map<std::wstring, DroppedReason>{{sub, DroppedReason::Nested},
                                                              {lowerTop, DroppedReason::Repeated},
                                                              {top + L"\\.\\sub\\..\\", DroppedReason::Repeated}}));
}

// A drive letter alone, in any case and with blanks after it or not, is the drive's root, never the folder of
// that drive that happens to be current.
TEST(DuplicateSearch, ADriveLetterAloneIsTheDrivesRoot) {
    const std::wstring scratch = Scratch();
    wchar_t before[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(scratch.c_str()));
    for (const wchar_t *row : {L"D:", L"d:", L"D:  ", L" d: \t", L"D:\\"}) {
        const std::string label(row, row + wcslen(row));
        std::vector<DroppedFolder> dropped;
        const std::vector<std::wstring> roots = SearchRoots({row}, &dropped);
        EXPECT_TRUE(dropped.empty()) << label;
        ASSERT_EQ(roots.size(), 1u) << label;
        EXPECT_EQ(CompareStringOrdinal(roots[0].c_str(), -1, L"D:", -1, TRUE), CSTR_EQUAL)
            << label << " was searched as " << std::string(roots[0].begin(), roots[0].end());
    }
    SetCurrentDirectoryW(before);
}

// Host-made links: a hard link and a file link are the same file, not a copy; directory links are never
// walked, so a copy behind one is not found and a folder reached twice is searched once.
TEST(DuplicateSearch, LinksAreNeitherCopiesNorWalked) {
    const std::wstring hard = DupFixture(L"hard\\tree");
    ASSERT_TRUE(Exists(hard + L"\\sub\\b.bin")) << "the dup_links fixture is missing";
    const Outcome linked = Search({hard});
    ASSERT_EQ(linked.groups.size(), 1u);
    EXPECT_EQ(linked.Relative(hard), (Groups{{L"a.bin", L"copy.bin"}})) << "a hard link or file link counted as a copy";
    EXPECT_EQ(linked.totals.sameFile, 2u);

    const std::wstring tree = DupFixture(L"links\\tree");
    const Outcome walked = Search({tree});
    EXPECT_TRUE(walked.groups.empty()) << "the walk went through a directory link";
    EXPECT_FALSE(walked.totals.stopped);
    // The link's target listed on its own is searched; the link itself is not walked twice.
    EXPECT_EQ(Search({tree, tree + L"\\tooutside"}).groups.size(), 1u);
}

// M: of the test prefix is the folder D:\outer\m-drive, and each drive letter has its own volume serial: a file
// below it is reached through both letters. It is one file, never its own copy, whichever row comes first.
TEST(DuplicateSearch, AFileReachedThroughTwoDriveLettersIsOneFile) {
    const std::wstring viaM = L"M:\\dup_two_letters", viaD = L"D:\\outer\\m-drive\\dup_two_letters";
    ASSERT_TRUE(nvtest::Exists(L"M:\\")) << "drive M: is missing: run through scripts/test.sh";
    nvtest::RemoveTree(viaM);
    ASSERT_TRUE(CreateDirectoryW(viaM.c_str(), nullptr));
    const std::string data = Bytes(3000, 21);
    WriteBytes(viaM + L"\\a.bin", data);
    WriteBytes(viaM + L"\\copy.bin", data);
    WriteBytes(viaM + L"\\alone.bin", Bytes(3000, 22)); // of the same size, a content of its own
    ASSERT_EQ(nvtest::ReadBytes(viaD + L"\\alone.bin"), Bytes(3000, 22)) << "M: is not D:\\outer\\m-drive";

    const struct {
        const char *label;
        std::vector<std::wstring> rows;
    } cases[] = {
        {"D: first", {L"D:\\outer", viaM}},
        {"M: first", {viaM, L"D:\\outer"}},
        {"the drive M: and a folder above it on D:", {L"m:", L"D:\\outer"}},
        {"one folder by both letters", {viaD, L"M:\\"}},
    };
    for (const auto &c : cases) {
        const Outcome outcome = Search(c.rows);
        EXPECT_EQ(outcome.groups.size(), 1u) << c.label;
        if (outcome.groups.size() != 1) continue;
        std::set<std::wstring> names, files;
        for (const DuplicateFile &file : outcome.groups[0].members) {
            names.insert(file.name);
            files.insert(ResolvedPath(file.Path()));
        }
        EXPECT_EQ(names, (std::set<std::wstring>{L"a.bin", L"copy.bin"})) << c.label;
        EXPECT_EQ(files.size(), outcome.groups[0].members.size()) << c.label << ": two rows of one file";
    }
    // Its other name is no copy to keep.
    const Outcome found = Search({viaM});
    ASSERT_EQ(found.groups.size(), 1u);
    DuplicateFile a = found.groups[0].members[0], otherName = a;
    otherName.folder = viaD;
    EXPECT_EQ(RemoveDuplicateFile(a, RemoveMode::DeletePermanently, L"", {otherName}), DuplicateRemoval::NoCopyKept);
    EXPECT_TRUE(Exists(a.Path()));
    nvtest::RemoveTree(viaM);
}

// The walk's skips: folders named like the Recycle Bin, the program's own, the index and prefetch folders,
// "winsxs" and "LCU" (files of those names too); and the 260-character rule.
TEST(DuplicateSearch, SkippedFoldersAndLongPaths) {
    const std::wstring root = Scratch();
    const std::string data = Bytes(500, 4);
    const std::wstring longName(260 - root.size() - 10, L'd');
    const std::vector<std::wstring> names = {L"$RECYCLE.BIN\\x.bin", L"my recycled\\x.bin", L"SystemIndex1\\x.bin",
                                             L"prefetchS\\x.bin",    L"WinSxS\\x.bin",      L"lcu\\x.bin",
                                             L"names\\LCU",          L"names\\winsxs",      L"Norvane data\\x.bin",
                                             longName + L"\\x.bin",  L"keep\\x.bin"};
    for (const std::wstring &name : names) {
        nvtest::MakeTree(root, {name.c_str()});
        WriteBytes(root + L"\\" + name, data);
    }
    WriteBytes(root + L"\\kept.bin", data);
    EXPECT_EQ(Search({root}).Relative(root), (Groups{{L"keep\\x.bin", L"kept.bin"}}));
}

// Stopping while contents are compared leaves no groups at all, and the search says it stopped.
TEST(DuplicateSearch, StopDuringComparisonLeavesNoGroups) {
    const std::wstring root = Scratch();
    WriteBytes(root + L"\\a.bin", Bytes(100, 5));
    WriteBytes(root + L"\\b.bin", Bytes(100, 5));
    for (int stopAt : {StepSizes, StepContent, StepGroups}) {
        const Outcome outcome = Search({root}, 0, [&](int step, ScanState &state) {
            if (step == stopAt) state = ScanStates::StopRequested;
        });
        EXPECT_TRUE(outcome.totals.stopped) << stopAt;
        EXPECT_TRUE(outcome.groups.empty()) << stopAt;
    }
}

// Bad folder rows are dropped with a reason and the rest is searched; files that vanish or are locked
// while the search runs join no group.
TEST(DuplicateSearch, BadRowsAndVanishingFiles) {
    const std::wstring root = Scratch();
    nvtest::MakeTree(root, {L"tree\\"});
    const std::string data = Bytes(300, 6);
    for (const wchar_t *name : {L"a.bin", L"b.bin", L"gone.bin", L"locked.bin"})
        WriteBytes(root + L"\\tree\\" + name, data);
    std::vector<std::wstring> rows = {L"",
                                      L"   ",
                                      std::wstring(1000, L'x'),
                                      root + L"\\tree\\a.bin",
                                      root + L"\\vanished",
                                      L"D:\\" + std::wstring(1000, L'y'),
                                      root + L"\\tree"};
    HANDLE locked = INVALID_HANDLE_VALUE;
    const Outcome outcome = Search(rows, 0, [&](int step, ScanState &) {
        if (step != StepContent) return;
        DeleteFileW((root + L"\\tree\\gone.bin").c_str());
        locked = CreateFileW((root + L"\\tree\\locked.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    });
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    CloseHandle(locked);
    EXPECT_EQ(outcome.Relative(root), (Groups{{L"tree\\a.bin", L"tree\\b.bin"}}));
    EXPECT_EQ(outcome.totals.unreadable, 2u);
    EXPECT_EQ(outcome.totals.dropped.size(), rows.size() - 1);
    for (const DroppedFolder &folder : outcome.totals.dropped)
        EXPECT_EQ(folder.reason, DroppedReason::Missing);
}

TEST(DuplicateSearch, MinimumSizeText) {
    const struct {
        const wchar_t *text;
        ULONGLONG size;
    } rows[] = {{L"", 0},
                {L"  1000", 1000},
                {L"-5", 0},
                {L"abc", 0},
                {L"12kb", 12},
                {L"18446744073709551615", ~0ull},
                {L"99999999999999999999999", ~0ull}};
    for (const auto &row : rows)
        EXPECT_EQ(ParseMinimumSize(row.text), row.size) << std::string(row.text, row.text + wcslen(row.text));
}

TEST(DuplicateSearch, ChoosingEveryRowOfAGroupIsTold) {
    // Rows of groups 4, 4, 7, 7, 7 (group 4 has lost a row to an earlier removal).
    const std::vector<size_t> groups = {4, 4, 7, 7, 7};
    EXPECT_FALSE(TakesWholeGroup(groups, {true, false, true, true, false}));
    EXPECT_TRUE(TakesWholeGroup(groups, {true, true, false, false, false}));
    EXPECT_TRUE(TakesWholeGroup(groups, {false, false, true, true, true}));
    EXPECT_FALSE(TakesWholeGroup(groups, {}));
    EXPECT_TRUE(TakesWholeGroup({9}, {true})) << "the last listed row of a group";
}

LONGLONG RecycleBinItems() {
    SHQUERYRBINFO info{sizeof(info)};
    EXPECT_EQ(SHQueryRecycleBinW(L"D:\\", &info), S_OK);
    return info.i64NumItems;
}

// Each mode removes a found copy for real; a file changed since the search, or gone, is told apart and left.
TEST(DuplicateRemovalModes, RemovesOnlyWhatTheSearchSaw) {
    const struct {
        const char *label;
        RemoveMode mode;
    } modes[] = {{"recycle", RemoveMode::RecycleBin},
                 {"delete", RemoveMode::DeletePermanently},
                 {"move", RemoveMode::MoveToFolder}};
    for (const auto &row : modes) {
        const std::wstring root =
            nvtest::ScratchFolder(L"dup_remove_" + std::wstring(row.label, row.label + strlen(row.label)));
        CreateDirectoryW((root + L"\\moved").c_str(), nullptr);
        const std::string data = Bytes(800, 8);
        for (const wchar_t *name : {L"keep.bin", L"copy.bin", L"changed.bin", L"touched.bin", L"gone.bin"})
            WriteBytes(root + L"\\" + name, data);
        const Outcome outcome = Search({root});
        ASSERT_EQ(outcome.groups.size(), 1u) << row.label;
        std::map<std::wstring, DuplicateFile> byName;
        for (const DuplicateFile &file : outcome.groups[0].members)
            byName.emplace(file.name, file);
        ASSERT_EQ(byName.size(), 5u);
        WriteBytes(root + L"\\changed.bin", data + "more");
        {
            // Same size, new last-write time.
            HANDLE file = CreateFileW((root + L"\\touched.bin").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            FILETIME later = byName[L"touched.bin"].lastWriteTime;
            later.dwHighDateTime += 1;
            SetFileTime(file, nullptr, nullptr, &later);
            CloseHandle(file);
        }
        DeleteFileW((root + L"\\gone.bin").c_str());
        const LONGLONG binBefore = RecycleBinItems();
        const std::wstring moved = root + L"\\moved";
        EXPECT_EQ(RemoveDuplicateFile(byName[L"copy.bin"], row.mode, moved), DuplicateRemoval::Removed) << row.label;
        EXPECT_EQ(RemoveDuplicateFile(byName[L"changed.bin"], row.mode, moved), DuplicateRemoval::Changed);
        EXPECT_EQ(RemoveDuplicateFile(byName[L"touched.bin"], row.mode, moved), DuplicateRemoval::Changed);
        EXPECT_EQ(RemoveDuplicateFile(byName[L"gone.bin"], row.mode, moved), DuplicateRemoval::AlreadyGone);
        EXPECT_FALSE(Exists(root + L"\\copy.bin")) << row.label;
        EXPECT_TRUE(Exists(root + L"\\keep.bin") && Exists(root + L"\\changed.bin") && Exists(root + L"\\touched.bin"));
        EXPECT_EQ(Exists(moved + L"\\copy.bin"), row.mode == RemoveMode::MoveToFolder) << row.label;
        EXPECT_EQ(RecycleBinItems() - binBefore, row.mode == RemoveMode::RecycleBin ? 1 : 0) << row.label;
        // Moving to a folder that does not exist is refused; the file stays.
        if (row.mode == RemoveMode::MoveToFolder) {
            EXPECT_EQ(RemoveDuplicateFile(byName[L"keep.bin"], row.mode, root + L"\\nowhere"),
                      DuplicateRemoval::Failed);
            EXPECT_TRUE(Exists(root + L"\\keep.bin"));
        }
    }
}

// A copy goes only while a copy to keep is still there as the search saw it, is another file and holds the
// same bytes: a kept copy deleted, rewritten (even with its old time put back), or another name of the file
// itself never counts.
TEST(DuplicateRemovalModes, NeverRemovesTheLastCopy) {
    const std::wstring root = Scratch();
    const std::string data = Bytes(5000, 9);
    for (const wchar_t *name : {L"a.bin", L"kept.bin", L"gone.bin", L"rewritten.bin", L"sametime.bin"})
        WriteBytes(root + L"\\" + name, data);
    const Outcome outcome = Search({root});
    ASSERT_EQ(outcome.groups.size(), 1u);
    std::map<std::wstring, DuplicateFile> byName;
    for (const DuplicateFile &file : outcome.groups[0].members)
        byName.emplace(file.name, file);
    ASSERT_EQ(byName.size(), 5u);
    // After the search: one copy deleted, one rewritten, one rewritten with its time put back, and a hard link
    // to a.bin that the search never saw (a second name of the file being removed).
    DeleteFileW((root + L"\\gone.bin").c_str());
    WriteBytes(root + L"\\rewritten.bin", std::string(data.size(), 'x'));
    WriteBytes(root + L"\\sametime.bin", std::string(data.size(), 'y'));
    {
        HANDLE file = CreateFileW((root + L"\\sametime.bin").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                  0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        SetFileTime(file, nullptr, nullptr, &byName[L"sametime.bin"].lastWriteTime);
        CloseHandle(file);
    }
    ASSERT_TRUE(CreateHardLinkW((root + L"\\alias.bin").c_str(), (root + L"\\a.bin").c_str(), nullptr));
    DuplicateFile alias = byName[L"a.bin"];
    alias.name = L"alias.bin";

    const struct {
        const char *label;
        std::vector<DuplicateFile> kept;
        DuplicateRemoval outcome;
    } rows[] = {
        {"the kept copy was deleted", {byName[L"gone.bin"]}, DuplicateRemoval::NoCopyKept},
        {"the kept copy was rewritten", {byName[L"rewritten.bin"]}, DuplicateRemoval::NoCopyKept},
        {"the kept copy was rewritten, its time put back", {byName[L"sametime.bin"]}, DuplicateRemoval::NoCopyKept},
        {"the kept copy is the file itself", {alias}, DuplicateRemoval::NoCopyKept},
        {"no kept copy stands",
         {byName[L"gone.bin"], byName[L"rewritten.bin"], byName[L"sametime.bin"], alias},
         DuplicateRemoval::NoCopyKept},
        {"one of the kept copies stands", {byName[L"gone.bin"], byName[L"kept.bin"]}, DuplicateRemoval::Removed},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(RemoveDuplicateFile(byName[L"a.bin"], RemoveMode::DeletePermanently, L"", row.kept), row.outcome)
            << row.label;
        EXPECT_EQ(Exists(root + L"\\a.bin"), row.outcome != DuplicateRemoval::Removed) << row.label;
    }
    EXPECT_EQ(nvtest::ReadBytes(root + L"\\kept.bin"), data);
}

} // namespace
