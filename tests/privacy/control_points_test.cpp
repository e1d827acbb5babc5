// Control points on fixture keys: saved and brought back byte for byte by Registry Editor, listed and
// deleted; a control point folder holding stray, hostile or cut files imports none of them and keeps them on
// deletion; the real key table under redirected roots writes a file only for the keys that exist; the cache
// folder of the extra step is used only inside the user's cache or local application data.
#include "privacy/control_points.h"
#include "app/paths.h"
#include "platform/reg_file.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/tree_walk.h"
#include "support/predef_key_scope.h"
#include "support/tree_fixture.h"
#include <gtest/gtest.h>
#include <regex>

using namespace nv;
using nvtest::Exists;

namespace {

const std::wstring kFixture = L"Software\\NorvaneTest\\ControlPoint";
const std::wstring kHostile = L"Software\\NorvaneTest\\ControlPointHostile";

std::string Narrow(const std::wstring &text) {
    return std::string(text.begin(), text.end());
}

// Four keys of the fixture; the third is never made.
std::vector<ControlPointKey> FixtureKeys() {
    std::vector<ControlPointKey> keys;
    for (int i = 1; i <= 4; ++i)
        keys.push_back({HKEY_CURRENT_USER, kFixture + L"\\Key" + std::to_wstring(i)});
    return keys;
}

void SetValue(HKEY key, const wchar_t *name, DWORD type, const void *data, size_t cb) {
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE *>(data), static_cast<DWORD>(cb)),
              ERROR_SUCCESS);
}

void SetText(HKEY root, const std::wstring &path, const wchar_t *name, const std::wstring &text) {
    UniqueKey key = CreateRegKey(root, path, KEY_ALL_ACCESS);
    ASSERT_TRUE(key);
    ASSERT_TRUE(WriteRegText(key.get(), name, text));
}

// Keys 1, 2 and 4 with values of every kind a registry file carries.
void MakeFixtureKeys() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kFixture.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, kHostile.c_str());
    UniqueKey one = CreateRegKey(HKEY_CURRENT_USER, kFixture + L"\\Key1", KEY_ALL_ACCESS);
    UniqueKey sub = CreateRegKey(HKEY_CURRENT_USER, kFixture + L"\\Key1\\Sub\\Deeper", KEY_ALL_ACCESS);
    UniqueKey two = CreateRegKey(HKEY_CURRENT_USER, kFixture + L"\\Key2", KEY_ALL_ACCESS);
    UniqueKey four = CreateRegKey(HKEY_CURRENT_USER, kFixture + L"\\Key4", KEY_ALL_ACCESS);
    ASSERT_TRUE(one && sub && two && four);
    ASSERT_TRUE(WriteRegText(one.get(), L"", L"default"));
    ASSERT_TRUE(WriteRegText(one.get(), L"a", L"C:\\Users\\me\\secret \"quoted\".txt"));
    const wchar_t expand[] = L"%TEMP%\\x";
    SetValue(one.get(), L"expand", REG_EXPAND_SZ, expand, sizeof(expand));
    const wchar_t multi[] = L"one\0two\0";
    SetValue(one.get(), L"multi", REG_MULTI_SZ, multi, sizeof(multi));
    std::vector<BYTE> blob(300);
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<BYTE>(i * 7);
    SetValue(one.get(), L"MRUListEx", REG_BINARY, blob.data(), blob.size());
    const ULONGLONG qword = 0x0123456789ABCDEFull;
    SetValue(one.get(), L"q", REG_QWORD, &qword, sizeof(qword));
    ASSERT_TRUE(WriteRegDword(sub.get(), L"n", 42));
    ASSERT_TRUE(WriteRegText(two.get(), L"url1", L"http://example.test/"));
    ASSERT_TRUE(WriteRegText(four.get(), L"keep", L"four"));
}

std::wstring ExportText(const std::wstring &path) {
    return ExportRegKey(HKEY_CURRENT_USER, path).text;
}

bool KeyExists(HKEY root, const std::wstring &path) {
    return static_cast<bool>(OpenRegKey(root, path, KEY_READ));
}

std::vector<std::wstring> NamesIn(const std::wstring &folder) {
    std::vector<std::wstring> names;
    ListFolder(
        folder,
        [&](const WalkEntry &entry) {
            names.emplace_back(entry.name);
            return WalkAction::SkipFolder;
        },
        false);
    return names;
}

class ControlPoints : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        program_ = nvtest::MakeProgramFolder(L"cp_" + std::wstring(name.begin(), name.end()));
        InitPaths(program_);
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kFixture.c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, kHostile.c_str());
    }
    std::wstring program_;
};

} // namespace

// With "Prvc" missing, creating makes it, writes one file per existing key under its own name with the
// full path, and counts them; after the lists changed (values altered, removed, a subkey gone), returning
// brings every saved key back byte for byte; deleting removes the control point for good.
TEST_F(ControlPoints, CreateListReturnAndDelete) {
    MakeFixtureKeys();
    const std::vector<ControlPointKey> keys = FixtureKeys();
    std::vector<std::wstring> before;
    for (const ControlPointKey &key : keys)
        before.push_back(ExportText(key.path));
    ASSERT_FALSE(Exists(ControlPointsFolder()));

    size_t steps = 0;
    const CreatedControlPoint created = CreateControlPoint(keys, [&] { ++steps; });
    EXPECT_EQ(steps, keys.size());
    ASSERT_TRUE(std::regex_match(Narrow(created.name), std::regex("Control Point - [0-9]+")));
    EXPECT_EQ(created.written, 3u);
    EXPECT_EQ(created.missing, 1u);
    EXPECT_TRUE(created.failed.empty());
    const std::vector<std::wstring> files = NamesIn(ControlPointsFolder() + L"\\" + created.name);
    ASSERT_EQ(files.size(), 3u);
    for (const std::wstring &file : files)
        EXPECT_TRUE(std::regex_match(Narrow(file), std::regex("Reg_[0-9]+-0[124]\\.reg"))) << Narrow(file);
    EXPECT_FALSE(Exists(program_ + L"\\Reg_")) << "nothing lands in another folder";

    const std::vector<ControlPointRow> rows = ListControlPoints();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, created.name);
    EXPECT_TRUE(std::regex_match(Narrow(rows[0].time), std::regex("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}")))
        << Narrow(rows[0].time);

    SetText(HKEY_CURRENT_USER, kFixture + L"\\Key1", L"a", L"C:\\later.txt");
    {
        UniqueKey one = OpenRegKey(HKEY_CURRENT_USER, kFixture + L"\\Key1", KEY_ALL_ACCESS);
        RegDeleteValueW(one.get(), L"MRUListEx");
        RegDeleteValueW(one.get(), L"");
    }
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, (kFixture + L"\\Key1\\Sub").c_str()), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, (kFixture + L"\\Key2").c_str()), ERROR_SUCCESS);
    SetText(HKEY_CURRENT_USER, kFixture + L"\\Key4", L"keep", L"changed");

    const ReturnOutcome back = ReturnToControlPoint(created.name, keys, 0, {}, nullptr);
    EXPECT_TRUE(back.entered);
    EXPECT_EQ(back.imported, 3u);
    EXPECT_TRUE(back.refused.empty());
    EXPECT_TRUE(back.failed.empty());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(ExportText(keys[i].path), before[i]) << "key " << i + 1;

    EXPECT_TRUE(DeleteControlPoint(created.name).empty());
    EXPECT_FALSE(Exists(ControlPointsFolder() + L"\\" + created.name));
    EXPECT_TRUE(ListControlPoints().empty());
    EXPECT_FALSE(ReturnToControlPoint(created.name, keys, 0, {}, nullptr).entered);
}

// A control point folder holding files that are not its own: each is named and none is imported (every
// one would write a marker key), while its own file still comes back. Deleting takes only its own file:
// the rest stays, and so does the folder, named with them.
TEST_F(ControlPoints, StrayHostileAndCutFilesAreNotImported) {
    MakeFixtureKeys();
    const std::vector<ControlPointKey> keys = FixtureKeys();
    const CreatedControlPoint created = CreateControlPoint(keys);
    ASSERT_EQ(created.written, 3u);
    const std::wstring folder = ControlPointsFolder() + L"\\" + created.name;
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, (kFixture + L"\\Key2").c_str()), ERROR_SUCCESS);
    // The file of key 2 is replaced by hostile ones below; the others stay the control point's own.
    for (const std::wstring &file : NamesIn(folder))
        if (file.find(L"-02.reg") != std::wstring::npos) {
            ASSERT_TRUE(DeleteFileW((folder + L"\\" + file).c_str()));
        }

    const std::wstring head = std::wstring(RegFileHeader()) + L"\r\n[HKEY_CURRENT_USER\\" + kHostile + L"]\r\n";
    const std::wstring mine = std::wstring(RegFileHeader()) + L"\r\n[HKEY_CURRENT_USER\\" + kFixture + L"\\Key2]\r\n";
    const struct {
        const char *label;
        const wchar_t *name;
        std::wstring text; // written as the program writes registry files
    } strays[] = {
        {"foreign name", L"a.reg", head + L"\"v\"=\"x\"\r\n\r\n"},
        {"key of another number's place", L"Reg_1-02.reg", head + L"\"v\"=\"x\"\r\n\r\n"},
        {"key beside its own", L"Reg_2-02.reg",
         mine + L"\"v\"=\"x\"\r\n\r\n[HKEY_CURRENT_USER\\" + kHostile + L"]\r\n\"v\"=\"x\"\r\n\r\n"},
        {"own key, cut short", L"Reg_3-02.reg", mine + L"\"v\"=hex(2):41,00,\\\r\n"},
        {"deletes a key", L"Reg_4-02.reg", mine + L"\r\n[-HKEY_CURRENT_USER\\" + kFixture + L"\\Key4]\r\n\r\n"},
        {"number beyond the table", L"Reg_5-19.reg", mine + L"\"v\"=\"x\"\r\n\r\n"},
        {"name of a longer form", L"Reg_6-002.reg", mine + L"\"v\"=\"x\"\r\n\r\n"},
        {"text file", L"notes.txt", L"notes"},
    };
    for (const auto &stray : strays)
        nvtest::WriteUtf16File(folder + L"\\" + stray.name, stray.text);
    nvtest::WriteBytes(folder + L"\\Reg_7-02.reg", "not utf-16 at all");
    CreateDirectoryW((folder + L"\\sub").c_str(), nullptr);
    SetText(HKEY_CURRENT_USER, kFixture + L"\\Key1", L"a", L"changed");

    const ReturnOutcome back = ReturnToControlPoint(created.name, keys, 0, {}, nullptr);
    EXPECT_EQ(back.imported, 2u);
    EXPECT_TRUE(back.failed.empty());
    for (const auto &stray : strays)
        EXPECT_NE(std::find(back.refused.begin(), back.refused.end(), stray.name), back.refused.end()) << stray.label;
    EXPECT_NE(std::find(back.refused.begin(), back.refused.end(), L"Reg_7-02.reg"), back.refused.end());
    EXPECT_NE(std::find(back.refused.begin(), back.refused.end(), L"sub"), back.refused.end());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kHostile)) << "a stray file was imported";
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kFixture + L"\\Key2")) << "a file named as key 2's was imported";
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kFixture + L"\\Key4"));
    UniqueKey one = OpenRegKey(HKEY_CURRENT_USER, kFixture + L"\\Key1", KEY_READ);
    EXPECT_EQ(ReadRegText(one.get(), L"a").value_or(L""), L"C:\\Users\\me\\secret \"quoted\".txt");

    const std::vector<std::wstring> kept = DeleteControlPoint(created.name);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.front(), created.name);
    EXPECT_TRUE(Exists(folder + L"\\notes.txt"));
    EXPECT_TRUE(Exists(folder + L"\\a.reg"));
    EXPECT_TRUE(Exists(folder + L"\\sub"));
    for (const std::wstring &file : NamesIn(folder))
        EXPECT_EQ(file.find(L"-01.reg"), std::wstring::npos) << "its own files went";
}

// The real table of eighteen keys, on redirected roots where only some of them exist: a file for each
// existing key under its number (the cache key twice), none for a missing key, and a key holding a value no
// registry file can carry is named as not saved. Where "Prvc" cannot be made nothing is written and every
// key is named.
TEST_F(ControlPoints, RealTableWritesOnlyWhatExists) {
    nvtest::PredefKeyScope machine(HKEY_LOCAL_MACHINE, L"CpMachine");
    nvtest::PredefKeyScope users(HKEY_USERS, L"CpUsers");
    nvtest::PredefKeyScope user(HKEY_CURRENT_USER, L"CpUser");
    ASSERT_TRUE(machine.overridden() && users.overridden() && user.overridden());
    const std::vector<ControlPointKey> &keys = ControlPointKeys();
    ASSERT_EQ(keys.size(), 18u);
    for (size_t number : {1, 10, 15, 18})
        SetText(keys[number - 1].root, keys[number - 1].path, L"v", L"saved");
    {
        UniqueKey main = CreateRegKey(HKEY_CURRENT_USER, keys[13].path, KEY_ALL_ACCESS);
        const BYTE odd[3] = {'a', 0, 'b'};
        SetValue(main.get(), L"odd", REG_SZ, odd, sizeof(odd));
    }
    const CreatedControlPoint created = CreateControlPoint();
    EXPECT_EQ(created.written, 5u);
    EXPECT_EQ(created.missing, 12u);
    ASSERT_EQ(created.failed.size(), 1u);
    EXPECT_EQ(created.failed[0], L"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main");
    std::vector<std::wstring> numbers;
    for (const std::wstring &file : NamesIn(ControlPointsFolder() + L"\\" + created.name))
        numbers.push_back(file.substr(file.size() - 6, 2));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::wstring>{L"01", L"10", L"11", L"15", L"18"}));
    const ControlPointContent content = ReadControlPoint(created.name, keys);
    EXPECT_EQ(content.files.size(), 5u);
    EXPECT_TRUE(content.refused.empty());

    InitPaths(nvtest::MakeProgramFolder(L"cp_blocked"));
    nvtest::WriteBytes(ControlPointsFolder(), "a file where the folder belongs");
    const CreatedControlPoint blocked = CreateControlPoint();
    EXPECT_TRUE(blocked.name.empty());
    EXPECT_EQ(blocked.written, 0u);
    EXPECT_EQ(blocked.failed.size(), 18u);
}

// The extra step's cache folder comes from the registry: used when it is the internet cache or below it,
// or below the local application data folder; never that folder itself, nor anything elsewhere. Run with a
// folder outside, the step leaves it whole.
TEST_F(ControlPoints, CacheFolderOnlyInsideTheUsersCache) {
    const std::wstring root = nvtest::ScratchFolderOfTest(L"cp_");
    nvtest::MakeTree(root, {L"Local\\Cache\\Low\\x.dat", L"Local\\Other\\y.dat", L"Elsewhere\\Sub\\z.dat"});
    PrivacyPlaces places;
    places.localAppData = root + L"\\Local";
    places.internetCache = root + L"\\Local\\Cache";
    nvtest::PredefKeyScope machine(HKEY_LOCAL_MACHINE, L"CpCache");
    ASSERT_TRUE(machine.overridden());
    const std::wstring key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Cache\\Paths";
    SetEnvironmentVariableW(L"NVTEST_CACHE", places.internetCache.c_str());
    const struct {
        const char *label;
        std::wstring value;
        std::wstring used;
    } rows[] = {
        {"the internet cache", places.internetCache, places.internetCache},
        {"below the cache, with a trailing backslash", places.internetCache + L"\\Low\\",
         places.internetCache + L"\\Low"},
        {"environment string", L"%NVTEST_CACHE%", places.internetCache},
        {"below local application data", root + L"\\Local\\Other", root + L"\\Local\\Other"},
        {"local application data itself", places.localAppData, L""},
        {"elsewhere", root + L"\\Elsewhere", L""},
        {"climbing out", places.internetCache + L"\\..\\..\\Elsewhere", L""},
        {"missing folder", places.internetCache + L"\\Gone", L""},
        {"relative", L"Cache", L""},
        {"empty", L"", L""},
    };
    for (const auto &row : rows) {
        SetText(HKEY_LOCAL_MACHINE, key, L"Directory", row.value);
        EXPECT_TRUE(EqualsNoCase(ExtraStepCacheFolder(places), row.used)) << row.label;
    }
    SetText(HKEY_LOCAL_MACHINE, key, L"Directory", root + L"\\Elsewhere");
    RunExtraStep(3, places);
    EXPECT_TRUE(Exists(root + L"\\Elsewhere\\Sub\\z.dat"));
    SetText(HKEY_LOCAL_MACHINE, key, L"Directory", places.internetCache);
    RunExtraStep(3, places);
    EXPECT_FALSE(Exists(places.internetCache + L"\\Low"));
    EXPECT_EQ(CountExtraSteps(0b101101), 4u);
    EXPECT_EQ(CountExtraSteps(0xFFFFFFFF), 6u);
}
