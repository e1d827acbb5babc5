// Removal of listed items against the real Recycle Bin (the prefix's trash), for good and by moving;
// files in use, host-made links, excluded subfolders and whatever was not listed survive every mode, and a
// link that appears above a listed item after the scan never redirects its removal.
#include "app/paths.h"
#include "junkfiles/junk_scan.h"
#include "platform/file_removal.h"
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
#include <shellapi.h>
#include <algorithm>
#include <map>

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

// Removes rows as the page does, all at once; the outcome of each row by its path.
std::map<std::wstring, RemoveOutcome> RemoveRows(const std::vector<ResultRow> &rows, RemoveMode mode,
                                                 const std::wstring &moveFolder,
                                                 const std::vector<JunkRule> &exclusions = {}) {
    std::map<std::wstring, RemoveOutcome> outcomes;
    size_t calls = 0;
    RemoveJunkRows(rows, mode, moveFolder, ExclusionSet(exclusions), [&](size_t index, RemoveOutcome outcome) {
        ++calls;
        EXPECT_TRUE(outcomes.emplace(rows[index].path, outcome).second) << "one outcome per row";
    });
    EXPECT_EQ(calls, rows.size());
    return outcomes;
}

std::wstring Wide(const char *text) {
    return std::wstring(text, text + strlen(text));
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
        const std::wstring fixture = LinkFixture(Wide(row.label));
        ASSERT_TRUE(Exists(fixture + L"\\precious\\keep1.tmp")) << "fixture missing: run through ctest";
        const std::vector<ResultRow> rows = ScanJunkFolder(fixture + L"\\junk");
        std::vector<std::wstring> paths;
        for (const ResultRow &r : rows)
            paths.push_back(r.path.substr(fixture.size() + 6));
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths,
                  (std::vector<std::wstring>{L"a.tmp", L"sub", L"sub\\b.tmp", L"sub\\deeper", L"sub\\deeper\\c.tmp"}))
            << row.label << ": links are neither listed nor entered, file links included";
        for (const auto &[path, outcome] : RemoveRows(rows, row.mode, fixture + L"\\moved")) {
            const bool holdsLink = path.ends_with(L"\\sub") || path.ends_with(L"\\deeper");
            EXPECT_EQ(outcome, holdsLink ? RemoveOutcome::StillThere : RemoveOutcome::Removed)
                << row.label << " " << std::string(path.begin(), path.end());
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
            EXPECT_EQ(ReadBytes(fixture + L"\\moved\\sub\\deeper\\c.tmp"), "junk c\n")
                << "a folder row's files keep their places below the folder's name";
            EXPECT_EQ(ReadBytes(fixture + L"\\moved\\a.tmp"), "junk a\n");
        }
    }
}

// A folder row stands for what was listed below it: emptied of exactly those rows, never handed over as a
// tree, and removed itself only when that leaves it empty.
TEST(FileRemoval, FolderRowLeavesLinksAndTheirTargets) {
    for (const ModeRow &row : kModes) {
        const std::string caseName = std::string("folder_") + row.label;
        const std::wstring fixture = LinkFixture(std::wstring(caseName.begin(), caseName.end()));
        ASSERT_TRUE(Exists(fixture + L"\\junk\\a.tmp")) << "fixture missing: run through ctest";
        std::vector<ListedEntry> listed;
        for (const ResultRow &r : ScanJunkFolder(fixture + L"\\junk"))
            listed.push_back({r.path, r.isFolder});
        const ListedTreeResult result = RemoveListedTree(fixture + L"\\junk", listed, row.mode, fixture + L"\\moved");
        EXPECT_EQ(result.folder.outcome, RemoveOutcome::StillThere) << row.label << ": the links keep the folder";
        EXPECT_EQ(result.folder.removed, 3u) << row.label << ": a.tmp, sub\\b.tmp, sub\\deeper\\c.tmp";
        EXPECT_EQ(result.folder.kept, 2u) << row.label << ": sub and sub\\deeper hold links";
        EXPECT_FALSE(Exists(fixture + L"\\junk\\sub\\b.tmp")) << row.label;
        ExpectPreciousIntact(fixture, caseName, row.label);
        EXPECT_EQ(RemoveListedTree(fixture + L"\\junk\\tolink", {}, row.mode, fixture + L"\\moved").folder.outcome,
                  RemoveOutcome::Failed)
            << row.label << ": a link given as the folder is refused";
        EXPECT_EQ(RemoveListedEmptyFolder(fixture + L"\\junk\\tolink", row.mode, fixture + L"\\moved").outcome,
                  RemoveOutcome::Failed)
            << row.label;
        const ListedTreeResult outside = RemoveListedTree(
            fixture + L"\\junk\\sub", {{fixture + L"\\precious\\keep1.tmp", false}}, row.mode, fixture + L"\\moved");
        EXPECT_EQ(outside.entries[0], RemoveOutcome::Failed) << row.label << ": an entry outside the folder is refused";
        ExpectPreciousIntact(fixture, caseName, row.label);
    }
}

// After the scan, a folder row's folder gains files (new ones, and one that was in use during the scan and so
// never listed): removing the row takes only what was listed and says the folder is still there.
TEST(FileRemoval, FolderRowRemovesOnlyWhatWasListed) {
    for (const ModeRow &row : kModes) {
        const std::wstring folder = TestFolder(Wide(row.label));
        MakeTree(folder, {L"Temp\\a\\listed.tmp", L"Temp\\a\\b\\listed2.tmp", L"Temp\\a\\busy.tmp", L"dest\\"});
        std::vector<ResultRow> rows;
        {
            UniqueFile busy = Lock(folder + L"\\Temp\\a\\busy.tmp");
            rows = ScanJunkFolder(folder + L"\\Temp");
        }
        ASSERT_EQ(rows.size(), 4u) << row.label << ": a, a\\listed.tmp, a\\b, a\\b\\listed2.tmp";
        MakeTree(folder, {L"Temp\\a\\late.tmp", L"Temp\\a\\b\\late2.tmp", L"Temp\\a\\newfolder\\"});
        const auto outcomes = RemoveRows(rows, row.mode, folder + L"\\dest");
        EXPECT_EQ(outcomes.at(folder + L"\\Temp\\a"), RemoveOutcome::StillThere) << row.label;
        EXPECT_EQ(outcomes.at(folder + L"\\Temp\\a\\b"), RemoveOutcome::StillThere) << row.label;
        EXPECT_EQ(outcomes.at(folder + L"\\Temp\\a\\listed.tmp"), RemoveOutcome::Removed) << row.label;
        EXPECT_EQ(outcomes.at(folder + L"\\Temp\\a\\b\\listed2.tmp"), RemoveOutcome::Removed) << row.label;
        for (const wchar_t *kept : {L"a\\late.tmp", L"a\\b\\late2.tmp", L"a\\busy.tmp", L"a\\newfolder"})
            EXPECT_TRUE(Exists(folder + L"\\Temp\\" + kept))
                << row.label << " " << std::string(kept, kept + wcslen(kept));
        if (row.mode == RemoveMode::MoveToFolder) {
            EXPECT_TRUE(Exists(folder + L"\\dest\\a\\b\\listed2.tmp"));
        }
    }
}

// Exclusions are tested at removal time too, against every row: a file row and an empty-folder row below a
// folder excluded after the scan stay; a folder is tested as its path with a closing backslash.
TEST(FileRemoval, ExclusionsAddedAfterTheScanProtectEveryRow) {
    const std::wstring folder = TestFolder();
    MakeTree(folder, {L"Temp\\mine\\x.tmp", L"Temp\\mine\\empty\\", L"Temp\\other.tmp", L"Temp\\Installer\\"});
    std::vector<ResultRow> rows = {
        {L"mask", folder + L"\\Temp\\mine\\x.tmp", false, false, 2, {}},
        {L"empty", folder + L"\\Temp\\mine\\empty", true, true, 0, {}},
        {L"empty", folder + L"\\Temp\\Installer", true, true, 0, {}},
        {L"mask", folder + L"\\Temp\\other.tmp", false, false, 2, {}},
    };
    const std::vector<JunkRule> exclusions = {{true, folder + L"\\Temp\\mine", L"", false},
                                              {true, L"\\INSTALLER\\", L"", false}};
    const auto outcomes = RemoveRows(rows, RemoveMode::DeletePermanently, L"", exclusions);
    EXPECT_EQ(outcomes.at(rows[0].path), RemoveOutcome::StillThere);
    EXPECT_EQ(outcomes.at(rows[1].path), RemoveOutcome::StillThere);
    EXPECT_EQ(outcomes.at(rows[2].path), RemoveOutcome::StillThere) << "\\Installer\\ excludes the folder itself";
    EXPECT_EQ(outcomes.at(rows[3].path), RemoveOutcome::Removed);
    EXPECT_TRUE(Exists(rows[0].path));
    EXPECT_TRUE(Exists(rows[1].path));
    EXPECT_TRUE(Exists(rows[2].path));
}

// Empty folders go the way of the mode: to the Recycle Bin, deleted, or moved into the chosen folder; a
// folder that is no longer empty stays.
TEST(FileRemoval, EmptyFoldersFollowTheMode) {
    for (const ModeRow &row : kModes) {
        const std::wstring folder = TestFolder(Wide(row.label));
        MakeTree(folder, {L"gone\\", L"full\\late.tmp", L"dest\\"});
        const LONGLONG binBefore = RecycleBinItems();
        EXPECT_EQ(RemoveListedEmptyFolder(folder + L"\\gone", row.mode, folder + L"\\dest").outcome,
                  RemoveOutcome::Removed)
            << row.label;
        EXPECT_EQ(RemoveListedEmptyFolder(folder + L"\\full", row.mode, folder + L"\\dest").outcome,
                  RemoveOutcome::StillThere)
            << row.label;
        EXPECT_FALSE(Exists(folder + L"\\gone")) << row.label;
        EXPECT_TRUE(Exists(folder + L"\\full\\late.tmp")) << row.label;
        EXPECT_EQ(RecycleBinItems() - binBefore, row.mode == RemoveMode::RecycleBin ? 1 : 0) << row.label;
        EXPECT_EQ(Exists(folder + L"\\dest\\gone"), row.mode == RemoveMode::MoveToFolder) << row.label;
        EXPECT_EQ(RemoveListedEmptyFolder(folder + L"\\gone", row.mode, folder + L"\\dest").outcome,
                  RemoveOutcome::NotFound)
            << row.label;
    }
}

// Rows a scan listed below a folder X, which has since been replaced by a directory link to another folder
// (the way an unelevated program would redirect an elevated cleaner in a Temp folder it can write to): every
// row below it is refused in every mode, whether removed on its own or through its folder row, and the link's
// target keeps every byte. The old check passed these, since the folder and the file both resolve through X.
TEST(FileRemoval, ALinkThatAppearsAboveListedRowsRedirectsNothing) {
    for (const ModeRow &row : kModes) {
        const std::string caseName = std::string("redirect_") + row.label;
        const std::wstring fixture = LinkFixture(std::wstring(caseName.begin(), caseName.end()));
        const std::wstring x = fixture + L"\\junk\\X";
        ASSERT_EQ(ReadBytes(x + L"\\keep1.tmp"), "precious one\n") << "fixture missing: run through ctest";
        const std::vector<ResultRow> listed = {
            {L"Junk", x, true, false, 0, {}},
            {L"Junk", x + L"\\keep1.tmp", false, false, 13, {}},
            {L"Junk", x + L"\\sub", true, false, 0, {}},
            {L"Junk", x + L"\\sub\\keep2.tmp", false, false, 13, {}},
        };
        for (const ResultRow &r : listed) {
            const RemoveResult alone = r.isFolder ? RemoveListedEmptyFolder(r.path, row.mode, fixture + L"\\moved")
                                                  : RemoveListedFile(r.path, row.mode, fixture + L"\\moved");
            EXPECT_EQ(alone.outcome, RemoveOutcome::Failed)
                << row.label << " " << std::string(r.path.begin(), r.path.end());
            EXPECT_FALSE(ResolvesToItself(r.path));
        }
        for (const auto &[path, outcome] : RemoveRows(listed, row.mode, fixture + L"\\moved"))
            EXPECT_EQ(outcome, RemoveOutcome::Failed) << row.label << " " << std::string(path.begin(), path.end());
        EXPECT_EQ(RemoveListedTree(x + L"\\sub", {{x + L"\\sub\\keep2.tmp", false}}, row.mode, fixture + L"\\moved")
                      .folder.outcome,
                  RemoveOutcome::Failed)
            << row.label << ": a folder row below the link";
        ExpectPreciousIntact(fixture, caseName, row.label);
    }
}

// The scan applies the same rule: a junk folder reached through a link lists nothing at all, and the link
// inside the scanned folder is neither listed nor entered.
TEST(FileRemoval, AJunkFolderReachedThroughALinkListsNothing) {
    const std::wstring fixture = LinkFixture(L"redirect_scan");
    ASSERT_TRUE(Exists(fixture + L"\\junk\\X\\keep1.tmp")) << "fixture missing: run through ctest";
    EXPECT_TRUE(ScanJunkFolder(fixture + L"\\junk\\X").empty());
    EXPECT_TRUE(ScanJunkFolder(fixture + L"\\junk\\X\\sub").empty());
    EXPECT_TRUE(ResolvesToItself(fixture + L"\\precious\\keep1.tmp"));
    for (const ResultRow &r : ScanJunkFolder(fixture + L"\\junk"))
        EXPECT_EQ(r.path.find(L"\\X"), std::wstring::npos);
}

// Junk folder Temp, exclusion "keepme": removing the folder row Temp\a keeps Temp\a\keepme and all it holds.
TEST(FileRemoval, FolderRowKeepsAnExcludedSubfolder) {
    for (const ModeRow &row : kModes) {
        const std::wstring folder = TestFolder(Wide(row.label));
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
        const auto outcomes = RemoveRows(rows, row.mode, folder + L"\\dest", exclusions);
        EXPECT_EQ(outcomes.at(aRow->path), RemoveOutcome::StillThere) << row.label;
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
    MakeTree(folder, {L"Temp\\x.tmp", L"Temp\\inner\\y.tmp", L"Temp\\inner\\z.tmp", L"Temp\\ro.tmp"});
    SetFileAttributesW((folder + L"\\Temp\\ro.tmp").c_str(), FILE_ATTRIBUTE_READONLY);
    const std::vector<ResultRow> rows = ScanJunkFolder(folder + L"\\Temp");
    ASSERT_EQ(rows.size(), 5u);
    UniqueFile x = Lock(folder + L"\\Temp\\x.tmp"), y = Lock(folder + L"\\Temp\\inner\\y.tmp");
    ASSERT_TRUE(x && y);
    const auto outcomes = RemoveRows(rows, RemoveMode::DeletePermanently, L"");
    EXPECT_EQ(outcomes.at(folder + L"\\Temp\\x.tmp"), RemoveOutcome::StillThere);
    EXPECT_EQ(outcomes.at(folder + L"\\Temp\\inner\\y.tmp"), RemoveOutcome::StillThere);
    EXPECT_EQ(outcomes.at(folder + L"\\Temp\\inner"), RemoveOutcome::StillThere);
    EXPECT_EQ(outcomes.at(folder + L"\\Temp\\inner\\z.tmp"), RemoveOutcome::Removed);
    EXPECT_EQ(outcomes.at(folder + L"\\Temp\\ro.tmp"), RemoveOutcome::Removed) << "read-only junk goes too";
    EXPECT_TRUE(Exists(folder + L"\\Temp\\x.tmp"));
    EXPECT_TRUE(Exists(folder + L"\\Temp\\inner\\y.tmp"));
    EXPECT_FALSE(Exists(folder + L"\\Temp\\inner\\z.tmp"));
    x.reset();
    EXPECT_EQ(RemoveListedFile(folder + L"\\Temp\\x.tmp", RemoveMode::DeletePermanently, L"").outcome,
              RemoveOutcome::Removed);
}
