// The registry search on scratch trees in each hive: what each kind of hit finds, case and plain-text rules,
// the hive and match choices, Stop, odd and huge values; and removing hits with undo: exactly what was
// listed is removed, a hit that vanished or changed is reported, roots are never removed, and the undo set
// brings everything back. Then the software keys view on three scratch Software keys: listing, skipped
// vendors, duplicates, and removal with undo that never takes a vendor's other products.
#include "app/text_format.h"
#include "app/paths.h"
#include "platform/launch.h"
#include "platform/registry.h"
#include "registrycleaner/registry_search.h"
#include "registrycleaner/software_keys.h"
#include "support/registry_fixture.h"
#include "support/test_support.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

using namespace nv;
using namespace nv::regclean;

namespace {

// Hits are compared by kind, key and value only; data is left out of both comparisons, so expected
// sets need not spell it.
struct Found {
    SearchHitKind kind;
    std::wstring key, value;
    bool operator<(const Found &o) const { return std::tie(kind, key, value) < std::tie(o.kind, o.key, o.value); }
    bool operator==(const Found &o) const { return kind == o.kind && key == o.key && value == o.value; }
};

// Runs one search and returns every hit in arrival order; the optional callback is told each hive
// index as it begins and may set the stop state, and stopped receives the totals' stop flag.
std::vector<SearchHit> Search(RegistrySearchRequest request, bool *stopped = nullptr,
                              const std::function<void(int, ScanState &)> &onHive = {}) {
    ScanState state{ScanStates::Running};
    std::vector<SearchHit> hits;
    RegistrySearchSink sink;
    // Batches are appended in arrival order.
    sink.hits = [&](std::vector<SearchHit> &&batch) { hits.insert(hits.end(), batch.begin(), batch.end()); };
    sink.hive = [&](int hive) {
        if (onHive) onHive(hive, state);
    };
    const RegistrySearchTotals totals = RunRegistrySearch(request, state, sink);
    // Totals must count exactly the hits delivered.
    EXPECT_EQ(totals.hits, hits.size());
    if (stopped) *stopped = totals.stopped;
    return hits;
}

// A set drops duplicates, so tests that need exact counts also compare sizes.
std::set<Found> AsSet(const std::vector<SearchHit> &hits) {
    std::set<Found> set;
    for (const SearchHit &hit : hits)
        set.insert({hit.kind, hit.key, hit.value});
    return set;
}

// Stores raw bytes under any type, letting tests write unterminated, odd-length or unlisted-type
// data.
void SetValue(HKEY key, const std::wstring &name, DWORD type, const std::string &bytes) {
    RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE *>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
}

class RegistrySearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One key per test: ctest runs tests side by side.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Each test gets its own key, named after it.
        key_ = std::make_unique<nvtest::ScratchKey>(L"Search" + std::wstring(name.begin(), name.end()));
        base_ = key_->path();
        WriteRegText(key_->get(), L"sentinel", L"stays");
    }
    // Removes keys a test made outside the scratch key, in other hives.
    void TearDown() override {
        for (const auto &[root, path] : extraKeys_)
            DeleteRegKeyTree(root, path);
    }
    // Only the current user's hive, from the scratch key.
    RegistrySearchRequest UserRequest(const std::wstring &text) const {
        // Hive indices follow the hit prefixes, 0 HKCR, 1 HKCU, 2 HKLM, 3 HKUS, as the hive test
        // shows; only 1 stays on, starting at the scratch key.
        RegistrySearchRequest request;
        request.text = text;
        request.hives[0] = request.hives[2] = request.hives[3] = false;
        request.startPaths[1] = base_;
        return request;
    }
    UniqueKey Make(const std::wstring &sub) {
        return CreateRegKey(HKEY_CURRENT_USER, base_ + L"\\" + sub, KEY_ALL_ACCESS);
    }
    // Hit keys are "HKCU: " plus the full path with a trailing backslash.
    std::wstring Short(const std::wstring &sub) const { return L"HKCU: " + base_ + L"\\" + sub + L"\\"; }

    std::unique_ptr<nvtest::ScratchKey> key_;
    std::wstring base_;
    std::vector<std::pair<HKEY, std::wstring>> extraKeys_;
};

TEST_F(RegistrySearchTest, FindsKeyPathsValueNamesAndStringDataIgnoringCase) {
    // The path holds "AcMe", so this key and both its descendants are key-path hits, each full
    // path containing the text.
    Make(L"Vendor AcMe\\Tool\\Sub");
    UniqueKey other = Make(L"Other");
    WriteRegText(other.get(), L"ACMEpath", L"nothing here");
    WriteRegText(other.get(), L"uses", L"C:\\Program Files\\acme\\x.exe");
    // A value whose name and data both match gives two hits, one of each kind.
    WriteRegText(other.get(), L"both acme", L"acme too");
    SetValue(other.get(), L"expand", REG_EXPAND_SZ, nvtest::SzBytes(L"%ProgramFiles%\\Acme"));
    // Only the first string of a multi-string takes part; numbers and bytes never match.
    SetValue(other.get(), L"multi", REG_MULTI_SZ, nvtest::Utf16Bytes(std::wstring(L"first\0acme\0\0", 12)));
    SetValue(other.get(), L"multi first", REG_MULTI_SZ, nvtest::Utf16Bytes(std::wstring(L"acme\0x\0\0", 8)));
    // Although both names below contain "acme", neither gives a name hit: the expected set holds
    // name hits only for string values.
    SetValue(other.get(), L"acme dword", REG_DWORD, std::string("\x01\x00\x00\x00", 4));
    SetValue(other.get(), L"acme binary", REG_BINARY, nvtest::Utf16Bytes(L"acme"));

    const std::set<Found> expected = {
        {SearchHitKind::KeyPath, Short(L"Vendor AcMe"), L""},
        {SearchHitKind::KeyPath, Short(L"Vendor AcMe\\Tool"), L""},
        {SearchHitKind::KeyPath, Short(L"Vendor AcMe\\Tool\\Sub"), L""},
        {SearchHitKind::ValueName, Short(L"Other"), L"ACMEpath"},
        {SearchHitKind::ValueData, Short(L"Other"), L"uses"},
        {SearchHitKind::ValueName, Short(L"Other"), L"both acme"},
        {SearchHitKind::ValueData, Short(L"Other"), L"both acme"},
        {SearchHitKind::ValueData, Short(L"Other"), L"expand"},
        {SearchHitKind::ValueData, Short(L"Other"), L"multi first"},
    };
    // Mixed-case search text finds every case variant.
    const std::vector<SearchHit> hits = Search(UserRequest(L"aCmE"));
    EXPECT_EQ(AsSet(hits), expected);
    EXPECT_EQ(hits.size(), expected.size());
    // The data field carries the matched value's string.
    for (const SearchHit &hit : hits)
        if (hit.value == L"uses") {
            EXPECT_EQ(hit.data, L"C:\\Program Files\\acme\\x.exe");
        }
}

TEST_F(RegistrySearchTest, MatchChoicesSelectTheKindsOfHit) {
    UniqueKey key = Make(L"zeta");
    WriteRegText(key.get(), L"zeta", L"zeta");
    // Each case ticks a mix of the three match choices and expects one hit per ticked kind; the
    // key, its value name and its data all read "zeta".
    struct Case {
        bool paths, names, data;
        size_t keyHits, nameHits, dataHits;
    } cases[] = {{true, false, false, 1, 0, 0},
                 {false, true, false, 0, 1, 0},
                 {false, false, true, 0, 0, 1},
                 {true, true, true, 1, 1, 1},
                 {false, false, false, 0, 0, 0}};
    for (const Case &c : cases) {
        // The text is upper case and still finds "zeta".
        RegistrySearchRequest request = UserRequest(L"ZETA");
        request.keyPaths = c.paths;
        request.valueNames = c.names;
        request.valueData = c.data;
        const std::vector<SearchHit> hits = Search(request);
        auto count = [&](SearchHitKind kind) {
            return static_cast<size_t>(
                std::count_if(hits.begin(), hits.end(), [&](auto &h) { return h.kind == kind; }));
        };
        EXPECT_EQ(count(SearchHitKind::KeyPath), c.keyHits) << c.paths << c.names << c.data;
        EXPECT_EQ(count(SearchHitKind::ValueName), c.nameHits) << c.paths << c.names << c.data;
        EXPECT_EQ(count(SearchHitKind::ValueData), c.dataHits) << c.paths << c.names << c.data;
    }
}

TEST_F(RegistrySearchTest, TextIsPlainAndOddInputIsHandled) {
    UniqueKey key = Make(L"odd");
    // Wildcard and format characters must be matched literally, so "a*c" must not match "abc".
    WriteRegText(key.get(), L"star", L"a*c [x]. .* ? %s");
    WriteRegText(key.get(), L"abc", L"abc");
    const std::wstring longName(1000, L'L');
    WriteRegText(key.get(), longName.c_str(), L"long");
    // A 2 MB string with the text at its very end, and a key name of 255 characters.
    WriteRegText(key.get(), L"huge", std::wstring(1 << 20, L'h') + L"needle");
    const std::wstring longKey(255, L'K');
    Make(L"odd\\" + longKey);
    // Unterminated and odd-length data still yield their text; the value stored under type 0x12345
    // is not searched although its bytes hold the text.
    SetValue(key.get(), L"unterminated", REG_SZ, nvtest::Utf16Bytes(L"tail needle"));
    SetValue(key.get(), L"odd length", REG_SZ, nvtest::SzBytes(L"needle") + "x");
    SetValue(key.get(), L"odd type", 0x12345, nvtest::SzBytes(L"needle"));

    // Empty text finds nothing, not everything.
    EXPECT_EQ(Search(UserRequest(L"")).size(), 0u);
    // Each pattern hits only "star"'s data.
    for (const wchar_t *text : {L"a*c", L"[x].", L".*", L"%s", L"?"}) {
        const std::vector<SearchHit> hits = Search(UserRequest(text));
        ASSERT_EQ(hits.size(), 1u) << text;
        EXPECT_EQ(hits[0].value, L"star");
    }
    // Text longer than anything stored finds nothing.
    EXPECT_EQ(Search(UserRequest(std::wstring(1000, L'x'))).size(), 0u);
    const std::vector<SearchHit> names = Search(UserRequest(longName));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].value, longName);
    // Exactly these three: the end of the 2 MB string is reached, and the unlisted type stays out.
    const std::set<Found> needles = AsSet(Search(UserRequest(L"needle")));
    EXPECT_EQ(needles, (std::set<Found>{{SearchHitKind::ValueData, Short(L"odd"), L"huge"},
                                        {SearchHitKind::ValueData, Short(L"odd"), L"unterminated"},
                                        {SearchHitKind::ValueData, Short(L"odd"), L"odd length"}}));
    const std::vector<SearchHit> keys = Search(UserRequest(longKey));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, Short(L"odd\\" + longKey));
}

TEST_F(RegistrySearchTest, Wow6432NodeIsNotEntered) {
    // The WOW6432Node branch is not entered, whatever its case, so only the real twin is found.
    Make(L"WOW6432Node\\twin");
    Make(L"real\\twin");
    const std::vector<SearchHit> hits = Search(UserRequest(L"twin"));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].key, Short(L"real\\twin"));
}

TEST_F(RegistrySearchTest, EachHiveBoxSearchesItsHiveWithItsPrefix) {
    // The process ID keeps the token apart from other runs, since these keys lie outside the
    // per-test key.
    const std::wstring token = L"NvSearchHive" + std::to_wstring(GetCurrentProcessId());
    // A scratch tree in each hive; the classes root shows the machine's classes key.
    const std::wstring classes = L"Software\\Classes\\" + token;
    const std::wstring machine = L"Software\\NorvaneTest\\" + token;
    const std::wstring users = L".DEFAULT\\Software\\NorvaneTest\\" + token;
    // Registered before the keys are created, so TearDown removes them even if a later assertion
    // fails.
    extraKeys_ = {{HKEY_LOCAL_MACHINE, classes}, {HKEY_LOCAL_MACHINE, machine}, {HKEY_USERS, users}};
    ASSERT_TRUE(CreateRegKey(HKEY_LOCAL_MACHINE, classes + L"\\in", KEY_ALL_ACCESS));
    ASSERT_TRUE(CreateRegKey(HKEY_LOCAL_MACHINE, machine + L"\\in", KEY_ALL_ACCESS));
    ASSERT_TRUE(CreateRegKey(HKEY_USERS, users + L"\\in", KEY_ALL_ACCESS));
    Make(token + L"\\in");
    // starts[0] is relative to HKCR, so the token key made under HKLM's Software\Classes is found
    // there as "HKCR: token\in\".
    const std::wstring starts[kSearchHives] = {token, base_ + L"\\" + token, machine, users};
    const std::wstring expected[kSearchHives] = {L"HKCR: " + token + L"\\in\\", Short(token + L"\\in"),
                                                 L"HKLM: " + machine + L"\\in\\", L"HKUS: " + users + L"\\in\\"};
    // only = -1 ticks every hive; 0 to 3 tick one each.
    for (int only = -1; only < kSearchHives; ++only) {
        RegistrySearchRequest request;
        // The text includes "\in", so only the "in" keys match, not their parents.
        request.text = token + L"\\in";
        for (int hive = 0; hive < kSearchHives; ++hive) {
            request.hives[hive] = only < 0 || hive == only;
            request.startPaths[hive] = starts[hive];
        }
        std::vector<std::wstring> keys;
        for (const SearchHit &hit : Search(request))
            keys.push_back(hit.key);
        if (only < 0) {
            // With all hives on, hits come in hive order: HKCR, HKCU, HKLM, HKUS.
            EXPECT_EQ(keys, std::vector<std::wstring>(std::begin(expected), std::end(expected)));
        } else {
            EXPECT_EQ(keys, std::vector<std::wstring>{expected[only]}) << only;
        }
    }
}

TEST_F(RegistrySearchTest, StopEndsTheSearchBeforeTheNextKey) {
    Make(L"stop\\a\\b");
    RegistrySearchRequest request = UserRequest(L"stop");
    request.hives[2] = true; // would be searched after the current user
    request.startPaths[2] = L"Software";
    std::vector<int> begun;
    bool stopped = false;
    // The callback sees hive 0 although it is unticked, then requests the stop at the start of
    // hive 1.
    const std::vector<SearchHit> hits = Search(request, &stopped, [&](int hive, ScanState &state) {
        begun.push_back(hive);
        if (hive == 1) state.store(ScanStates::StopRequested);
    });
    // The stop lands before HKCU's first key, so there are no hits, and hive 2 never begins.
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(begun, (std::vector<int>{0, 1}));
}

TEST(RegistrySearchGuard, RootsFirstLevelKeysAndClassesKeysAreProtected) {
    struct Case {
        const wchar_t *key;
        bool protectedKey;
    } cases[] = {
        {L"HKCU: ", true},
        {L"HKCU: Software\\", true},
        {L"HKLM: SOFTWARE\\", true},
        {L"HKCR: CLSID\\", true},
        {L"HKUS: S-1-5-21-1\\", true},
        {L"HKUS: S-1-5-21-1\\Software\\", true},
        {L"HKUS: S-1-5-21-1_Classes\\", true},
        {L"HKLM: SOFTWARE\\Classes\\", true},
        {L"HKCU: Software\\classes\\", true},
        {L"HKUS: .DEFAULT\\Software\\Classes\\", true},
        {L"no hive", true},
        // Every other name of a protected place.
        {L"HKLM: SOFTWARE\\Classes\\CLSID\\", true},
        {L"HKLM: software\\classes\\clsid", true},
        {L"HKCU: Software\\Classes\\CLSID\\", true},
        {L"HKUS: S-1-5-21-1\\Software\\Classes\\CLSID\\", true},
        {L"HKUS: S-1-5-21-1_Classes\\CLSID\\", true},
        {L"HKLM: SOFTWARE\\Classes\\.txt\\", true},
        {L"HKCR: .txt\\", true},
        {L"HKCR: Wow6432Node\\CLSID\\", true},
        {L"HKLM: SOFTWARE\\Wow6432Node\\Classes\\CLSID\\", true},
        {L"HKLM: SOFTWARE\\Classes\\Wow6432Node\\CLSID\\", true},
        {L"HKLM: SOFTWARE\\Microsoft\\", true},
        {L"HKLM: SOFTWARE\\Microsoft\\Windows\\", true},
        {L"HKLM: SOFTWARE\\Wow6432Node\\Microsoft\\", true},
        {L"HKLM: SYSTEM\\CurrentControlSet\\", true},
        {L"HKLM: SYSTEM\\CurrentControlSet\\Services\\", true},
        {L"HKLM: SYSTEM\\ControlSet001\\", true},
        {L"HKLM: SYSTEM\\ControlSet001\\Control\\", true},
        {L"HKLM: SOFTWARE\\\\Microsoft\\", true},
        {L"HKCU: Software\\Vendor\\", false},
        {L"HKCU: Software\\Microsoft\\", true},
        {L"HKCU: Software\\Microsoft\\Windows\\", true},
        {L"HKCU: Software\\Policies\\", true},
        {L"HKUS: S-1-5-21-1\\Software\\Microsoft\\", true},
        {L"HKUS: .DEFAULT\\Software\\Microsoft\\", true},
        {L"HKCU: Software\\Wow6432Node\\Classes\\CLSID\\", true},
        {L"HKCU: Software\\Microsoft\\Windows\\OldTool\\", false},
        {L"HKCU: Software\\Vendor\\Product\\", false},
        {L"HKCR: CLSID\\{1}\\", false},
        {L"HKLM: SOFTWARE\\Classes\\CLSID\\{1}\\", false},
        {L"HKCU: Software\\Classes\\.txt\\OpenWithProgids\\", false},
        {L"HKUS: S-1-5-21-1_Classes\\CLSID\\{1}\\", false},
        {L"HKLM: SOFTWARE\\Vendor\\Product\\Part\\", false},
        {L"HKLM: SYSTEM\\CurrentControlSet\\Services\\NorvaneTest\\", false},
        {L"HKUS: .DEFAULT\\Software\\Vendor\\", false},
    };
    // Roots, first-level keys, every Classes spelling and alias, class entries such as CLSID and
    // extensions, and named system subtrees are protected, while keys below them are not; text
    // without a hive prefix and doubled backslashes are still protected.
    for (const Case &c : cases)
        EXPECT_EQ(IsProtectedSearchKey(c.key), c.protectedKey) << std::string(c.key, c.key + wcslen(c.key));
}

class SearchRemovalTest : public RegistrySearchTest {
protected:
    void SetUp() override {
        // Base setup runs first, so the scratch key exists.
        RegistrySearchTest::SetUp();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        program_ = nvtest::MakeProgramFolder(L"search_" + std::wstring(name.begin(), name.end()));
        // Points the app's paths at a per-test program folder, which TearDown removes.
        InitPaths(program_);
    }
    void TearDown() override {
        RegistrySearchTest::TearDown();
        nvtest::RemoveTree(program_);
    }
    std::wstring program_;
};

TEST_F(SearchRemovalTest, RemovesExactlyTheListedHitsAndTheUndoSetRestoresThem) {
    {
        // The block closes every handle before removal begins.
        UniqueKey tree = Make(L"del\\Vendor\\Product");
        WriteRegText(tree.get(), L"path", L"C:\\gone\\tool.exe");
        UniqueKey values = Make(L"del\\Values");
        WriteRegText(values.get(), L"tool", L"C:\\gone\\tool.exe");
        WriteRegText(values.get(), L"changed", L"C:\\gone\\old.exe");
        WriteRegText(values.get(), L"keep", L"unrelated");
        Make(L"del\\Vanishing");
    }
    // before holds the tree as first built; listed, taken after the changes, is what the undo
    // files must give back.
    const std::string before = nvtest::DumpKeyTree(HKEY_CURRENT_USER, base_ + L"\\del");
    // Results follow hit order: Vendor's subtree and the tool value come back Removed, the altered
    // data Changed, the deleted key and the never-made value Vanished, and the Software root
    // Protected.
    std::vector<SearchHit> hits = {
        {SearchHitKind::KeyPath, Short(L"del\\Vendor"), L"", L""},
        {SearchHitKind::ValueData, Short(L"del\\Values"), L"tool", L"C:\\gone\\tool.exe"},
        {SearchHitKind::ValueData, Short(L"del\\Values"), L"changed", L"C:\\gone\\old.exe"},
        {SearchHitKind::KeyPath, Short(L"del\\Vanishing"), L"", L""},
        {SearchHitKind::ValueName, Short(L"del\\Values"), L"vanished value", L"x"},
        {SearchHitKind::KeyPath, L"HKCU: Software\\", L"", L""},
    };
    // Changed and vanished after the listing.
    {
        UniqueKey values = Make(L"del\\Values");
        WriteRegText(values.get(), L"changed", L"C:\\now\\elsewhere.exe");
    }
    DeleteRegKeyTree(HKEY_CURRENT_USER, base_ + L"\\del\\Vanishing");
    const std::string listed = nvtest::DumpKeyTree(HKEY_CURRENT_USER, base_ + L"\\del");

    UndoSet set = NewUndoSet(L"Search");
    int steps = 0;
    // The callback runs once per hit, 6 times in all.
    const std::vector<HitRemovalResult> results = RemoveSearchHits(hits, true, set, [&] { ++steps; });
    ASSERT_EQ(results.size(), hits.size());
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(results[0].removal, HitRemoval::Removed);
    EXPECT_EQ(results[1].removal, HitRemoval::Removed);
    EXPECT_EQ(results[2].removal, HitRemoval::Changed);
    EXPECT_EQ(results[3].removal, HitRemoval::Vanished);
    EXPECT_EQ(results[4].removal, HitRemoval::Vanished);
    EXPECT_EQ(results[5].removal, HitRemoval::Protected);
    EXPECT_TRUE(set.name.starts_with(L"SearchEntries-"));

    // Removing a key-path hit takes its subtree, so Vendor goes with Product; the altered
    // "changed" value and the unlisted "keep" value stay.
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, base_ + L"\\del\\Vendor", KEY_READ));
    UniqueKey values = OpenRegKey(HKEY_CURRENT_USER, base_ + L"\\del\\Values", KEY_READ);
    ASSERT_TRUE(values);
    EXPECT_FALSE(ReadRegText(values.get(), L"tool"));
    EXPECT_EQ(ReadRegText(values.get(), L"changed").value_or(L""), L"C:\\now\\elsewhere.exe");
    EXPECT_EQ(ReadRegText(values.get(), L"keep").value_or(L""), L"unrelated");
    values.reset();
    // The protected root is untouched.
    EXPECT_TRUE(OpenRegKey(HKEY_CURRENT_USER, L"Software", KEY_READ));

    // Two entries in the set, tagged like the scanner's, numbered in order.
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW data;
    // set.folder ends in a separator, since "*.reg" is appended directly.
    UniqueFind find(FindFirstFileW((set.folder + L"*.reg").c_str(), &data));
    ASSERT_TRUE(find);
    do
        files.push_back(data.cFileName);
    while (FindNextFileW(find.get(), &data));
    // Two undo files, one per Removed result: the Vendor tree and the tool value.
    ASSERT_EQ(files.size(), 2u);
    for (const std::wstring &file : files) {
        EXPECT_TRUE(file.starts_with(L"ScanHKCU")) << std::string(file.begin(), file.end());
        // Importing each file silently must succeed, and together they restore the listed state.
        EXPECT_EQ(nvtest::RunRegistryEditor(L"/s " + QuoteArgument(set.folder + file)), 0u);
    }
    EXPECT_EQ(nvtest::DumpKeyTree(HKEY_CURRENT_USER, base_ + L"\\del"), listed);
    // Confirms the changes after listing took effect, so the equality above has something to
    // prove.
    EXPECT_NE(before, listed);
}

// A hit the registry will not let go of is a failure that stays listed, never "no longer there".
TEST_F(SearchRemovalTest, AccessDeniedIsAFailureAndTheHitStays) {
    for (const wchar_t *sub : {L"locked\\Values", L"tree\\locked"}) {
        UniqueKey made = Make(sub);
        WriteRegText(made.get(), L"tool", L"C:\\gone\\tool.exe");
    }
    // LockKey makes these two keys refuse changes until they are unlocked below.
    ASSERT_TRUE(nvtest::LockKey(base_ + L"\\locked\\Values"));
    ASSERT_TRUE(nvtest::LockKey(base_ + L"\\tree\\locked"));
    // The value hit sits in a locked key; the key hits "locked" and "tree" each hold a locked
    // subkey, so their subtrees cannot be removed.
    const std::vector<SearchHit> hits = {
        {SearchHitKind::ValueData, Short(L"locked\\Values"), L"tool", L"C:\\gone\\tool.exe"},
        {SearchHitKind::KeyPath, Short(L"locked"), L"", L""},
        {SearchHitKind::KeyPath, Short(L"tree"), L"", L""},
    };
    // With and without an undo set, all three results must be Kept.
    for (bool withUndo : {true, false}) {
        UndoSet set = NewUndoSet(L"Search");
        const auto results = RemoveSearchHits(hits, withUndo, set);
        ASSERT_EQ(results.size(), hits.size());
        for (size_t i = 0; i < hits.size(); ++i)
            EXPECT_EQ(results[i].removal, HitRemoval::Kept) << "hit " << i << (withUndo ? " with undo" : "");
    }
    // Unlocking lets the checks below read the keys.
    nvtest::UnlockKey(base_ + L"\\locked\\Values");
    nvtest::UnlockKey(base_ + L"\\tree\\locked");
    for (const wchar_t *sub : {L"locked\\Values", L"tree\\locked"}) {
        UniqueKey key = OpenRegKey(HKEY_CURRENT_USER, base_ + L"\\" + sub, KEY_READ);
        // The values survived both attempts.
        EXPECT_EQ(ReadRegText(key.get(), L"tool").value_or(L""), L"C:\\gone\\tool.exe") << testing::PrintToString(sub);
    }
}

// Three Software keys under the scratch key: M stands for the machine's, U for the user's, D for the
// default profile's.
class SoftwareKeysTest : public SearchRemovalTest {
protected:
    void SetUp() override {
        SearchRemovalTest::SetUp();
        // Each place is a subkey of the scratch key standing in for one Software key, tagged for
        // undo file names.
        for (int i = 0; i < 3; ++i)
            places_[i] = {HKEY_CURRENT_USER, base_ + L"\\" + kNames[i], kTags[i]};
        // Each key gets a value v holding its own relative path.
        for (const wchar_t *key :
             {L"M\\Acme\\ToolA", L"M\\Acme\\ToolB", L"M\\Lonely", L"M\\microsoft\\X", L"M\\CLASSES\\Y", L"M\\Odbc\\Z",
              L"M\\Policies\\P", L"M\\Wow6432Node\\Microsoft", L"M\\Wow6432Node\\classes", L"M\\Wow6432Node\\Policies",
              L"M\\Wow6432Node\\Vendor32", L"U\\ACME\\toola", L"U\\ACME\\ToolC", L"U\\Solo", L"D\\Solo",
              L"D\\DefaultOnly\\Thing"}) {
            UniqueKey made = Make(key);
            WriteRegText(made.get(), L"v", key);
        }
    }
    static constexpr const wchar_t *kNames[3] = {L"M", L"U", L"D"};
    static constexpr const wchar_t *kTags[3] = {L"SoftHKLM", L"SoftHKCU", L"SoftHKUS"};
    SoftwarePlaces places_;
};

TEST_F(SoftwareKeysTest, ListsEachVendorProductOnceSortedWithoutSkippedNames) {
    const std::vector<SoftwareKeyRow> rows = ListSoftwareKeys(places_);
    std::vector<std::wstring> listed;
    for (const SoftwareKeyRow &row : rows)
        listed.push_back(row.vendor + L"/" + row.product + (row.vendorOnly ? L" (vendor only)" : L""));
    // Vendors and products match case-insensitively: U's toola merges with M's ToolA, which is
    // listed once. Skipped names drop out at both levels, even under Wow6432Node, where Vendor32
    // is listed with Wow6432Node as its vendor. Solo from U and D forms one vendor-only row.
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"Acme/ToolA", L"Acme/ToolB", L"ACME/ToolC", L"DefaultOnly/Thing",
                                                 L"Lonely/Lonely (vendor only)", L"Solo/Solo (vendor only)",
                                                 L"Wow6432Node/Vendor32"}));
    // SYSTEMTIME order is year, month, day of week, day, hour, minute, second, millisecond; the
    // day of week is ignored on conversion.
    SYSTEMTIME t{2024, 3, 0, 5, 7, 8, 9, 0};
    FILETIME time;
    ASSERT_TRUE(SystemTimeToFileTime(&t, &time));
    // Seconds are dropped from the text.
    EXPECT_EQ(KeyTimeText(time), L"2024.03.05 - 07:08");
    // Skipped names match whole and ignore case; a longer name that starts with one is kept.
    for (const wchar_t *name : {L"Microsoft", L"CLASSES", L"odbc", L"PoLiCiEs"})
        EXPECT_TRUE(IsSkippedSoftwareName(name));
    EXPECT_FALSE(IsSkippedSoftwareName(L"Microsoft Corporation"));
}

TEST_F(SoftwareKeysTest, RemovalTakesOnlyTheListedKeysAndTheSetRestoresThem) {
    const std::vector<SoftwareKeyRow> listed = ListSoftwareKeys(places_);
    // Returns the listed row for a vendor and product, failing the test if it is absent.
    auto row = [&](const std::wstring &vendor, const std::wstring &product) {
        for (const SoftwareKeyRow &r : listed)
            if (r.vendor == vendor && r.product == product) return r;
        ADD_FAILURE() << "no row";
        return SoftwareKeyRow{};
    };
    // Since the listing: ToolB was uninstalled, and the default profile's Solo got a product.
    const std::wstring stale = base_ + L"\\M\\Acme\\ToolB";
    // Deleted after listing, so ToolB's row must come back Vanished.
    DeleteRegKeyTree(HKEY_CURRENT_USER, stale);
    Make(L"D\\Solo\\New");
    // before is the tree after these changes; the undo files must bring it back exactly.
    const std::string before = nvtest::DumpKeyTree(HKEY_CURRENT_USER, base_);

    UndoSet set = NewUndoSet(L"Software");
    const std::vector<SoftwareKeyRow> ticked = {row(L"Acme", L"ToolA"), row(L"Acme", L"ToolB"),
                                                row(L"Lonely", L"Lonely"), row(L"Solo", L"Solo")};
    // One result per ticked row, in order.
    const std::vector<SoftwareRemovalResult> results = RemoveSoftwareRows(ticked, places_, 4, true, set);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].removal, SoftwareRemoval::Removed);
    EXPECT_EQ(results[1].removal, SoftwareRemoval::Vanished);
    EXPECT_EQ(results[2].removal, SoftwareRemoval::Removed);
    // Solo is Changed because D's copy gained a product, yet U's copy, still without products, is
    // removed.
    EXPECT_EQ(results[3].removal, SoftwareRemoval::Changed);
    EXPECT_TRUE(set.name.starts_with(L"SoftwareEntries-"));

    auto exists = [&](const std::wstring &sub) {
        return static_cast<bool>(OpenRegKey(HKEY_CURRENT_USER, base_ + L"\\" + sub, KEY_READ));
    };
    EXPECT_FALSE(exists(L"M\\Acme\\ToolA"));
    // toola goes with ToolA, matched case-insensitively; ToolC under the same vendor key stays.
    EXPECT_FALSE(exists(L"U\\ACME\\toola"));
    EXPECT_TRUE(exists(L"U\\ACME\\ToolC")) << "the vendor's other product stays";
    EXPECT_FALSE(exists(L"M\\Lonely"));
    EXPECT_FALSE(exists(L"U\\Solo")) << "still without products: removed";
    EXPECT_TRUE(exists(L"D\\Solo\\New")) << "a product arrived: the vendor key stays";

    // ToolA from M and U under number 4, Lonely from M under 2, Solo from U under 1.
    std::set<std::wstring> prefixes;
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((set.folder + L"*.reg").c_str(), &data));
    ASSERT_TRUE(find);
    std::vector<std::wstring> files;
    do {
        files.push_back(data.cFileName);
        const std::wstring name = data.cFileName;
        // The first eight characters are the place's tag, and the part from the last '-' holds the
        // number and extension, giving e.g. "SoftHKLM-4.reg".
        prefixes.insert(name.substr(0, 8) + name.substr(name.rfind(L'-')));
    } while (FindNextFileW(find.get(), &data));
    EXPECT_EQ(prefixes,
              (std::set<std::wstring>{L"SoftHKLM-4.reg", L"SoftHKCU-4.reg", L"SoftHKLM-2.reg", L"SoftHKCU-1.reg"}));
    for (const std::wstring &file : files)
        EXPECT_EQ(nvtest::RunRegistryEditor(L"/s " + QuoteArgument(set.folder + file)), 0u);
    // Every removal comes back and nothing else has changed.
    EXPECT_EQ(nvtest::DumpKeyTree(HKEY_CURRENT_USER, base_), before);
}

TEST_F(SoftwareKeysTest, RegistryEditorOpensAtTheFirstPlaceHoldingTheRow) {
    // Paths here use the full hive name, not the short prefix.
    const std::wstring full = L"HKEY_CURRENT_USER\\" + base_;
    // Places are tried in the order M, U, D: ToolA is in M and U and opens in M, ToolC is only in
    // U, and Thing only in D.
    EXPECT_EQ(SoftwareRowKeyText({L"Acme", L"ToolA", {}, false}, places_), full + L"\\M\\Acme\\ToolA");
    EXPECT_EQ(SoftwareRowKeyText({L"ACME", L"ToolC", {}, false}, places_), full + L"\\U\\ACME\\ToolC");
    EXPECT_EQ(SoftwareRowKeyText({L"DefaultOnly", L"Thing", {}, false}, places_), full + L"\\D\\DefaultOnly\\Thing");
    // A vendor-only row opens the vendor key; a row held by no place gives an empty text.
    EXPECT_EQ(SoftwareRowKeyText({L"Solo", L"Solo", {}, true}, places_), full + L"\\U\\Solo");
    EXPECT_EQ(SoftwareRowKeyText({L"Gone", L"Gone", {}, true}, places_), L"");
}

} // namespace
