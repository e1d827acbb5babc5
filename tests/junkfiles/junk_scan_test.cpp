// The junk-file scan engine on fixture trees: each step's rules, exclusions, stop requests,
// and the in-memory mask matching held against the platform's own per-mask listing.
#include "app/paths.h"
#include "app/settings.h"
#include "junkfiles/junk_scan.h"
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>

using namespace nv;
using nvtest::MakeTree;

namespace {

// Each test gets its own program folder and scratch trees keyed by its gtest name, so tests never
// share files on disk.
class JunkScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Widening each char on its own is exact only for ASCII, which holds for the C++
        // identifiers used as test names.
        name_ = std::wstring(name.begin(), name.end());
        // Runs before every test body, so the engine's program paths point into a folder made for
        // this test alone.
        InitPaths(nvtest::MakeProgramFolder(L"scanprog_" + name_));
    }
    // The folder name is "scan_" plus the test name plus `suffix`; for example, DriveStepRules
    // gets scan_DriveStepRules. The relative junk-folder path built in
    // JunkFolderStepListsContentButNotExcludedOrSkippedOnes relies on this prefix.
    std::wstring Fixture(const std::wstring &suffix = L"") { return nvtest::ScratchFolder(L"scan_" + name_ + suffix); }
    std::wstring name_;
};

// Fills the JunkRule fields in their declared order; the last field is always false in these
// tests.
JunkRule Rule(const wchar_t *text, bool ticked = true, const wchar_t *description = L"") {
    return {ticked, text, description, false};
}

// Gathers what the sink callbacks report during one scan; range and endState start at -1 so a
// callback that never fires is visible.
struct Outcome {
    std::vector<ResultRow> rows;
    JunkScanTotals totals;
    int range = -1, steps = 0;
    std::vector<std::wstring> statuses;
    int endState = -1;
    // Rows by path relative to `base`, with their labels.
    std::map<std::wstring, std::wstring> Relative(const std::wstring &base) const {
        std::map<std::wstring, std::wstring> relative;
        for (const ResultRow &row : rows) {
            // rfind at position 0 is a prefix test: every row must lie below `base` plus a
            // separator.
            EXPECT_EQ(row.path.rfind(base + L"\\", 0), 0u);
            // The key strips `base` and the separator, so C:\r\a\x.tmp under C:\r becomes a\x.tmp.
            // A failed emplace means two rows share one path.
            EXPECT_TRUE(relative.emplace(row.path.substr(base.size() + 1), row.label).second) << "listed twice";
        }
        return relative;
    }
};

// Runs a scan; `hook` sees every status text and may request a stop or change the disk.
Outcome Scan(const JunkScanRequest &request, std::function<void(const std::wstring &, ScanState &)> hook = {}) {
    Outcome outcome;
    // The engine reads this state at its polling points; a hook may store a stop request into it.
    ScanState state{ScanStates::Running};
    JunkScanSink sink;
    sink.begin = [&](int range) { outcome.range = range; };
    // Batches are appended in arrival order, so duplicates across batches stay visible to
    // Relative.
    sink.rows = [&](std::vector<ResultRow> &&batch) {
        outcome.rows.insert(outcome.rows.end(), batch.begin(), batch.end());
    };
    sink.status = [&](const std::wstring &path) {
        outcome.statuses.push_back(path);
        // The status is recorded before the hook runs, so the status that triggers a stop still
        // appears in `statuses`.
        if (hook) hook(path, state);
    };
    sink.step = [&] { ++outcome.steps; };
    // The callbacks fill `outcome` by reference while RunJunkScan runs, and the totals come back
    // as its return value.
    outcome.totals = RunJunkScan(request, state, sink);
    // Read after the scan returns; every test expects Idle here, including after a stop.
    outcome.endState = state.load();
    return outcome;
}

// Used where only the set of listed paths matters, not their labels.
std::set<std::wstring> Keys(const std::map<std::wstring, std::wstring> &rows) {
    std::set<std::wstring> keys;
    for (const auto &[key, label] : rows)
        keys.insert(key);
    return keys;
}

// The drive step as the per-mask listing does it: every folder below the start folder is listed once per
// mask with the platform's wildcard search, and MaskMatches filters what comes back.
std::map<std::wstring, std::wstring> PerMaskListing(const std::wstring &root, const std::vector<JunkRule> &masks,
                                                    const std::vector<JunkRule> &exclusions) {
    // Keys are paths relative to `root`, mapped to the mask text that labels them.
    std::map<std::wstring, std::wstring> rows;
    std::vector<std::wstring> queue{root};
    // A breadth-first walk. The index, not an iterator, is needed because push_back grows `queue`
    // while it is being read.
    for (size_t next = 0; next < queue.size(); ++next) {
        WIN32_FIND_DATAW data;
        UniqueFind find(FindFirstFileW((queue[next] + L"\\*").c_str(), &data));
        // A folder that cannot be listed, for example one that vanished or is denied, simply
        // yields nothing.
        if (!find) continue;
        do {
            const std::wstring name = data.cFileName;
            // Only subfolders are queued. Names skipped by the drive walk, reparse points (so
            // links are never followed) and children whose path would be too long are left out.
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L".." ||
                SkippedInDriveWalk(name) || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                !ChildPathAllowed(queue[next].size(), name.size()))
                continue;
            const std::wstring sub = queue[next] + L"\\" + name;
            queue.push_back(sub);
            // Only subfolders are searched with the masks, never `root` itself, so files lying
            // directly in the root are never listed.
            for (size_t m = masks.size(); m-- > 0;) {
                // Masks run from last to first, and the count check below keeps the first
                // insertion. So the later mask in the list labels a file that several masks match;
                // for example, both.tmp under *.tmp and both.* gets both.*.
                if (!masks[m].ticked || !ChildPathAllowed(sub.size(), masks[m].text.size())) continue;
                WIN32_FIND_DATAW hit;
                // The platform's wildcard search may also return entries through their short
                // names, so each hit is filtered again by MaskMatches on its long name.
                UniqueFind listing(FindFirstFileW((sub + L"\\" + masks[m].text).c_str(), &hit));
                if (!listing) continue;
                do {
                    if (!MaskMatches(masks[m].text, hit.cFileName) ||
                        !ChildPathAllowed(sub.size(), wcslen(hit.cFileName)))
                        continue;
                    const std::wstring path = sub + L"\\" + hit.cFileName;
                    const std::wstring key = path.substr(root.size() + 1);
                    // Excluded paths, keys already taken by a later mask, and entries that cannot
                    // be opened for reading are dropped.
                    if (IsExcluded(path, exclusions) || rows.count(key) || !CanOpenForRead(path)) continue;
                    rows.emplace(key, masks[m].text);
                } while (FindNextFileW(listing.get(), &hit));
            }
        } while (FindNextFileW(find.get(), &data));
    }
    return rows;
}

} // namespace

// The engine lists each folder once and matches in memory; the rows must be those of the per-mask listing.
TEST_F(JunkScanTest, InMemoryMatchingListsWhatPerMaskListingLists) {
    const std::wstring root = Fixture();
    // The same names go into the root and into every folder below it, including names that only
    // nearly match common masks.
    const wchar_t *names[] = {L"a.tmp",
                              L"b.tmp1",
                              L"C.TMP",
                              L"x.log",
                              L"x.logs",
                              L"~a.txt",
                              L"~b",
                              L"noext",
                              L"thumbs.db",
                              L"Thumbs.db.bak",
                              L"a.b.tmp",
                              L"long file name.tmp",
                              L"another long name.tmpx",
                              L"file.bak",
                              L"file.bak~",
                              L"report.~doc",
                              L"x.$$$",
                              L"y._mp",
                              L"UPPER.LOG",
                              L"tiny.tm",
                              L"dots.in.the.name.log"};
    // Parents come before children because CreateDirectoryW makes one level at a time. The last
    // entry is a folder named x.tmp, so masks can also hit a folder name.
    for (const wchar_t *folder :
         {L"", L"\\s1", L"\\s1\\s2", L"\\s3 long folder name", L"\\s3 long folder name\\x.tmp"}) {
        CreateDirectoryW((root + folder).c_str(), nullptr);
        for (const wchar_t *name : names)
            nvtest::WriteBytes(root + folder + L"\\" + name, "junk");
    }
    // Each case pairs masks and exclusions, including malformed masks such as an empty one, a lone
    // backslash, "..", or one with a drive prefix, on which both sides must still agree.
    struct Row {
        const char *label;
        std::vector<JunkRule> masks;
        std::vector<JunkRule> exclusions;
    } rows[] = {
        {"*.tmp", {Rule(L"*.tmp")}, {}},
        {"*.log", {Rule(L"*.log")}, {}},
        {"~*.*", {Rule(L"~*.*")}, {}},
        {"*.*", {Rule(L"*.*")}, {}},
        {"*", {Rule(L"*")}, {}},
        {"empty mask", {Rule(L"")}, {}},
        {"backslash", {Rule(L"\\")}, {}},
        {"dot dot", {Rule(L"..")}, {}},
        {"drive and star", {Rule(L"C:\\*")}, {}},
        {"thumbs.db", {Rule(L"thumbs.db")}, {}},
        {"*.bak", {Rule(L"*.bak")}, {}},
        {"*.?mp", {Rule(L"*.?mp")}, {}},
        {"*.~*", {Rule(L"*.~*")}, {}},
        {"*.tm", {Rule(L"*.tm")}, {}},
        {"*.", {Rule(L"*.")}, {}},
        {"unticked", {Rule(L"*.tmp", false)}, {}},
        {"* with exclusions",
         {Rule(L"*")},
         {Rule(L"S2"), Rule(L"long folder", false), Rule(L".LOG"), Rule(L"\\s1\\a.", true)}},
        {"*.* with exclusions", {Rule(L"*.*")}, {Rule(L"\\s3 long folder name\\")}},
        {"many masks, the later wins",
         {Rule(L"*.tmp"), Rule(L"*.log"), Rule(L"a.*"), Rule(L"~*.*"), Rule(L"*.$$$"), Rule(L"*._mp"),
          Rule(L"thumbs.db"), Rule(L"*.bak"), Rule(L"*.~*"), Rule(L"*.*", false)},
         {Rule(L"s1\\s2")}},
    };
    for (const Row &row : rows) {
        JunkScanRequest request;
        request.masks = row.masks;
        request.exclusions = row.exclusions;
        request.driveRoots = {root};
        // Only masks, exclusions and one drive root are set, so only the drive step runs.
        const auto engine = Scan(request).Relative(root);
        const auto reference = PerMaskListing(root, row.masks, row.exclusions);
        // Compares paths and labels together, so the mask chosen for a multiply matched file must
        // agree too.
        EXPECT_EQ(engine, reference) << row.label;
        for (const auto &[path, label] : engine)
            EXPECT_NE(path.find(L'\\'), std::wstring::npos) << row.label << ": a root file was listed";
    }
}

// Wine makes up short names holding "~" for long names, so a mask without a dot such as "*~*" makes the
// platform's listing return names the mask does not name. Matching the long name lists only true matches.
TEST_F(JunkScanTest, ShortNamesDoNotWidenAMask) {
    const std::wstring root = Fixture();
    MakeTree(root, {L"sub\\a very long file name.txt", L"sub\\backup~", L"sub\\plain.txt", L"sub\\x~y.dat"});
    JunkScanRequest request;
    request.masks = {Rule(L"*~*")};
    request.driveRoots = {root};
    const auto engine = Scan(request).Relative(root);
    const auto reference = PerMaskListing(root, request.masks, {});
    // Only names that really hold "~" are expected.
    EXPECT_EQ(Keys(engine), (std::set<std::wstring>{L"sub\\backup~", L"sub\\x~y.dat"}));
    // The engine's rows are a subset of the per-mask listing here, not equal to it as in the test
    // above.
    for (const auto &[path, label] : engine)
        EXPECT_TRUE(reference.count(path));
    // Shows that the case the engine guards against really arises on this system.
    EXPECT_TRUE(reference.count(L"sub\\a very long file name.txt"))
        << "the platform returned it through its short name";
}

TEST_F(JunkScanTest, DriveStepRules) {
    const std::wstring root = Fixture();
    // The file is held open exclusively, so it cannot be listed. lcu2\ok.tmp is expected while
    // LCU\l.tmp is not, so a name that merely starts with a skipped name is still walked.
    MakeTree(root, {L"root.tmp", L"a\\one.tmp", L"a\\both.tmp", L"a\\x.tmpx", L"a\\f.bak", L"a\\busy.tmp",
                    L"Prefetch\\p.tmp", L"MyPrefetchData\\q.tmp", L"norvane\\n.tmp", L"$RECYCLE.BIN\\r.tmp",
                    L"LCU\\l.tmp", L"WinSxS\\w.tmp", L"lcu2\\ok.tmp", L"deep\\KEEPME\\k.tmp", L"deep\\skipme\\s.tmp",
                    L"deep\\x\\m.tmp", L"deep\\y\\x\\m.tmp", L"deep\\er\\er\\er\\deepest.tmp"});
    // The n-file's full path is longFolder.size() + 1 + (256 - longFolder.size()) = 257
    // characters, past the limit, while fits.tmp adds only 9. The fixture root must stay short for
    // the count to be positive.
    const std::wstring longFolder = root + L"\\a\\" + std::wstring(200, L'l');
    CreateDirectoryW(longFolder.c_str(), nullptr);
    nvtest::WriteBytes(longFolder + L"\\" + std::wstring(260 - longFolder.size() - 8, L'n') + L".tmp", "too long");
    nvtest::WriteBytes(longFolder + L"\\fits.tmp", "fits");
    // Share mode 0 denies every other open until the handle closes at the end of the test.
    UniqueFile busy(
        CreateFileW((root + L"\\a\\busy.tmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(busy);

    JunkScanRequest request;
    // The unticked *.bak mask is why a\f.bak is missing from the expected set.
    request.masks = {Rule(L"*.tmp"), Rule(L"both.*"), Rule(L"*.bak", false)};
    // keepme excludes KEEPME case-insensitively. The unticked skipme excludes nothing. The
    // "\\deep\\x" exclusion removes deep\x\m.tmp but not deep\y\x\m.tmp, which does not contain
    // that text.
    request.exclusions = {Rule(L"keepme"), Rule(L"skipme", false), Rule(L"\\deep\\x")};
    request.driveRoots = {root};
    const Outcome outcome = Scan(request);
    const auto rows = outcome.Relative(root);
    const std::set<std::wstring> expected = {L"a\\one.tmp",
                                             L"a\\both.tmp",
                                             L"lcu2\\ok.tmp",
                                             L"deep\\skipme\\s.tmp",
                                             L"deep\\y\\x\\m.tmp",
                                             L"deep\\er\\er\\er\\deepest.tmp",
                                             L"a\\" + std::wstring(200, L'l') + L"\\fits.tmp"};
    EXPECT_EQ(Keys(rows), expected);
    EXPECT_EQ(rows.at(L"a\\both.tmp"), L"both.*") << "the mask later in the list labels the file";
    EXPECT_EQ(rows.at(L"a\\one.tmp"), L"*.tmp");
    ULONGLONG bytes = 0;
    for (const ResultRow &row : outcome.rows) {
        EXPECT_FALSE(row.isFolder);
        bytes += row.size;
        // A nonzero high part shows a real file time was read for every row.
        EXPECT_NE(row.lastWrite.dwHighDateTime, 0u);
    }
    // The totals must equal the sum of the rows the sink received.
    EXPECT_EQ(outcome.totals.bytes, bytes);
    EXPECT_GT(bytes, 0u);
    EXPECT_EQ(outcome.totals.rows, expected.size());
    EXPECT_EQ(outcome.range, 2) << "1 + one drive";
    // One step for the single drive root.
    EXPECT_EQ(outcome.steps, 1);
    EXPECT_EQ(outcome.endState, ScanStates::Idle);
    EXPECT_FALSE(outcome.totals.stopped);
}

TEST_F(JunkScanTest, JunkFolderStepListsContentButNotExcludedOrSkippedOnes) {
    const std::wstring root = Fixture();
    MakeTree(root, {L"J\\f1.dat", L"J\\sub\\f2", L"J\\keepme\\k.txt", L"J\\keepme\\inner\\k2.txt", L"J\\norvane\\x",
                    L"J\\recycler\\y", L"J\\SystemIndex.db", L"J\\Prefetch\\p.pf", L"J\\busy.tmp", L"J\\busydir\\z",
                    L"Other\\o.tmp", L"Other\\dup.tmp", L"Unticked\\u.tmp"});
    UniqueFile busy(
        CreateFileW((root + L"\\J\\busy.tmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder handle; share mode 0 holds busydir so
    // it cannot be listed.
    UniqueFile busyDir(CreateFileW((root + L"\\J\\busydir").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(busy && busyDir);
    const std::wstring relative = L"scan_" + name_ + L"\\Other"; // a path without a drive names nothing

    JunkScanRequest request;
    request.cleanDir = true;
    // The trailing backslash on J and the description starting with "*" are both accepted. The
    // unticked folder is ignored, and the last rule gives Other's rows the label "Other".
    request.junkFolders = {Rule((root + L"\\J\\").c_str(), true, L"* Junk here"), Rule(relative.c_str()),
                           Rule((root + L"\\Unticked").c_str(), false),
                           Rule((root + L"\\Other").c_str(), true, L"Other")};
    // Matches J\keepme case-insensitively and keeps its whole subtree out, folder row included.
    request.exclusions = {Rule(L"KeepMe")};
    // With the drive step also set to `root`, this mask would find Other\dup.tmp a second time;
    // Relative would then flag it as listed twice.
    request.masks = {Rule(L"dup.tmp")};
    request.driveRoots = {root};
    const Outcome outcome = Scan(request);
    const auto rows = outcome.Relative(root);
    const std::set<std::wstring> expected = {L"J\\f1.dat",         L"J\\sub",       L"J\\sub\\f2",    L"J\\Prefetch",
                                             L"J\\Prefetch\\p.pf", L"Other\\o.tmp", L"Other\\dup.tmp"};
    EXPECT_EQ(Keys(rows), expected) << "busy files and folders, excluded and skipped names are not listed";
    EXPECT_EQ(rows.at(L"J\\f1.dat"), L"Junk here") << "a description starting with * loses two characters";
    EXPECT_EQ(rows.at(L"Other\\dup.tmp"), L"Other") << "found by the junk folder, not listed again by the drive";
    for (const ResultRow &row : outcome.rows) {
        // Only sub and Prefetch are folders among the listed rows; the other rows are files.
        EXPECT_EQ(row.isFolder, row.path.ends_with(L"sub") || row.path.ends_with(L"Prefetch"));
        EXPECT_FALSE(row.emptyFolder);
    }
    EXPECT_TRUE(nvtest::Exists(root + L"\\J\\sub")) << "the in-use test renames a folder back";
    EXPECT_FALSE(nvtest::Exists(root + L"\\J\\sub+"));
    // One more than the drive-only scan in DriveStepRules.
    EXPECT_EQ(outcome.range, 3);
}

TEST_F(JunkScanTest, EmptyFolderSteps) {
    const std::wstring root = Fixture();
    MakeTree(root, {L"SM\\Programs\\Startup\\inner\\", L"SM\\a\\b\\c\\", L"SM\\quiet\\", L"SM\\full\\f.txt",
                    L"CSM\\Startup\\", L"CSM\\e\\", L"PF\\empty\\", L"PF\\Temp\\", L"PF\\full\\x.txt",
                    L"PF\\full\\emptyinner\\", L"WIN\\empty2\\", L"WIN\\x.log", L"SMEMPTY\\"});
    JunkScanRequest request;
    // Three empty-folder steps are ticked and no drive root is given, so the range is 1 plus these
    // three.
    request.startMenu = request.programFiles = request.winSystem = true;
    request.folders.startMenu = root + L"\\SM";
    request.folders.commonStartMenu = root + L"\\CSM";
    request.folders.startup = root + L"\\SM\\Programs\\Startup";
    // Spelled in upper case while the folder on disk is CSM\Startup, whose empty self is not
    // listed.
    request.folders.commonStartup = root + L"\\CSM\\STARTUP";
    request.folders.programFiles = root + L"\\PF";
    request.folders.windows = root + L"\\WIN";
    request.exclusions = {Rule(L"quiet")};
    const Outcome outcome = Scan(request);
    const auto rows = outcome.Relative(root);
    // Only the innermost empty folder of a chain is listed (c, not a or b). Folders holding files,
    // the excluded "quiet", PF\Temp and PF\full\emptyinner do not appear.
    EXPECT_EQ(Keys(rows), (std::set<std::wstring>{L"SM\\Programs\\Startup\\inner", L"SM\\a\\b\\c", L"CSM\\e",
                                                  L"PF\\empty", L"WIN\\empty2"}));
    EXPECT_EQ(rows.at(L"SM\\a\\b\\c"), LanguageText(L"FILE", 88));
    EXPECT_EQ(rows.at(L"PF\\empty"), LanguageText(L"FILE", 89));
    EXPECT_EQ(rows.at(L"WIN\\empty2"), LanguageText(L"FILE", 90));
    for (const ResultRow &row : outcome.rows)
        EXPECT_TRUE(row.isFolder && row.emptyFolder && row.size == 0);
    EXPECT_EQ(outcome.totals.bytes, 0u);
    EXPECT_EQ(outcome.range, 4);

    // This second scan keeps only the Start menu step, pointed at a folder with nothing in it.
    request.programFiles = request.winSystem = false;
    request.folders.startMenu = root + L"\\SMEMPTY";
    request.folders.commonStartMenu.clear();
    EXPECT_TRUE(Scan(request).rows.empty()) << "an empty Start menu itself is not offered for removal";
}

// Exclusions written as folders ("...\\Installer\\") cover the folder itself, and a junk folder typed in
// another form (a "..", "/" separators, a trailing dot, its short name) is walked under its full long name,
// so the exclusion texts match its rows as they would the plain form.
TEST_F(JunkScanTest, ExclusionsMatchFoldersAndEveryFormOfAJunkFolderPath) {
    const std::wstring root = Fixture();
    MakeTree(root, {L"PF\\Installer\\", L"PF\\other\\", L"Long Junk Folder\\keep\\mine.doc",
                    L"Long Junk Folder\\keep\\", L"Long Junk Folder\\x.tmp"});
    JunkScanRequest empties;
    empties.programFiles = true;
    empties.folders.programFiles = root + L"\\PF";
    // The exclusion ends in a backslash yet still removes the empty Installer folder itself.
    empties.exclusions = {Rule((root + L"\\PF\\Installer\\").c_str())};
    EXPECT_EQ(Keys(Scan(empties).Relative(root)), (std::set<std::wstring>{L"PF\\other"}));

    wchar_t shortName[MAX_PATH] = L"";
    // GetShortPathNameW returns 0 on failure, for example when the volume has no short names; the
    // assert stops the test there.
    ASSERT_GT(GetShortPathNameW((root + L"\\Long Junk Folder").c_str(), shortName, MAX_PATH), 0u);
    std::wstring slashed = root + L"/Long Junk Folder";
    // Turns every separator in the path into a forward slash, not just the one before the folder
    // name.
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    const struct {
        const char *label;
        std::wstring path;
    } forms[] = {
        {"plain", root + L"\\Long Junk Folder"},
        {"dot-dot", root + L"\\PF\\..\\Long Junk Folder"},
        {"slashes", slashed},
        {"trailing dot", root + L"\\Long Junk Folder."},
        {"short name", shortName},
    };
    for (const auto &form : forms) {
        JunkScanRequest request;
        request.cleanDir = true;
        request.junkFolders = {Rule(form.path.c_str())};
        // Always written in the plain long form, whichever form the junk folder takes.
        request.exclusions = {Rule((root + L"\\Long Junk Folder\\keep\\").c_str())};
        EXPECT_EQ(Keys(Scan(request).Relative(root)), (std::set<std::wstring>{L"Long Junk Folder\\x.tmp"}))
            << form.label;
    }
}

TEST_F(JunkScanTest, LogFilesOfTheWindowsFolderOnly) {
    const std::wstring root = Fixture();
    MakeTree(root, {L"WIN\\setup.log", L"WIN\\setup.logs", L"WIN\\sub\\deeper.log", L"WIN\\private.log",
                    L"WIN\\folder.log\\"});
    JunkScanRequest request;
    request.logFiles = true;
    request.folders.windows = root + L"\\WIN";
    request.exclusions = {Rule(L"PRIVATE")};
    const auto rows = Scan(request).Relative(root);
    // setup.logs, the file in a subfolder, the excluded private.log and the folder named
    // folder.log are all left out.
    EXPECT_EQ(Keys(rows), (std::set<std::wstring>{L"WIN\\setup.log"}));
    EXPECT_EQ(rows.at(L"WIN\\setup.log"), LanguageText(L"FILE", 99));
}

TEST_F(JunkScanTest, StopIsSeenAtThePollingPoints) {
    const std::wstring root = Fixture();
    MakeTree(root, {L"d1\\a\\1.tmp", L"d1\\b\\2.tmp", L"d1\\c\\3.tmp", L"d2\\x\\4.tmp", L"J1\\j.tmp", L"J2\\k.tmp",
                    L"SM\\e1\\", L"SM\\e2\\", L"WIN\\w.log"});
    auto base = [&] {
        JunkScanRequest request;
        request.masks = {Rule(L"*.tmp")};
        // Two drive roots give the drive walk two separate starts.
        request.driveRoots = {root + L"\\d1", root + L"\\d2"};
        return request;
    };
    struct Row {
        const char *label;
        std::function<void(JunkScanRequest &)> setUp;
        std::wstring stopAt; // status text at which the stop is requested
        size_t rowsAtMost;
        // A status that must not appear anywhere in the run.
        std::wstring neverSeen; // a status that must not come after the stop
    } rows[] = {
        {"drive walk: after the subfolder", [](JunkScanRequest &) {}, root + L"\\d1\\a", 1, root + L"\\d2"},
        {"junk folders: at the entry",
         [&](JunkScanRequest &r) {
             r.cleanDir = true;
             r.junkFolders = {Rule((root + L"\\J1").c_str()), Rule((root + L"\\J2").c_str())};
         },
         root + L"\\J1", 0, root + L"\\J2"},
        {"empty folders",
         [&](JunkScanRequest &r) {
             r.startMenu = true;
             r.folders.startMenu = root + L"\\SM";
         },
         root + L"\\SM", 0, root + L"\\d1"},
        {"log step runs to its end, the next point stops",
         [&](JunkScanRequest &r) {
             r.logFiles = true;
             r.folders.windows = root + L"\\WIN";
         },
         root + L"\\WIN\\w.log", 1, root + L"\\d1\\a"},
    };
    for (const Row &row : rows) {
        // Each case starts from the same two-drive mask request and adds its own step.
        JunkScanRequest request = base();
        row.setUp(request);
        const Outcome outcome = Scan(request, [&](const std::wstring &status, ScanState &state) {
            if (status == row.stopAt) state.store(ScanStates::StopRequested);
        });
        EXPECT_TRUE(outcome.totals.stopped) << row.label;
        EXPECT_EQ(outcome.endState, ScanStates::Idle) << row.label;
        EXPECT_LE(outcome.rows.size(), row.rowsAtMost) << row.label;
        EXPECT_EQ(std::count(outcome.statuses.begin(), outcome.statuses.end(), row.neverSeen), 0) << row.label;
        // Fewer steps than the range shows the scan ended before finishing its planned work.
        EXPECT_LT(outcome.steps, outcome.range) << row.label;
    }

    const Outcome nothing = Scan(JunkScanRequest{});
    // With nothing ticked, the range is just its base count of 1.
    EXPECT_EQ(nothing.range, 1) << "nothing ticked";
    EXPECT_TRUE(nothing.rows.empty());
    EXPECT_FALSE(nothing.totals.stopped);
    EXPECT_EQ(nothing.endState, ScanStates::Idle);
}

TEST_F(JunkScanTest, FoldersThatVanishDuringTheScanYieldNothing) {
    const std::wstring root = Fixture();
    MakeTree(root, {L"a\\1.tmp", L"b\\2.tmp", L"b\\inner\\3.tmp", L"c\\4.tmp", L"J\\x\\5.tmp", L"J\\y\\6.tmp"});
    JunkScanRequest request;
    request.masks = {Rule(L"*.tmp")};
    request.driveRoots = {root};
    request.cleanDir = true;
    // The second junk folder never exists, so it must yield nothing.
    request.junkFolders = {Rule((root + L"\\J").c_str()), Rule((root + L"\\gone already").c_str())};
    const Outcome outcome = Scan(request, [&](const std::wstring &status, ScanState &) {
        // Removing b when a is reported relies on a being walked before b. The scan must then skip
        // the missing tree without stopping.
        if (status == root + L"\\a") nvtest::RemoveTree(root + L"\\b");
        if (status == root + L"\\J\\x") nvtest::RemoveTree(root + L"\\J\\y");
    });
    EXPECT_FALSE(outcome.totals.stopped);
    const auto rows = outcome.Relative(root);
    EXPECT_TRUE(rows.count(L"a\\1.tmp") && rows.count(L"c\\4.tmp") && rows.count(L"J\\x\\5.tmp"));
    for (const auto &[path, label] : rows) {
        EXPECT_NE(path.rfind(L"b\\", 0), 0u);
        EXPECT_NE(path.rfind(L"J\\y\\", 0), 0u);
    }
}

TEST_F(JunkScanTest, LinksInAScannedTreeAreNeverFollowed) {
    const std::wstring fixture = nvtest::LinkFixture(L"scan");
    ASSERT_TRUE(nvtest::Exists(fixture + L"\\precious\\keep1.tmp")) << "fixture missing: run through ctest";
    JunkScanRequest request;
    // The "*" mask lists everything the walk reaches, so any file reached through a link would
    // show up among the keys.
    request.masks = {Rule(L"*.tmp"), Rule(L"*")};
    request.driveRoots = {fixture + L"\\junk"};
    request.cleanDir = true;
    request.junkFolders = {Rule((fixture + L"\\junk").c_str())};
    // Keys are taken relative to the fixture's top folder, so a row outside junk would appear as a
    // key not starting with junk.
    const auto rows = Scan(request).Relative(fixture);
    EXPECT_EQ(Keys(rows), (std::set<std::wstring>{L"junk\\a.tmp", L"junk\\sub", L"junk\\sub\\b.tmp",
                                                  L"junk\\sub\\deeper", L"junk\\sub\\deeper\\c.tmp"}));
}
