// The cleaning action of each privacy item on fixture folders and keys of the test prefix: MRU keys are
// emptied but stay, chosen default programs stay, only long names are matched, links and what they point
// at stay, browser databases go with their companions or not at all, files in use are kept, nothing with
// other hard links is overwritten, and an item says so whenever something it should clean stayed.
#include "privacy/privacy_clean.h"
#include "platform/registry.h"
#include "support/predef_key_scope.h"
#include "support/tree_fixture.h"
#include <shellapi.h>
#include <thread>
#include <gtest/gtest.h>
#include <optional>
#include <set>

using namespace nv;
using nvtest::Exists;
using nvtest::MakeTree;
using nvtest::ReadBytes;
using nvtest::WriteBytes;

namespace {

std::wstring Folder() {
    return nvtest::ScratchFolderOfTest(L"privacy_");
}

const std::wstring kExplorer = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";

void SetText(const std::wstring &path, const wchar_t *name, const wchar_t *text) {
    UniqueKey key = CreateRegKey(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
    ASSERT_TRUE(key);
    ASSERT_TRUE(WriteRegText(key.get(), name, text));
}

bool KeyExists(const std::wstring &path) {
    return static_cast<bool>(OpenRegKey(HKEY_CURRENT_USER, path, KEY_READ));
}

std::optional<RegKeyCounts> Counts(const std::wstring &path) {
    UniqueKey key = OpenRegKey(HKEY_CURRENT_USER, path, KEY_READ);
    if (!key) return std::nullopt;
    return QueryRegKeyCounts(key.get());
}

// Makes the folder and every folder above it.
void MakeFolders(const std::wstring &path) {
    for (size_t at = 3; (at = path.find(L'\\', at)) != std::wstring::npos; ++at)
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
}

PrivacyPlaces PlacesIn(const std::wstring &folder) {
    PrivacyPlaces places;
    for (std::wstring *place : {&places.recent, &places.windows, &places.netHood, &places.internetCache,
                                &places.history, &places.cookies, &places.localAppData, &places.appData})
        *place = folder;
    places.recent += L"\\Recent";
    places.windows += L"\\Windows";
    places.netHood += L"\\NetHood";
    places.localAppData += L"\\Local";
    places.appData += L"\\Roaming";
    for (const std::wstring *place :
         {&places.recent, &places.windows, &places.netHood, &places.localAppData, &places.appData})
        MakeFolders(*place);
    return places;
}

} // namespace

// Every MRU key of the Windows items ends existing but empty, while its parent keeps its other keys; a key
// that is not there is not made.
TEST(PrivacyClean, MruKeysAreEmptiedButStay) {
    const struct {
        const char *label;
        const wchar_t *item;
        std::wstring path;
    } rows[] = {
        {"RunMRU", L"Win5", kExplorer + L"RunMRU"},
        {"OpenSaveMRU", L"Win7", kExplorer + L"ComDlg32\\OpenSaveMRU"},
        {"UserAssist", L"Win10", kExplorer + L"UserAssist\\{75048700-EF1F-11D0-9888-006097DEACF9}"},
        {"TypedURLs", L"Int6", L"Software\\Microsoft\\Internet Explorer\\TypedURLs"},
        {"TypedPaths", L"Int4", kExplorer + L"TypedPaths"},
    };
    for (const auto &row : rows) {
        SetText(row.path, L"a", L"C:\\secret.txt");
        SetText(row.path, L"MRUList", L"a");
        SetText(row.path + L"\\sub\\deeper", L"x", L"y");
        EXPECT_TRUE(CleanPrivacyItem(row.item, {}, {})) << row.label;
        const auto counts = Counts(row.path);
        ASSERT_TRUE(counts) << row.label << ": the key itself stays";
        EXPECT_EQ(counts->values, 0u) << row.label;
        EXPECT_EQ(counts->subkeys, 0u) << row.label;
    }
    ASSERT_TRUE(DeleteRegKeyTree(HKEY_CURRENT_USER, kExplorer + L"Map Network Drive MRU") != RegRemoval::Failed);
    EXPECT_TRUE(CleanPrivacyItem(L"Win12", {}, {})) << "nothing to clean is clean";
    EXPECT_FALSE(KeyExists(kExplorer + L"Map Network Drive MRU"));
}

// The file-type wipe takes the lists of programs a type was opened with, but every default program the
// user chose (a UserChoice subkey) stays with its value.
TEST(PrivacyClean, FileExtsKeepsUserChoice) {
    const std::wstring exts = kExplorer + L"FileExts";
    SetText(exts + L"\\.nvtxt\\OpenWithList", L"a", L"notepad.exe");
    SetText(exts + L"\\.nvtxt\\UserChoice", L"ProgId", L"NvTest.Text");
    SetText(exts + L"\\.nvtxt", L"stray", L"x");
    SetText(exts + L"\\.nvabc\\OpenWithList", L"a", L"other.exe");
    CleanPrivacyItem(L"Win11", {}, {});
    UniqueKey choice = OpenRegKey(HKEY_CURRENT_USER, exts + L"\\.nvtxt\\UserChoice", KEY_READ);
    ASSERT_TRUE(choice);
    EXPECT_EQ(ReadRegText(choice.get(), L"ProgId").value_or(L""), L"NvTest.Text");
    EXPECT_FALSE(KeyExists(exts + L"\\.nvtxt\\OpenWithList"));
    EXPECT_EQ(Counts(exts + L"\\.nvtxt")->values, 0u);
    EXPECT_FALSE(KeyExists(exts + L"\\.nvabc"));
    EXPECT_TRUE(KeyExists(exts));
}

// Files lying directly in a folder: the mask is decided on the long name (a short name such as
// "SETUP~1.LOG" of "setup.logfile" selects nothing), subfolders and files in use stay.
TEST(PrivacyClean, FilesDirectlyInAFolder) {
    const PrivacyPlaces places = PlacesIn(Folder());
    MakeTree(places.windows,
             {L"a.log", L"B.LOG", L"setup.logfile", L"x.logs", L"keep.txt", L"busy.log", L"sub\\c.log"});
    MakeTree(places.recent, {L"one.lnk", L"two.txt", L"busy.lnk", L"folder\\three.lnk", L"readonly.lnk"});
    ASSERT_TRUE(SetFileAttributesW((places.recent + L"\\readonly.lnk").c_str(), FILE_ATTRIBUTE_READONLY));
    UniqueFile busyLog(CreateFileW((places.windows + L"\\busy.log").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    UniqueFile busyLink(CreateFileW((places.recent + L"\\busy.lnk").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    // A name that makes the path longer than the program's path limit stays, and is said to.
    const std::wstring longName = places.recent + L"\\" + std::wstring(240, L'n') + L".lnk";
    WriteBytes(longName, "x");
    ASSERT_TRUE(Exists(longName));
    EXPECT_FALSE(CleanPrivacyItem(L"Win15", places, {})) << "a log file in use stayed";
    EXPECT_FALSE(CleanPrivacyItem(L"Win2", places, {})) << "a recent item in use stayed";
    const struct {
        const char *label;
        std::wstring path;
        bool kept;
    } rows[] = {
        {"log file", places.windows + L"\\a.log", false},
        {"log file in capitals", places.windows + L"\\B.LOG", false},
        {"longer extension", places.windows + L"\\setup.logfile", true},
        {"extension with more letters", places.windows + L"\\x.logs", true},
        {"other file", places.windows + L"\\keep.txt", true},
        {"log file in use", places.windows + L"\\busy.log", true},
        {"log file in a subfolder", places.windows + L"\\sub\\c.log", true},
        {"recent item", places.recent + L"\\one.lnk", false},
        {"recent other file", places.recent + L"\\two.txt", false},
        {"recent item in use", places.recent + L"\\busy.lnk", true},
        {"read-only recent item", places.recent + L"\\readonly.lnk", false},
        {"recent item with a path too long", longName, true},
        {"recent subfolder", places.recent + L"\\folder\\three.lnk", true},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Exists(row.path), row.kept) << row.label;
}

// Subfolders go to the Recycle Bin through the safe walker: files lying directly in the folder stay, a
// directory link inside is neither entered nor removed (its target keeps every file), the folder holding a
// link or a file in use stays with it, and a stop request leaves the rest.
TEST(PrivacyClean, RecycleSubfoldersNeverReachesThroughALink) {
    const std::wstring fixture = nvtest::LinkFixture(L"privacy");
    ASSERT_TRUE(Exists(fixture + L"\\junk\\sub\\b.tmp")) << "fixture missing: run through ctest";
    RecycleSubfolders(fixture + L"\\junk", {});
    EXPECT_FALSE(Exists(fixture + L"\\junk\\sub\\b.tmp"));
    EXPECT_FALSE(Exists(fixture + L"\\junk\\sub\\deeper\\c.tmp"));
    EXPECT_TRUE(Exists(fixture + L"\\junk\\a.tmp"));
    EXPECT_TRUE(Exists(fixture + L"\\precious\\keep1.tmp"));
    EXPECT_TRUE(Exists(fixture + L"\\precious\\sub\\keep2.tmp"));
    EXPECT_TRUE(Exists(fixture + L"\\precious\\sub\\data.bin"));

    const PrivacyPlaces places = PlacesIn(Folder());
    MakeTree(places.netHood,
             {L"top.txt", L"place1\\target.lnk", L"place2\\busy.txt", L"place2\\free.txt", L"place3\\deep\\x.txt"});
    {
        UniqueFile busy(CreateFileW((places.netHood + L"\\place2\\busy.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
        CleanPrivacyItem(L"Win1", places, [] { return false; });
    }
    EXPECT_TRUE(Exists(places.netHood + L"\\top.txt"));
    EXPECT_FALSE(Exists(places.netHood + L"\\place1"));
    EXPECT_TRUE(Exists(places.netHood + L"\\place2\\busy.txt"));
    EXPECT_FALSE(Exists(places.netHood + L"\\place2\\free.txt"));
    EXPECT_FALSE(Exists(places.netHood + L"\\place3"));

    MakeTree(places.netHood, {L"later1\\a.txt", L"later2\\b.txt"});
    RecycleSubfolders(places.netHood, [] { return true; });
    EXPECT_TRUE(Exists(places.netHood + L"\\later1\\a.txt"));
    EXPECT_TRUE(Exists(places.netHood + L"\\later2\\b.txt"));
    RecycleSubfolders(L"\\\\server\\share", {}); // no drive letter: nothing happens
}

// Every folder of the user's a directory link to another folder, and a Firefox profile that is one: no item
// removes or overwrites anything behind the link (the fixture's check compares every precious file).
TEST(PrivacyClean, NothingBehindALinkedFolderIsTouched) {
    const std::wstring fixture = nvtest::LinkFixture(L"privacy_items");
    ASSERT_TRUE(Exists(fixture + L"\\precious\\cookies.sqlite")) << "fixture missing: run through ctest";
    const std::wstring link = fixture + L"\\junk\\tolink";
    PrivacyPlaces places;
    for (std::wstring *place :
         {&places.recent, &places.windows, &places.netHood, &places.internetCache, &places.history, &places.cookies})
        *place = link;
    places.appData = fixture + L"\\Roaming";
    places.localAppData = fixture + L"\\Local";
    ASSERT_EQ(FirefoxProfilePath(places.appData), L"Profiles\\linked");
    for (const wchar_t *item :
         {L"Win2", L"Win15", L"Win1", L"Int1", L"Int2", L"Int3", L"Int11", L"Firefox1", L"Firefox2", L"Firefox3"})
        EXPECT_FALSE(CleanPrivacyItem(item, places, {}))
            << "what stayed behind the link is reported: " << std::string(item, item + wcslen(item));
    for (const wchar_t *kept : {L"keep1.tmp", L"sub\\keep2.tmp", L"setup.log", L"cookies.sqlite", L"places.sqlite",
                                L"cache2\\entries\\E1", L"index.dat"})
        EXPECT_TRUE(Exists(fixture + L"\\precious\\" + kept)) << std::string(kept, kept + wcslen(kept));
}

// A file with other hard links in a cleaned folder: the link there may go, but the data it shares is never
// overwritten.
TEST(PrivacyClean, HardLinkedFilesAreNotOverwritten) {
    const std::wstring folder = Folder();
    const PrivacyPlaces places = PlacesIn(folder);
    MakeTree(folder, {L"elsewhere\\shared.dat", L"elsewhere\\recent.txt"});
    const std::string bytes(3000, 'Q');
    WriteBytes(folder + L"\\elsewhere\\shared.dat", bytes);
    WriteBytes(folder + L"\\elsewhere\\recent.txt", "recent");
    ASSERT_TRUE(CreateHardLinkW((places.cookies + L"\\index.dat").c_str(),
                                (folder + L"\\elsewhere\\shared.dat").c_str(), nullptr));
    ASSERT_TRUE(CreateHardLinkW((places.recent + L"\\item.lnk").c_str(), (folder + L"\\elsewhere\\recent.txt").c_str(),
                                nullptr));
    EXPECT_FALSE(CleanPrivacyItem(L"Int11", places, {})) << "the index file stayed as it was";
    EXPECT_TRUE(CleanPrivacyItem(L"Win2", places, {}));
    EXPECT_EQ(ReadBytes(folder + L"\\elsewhere\\shared.dat"), bytes);
    EXPECT_EQ(ReadBytes(folder + L"\\elsewhere\\recent.txt"), "recent");
    EXPECT_FALSE(Exists(places.recent + L"\\item.lnk"));
}

// An MRU key that is a registry link is left whole, and one holding a link loses the link only: nothing is
// removed from the key the link points at. Values of every type go.
TEST(PrivacyClean, RegistryLinksAreNotFollowed) {
    const std::wstring target = L"Software\\NorvaneTest\\PrivacyLinkTarget";
    const std::wstring visited = kExplorer + L"ComDlg32\\LastVisitedMRU";
    const std::wstring forms = L"Software\\Microsoft\\Internet Explorer\\IntelliForms";
    DeleteRegKeyTree(HKEY_CURRENT_USER, visited);
    DeleteCollectedRegKeys(HKEY_CURRENT_USER, {forms}); // a link left by an earlier run
    DeleteRegKeyTree(HKEY_CURRENT_USER, forms);
    SetText(target + L"\\sub", L"t", L"target's");
    SetText(target, L"t", L"target's");
    // The user's hive by its full name, as a link names its target.
    UniqueKey hive = OpenRegKey(HKEY_USERS, L"", KEY_READ);
    std::wstring sid;
    for (const std::wstring &name : RegSubkeyNames(hive.get()))
        if (UniqueKey probe = OpenRegKey(HKEY_USERS, name + L"\\" + target, KEY_READ)) sid = name;
    ASSERT_FALSE(sid.empty());
    const std::wstring targetName = L"\\REGISTRY\\USER\\" + sid + L"\\" + target;
    SetText(visited, L"a", L"cmd");
    {
        UniqueKey key = CreateRegKey(HKEY_CURRENT_USER, visited, KEY_ALL_ACCESS);
        const BYTE odd[] = {1, 2, 3};
        ASSERT_EQ(RegSetValueExW(key.get(), L"bin", 0, REG_BINARY, odd, sizeof(odd)), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key.get(), L"none", 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key.get(), L"type 77", 0, 77, odd, sizeof(odd)), ERROR_SUCCESS);
    }
    ASSERT_TRUE(CreateRegLink(HKEY_CURRENT_USER, visited + L"\\lnk", targetName));
    ASSERT_TRUE(CreateRegLink(HKEY_CURRENT_USER, forms, targetName));
    EXPECT_TRUE(CleanPrivacyItem(L"Win6", {}, {})) << "the link inside went";
    EXPECT_FALSE(CleanPrivacyItem(L"Int5", {}, {})) << "a key that is a link is not cleaned";
    const auto counts = Counts(visited);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->values, 0u);
    EXPECT_EQ(counts->subkeys, 0u);
    EXPECT_EQ(Counts(target)->values, 1u);
    EXPECT_TRUE(KeyExists(target + L"\\sub"));
    EXPECT_TRUE(ReadRegLinkTarget(HKEY_CURRENT_USER, forms)) << "the linked MRU key stays a link";
    DeleteCollectedRegKeys(HKEY_CURRENT_USER, {forms});
}

// A browser database goes together with its -wal, -shm and -journal files; while any of them is in use the
// whole set stays.
TEST(PrivacyClean, DatabasesGoWithTheirCompanions) {
    const PrivacyPlaces places = PlacesIn(Folder());
    const std::wstring chrome = places.localAppData + L"\\Google\\Chrome\\User Data\\Default";
    MakeFolders(chrome);
    MakeTree(chrome, {L"History", L"History-wal", L"History-shm", L"History-journal", L"History Provider Cache",
                      L"Cookies", L"Cookies-wal", L"Cache\\f_000001", L"Cache\\index", L"Cache\\sub\\kept"});
    UniqueFile busy(CreateFileW((chrome + L"\\Cookies-wal").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    const struct {
        const wchar_t *item;
        bool complete;
    } items[] = {{L"Chrome1", true}, {L"Chrome2", false}, {L"Chrome3", true}};
    for (const auto &item : items)
        EXPECT_EQ(CleanPrivacyItem(item.item, places, {}), item.complete) << std::string(item.item, item.item + 7);
    for (const wchar_t *gone :
         {L"History", L"History-wal", L"History-shm", L"History-journal", L"Cache\\f_000001", L"Cache\\index"})
        EXPECT_FALSE(Exists(chrome + L"\\" + gone)) << std::string(gone, gone + wcslen(gone));
    for (const wchar_t *kept : {L"History Provider Cache", L"Cookies", L"Cookies-wal", L"Cache\\sub\\kept"})
        EXPECT_TRUE(Exists(chrome + L"\\" + kept)) << std::string(kept, kept + wcslen(kept));
}

// The Firefox profile of profiles.ini in both forms; a profile named outside the Firefox folder, a path
// too long, a corrupt file or a folder in its place names none.
TEST(PrivacyClean, FirefoxProfilePaths) {
    const PrivacyPlaces places = PlacesIn(Folder());
    const std::wstring firefox = places.appData + L"\\Mozilla\\Firefox";
    const std::wstring ini = firefox + L"\\profiles.ini";
    const struct {
        const char *label;
        std::string text; // empty: no profiles.ini
        std::wstring profile;
    } rows[] = {
        {"relative", "[General]\r\n[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/ab12.default\r\n",
         L"Profiles\\ab12.default"},
        {"absolute inside",
         "[Profile0]\r\nIsRelative=0\r\nPath=" + std::string(firefox.begin(), firefox.end()) + "\\Profiles\\cd34.x\r\n",
         L"Profiles\\cd34.x"},
        {"absolute outside", "[Profile0]\r\nIsRelative=0\r\nPath=C:\\windows\r\n", L""},
        {"absolute climbing out",
         "[Profile0]\r\nIsRelative=0\r\nPath=" + std::string(firefox.begin(), firefox.end()) + "\\Profiles\\..\\..\r\n",
         L""},
        {"absolute on another drive", "[Profile0]\r\nIsRelative=0\r\nPath=M:\\Profiles\\x\r\n", L""},
        {"relative climbing out", "[Profile0]\r\nPath=Profiles/../../../..\r\n", L""},
        {"relative with a drive", "[Profile0]\r\nPath=C:\\Users\r\n", L""},
        {"too long", "[Profile0]\r\nPath=" + std::string(220, 'p') + "\r\n", L""},
        {"corrupt", std::string("\xff\xfe\x00garbage[[[=\r\n\x01\x02", 17), L""},
        {"missing", "", L""},
    };
    for (const auto &row : rows) {
        nvtest::RemoveTree(firefox);
        MakeFolders(firefox);
        MakeTree(firefox, {L"Profiles\\"});
        if (!row.text.empty()) WriteBytes(ini, row.text);
        EXPECT_EQ(FirefoxProfilePath(places.appData), row.profile) << row.label;
    }
    nvtest::RemoveTree(firefox);
    MakeFolders(firefox + L"\\profiles.ini");
    EXPECT_EQ(FirefoxProfilePath(places.appData), L"") << "a folder in its place";

    // The three Firefox items on the relative profile.
    nvtest::RemoveTree(firefox);
    MakeFolders(firefox);
    MakeFolders(places.localAppData + L"\\Mozilla\\Firefox");
    MakeTree(firefox, {L"Profiles\\p.default\\places.sqlite", L"Profiles\\p.default\\places.sqlite-wal",
                       L"Profiles\\p.default\\cookies.sqlite", L"Profiles\\p.default\\prefs.js"});
    MakeTree(places.localAppData + L"\\Mozilla\\Firefox", {L"Profiles\\p.default\\cache2\\entries\\ABC"});
    WriteBytes(ini, "[Profile0]\r\nPath=Profiles/p.default\r\n");
    for (const wchar_t *item : {L"Firefox1", L"Firefox2", L"Firefox3"})
        CleanPrivacyItem(item, places, {});
    EXPECT_FALSE(Exists(firefox + L"\\Profiles\\p.default\\places.sqlite"));
    EXPECT_FALSE(Exists(firefox + L"\\Profiles\\p.default\\places.sqlite-wal"));
    EXPECT_FALSE(Exists(firefox + L"\\Profiles\\p.default\\cookies.sqlite"));
    EXPECT_TRUE(Exists(firefox + L"\\Profiles\\p.default\\prefs.js"));
    EXPECT_FALSE(Exists(places.localAppData + L"\\Mozilla\\Firefox\\Profiles\\p.default\\cache2\\entries\\ABC"));
}

// index.dat keeps its length and its first 1,024 bytes; the rest turns to zero.
TEST(PrivacyClean, IndexFilesAreBlankedAfterTheirHeader) {
    const PrivacyPlaces places = PlacesIn(Folder());
    MakeTree(places.cookies, {L"x\\"});
    std::string bytes(3000, 'Q');
    WriteBytes(places.cookies + L"\\index.dat", bytes);
    CleanPrivacyItem(L"Int11", places, {});
    const std::string after = ReadBytes(places.cookies + L"\\index.dat");
    ASSERT_EQ(after.size(), bytes.size());
    EXPECT_EQ(after.substr(0, 1024), std::string(1024, 'Q'));
    EXPECT_EQ(after.substr(1024), std::string(3000 - 1024, '\0'));
}

// The item table: unique keys, the Recycle Bin item among the Windows items, every item in a group.
TEST(PrivacyClean, ItemTable) {
    std::set<std::wstring> keys;
    size_t bins = 0;
    for (const PrivacyItemInfo &item : PrivacyItems()) {
        EXPECT_TRUE(keys.insert(item.key).second);
        if (!IsRecycleBinItem(item)) continue;
        ++bins;
        EXPECT_EQ(GroupOf(item).id, PrivacyGroupId::Windows);
    }
    EXPECT_EQ(bins, 1u);
    EXPECT_EQ(keys.size(), 36u);
    EXPECT_EQ(PrivacyGroups().size(), 6u);
}

// The rows of a run: only items of ticked groups, in tree order, the Recycle Bin last even with browser
// items after it; a stop request between rows ends the run and leaves the later rows untouched.
TEST(PrivacyClean, CleaningRowsAndStop) {
    const std::set<std::wstring> ticked = {L"Main1",   L"Win4",     L"Win2",  L"Chrome",
                                           L"Chrome3", L"Firefox1", L"Main2", L"Int6"};
    const auto rows = CleaningRows([&](std::wstring_view key) { return ticked.count(std::wstring(key)) > 0; });
    std::vector<std::wstring> keys;
    for (const PrivacyItemInfo *row : rows)
        keys.push_back(row->key);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Win2", L"Int6", L"Chrome3", L"Win4"}));

    const PrivacyPlaces places = PlacesIn(Folder());
    MakeTree(places.recent, {L"one.lnk"});
    MakeTree(places.windows, {L"a.log"});
    std::vector<size_t> begun, ended;
    bool stopNow = false;
    const CleaningSink sink{[&](size_t row) { begun.push_back(row); },
                            [&](size_t row, bool) {
                                ended.push_back(row);
                                stopNow = true; // Cancel pressed while the first row ran
                            }};
    const PrivacyItemInfo *win15 = nullptr, *win2 = nullptr;
    for (const PrivacyItemInfo &item : PrivacyItems()) {
        if (std::wstring_view(item.key) == L"Win15") win15 = &item;
        if (std::wstring_view(item.key) == L"Win2") win2 = &item;
    }
    EXPECT_FALSE(RunCleaning(
        {win2, win15}, places, [&] { return stopNow; }, sink));
    EXPECT_EQ(begun, (std::vector<size_t>{0}));
    EXPECT_EQ(ended, (std::vector<size_t>{0}));
    EXPECT_FALSE(Exists(places.recent + L"\\one.lnk"));
    EXPECT_TRUE(Exists(places.windows + L"\\a.log"));
}

// Edge: the subfolders of its cache and cookie folders go to the Recycle Bin while the files lying directly in
// them stay; the history folder goes whole when it holds only files that can be read, and stays with what
// cannot go (a subfolder, a file in use).
TEST(PrivacyClean, EdgeItems) {
    const PrivacyPlaces places = PlacesIn(Folder());
    const std::wstring ac = places.localAppData + L"\\Packages\\Microsoft.MicrosoftEdge_8wekyb3d8bbwe\\AC";
    MakeFolders(ac);
    MakeTree(ac, {L"#!001\\MicrosoftEdge\\Cache\\ABC1\\page.htm", L"#!001\\MicrosoftEdge\\Cache\\top.dat",
                  L"#!002\\MicrosoftEdge\\Cache\\XYZ2\\deep\\img.png", L"INetCookies\\ESE\\c.dat",
                  L"#!002\\MicrosoftEdge\\User\\Default\\DOMStore\\site\\d.xml", L"MicrosoftEdge\\Cookies\\x\\y.txt"});
    const std::wstring webCache = places.localAppData + L"\\Microsoft\\Windows\\WebCache";
    MakeFolders(webCache);
    MakeTree(webCache, {L"WebCacheV01.dat", L"V01.log"});
    for (const wchar_t *item : {L"Edge1", L"Edge2", L"Edge3"})
        CleanPrivacyItem(item, places, {});
    const struct {
        const char *label;
        std::wstring path;
        bool kept;
    } rows[] = {
        {"cache entry folder", ac + L"\\#!001\\MicrosoftEdge\\Cache\\ABC1", false},
        {"file directly in the cache", ac + L"\\#!001\\MicrosoftEdge\\Cache\\top.dat", true},
        {"second cache", ac + L"\\#!002\\MicrosoftEdge\\Cache\\XYZ2", false},
        {"cookies", ac + L"\\INetCookies\\ESE", false},
        {"DOM store", ac + L"\\#!002\\MicrosoftEdge\\User\\Default\\DOMStore\\site", false},
        {"cookie folder itself", ac + L"\\MicrosoftEdge\\Cookies", true},
        {"old cookies", ac + L"\\MicrosoftEdge\\Cookies\\x", false},
        {"history folder", webCache, false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Exists(row.path), row.kept) << row.label;

    MakeFolders(webCache);
    MakeTree(webCache, {L"WebCacheV01.dat", L"busy.jfm", L"sub\\x.dat"});
    {
        UniqueFile busy(
            CreateFileW((webCache + L"\\busy.jfm").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(busy);
        CleanPrivacyItem(L"Edge3", places, {});
    }
    EXPECT_FALSE(Exists(webCache + L"\\WebCacheV01.dat"));
    EXPECT_TRUE(Exists(webCache + L"\\busy.jfm")) << "a file in use stays";
    EXPECT_TRUE(Exists(webCache + L"\\sub\\x.dat")) << "a subfolder stays, and the folder with it";
}

// The search pages, the start page and the download folders are written in every root they live in; the
// machine and users roots are scratch keys here.
TEST(PrivacyClean, SearchStartAndDownloadPagesAreWritten) {
    nvtest::PredefKeyScope machine(HKEY_LOCAL_MACHINE, L"PrivacyMachine");
    nvtest::PredefKeyScope users(HKEY_USERS, L"PrivacyUsers");
    ASSERT_TRUE(machine.overridden() && users.overridden());
    const std::wstring ie = L"Software\\Microsoft\\Internet Explorer";
    SetText(ie + L"\\Main", L"Start Page", L"http://hijacked.example/");
    SetText(ie + L"\\Main", L"Search Page", L"http://hijacked.example/search");
    SetText(ie + L"\\Main", L"Save Directory", L"C:\\Users\\me\\Secret\\");
    SetText(ie, L"Download Directory", L"C:\\Users\\me\\Secret");
    for (const wchar_t *item : {L"Int7", L"Int9", L"Int10"})
        CleanPrivacyItem(item, {}, {});
    const auto text = [](HKEY root, const std::wstring &path, const wchar_t *name) {
        UniqueKey key = OpenRegKey(root, path, KEY_READ);
        return key ? ReadRegText(key.get(), name) : std::nullopt;
    };
    const auto isAddress = [](const std::optional<std::wstring> &value) {
        return value && value->rfind(L"http://", 0) == 0 && value->find(L"hijacked") == std::wstring::npos;
    };
    const struct {
        const char *label;
        HKEY root;
        std::wstring path;
        const wchar_t *name;
    } addresses[] = {
        {"user search bar", HKEY_CURRENT_USER, ie + L"\\Main", L"Search Bar"},
        {"user search page", HKEY_CURRENT_USER, ie + L"\\Main", L"Search Page"},
        {"user search address", HKEY_CURRENT_USER, ie + L"\\Main", L"SearchURL"},
        {"user default search", HKEY_CURRENT_USER, ie + L"\\Main", L"Default_Search_URL"},
        {"user search key", HKEY_CURRENT_USER, ie + L"\\SearchUrl", L""},
        {"users search bar", HKEY_USERS, ie + L"\\Main", L"Search Bar"},
        {"users search page", HKEY_USERS, ie + L"\\Main", L"Search Page"},
        {"machine default page", HKEY_LOCAL_MACHINE, ie + L"\\Main", L"Default_Page_URL"},
        {"machine default search", HKEY_LOCAL_MACHINE, ie + L"\\Main", L"Default_Search_URL"},
        {"machine search bar", HKEY_LOCAL_MACHINE, ie + L"\\Main", L"Search Bar"},
        {"machine search page", HKEY_LOCAL_MACHINE, ie + L"\\Main", L"Search Page"},
        {"machine start page", HKEY_LOCAL_MACHINE, ie + L"\\Main", L"Start Page"},
        {"machine customise search", HKEY_LOCAL_MACHINE, ie + L"\\Search", L"CustomizeSearch"},
        {"machine search assistant", HKEY_LOCAL_MACHINE, ie + L"\\Search", L"SearchAssistant"},
    };
    for (const auto &row : addresses)
        EXPECT_TRUE(isAddress(text(row.root, row.path, row.name))) << row.label;
    const std::wstring query = text(HKEY_CURRENT_USER, ie + L"\\Main", L"SearchURL").value_or(L"");
    EXPECT_EQ(query.find(L"%s"), query.rfind(L"%s")) << "one query placeholder";
    EXPECT_NE(query.find(L"%s"), std::wstring::npos);
    EXPECT_EQ(text(HKEY_CURRENT_USER, ie + L"\\Main", L"Start Page"), L"about:blank");
    EXPECT_EQ(text(HKEY_CURRENT_USER, ie + L"\\Main", L"Save Directory"), L"");
    EXPECT_EQ(text(HKEY_CURRENT_USER, ie, L"Download Directory"), L"");
}

// The clipboard is emptied; while another thread holds it open the item passes over it and keeps its data.
TEST(PrivacyClean, Clipboard) {
    const auto put = [] {
        if (!OpenClipboard(nullptr)) return false;
        EmptyClipboard();
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 16);
        if (memory) {
            lstrcpyW(static_cast<wchar_t *>(GlobalLock(memory)), L"secret");
            GlobalUnlock(memory);
        }
        const bool set = memory && SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
        return set;
    };
    ASSERT_TRUE(put());
    HWND holder = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(OpenClipboard(holder));
    std::thread([] { CleanPrivacyItem(L"Win3", {}, {}); }).join();
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "held open elsewhere: kept";
    DestroyWindow(holder);
    CleanPrivacyItem(L"Win3", {}, {});
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

// The Recycle Bin of the test prefix (inside its work folder) is emptied without a question. Wine's emptying
// leaves folders that hold files, which other tests may have recycled: the files recycled here must go.
TEST(PrivacyClean, RecycleBinIsEmptied) {
    const auto binItems = [] {
        SHQUERYRBINFO info{sizeof(info)};
        EXPECT_EQ(SHQueryRecycleBinW(L"D:\\", &info), S_OK);
        return info.i64NumItems;
    };
    CleanPrivacyItem(L"Win4", {}, {});
    const long long left = binItems();
    const std::wstring folder = Folder();
    MakeTree(folder, {L"old.txt", L"older.txt"});
    for (const wchar_t *name : {L"\\old.txt", L"\\older.txt"})
        ASSERT_EQ(RemoveListedFile(folder + name, RemoveMode::RecycleBin, L"").outcome, RemoveOutcome::Removed);
    ASSERT_EQ(binItems(), left + 2);
    CleanPrivacyItem(L"Win4", {}, {});
    EXPECT_EQ(binItems(), left);
}
