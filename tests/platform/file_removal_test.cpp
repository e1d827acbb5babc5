// Removal of listed items against the real Recycle Bin (the prefix's trash), for good and by moving;
// files in use, host-made links and excluded subfolders survive every mode.
#include "app/paths.h"
#include "junkfiles/junk_scan.h"
#include "platform/file_removal.h"
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
#include <shellapi.h>
#include <algorithm>

using namespace nv;
using nvtest::Exists;
using nvtest::LinkFixture;
using nvtest::MakeTree;
using nvtest::ReadBytes;
using nvtest::WriteBytes;

namespace {

std::wstring TestFolder(const std::wstring &suffix = L"") {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return nvtest::ScratchFolder(L"remove_" + std::wstring(name.begin(), name.end()) + suffix);
}

LONGLONG RecycleBinItems() {
    SHQUERYRBINFO info{sizeof(info)};
    EXPECT_EQ(SHQueryRecycleBinW(L"D:\\", &info), S_OK);
    return info.i64NumItems;
}

struct ModeRow {
    const char *label;
    RemoveMode mode;
};
const ModeRow kModes[] = {
    {"recycle", RemoveMode::RecycleBin}, {"delete", RemoveMode::DeletePermanently}, {"move", RemoveMode::MoveToFolder}};

// A handle that shares nothing: the file is in use by "another program".
UniqueFile Lock(const std::wstring &path) {
    return UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

std::vector<ResultRow> ScanJunkFolder(const std::wstring &folder, const std::vector<JunkRule> &exclusions = {}) {
    JunkScanRequest request;
    request.cleanDir = true;
    request.junkFolders = {{true, folder, L"* Fixture", false}};
    request.exclusions = exclusions;
    ScanState state{ScanStates::Running};
    std::vector<ResultRow> rows;
    JunkScanSink sink;
    sink.rows = [&](std::vector<ResultRow> &&batch) { rows.insert(rows.end(), batch.begin(), batch.end()); };
    RunJunkScan(request, state, sink);
    return rows;
}

// The precious files of a link fixture case, as the host script wrote them.
void ExpectPreciousIntact(const std::wstring &fixture, const std::string &caseName, const char *label) {
    EXPECT_EQ(ReadBytes(fixture + L"\\precious\\keep1.tmp"), "precious one\n") << label;
    EXPECT_EQ(ReadBytes(fixture + L"\\precious\\sub\\keep2.tmp"), "precious two " + caseName + "\n") << label;
    EXPECT_EQ(ReadBytes(fixture + L"\\precious\\sub\\data.bin").size(), 4096u) << label;
    EXPECT_TRUE(Exists(fixture + L"\\junk\\tolink")) << label << ": the link itself stays";
}

} // namespace

TEST(FileRemoval, EachModeRemovesOneFileAndSaysSo) {
    for (const ModeRow &row : kModes) {
        const std::wstring folder = TestFolder(std::wstring(row.label, row.label + strlen(row.label)));
        const std::wstring file = folder + L"\\junk.tmp", destination = folder + L"\\dest";
        CreateDirectoryW(destination.c_str(), nullptr);
        WriteBytes(file, "junk content");
        const LONGLONG binBefore = RecycleBinItems();
        const RemoveResult result = RemoveListedFile(file, row.mode, destination);
        EXPECT_EQ(result.outcome, RemoveOutcome::Removed) << row.label;
        EXPECT_EQ(result.removed, 1u) << row.label;
        EXPECT_FALSE(Exists(file)) << row.label;
        EXPECT_EQ(RecycleBinItems() - binBefore, row.mode == RemoveMode::RecycleBin ? 1 : 0) << row.label;
        EXPECT_EQ(ReadBytes(destination + L"\\junk.tmp"), row.mode == RemoveMode::MoveToFolder ? "junk content" : "")
            << row.label;
    }
}

TEST(FileRemoval, MovingNeverOverwritesANameTakenInTheDestination) {
    const std::wstring folder = TestFolder();
    MakeTree(folder, {L"one\\same.tmp", L"two\\same.tmp", L"three\\same.tmp", L"dest\\"});
    const std::wstring destination = folder + L"\\dest\\"; // a trailing backslash is fine
    for (const wchar_t *from : {L"one", L"two", L"three"})
        EXPECT_EQ(
            RemoveListedFile(folder + L"\\" + from + L"\\same.tmp", RemoveMode::MoveToFolder, destination).outcome,
            RemoveOutcome::Removed);
    const std::string one = ReadBytes(folder + L"\\dest\\same.tmp"), two = ReadBytes(folder + L"\\dest\\same (2).tmp"),
                      three = ReadBytes(folder + L"\\dest\\same (3).tmp");
    EXPECT_NE(one.find("one"), std::string::npos);
    EXPECT_NE(two.find("two"), std::string::npos);
    EXPECT_NE(three.find("three"), std::string::npos);
}

TEST(FileRemoval, RefusedAndKeptItemsAreReportedAndUntouched) {
    const std::wstring folder = TestFolder();
    MakeTree(folder, {L"locked.tmp", L"plain.tmp", L"sub\\inner.tmp", L"dest\\"});
    const std::wstring locked = folder + L"\\locked.tmp", plain = folder + L"\\plain.tmp", dest = folder + L"\\dest";
    const std::string lockedBytes = ReadBytes(locked), plainBytes = ReadBytes(plain);
    {
        UniqueFile handle = Lock(locked);
        ASSERT_TRUE(handle);
        for (const ModeRow &row : kModes)
            EXPECT_EQ(RemoveListedFile(locked, row.mode, dest).outcome, RemoveOutcome::StillThere) << row.label;
        EXPECT_TRUE(FileIsInUse(locked));
    }
    EXPECT_EQ(ReadBytes(locked), lockedBytes);
    EXPECT_FALSE(FileIsInUse(locked));

    struct Row {
        const char *label;
        std::wstring path;
        RemoveMode mode;
        std::wstring destination;
        RemoveOutcome outcome;
    } rows[] = {
        {"missing file", folder + L"\\nothing.tmp", RemoveMode::DeletePermanently, L"", RemoveOutcome::NotFound},
        {"a folder is no file", folder + L"\\sub", RemoveMode::DeletePermanently, L"", RemoveOutcome::Failed},
        {"wildcard would widen the operation", folder + L"\\*.tmp", RemoveMode::DeletePermanently, L"",
         RemoveOutcome::Failed},
        {"path over 1023 characters", folder + L"\\" + std::wstring(1100, L'x'), RemoveMode::RecycleBin, L"",
         RemoveOutcome::Failed},
        {"move without a destination", plain, RemoveMode::MoveToFolder, L"", RemoveOutcome::Failed},
        {"move to a folder that does not exist", plain, RemoveMode::MoveToFolder, folder + L"\\nowhere",
         RemoveOutcome::Failed},
        {"move to a file", plain, RemoveMode::MoveToFolder, folder + L"\\locked.tmp", RemoveOutcome::Failed},
    };
    for (const Row &row : rows)
        EXPECT_EQ(RemoveListedFile(row.path, row.mode, row.destination).outcome, row.outcome) << row.label;
    EXPECT_EQ(ReadBytes(plain), plainBytes) << "refused moves leave the file";
    EXPECT_FALSE(Exists(folder + L"\\nowhere")) << "a refused move creates nothing";
    EXPECT_EQ(ReadBytes(locked), lockedBytes);
    EXPECT_TRUE(Exists(folder + L"\\sub\\inner.tmp"));
}

// Every listed row of a junk folder that holds directory links, removed in each mode: only the junk goes.
TEST(FileRemoval, RowsOfAJunkFolderWithLinksNeverReachThePreciousFiles) {
    for (const ModeRow &row : kModes) {
        const std::wstring fixture = LinkFixture(std::wstring(row.label, row.label + strlen(row.label)));
        ASSERT_TRUE(Exists(fixture + L"\\precious\\keep1.tmp")) << "fixture missing: run through ctest";
        const std::vector<ResultRow> rows = ScanJunkFolder(fixture + L"\\junk");
        std::vector<std::wstring> paths;
        for (const ResultRow &r : rows)
            paths.push_back(r.path.substr(fixture.size() + 6));
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths,
                  (std::vector<std::wstring>{L"a.tmp", L"sub", L"sub\\b.tmp", L"sub\\deeper", L"sub\\deeper\\c.tmp"}))
            << row.label << ": links are neither listed nor entered, file links included";
        const ExclusionSet noExclusions({});
        for (const ResultRow &r : rows) {
            const RemoveResult result = RemoveJunkRow(r, row.mode, fixture + L"\\moved", noExclusions);
            EXPECT_NE(result.outcome, RemoveOutcome::Failed) << row.label;
        }
        // Wine carries out a removal or move of a host-made file link on the file it points at.
        EXPECT_EQ(RemoveListedFile(fixture + L"\\junk\\filelink.tmp", row.mode, fixture + L"\\moved").outcome,
                  RemoveOutcome::Failed)
            << row.label << ": a file link is refused";
        EXPECT_FALSE(Exists(fixture + L"\\junk\\a.tmp")) << row.label;
        EXPECT_FALSE(Exists(fixture + L"\\junk\\sub\\deeper\\c.tmp")) << row.label;
        EXPECT_TRUE(Exists(fixture + L"\\junk\\sub\\deeper\\loop")) << row.label;
        ExpectPreciousIntact(fixture, row.label, row.label);
        if (row.mode == RemoveMode::MoveToFolder) {
            EXPECT_EQ(ReadBytes(fixture + L"\\moved\\c.tmp"), "junk c\n");
        }
    }
}

// A whole junk folder given as one folder row: emptied entry by entry, never handed over as a tree.
TEST(FileRemoval, FolderRowLeavesLinksAndTheirTargets) {
    for (const ModeRow &row : kModes) {
        const std::string caseName = std::string("folder_") + row.label;
        const std::wstring fixture = LinkFixture(std::wstring(caseName.begin(), caseName.end()));
        ASSERT_TRUE(Exists(fixture + L"\\junk\\a.tmp")) << "fixture missing: run through ctest";
        const ExclusionSet noExclusions({});
        const RemoveResult result =
            RemoveListedFolder(fixture + L"\\junk", row.mode, fixture + L"\\moved",
                               [&](const WalkEntry &e) { return JunkFolderWouldList(e, noExclusions); });
        EXPECT_EQ(result.outcome, RemoveOutcome::StillThere) << row.label << ": the links keep the folder";
        EXPECT_EQ(result.removed, 3u) << row.label << ": a.tmp, sub\\b.tmp, sub\\deeper\\c.tmp";
        EXPECT_EQ(result.kept, 4u) << row.label << ": three directory links and a file link";
        EXPECT_FALSE(Exists(fixture + L"\\junk\\sub\\b.tmp")) << row.label;
        ExpectPreciousIntact(fixture, caseName, row.label);
        EXPECT_EQ(RemoveListedFolder(fixture + L"\\junk\\tolink", row.mode, fixture + L"\\moved",
                                     [](const WalkEntry &) { return true; })
                      .outcome,
                  RemoveOutcome::Failed)
            << row.label << ": a link given as the folder is refused";
        ExpectPreciousIntact(fixture, caseName, row.label);
    }
}

// Junk folder Temp, exclusion "keepme": removing the folder row Temp\a keeps Temp\a\keepme and all it holds.
TEST(FileRemoval, FolderRowKeepsAnExcludedSubfolder) {
    for (const ModeRow &row : kModes) {
        const std::wstring folder = TestFolder(std::wstring(row.label, row.label + strlen(row.label)));
        MakeTree(folder, {L"Temp\\a\\junk.tmp", L"Temp\\a\\b\\more.tmp", L"Temp\\a\\keepme\\mine.doc",
                          L"Temp\\a\\keepme\\deep\\mine2.doc", L"dest\\"});
        const std::vector<JunkRule> exclusions = {{true, L"KEEPME", L"", false}};
        const std::vector<ResultRow> rows = ScanJunkFolder(folder + L"\\Temp", exclusions);
        auto aRow =
            std::find_if(rows.begin(), rows.end(), [&](const ResultRow &r) { return r.path == folder + L"\\Temp\\a"; });
        ASSERT_NE(aRow, rows.end()) << row.label;
        EXPECT_TRUE(aRow->isFolder);
        for (const ResultRow &r : rows)
            EXPECT_EQ(r.path.find(L"keepme"), std::wstring::npos) << row.label;
        const RemoveResult result = RemoveJunkRow(*aRow, row.mode, folder + L"\\dest", ExclusionSet(exclusions));
        EXPECT_EQ(result.outcome, RemoveOutcome::StillThere) << row.label;
        EXPECT_FALSE(Exists(folder + L"\\Temp\\a\\junk.tmp")) << row.label;
        EXPECT_FALSE(Exists(folder + L"\\Temp\\a\\b")) << row.label << ": the emptied subfolder goes";
        EXPECT_EQ(ReadBytes(folder + L"\\Temp\\a\\keepme\\mine.doc").size(),
                  (folder + L"\\Temp\\a\\keepme\\mine.doc").size())
            << row.label;
        EXPECT_TRUE(Exists(folder + L"\\Temp\\a\\keepme\\deep\\mine2.doc")) << row.label;
    }
}

TEST(FileRemoval, FilesLockedBetweenScanAndRemovalAreKept) {
    const std::wstring folder = TestFolder();
    MakeTree(folder, {L"Temp\\x.tmp", L"Temp\\inner\\y.tmp", L"Temp\\inner\\z.tmp"});
    const std::vector<ResultRow> rows = ScanJunkFolder(folder + L"\\Temp");
    ASSERT_EQ(rows.size(), 4u);
    UniqueFile x = Lock(folder + L"\\Temp\\x.tmp"), y = Lock(folder + L"\\Temp\\inner\\y.tmp");
    ASSERT_TRUE(x && y);
    const ExclusionSet none({});
    for (const ResultRow &row : rows) {
        const RemoveResult result = RemoveJunkRow(row, RemoveMode::DeletePermanently, L"", none);
        if (row.path.ends_with(L"x.tmp")) {
            EXPECT_EQ(result.outcome, RemoveOutcome::StillThere);
        }
        if (row.path.ends_with(L"inner")) {
            EXPECT_EQ(result.outcome, RemoveOutcome::StillThere);
            EXPECT_EQ(result.removed, 1u) << "z.tmp";
            EXPECT_EQ(result.kept, 1u) << "y.tmp, in use";
        }
    }
    EXPECT_TRUE(Exists(folder + L"\\Temp\\x.tmp"));
    EXPECT_TRUE(Exists(folder + L"\\Temp\\inner\\y.tmp"));
    EXPECT_FALSE(Exists(folder + L"\\Temp\\inner\\z.tmp"));
    x.reset();
    EXPECT_EQ(RemoveListedFile(folder + L"\\Temp\\x.tmp", RemoveMode::DeletePermanently, L"").outcome,
              RemoveOutcome::Removed);
}
