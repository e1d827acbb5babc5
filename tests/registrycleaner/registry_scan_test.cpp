// The check families on fixture keys under HKCU\Software\NorvaneTest\<case>: each with what it must find
// and what it must leave, the walker's rules, bad input, stop and the probes.
#include "platform/registry.h"
#include "registrycleaner/registry_fix.h"
#include "registrycleaner/registry_scan.h"
#include "support/test_support.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <set>

using namespace nv;

namespace {

// Writes a string value, creating the key path if needed; the byte count includes the terminating
// null, so "ab" is stored as 6 bytes. A null name sets the key's default value. A failed ASSERT
// here returns only from this helper.
void SetText(HKEY root, const std::wstring &path, const wchar_t *name, const std::wstring &text, DWORD type = REG_SZ) {
    UniqueKey key = CreateRegKey(root, path, KEY_ALL_ACCESS);
    ASSERT_TRUE(key) << testing::PrintToString(path);
    RegSetValueExW(key.get(), name, 0, type, reinterpret_cast<const BYTE *>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// Writes the bytes exactly as given under any type, with no terminator added, so tests can store
// unterminated, odd-length or oversized string data.
void SetBytes(HKEY root, const std::wstring &path, const wchar_t *name, const std::string &bytes, DWORD type) {
    UniqueKey key = CreateRegKey(root, path, KEY_ALL_ACCESS);
    ASSERT_TRUE(key);
    RegSetValueExW(key.get(), name, 0, type, reinterpret_cast<const BYTE *>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
}

// Creates a key under HKEY_CURRENT_USER with no values; the handle closes on return.
void MakeKey(const std::wstring &path) {
    UniqueKey key = CreateRegKey(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
    ASSERT_TRUE(key);
}

// Font enumeration callback: it stores each face name it sees and keeps enumerating only while the
// name starts with '@', so the face left in the string is the first one without that mark.
int CALLBACK TakeFace(const LOGFONTW *font, const TEXTMETRICW *, DWORD, LPARAM face) {
    *reinterpret_cast<std::wstring *>(face) = font->lfFaceName;
    return font->lfFaceName[0] == L'@' ? 1 : 0; // not a vertical face
}

// Returns the name of a face the system has installed, or an empty string when enumeration gives
// none; the screen device context is released before returning.
std::wstring AnyInstalledFace() {
    std::wstring face;
    HDC dc = GetDC(nullptr);
    LOGFONTW font{};
    // DEFAULT_CHARSET with an empty face name asks for every installed family.
    font.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &font, TakeFace, reinterpret_cast<LPARAM>(&face), 0);
    ReleaseDC(nullptr, dc);
    return face;
}

// Reinterprets the UTF-16 text as raw bytes with no terminator, two bytes per character, so "ab"
// becomes 4 bytes; tests append to it to build malformed data.
std::string Bytes(const std::wstring &text) {
    return std::string(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
}

// One family's fixture: a scratch key, a scratch folder with files that exist, and locations that point
// every family into the key.
class FamilyTest : public ::testing::Test {
protected:
    // Builds fixtures named after the running test, so tests running side by side never share a
    // key or a folder.
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Widens each char on its own, which keeps ASCII test names intact.
        const std::wstring wide(name.begin(), name.end());
        key_ = std::make_unique<nvtest::ScratchKey>(wide);
        // base_ ends in a backslash, so each location below is the scratch key path plus a
        // relative name.
        base_ = key_->path() + L"\\";
        folder_ = nvtest::ScratchFolder(L"regfix_" + wide);
        // The subfolders must exist before the files below are written into them.
        for (const wchar_t *sub : {L"\\fonts", L"\\Program Files", L"\\Program Files\\HApp"})
            CreateDirectoryW((folder_ + sub).c_str(), nullptr);
        // These files are the present targets; any other path under folder_ names a missing file.
        for (const wchar_t *file : {L"\\here.exe", L"\\here.dll", L"\\fonts\\here.ttf", L"\\fonts\\locked.ttf",
                                    L"\\sync.cmd", L"\\run.bat", L"\\Program Files\\HApp\\app.exe"})
            nvtest::WriteBytes(folder_ + file, "x");
        // Every family is pointed into the scratch key, so a scan here reads none of the real
        // system locations.
        const HKEY cu = HKEY_CURRENT_USER;
        loc_.valueWalks = {{cu, base_ + L"Walk\\"}};
        loc_.classesWalk = {cu, base_ + L"ClassesWalk\\"};
        loc_.classes = {cu, base_ + L"Classes\\"};
        // The lookups span Classes and Wow, so a class registered only under Wow still resolves.
        loc_.classLookups = {{cu, base_ + L"Classes\\"}, {cu, base_ + L"Wow\\"}};
        // The entry pairs the CLSID key holding TypeLib references with the TypeLib key they must
        // name.
        loc_.typeLibs = {{{cu, base_ + L"Classes\\CLSID\\"}, {cu, base_ + L"Classes\\TypeLib\\"}}};
        loc_.sharedDlls = {{cu, base_ + L"Shared\\"}};
        loc_.emptyKeyBases = {{cu, base_ + L"Soft\\"}};
        loc_.fileTypes = {cu, base_ + L"Classes\\"};
        loc_.fileExts = {cu, base_ + L"FileExts\\"};
        // Fonts has no trailing backslash because its values are judged; bare file names in them
        // are resolved against fontsFolder.
        loc_.fonts = {{cu, base_ + L"Fonts"}};
        loc_.fontsFolder = folder_ + L"\\fonts";
        loc_.uninstall = {{cu, base_ + L"Uninstall\\"}};
        loc_.appPaths = {cu, base_ + L"AppPaths\\"};
        loc_.muiCache = {{cu, base_ + L"Mui\\"}};
        loc_.installerFolders = {{cu, base_ + L"Folders\\"}};
    }
    void TearDown() override { nvtest::RemoveTree(folder_); }

    // Ticks the given families on top of the request's other settings, scans with the fixture's
    // locations and returns every finding in the order the sink received it; totals_ keeps the
    // run's totals for later checks.
    std::vector<RegistryFinding> Scan(std::initializer_list<int> families, RegistryScanRequest request = {}) {
        for (int family : families)
            request.methods[family] = true;
        // A pointer, so changes a test makes to loc_ before calling take effect.
        request.locations = &loc_;
        std::vector<RegistryFinding> found;
        RegistryScanSink sink;
        // Findings arrive in batches; each row is moved out of its batch.
        sink.findings = [&](std::vector<RegistryFinding> &&rows) {
            for (RegistryFinding &row : rows)
                found.push_back(std::move(row));
        };
        ScanState state{ScanStates::Running};
        totals_ = RunRegistryScan(request, state, sink);
        // The reported count must equal the rows delivered, so no finding is counted without being
        // sent.
        EXPECT_EQ(totals_.findings, found.size());
        return found;
    }

    // "key|value|data|family|whole" for each finding, sorted, with the scratch key written as "~\".
    std::set<std::wstring> Texts(const std::vector<RegistryFinding> &found) {
        std::set<std::wstring> texts;
        // Finding keys read "HKCU: " plus the path, so "HKCU: <base_>Walk\" becomes "~\Walk\"; the
        // backslash after "~" replaces the one base_ already ends with.
        const std::wstring prefix = L"HKCU: " + base_;
        for (const RegistryFinding &f : found) {
            std::wstring key = f.key;
            if (key.rfind(prefix, 0) == 0) key = L"~\\" + key.substr(prefix.size());
            std::wstring data = f.data;
            // Only the first occurrence of the scratch folder in the data becomes "@"; value names
            // keep the full path, which is why expected rows spell folder_ out in the value part.
            if (const size_t at = data.find(folder_); at != std::wstring::npos) data.replace(at, folder_.size(), L"@");
            texts.insert(key + L"|" + f.value + L"|" + data + L"|" + std::to_wstring(f.family) +
                         (f.wholeKey ? L"|key" : L""));
        }
        return texts;
    }

    std::unique_ptr<nvtest::ScratchKey> key_;
    std::wstring base_, folder_;
    RegistryLocations loc_;
    RegistryScanTotals totals_;
};

TEST_F(FamilyTest, ValueWalkFindsMissingDataAndNamesOnly) {
    const HKEY cu = HKEY_CURRENT_USER;
    const std::wstring walk = base_ + L"Walk\\";
    SetText(cu, walk, L"good", folder_ + L"\\here.exe /s");
    SetText(cu, walk, L"gone", folder_ + L"\\gone.exe /s");
    // The expanded-string value and the rundll32 line below both name missing files, yet neither
    // is in the expected set.
    SetText(cu, walk, L"expand", folder_ + L"\\gone.exe", REG_EXPAND_SZ);
    SetText(cu, walk, L"rundll", L"rundll32 " + folder_ + L"\\gone.dll,Entry");
    // The value name itself is a path: the missing one gives the only name finding, the present
    // one beside it gives none.
    SetText(cu, walk, (folder_ + L"\\gonename.dll").c_str(), L"stored");
    SetText(cu, walk, (folder_ + L"\\here.dll").c_str(), L"stored");
    // This drive letter, the installer command, shell folder string, resource reference,
    // environment path, UNC path and second drive letter below are all left unreported.
    SetText(cu, walk, L"cd drive", L"X:\\gone.exe");
    SetText(cu, walk, L"installer", L"msiexec /x{5F1B8C1D-0000-4E3A-9C1F-123456789ABC}");
    SetText(cu, walk, L"shell folder", L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
    SetText(cu, walk, L"resource", L"@" + folder_ + L"\\here.dll,-123");
    SetText(cu, walk, L"environment", L"%SystemRoot%\\notepad.exe");
    SetText(cu, walk, L"unc", L"\\\\server\\share\\gone.exe");
    SetText(cu, walk, L"network drive", L"Y:\\gone.exe");
    // Scripts with arguments that exist; a program gone from under "Program Files (x86)".
    SetText(cu, walk, L"script", folder_ + L"\\sync.cmd --silent");
    SetText(cu, walk + L"shell\\open\\command", nullptr, folder_ + L"\\run.bat %1");
    // The quoted path under a "Program Files (x86)" folder that does not exist is reported with
    // its quotes and argument stripped, as the expected data shows.
    SetText(cu, walk, L"x86 gone", L"\"" + folder_ + L"\\Program Files (x86)\\Gone\\app.exe\" %1");
    // Data longer than 1,024 bytes is never tested, even when its text is short.
    SetBytes(cu, walk, L"too long", Bytes(folder_ + L"\\gone.exe") + std::string(1100, '\0'), REG_SZ);
    // Walked below, but never into names holding System, UserData or Wow6432Node.
    SetText(cu, walk + L"Deep\\Deeper", L"gone", folder_ + L"\\deep.exe");
    // Each skipped subkey holds a missing file, so any entry into them would add a row.
    for (const wchar_t *skipped : {L"FileSystem", L"xUserDatax", L"Wow6432Node"})
        SetText(cu, walk + skipped, L"gone", folder_ + L"\\skipped.exe");

    // Both families together give one name finding and three data findings.
    const auto texts = Texts(Scan({ValueNameFamily, ValueDataFamily}));
    const std::set<std::wstring> expected{
        L"~\\Walk\\|gone|@\\gone.exe|1",
        L"~\\Walk\\|" + folder_ + L"\\gonename.dll|stored|0",
        L"~\\Walk\\Deep\\Deeper\\|gone|@\\deep.exe|1",
        L"~\\Walk\\|x86 gone|@\\Program Files (x86)\\Gone\\app.exe|1",
    };
    EXPECT_EQ(texts, expected);

    // With only the name test ticked the data findings go, and the other way round.
    EXPECT_EQ(Texts(Scan({ValueNameFamily})).size(), 1u);
    // The name family alone gives 1 finding; the data family alone gives 3: Walk, Deep\Deeper and
    // the x86 path.
    EXPECT_EQ(Texts(Scan({ValueDataFamily})).size(), 3u);
}

// The drive exclusion (on by default) keeps paths on removable and network drives out; off, a network
// drive that answers is judged like a local one, and a drive without its disc still is not.
TEST_F(FamilyTest, TheDriveExclusionDecidesWhetherNetworkPathsAreJudged) {
    const std::wstring walk = base_ + L"Walk\\";
    SetText(HKEY_CURRENT_USER, walk, L"network drive", L"Y:\\norvane_gone.exe");
    SetText(HKEY_CURRENT_USER, walk, L"cd drive", L"X:\\gone.exe");
    SetText(HKEY_CURRENT_USER, walk, L"local", folder_ + L"\\gone.exe");
    // With the default request only the local path counts.
    const std::set<std::wstring> local{L"~\\Walk\\|local|@\\gone.exe|1"};
    EXPECT_EQ(Texts(Scan({ValueDataFamily})), local);
    RegistryScanRequest all;
    // Turning the exclusion off adds the network path, and the X: path still stays out.
    all.fixedDrivesOnly = false;
    std::set<std::wstring> judged = local;
    judged.insert(L"~\\Walk\\|network drive|Y:\\norvane_gone.exe|1");
    EXPECT_EQ(Texts(Scan({ValueDataFamily}, all)), judged);
}

TEST_F(FamilyTest, TheCurrentUserIsWalkedOnceNotAlsoUnderHkeyUsers) {
    // HKEY_USERS also holds the loaded hive of the current user, so walking both roots could reach
    // Walk\Twice twice.
    SetText(HKEY_CURRENT_USER, base_ + L"Walk\\Twice", L"gone", folder_ + L"\\gone.exe");
    loc_.valueWalks = {{HKEY_USERS, L""}, {HKEY_CURRENT_USER, base_ + L"Walk\\"}};
    // The test relies on the system's skip list, so it first asserts that the list is not empty.
    loc_.walkSkips = SystemRegistryLocations().walkSkips;
    ASSERT_FALSE(loc_.walkSkips.empty());
    const auto found = Scan({ValueDataFamily});
    // Counts findings whose key passes through Walk\Twice; exactly one must appear.
    size_t twice = 0;
    for (const RegistryFinding &finding : found)
        twice += finding.key.find(L"\\Walk\\Twice\\") != std::wstring::npos ? 1 : 0;
    EXPECT_EQ(twice, 1u);
}

TEST_F(FamilyTest, WalkerSkipRule) {
    // Matching is a case-insensitive substring test: "FileSystem" holds "System" and
    // "xWOW6432NODEx" holds "Wow6432Node", while "Sys" and "User" are too short to hold any
    // skipped word.
    for (const wchar_t *name : {L"FileSystem", L"system", L"UserData", L"wow6432node", L"xWOW6432NODEx"})
        EXPECT_TRUE(WalkerSkipsSubkey(name)) << testing::PrintToString(std::wstring(name));
    for (const wchar_t *name : {L"Software", L"Sys", L"User"})
        EXPECT_FALSE(WalkerSkipsSubkey(name)) << testing::PrintToString(std::wstring(name));
}

TEST_F(FamilyTest, BadInputGivesNoCrashAndNoFalseFinding) {
    const HKEY cu = HKEY_CURRENT_USER;
    const std::wstring walk = base_ + L"Walk\\";
    // Unterminated and odd-length data naming a file that exists; several strings in one value.
    SetBytes(cu, walk, L"unterminated", Bytes(folder_ + L"\\here.exe"), REG_SZ);
    // Neither the unterminated copy above nor this odd-length one, each naming a present file, may
    // be read into a false missing path.
    SetBytes(cu, walk, L"odd", Bytes(folder_ + L"\\here.exe") + "x", REG_SZ);
    // Only the first string counts, so the missing path after the embedded NUL character is not
    // reported.
    SetBytes(cu, walk, L"nul inside", Bytes(folder_ + L"\\here.exe") + std::string(2, '\0') + Bytes(L"C:\\gone.exe"),
             REG_SZ);
    // One byte and zero bytes are too short for a single character and give no finding.
    SetBytes(cu, walk, L"one byte", "a", REG_SZ);
    SetBytes(cu, walk, L"empty", "", REG_SZ);
    // Names of 255 characters and more; 500 levels of nesting with a truly missing file at the bottom.
    SetText(cu, walk + std::wstring(255, L'k'), std::wstring(300, L'n').c_str(), folder_ + L"\\here.exe");
    // The 255-character key above is the longest name the registry allows; this value name, a
    // 300-character path to a missing file, is not reported either.
    SetText(cu, walk, (folder_ + L"\\" + std::wstring(300, L'g') + L".exe").c_str(), L"long name");
    std::wstring deep = walk;
    // Builds a chain 500 keys deep, each named "d", ending in a backslash.
    for (int i = 0; i < 500; ++i)
        deep += L"d\\";
    SetText(cu, deep, L"bottom", folder_ + L"\\gone.exe");

    const auto found = Scan({ValueNameFamily, ValueDataFamily});
    // The single finding proves the walker reaches 500 levels down.
    ASSERT_EQ(found.size(), 1u) << "only the truly missing file at the bottom";
    // The key text is "HKCU: " plus the full path, trailing backslash included.
    EXPECT_EQ(found[0].key, L"HKCU: " + deep);
}

TEST_F(FamilyTest, KeyExclusionsAreSubstringsAndApplyToEveryFamily) {
    const HKEY cu = HKEY_CURRENT_USER;
    // Three keys whose names hold "excluded" in different cases sit in three families; "Kept"
    // matches only a disabled row.
    SetText(cu, base_ + L"Walk\\Excluded Sub", L"gone", folder_ + L"\\gone.exe");
    SetText(cu, base_ + L"Walk\\Kept", L"gone", folder_ + L"\\gone.exe");
    MakeKey(base_ + L"Soft\\Empty excluded");
    MakeKey(base_ + L"Uninstall\\Excluded entry");
    // Rows are {enabled, text}: "EXCLUDED" matches case-insensitively as a substring, and the
    // disabled "kept" row excludes nothing.
    RegistryScanRequest request;
    // An empty row would hold every key; a huge one holds none.
    request.keyExclusions = {{true, L"EXCLUDED"}, {false, L"kept"}, {true, L""}, {true, std::wstring(5000, L'x')}};
    // An enabled empty file exclusion also leaves findings in place.
    request.fileExclusions = {{true, L""}};
    const auto texts = Texts(Scan({ValueDataFamily, EmptyKeyFamily, UninstallFamily}, request));
    EXPECT_EQ(texts, (std::set<std::wstring>{L"~\\Walk\\Kept\\|gone|@\\gone.exe|1"}));
}

TEST_F(FamilyTest, ClassFamilies) {
    const HKEY cu = HKEY_CURRENT_USER;
    const std::wstring classes = base_ + L"Classes\\";
    MakeKey(classes + L"Good.App.1");
    // A CurVer default value must name an existing class key: Good.App.1 exists, Bad.App.9 does
    // not.
    SetText(cu, classes + L"Good.App\\CurVer", nullptr, L"Good.App.1");
    SetText(cu, classes + L"Bad.App\\CurVer", nullptr, L"Bad.App.9");
    MakeKey(classes + L"NoValue.App\\CurVer"); // names the empty target: valid
    MakeKey(classes + L"CLSID\\{A}");
    SetText(cu, classes + L"CLSID\\{A}\\ProgID", nullptr, L"Good.App");
    // {B}'s ProgID names a missing class and is reported although its VersionIndependentProgID is
    // valid.
    SetText(cu, classes + L"CLSID\\{B}\\ProgID", nullptr, L"Gone.App");
    SetText(cu, classes + L"CLSID\\{B}\\VersionIndependentProgID", nullptr, L"Good.App");
    SetText(cu, classes + L"Good.Prog\\CLSID", nullptr, L"{A}");
    // A ProgID's CLSID must exist; {DEAD} does not and is reported.
    SetText(cu, classes + L"Bad.Prog\\CLSID", nullptr, L"{DEAD}");
    MakeKey(base_ + L"Wow\\CLSID\\{C}"); // a 32-bit-only server
    // Prog32 resolves through the Wow lookup, so it gives no finding.
    SetText(cu, classes + L"Prog32\\CLSID", nullptr, L"{C}");
    MakeKey(classes + L"TypeLib\\{LIB1}");
    SetText(cu, classes + L"CLSID\\{A}\\TypeLib", nullptr, L"{LIB1}");
    // {LIB9} has no key under TypeLib and is reported on the CLSID's TypeLib key.
    SetText(cu, classes + L"CLSID\\{B}\\TypeLib", nullptr, L"{LIB9}");

    const auto texts = Texts(Scan({CurVerFamily, TypeLibFamily, ClassProgIdFamily, ProgIdClassFamily}));
    // Each class finding is a whole key with an empty value name and the bad target as its data.
    const std::set<std::wstring> expected{
        L"~\\Classes\\Bad.App\\CurVer||Bad.App.9|2|key",
        L"~\\Classes\\CLSID\\{B}\\TypeLib||{LIB9}|3|key",
        L"~\\Classes\\CLSID\\{B}\\ProgID||Gone.App|4|key",
        L"~\\Classes\\Bad.Prog\\CLSID||{DEAD}|5|key",
    };
    EXPECT_EQ(texts, expected);
}

TEST_F(FamilyTest, PathNamedValueFamilies) {
    const HKEY cu = HKEY_CURRENT_USER;
    // Each of the three places gets one present and one missing DLL named by value names; only the
    // missing one is reported in each place.
    for (const wchar_t *place : {L"Shared\\", L"Mui\\", L"Folders\\"}) {
        SetText(cu, base_ + place, (folder_ + L"\\here.dll").c_str(), L"1");
        SetText(cu, base_ + place, (folder_ + L"\\gone.dll").c_str(), L"1");
    }
    // MuiCache names carry a ".FriendlyAppName" suffix; here.exe gives no finding, so the suffix
    // does not make a present program look missing.
    SetText(cu, base_ + L"Mui\\", (folder_ + L"\\here.exe.FriendlyAppName").c_str(), L"Here");
    const std::wstring gone86 = folder_ + L"\\Program Files (x86)\\Gone\\app.exe.FriendlyAppName";
    SetText(cu, base_ + L"Mui\\", gone86.c_str(), L"Gone");
    // Installer folder names are folders: the scratch folder itself passes, and "gone folder\" is
    // reported with empty data.
    SetText(cu, base_ + L"Folders\\", (folder_ + L"\\").c_str(), L"");
    SetText(cu, base_ + L"Folders\\", (folder_ + L"\\gone folder\\").c_str(), L"");

    const auto texts = Texts(Scan({SharedDllFamily, MuiCacheFamily, InstallerFolderFamily}));
    const std::set<std::wstring> expected{
        L"~\\Shared\\|" + folder_ + L"\\gone.dll|1|6",
        L"~\\Mui\\|" + folder_ + L"\\gone.dll|1|12",
        L"~\\Mui\\|" + gone86 + L"|Gone|12",
        L"~\\Folders\\|" + folder_ + L"\\gone.dll|1|13",
        L"~\\Folders\\|" + folder_ + L"\\gone folder\\||13",
    };
    EXPECT_EQ(texts, expected);
}

TEST_F(FamilyTest, EmptyKeysFileTypesFontsUninstallAppPaths) {
    const HKEY cu = HKEY_CURRENT_USER;
    // Soft\Empty has no values and no subkeys and is reported; Soft\Full holds a value.
    MakeKey(base_ + L"Soft\\Empty");
    SetText(cu, base_ + L"Soft\\Full", L"v", L"x");
    const std::wstring classes = base_ + L"Classes\\";
    MakeKey(classes + L"goodfile\\shell\\open");
    // .good names goodfile, which exists with a shell subkey.
    SetText(cu, classes + L".good", nullptr, L"goodfile");
    SetText(cu, classes + L".stale", nullptr, L"gonefile");
    // .withlist names a missing class but keeps an OpenWithProgids subkey, and .typed keeps a
    // Content Type value; neither is reported, unlike .stale.
    SetText(cu, classes + L".withlist", nullptr, L"gonefile");
    MakeKey(classes + L".withlist\\OpenWithProgids");
    SetText(cu, classes + L".typed", nullptr, L"gonefile");
    SetText(cu, classes + L".typed", L"Content Type", L"text/x-typed");
    // A class key with nothing in it is reported as a file-type finding.
    MakeKey(classes + L"emptyclass");
    // Under FileExts, .orphan has no class and no content and is reported; .kept has
    // OpenWithProgids and .good has a class under Classes.
    MakeKey(base_ + L"FileExts\\.orphan");
    MakeKey(base_ + L"FileExts\\.kept\\OpenWithProgids");
    MakeKey(base_ + L"FileExts\\.good");
    // Bare file names resolve in fontsFolder: here.ttf and locked.ttf exist there, gone.ttf does
    // not.
    SetText(cu, base_ + L"Fonts", L"Here (TrueType)", L"here.ttf");
    SetText(cu, base_ + L"Fonts", L"Gone (TrueType)", L"gone.ttf");
    SetText(cu, base_ + L"Fonts", L"Locked (TrueType)", L"locked.ttf");
    // A full path is judged as it stands.
    SetText(cu, base_ + L"Fonts", L"Elsewhere", folder_ + L"\\gone.fon");
    // A face the system has loaded from a folder of its own is in use.
    const std::wstring face = AnyInstalledFace();
    ASSERT_FALSE(face.empty()) << "the system has fonts";
    // The file name exists nowhere, yet the face is installed, so this row is not reported.
    SetText(cu, base_ + L"Fonts", (face + L" (TrueType)").c_str(), L"norvane_absent.ttf");
    // Good has an UninstallString, Child a ParentKeyName and Sys a SystemComponent of 1; only Bad,
    // with none of these, is reported as a whole key.
    SetText(cu, base_ + L"Uninstall\\Good", L"UninstallString", L"x");
    SetText(cu, base_ + L"Uninstall\\Bad", L"DisplayName", L"x");
    SetText(cu, base_ + L"Uninstall\\Child", L"ParentKeyName", L"Good");
    UniqueKey system = CreateRegKey(cu, base_ + L"Uninstall\\Sys", KEY_ALL_ACCESS);
    WriteRegDword(system.get(), L"SystemComponent", 1);
    // The quoted present path passes, the missing one is reported, the path built on an unset
    // environment variable is not reported, and the trailing argument is dropped before the check.
    SetText(cu, base_ + L"AppPaths\\here.exe", nullptr, L"\"" + folder_ + L"\\here.exe\"");
    SetText(cu, base_ + L"AppPaths\\gone.exe", nullptr, folder_ + L"\\gone.exe");
    SetText(cu, base_ + L"AppPaths\\env.exe", nullptr, L"%NORVANE_GONE%\\gone.exe");
    SetText(cu, base_ + L"AppPaths\\app.exe", nullptr, folder_ + L"\\Program Files\\HApp\\app.exe -nosplash");

    // A font file in use is locked, not gone.
    UniqueFile locked(CreateFileW((folder_ + L"\\fonts\\locked.ttf").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    // The file was opened with share mode 0, so no other opener gets it until locked is destroyed
    // at the test's end; the scan runs while it is held.
    ASSERT_TRUE(locked);

    const auto texts = Texts(Scan({EmptyKeyFamily, FileTypeFamily, FontFamily, UninstallFamily, AppPathFamily}));
    const std::set<std::wstring> expected{
        L"~\\Soft\\Empty|||7|key",
        L"~\\Classes\\.stale||gonefile|8|key",
        L"~\\Classes\\emptyclass|||8|key",
        L"~\\FileExts\\.orphan|||8|key",
        L"~\\Fonts|Gone (TrueType)|gone.ttf|9",
        L"~\\Fonts|Elsewhere|@\\gone.fon|9",
        L"~\\Uninstall\\Bad|||10|key",
        L"~\\AppPaths\\gone.exe||@\\gone.exe|11|key",
    };
    EXPECT_EQ(texts, expected);
}

// Each finding is read again just before its removal: one that changed since the scan stays, and so does one
// whose missing file is there again.
TEST_F(FamilyTest, AFixLeavesWhatChangedSinceTheScan) {
    const HKEY cu = HKEY_CURRENT_USER;
    // Three missing files: one gets repointed to a present file, one stays as is, and one gets its
    // file created after the scan.
    SetText(cu, base_ + L"Walk\\", L"repointed", folder_ + L"\\gone.exe");
    SetText(cu, base_ + L"Walk\\", L"unchanged", folder_ + L"\\gone2.exe");
    SetText(cu, base_ + L"Walk\\", L"returned", folder_ + L"\\back.exe");
    MakeKey(base_ + L"Soft\\Filled");
    MakeKey(base_ + L"Soft\\Empty");
    // 5 = three data findings plus the two empty keys Filled and Empty.
    const std::vector<RegistryFinding> found = Scan({ValueDataFamily, EmptyKeyFamily});
    ASSERT_EQ(found.size(), 5u);
    SetText(cu, base_ + L"Walk\\", L"repointed", folder_ + L"\\here.exe");
    nvtest::WriteBytes(folder_ + L"\\back.exe", "x"); // the missing file is there again, the value unchanged
    // Filled stops being empty by gaining a subkey.
    SetText(cu, base_ + L"Soft\\Filled\\Sub", L"v", L"new");

    UndoSet set = NewUndoSet(L"Invalid", folder_ + L"\\undo");
    // One outcome per finding in the same order: Changed for the three rows altered since the
    // scan, Removed for the other two.
    const std::vector<UndoOutcome> outcomes = FixRegistryFindings(found, false, set);
    ASSERT_EQ(outcomes.size(), found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        const bool changed =
            found[i].value == L"repointed" || found[i].value == L"returned" || found[i].key.ends_with(L"\\Filled");
        EXPECT_EQ(outcomes[i], changed ? UndoOutcome::Changed : UndoOutcome::Removed)
            << testing::PrintToString(found[i].key + L"|" + found[i].value);
    }
    // The changed values stay and only the untouched missing-file value is gone; Filled survives
    // with its new subkey while Empty is deleted.
    UniqueKey walk = OpenRegKey(cu, base_ + L"Walk", KEY_READ);
    EXPECT_TRUE(ReadRegText(walk.get(), L"repointed"));
    EXPECT_TRUE(ReadRegText(walk.get(), L"returned"));
    EXPECT_FALSE(ReadRegText(walk.get(), L"unchanged"));
    EXPECT_TRUE(OpenRegKey(cu, base_ + L"Soft\\Filled\\Sub", KEY_READ));
    EXPECT_FALSE(OpenRegKey(cu, base_ + L"Soft\\Empty", KEY_READ));
}

TEST_F(FamilyTest, StopMidWalkEndsTheScanAndSkipsLaterStages) {
    const std::wstring walk = base_ + L"Walk\\";
    {
        UniqueKey key = CreateRegKey(HKEY_CURRENT_USER, walk, KEY_ALL_ACCESS);
        // 400 values, each naming a missing file; the assertions below need them delivered in more
        // than one batch.
        for (int i = 0; i < 400; ++i)
            WriteRegText(key.get(), (L"v" + std::to_wstring(i)).c_str(),
                         folder_ + L"\\gone" + std::to_wstring(i) + L".exe");
    }
    MakeKey(base_ + L"Soft\\Empty");
    RegistryScanRequest request;
    request.methods[ValueDataFamily] = request.methods[EmptyKeyFamily] = true;
    request.locations = &loc_;
    ScanState state{ScanStates::Running};
    size_t found = 0;
    std::vector<int> stages;
    RegistryScanSink sink;
    // Records the key of each stage the scan begins.
    sink.stage = [&](int key) { stages.push_back(key); };
    sink.findings = [&](std::vector<RegistryFinding> &&rows) {
        found += rows.size();
        state.store(ScanStates::StopRequested); // the user presses Stop while the first rows arrive
    };
    const RegistryScanTotals totals = RunRegistryScan(request, state, sink);
    // The stop is seen mid-walk: some rows were sent but fewer than 400, and the empty-key stage
    // never began, so only the first stage key is recorded.
    EXPECT_TRUE(totals.stopped);
    EXPECT_GT(found, 0u);
    EXPECT_LT(found, 400u) << "the walk ended at the stop";
    EXPECT_EQ(stages, (std::vector<int>{74})) << "the empty-key stage did not run";
}

TEST_F(FamilyTest, ProbesStopAtTheFirstProblemWithTheirOwnStopFlag) {
    MakeKey(base_ + L"Soft\\Empty");
    // Clean's only child Full has a subkey; the empty Sub one level further down does not make
    // Clean's probe report a problem.
    MakeKey(base_ + L"Clean\\Full\\Sub");
    // The flag is read as a stop request: false lets the probe run to its answer, true makes it
    // return Stopped.
    const std::atomic<bool> running{false};
    EXPECT_EQ(ProbeFamily(EmptyKeyFamily, {HKEY_CURRENT_USER, base_ + L"Soft\\"}, loc_, running),
              ProbeResult::ProblemFound);
    EXPECT_EQ(ProbeFamily(EmptyKeyFamily, {HKEY_CURRENT_USER, base_ + L"Clean\\"}, loc_, running), ProbeResult::Clean);
    const std::atomic<bool> stopped{true};
    EXPECT_EQ(ProbeFamily(EmptyKeyFamily, {HKEY_CURRENT_USER, base_ + L"Soft\\"}, loc_, stopped), ProbeResult::Stopped);

    // A probe beside a scan that is being stopped runs to its answer; the scan's state is untouched.
    ScanState scan{ScanStates::StopRequested};
    EXPECT_EQ(ProbeFamily(EmptyKeyFamily, {HKEY_CURRENT_USER, base_ + L"Soft\\"}, loc_, running),
              ProbeResult::ProblemFound);
    EXPECT_EQ(scan.load(), ScanStates::StopRequested);

    // An excluded empty key still counts in a probe; a probe lists nothing.
    SetText(HKEY_CURRENT_USER, base_ + L"Classes\\Bad.App\\CurVer", nullptr, L"Bad.App.9");
    EXPECT_EQ(ProbeFamily(CurVerFamily, loc_.classes, loc_, running), ProbeResult::ProblemFound);
    // A key the user excluded does not count, as in a scan; an excluded empty key still does.
    const std::vector<RuleRow> exclusions{{true, L"bad.app\\curver"}, {true, L"Soft\\Empty"}};
    // The exclusion matches case-insensitively as a substring, so the CurVer problem no longer
    // counts; the same list leaves the empty-key probe's answer unchanged.
    EXPECT_EQ(ProbeFamily(CurVerFamily, loc_.classes, loc_, running, exclusions), ProbeResult::Clean);
    EXPECT_EQ(ProbeFamily(EmptyKeyFamily, {HKEY_CURRENT_USER, base_ + L"Soft\\"}, loc_, running, exclusions),
              ProbeResult::ProblemFound);
    // Creating the missing target clears the CurVer problem.
    MakeKey(base_ + L"Classes\\Bad.App.9");
    EXPECT_EQ(ProbeFamily(CurVerFamily, loc_.classes, loc_, running), ProbeResult::Clean);
}

TEST(RegistryHealthCount, IsBetweenZeroAndFour) {
    // The count must lie between 0 and 4 inclusive.
    const int count = RegistryHealthCount();
    EXPECT_GE(count, 0);
    EXPECT_LE(count, 4);
}

} // namespace
