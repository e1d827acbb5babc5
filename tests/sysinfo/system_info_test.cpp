// The system facts of the home page's list and the status grades: composed texts and thresholds as tables,
// the collection against scratch registry keys (missing keys, wrong types, huge values), the facts of the
// running system, the bounded reader of a child's output against this program started as a child that
// prints and hangs, and the temporary-file count on fixture folders.
#include "app/paths.h"
#include "app/settings.h"
#include "shell/system_monitor.h"
#include "shell/system_status.h"
#include "platform/child_output.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "sysinfo/system_info.h"
#include "support/test_support.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

using namespace nv;

namespace {

// ---- composed texts ----

TEST(SystemInfoTexts, ComposedFromThreeValues) {
    using V = std::optional<std::wstring>;
    // Each value may be absent. The rows pin that present values are joined, each followed by a
    // space, and that a value contained in the one before it is dropped. The comparison is
    // case-sensitive, so "maker" inside "MAKER" is kept, and with all three absent the text is
    // "Not Detected ".
    struct Row {
        const char *label;
        V first, second, third;
        std::wstring expected;
    } rows[] = {
        {"all three", L"Model 7", L"Box", L"Maker", L"Model 7 Box Maker "},
        {"no first value", std::nullopt, L"Box", L"Maker", L"Box Maker "},
        {"maker inside the product", L"1.0", L"Maker Box", L"Maker", L"1.0 Maker Box "},
        {"second inside the first", L"Maker Box 2", L"Box", L"Other", L"Maker Box 2 Other "},
        {"only the last", std::nullopt, std::nullopt, L"Maker", L"Maker "},
        {"none", std::nullopt, std::nullopt, std::nullopt, L"Not Detected "},
        {"empty strings (Wine)", L"", L"", L"", L" "},
        {"case matters", L"MAKER", L"maker", std::nullopt, L"MAKER maker "},
    };
    // The label names the failing row in the message.
    for (const Row &row : rows)
        EXPECT_EQ(ComposeText(row.first, row.second, row.third), row.expected) << row.label;
}

TEST(SystemInfoTexts, WindowsElevenNamesOnlyForWorkstationsNamedWindowsTen) {
    // The rows pin the renaming: only a workstation with build 22000 or later whose name holds
    // "Windows 10" becomes "Windows 11". Servers and domain controllers keep their names. Only the
    // low 16 bits count as the build, so 0x10000 + 19045 stays Windows 10.
    struct Row {
        const char *label;
        DWORD build;
        BYTE productType;
        std::wstring name, expected;
    } rows[] = {
        {"Windows 11 Pro", 22000, VER_NT_WORKSTATION, L"Windows 10 Pro", L"Windows 11 Pro"},
        {"Windows 11 Home, later build", 26100, VER_NT_WORKSTATION, L"Windows 10 Home", L"Windows 11 Home"},
        {"Windows 10", 19045, VER_NT_WORKSTATION, L"Windows 10 Pro", L"Windows 10 Pro"},
        {"Server 2025 keeps its name", 26100, VER_NT_SERVER, L"Windows Server 2025 Datacenter",
         L"Windows Server 2025 Datacenter"},
        {"domain controller", 26100, VER_NT_DOMAIN_CONTROLLER, L"Windows Server 2025", L"Windows Server 2025"},
        {"a name without Windows 10", 22631, VER_NT_WORKSTATION, L"Windows 2030 Edition", L"Windows 2030 Edition"},
        {"build in the low 16 bits", 0x10000 + 19045, VER_NT_WORKSTATION, L"Windows 10 Pro", L"Windows 10 Pro"},
    };
    for (const Row &row : rows) {
        // Only the fields the naming reads are set. versionKnown and major 10 mark a known Windows
        // 10 family version.
        MachineFacts facts;
        facts.versionKnown = true;
        facts.major = 10;
        facts.build = row.build;
        facts.productType = row.productType;
        EXPECT_EQ(WindowsProductName(facts, row.name), row.expected) << row.label;
        // IsWindows11 must agree with the renaming: it is true exactly when the expected name
        // differs from the stored one.
        EXPECT_EQ(IsWindows11(facts, row.name), row.expected != row.name) << row.label;
    }
}

TEST(SystemInfoTexts, MemoryKeyboardClockAndPageFileTexts) {
    // One GiB. 16 GiB is 17179869184 bytes, or 17179869184 / 2^20 = 16384 MB, and 17 GiB / 2 is
    // 8.5 GiB, or 9126805504 bytes.
    constexpr unsigned long long GiB = 1ull << 30;
    EXPECT_EQ(TotalMemoryText(16 * GiB), L"17179869184 bytes, 16384 MB, 16.00 GB");
    EXPECT_EQ(TotalMemoryText(17 * GiB / 2), L"9126805504 bytes, 8704 MB, 8.50 GB");
    EXPECT_EQ(TotalMemoryText(0), L"0 bytes, 0 MB, 0.00 GB");
    // The second argument is the total and the third the free amount, so used is 8 - 2 = 6 GB.
    // With 5000 free of 1000 the used part stays at 0 instead of wrapping, and 5000 / 1024 shows
    // as 4.883 KB.
    EXPECT_EQ(MemoryText(L"%s free, %s used", 8 * GiB, 2 * GiB), L"2 GB free, 6 GB used");
    EXPECT_EQ(MemoryText(L"%s free, %s used", 1000, 5000), L"4.883 KB free, 0 bytes used") << "more free than total";
    EXPECT_EQ(MemoryText(L"%d %s %x", 2048, 1024), L"%d 1 KB %x") << "a damaged format fills only its text fields";

    // Types 1 to 7 have names; 0, 8 and -1 fall outside and read Unknown.
    const std::pair<int, const wchar_t *> keyboards[] = {{1, L"IBM PC/XT or compatible (83-key) keyboard"},
                                                         {2, L"Olivetti \"ICO\" (102-key) keyboard"},
                                                         {3, L"IBM PC/AT (84-key) or similar keyboard"},
                                                         {4, L"IBM enhanced (101- or 102-key) keyboard"},
                                                         {5, L"Nokia 1050 and similar keyboards"},
                                                         {6, L"Nokia 9140 and similar keyboards"},
                                                         {7, L"Japanese keyboard"},
                                                         {0, L"Unknown"},
                                                         {8, L"Unknown"},
                                                         {-1, L"Unknown"}};
    for (const auto &[type, text] : keyboards)
        EXPECT_EQ(KeyboardTypeText(type), text) << type;

    // Two decimals, rounded: 2893.4567 becomes 2893.46.
    EXPECT_EQ(ClockText(2893.4567f), L"2893.46 MHz");
    // A size of zero shows the path alone, while 1.5 GiB appends the given label and "1.50 GB".
    EXPECT_EQ(PageFileText(L"C:\\pagefile.sys", 0, L"Size"), L"C:\\pagefile.sys");
    EXPECT_EQ(PageFileText(L"C:\\pagefile.sys", 3 * GiB / 2, L"Size"), L"C:\\pagefile.sys Size: 1.50 GB");

    // The answer is read as megabytes after leading blanks and line breaks, so 2048 gives 2048 <<
    // 20 bytes. Digits followed by text keep the digits (12). Empty text, text without a number
    // and a number too large to hold give 0.
    const std::pair<std::string, unsigned long long> answers[] = {
        {"2048\r\n", 2048ull << 20},     {"  \r\n 512", 512ull << 20},   {"", 0},
        {"Get-WmiObject: not found", 0}, {"99999999999999999999999", 0}, {"12abc", 12ull << 20}};
    for (const auto &[text, bytes] : answers)
        EXPECT_EQ(ParsePageFileAnswer(text), bytes) << text;
}

// 64-bit milliseconds, with the hours never folded into days. 4294967295 ms is 4294967 s, that is
// 1193 h (4294800 s) plus 167 s, or 2 min 47 s. Adding 3723000 past the 2^32 mark gives 4298690 s,
// that is 1194 h plus 290 s.
TEST(SystemInfoTexts, UptimeCountsOnPastTheThirtyTwoBitTickCount) {
    const std::wstring format = L"%d h %.2d min %.2d s";
    const std::pair<unsigned long long, const wchar_t *> rows[] = {
        {0, L"0 h 00 min 00 s"},
        {3723000, L"1 h 02 min 03 s"},
        {4294967295ull, L"1193 h 02 min 47 s"}, // the last tick before the 32-bit count wraps (49.7 days)
        {4294967296ull + 3723000, L"1194 h 04 min 50 s"},
        {50ull * 86400000 + 3723000, L"1201 h 02 min 03 s"},
    };
    for (const auto &[ticks, text] : rows)
        EXPECT_EQ(UptimeText(ticks, format), text) << ticks;
}

// ---- the collection against scratch keys ----

class Collection : public ::testing::Test {
protected:
    // Every place points below the scratch key in HKEY_CURRENT_USER, so collection reads only what
    // each test writes there. The facts describe a four-processor Windows 10 workstation with 16
    // GiB.
    void SetUp() override {
        places_.root = HKEY_CURRENT_USER;
        places_.system = key_.path() + L"\\System";
        places_.bios = key_.path() + L"\\System\\BIOS";
        places_.windows = key_.path() + L"\\CurrentVersion";
        places_.processor = key_.path() + L"\\System\\CentralProcessor\\0";
        places_.memory = key_.path() + L"\\Memory Management";
        facts_.computerName = L"HOST";
        facts_.userName = L"ann";
        facts_.versionKnown = true;
        facts_.major = 10;
        facts_.build = 19045;
        facts_.platformId = 2;
        facts_.productType = VER_NT_WORKSTATION;
        facts_.processors = 4;
        facts_.processorLevel = 6;
        facts_.processorRevision = 40457;
        facts_.processorIdentifier = L"Intel64 Family 6";
        facts_.processorArchitecture = L"AMD64";
        facts_.processorRevisionText = L"9e09";
        facts_.totalPhys = 16ull << 30;
        facts_.availPhys = 4ull << 30;
        facts_.installedKb = 16ull << 20;
        facts_.language = 0x409;
        facts_.languageName = L"English (United States)";
        facts_.nativeLanguageName = L"English";
        facts_.keyboardType = 4;
    }
    // Creates or opens the subkey and keeps its handle in keys_ for the fixture's lifetime.
    // Calling it again for the same subkey opens another handle, which is kept as well.
    HKEY Make(const std::wstring &sub) {
        keys_.emplace_back(CreateRegKey(HKEY_CURRENT_USER, key_.path() + L"\\" + sub, KEY_ALL_ACCESS));
        return keys_.back().get();
    }
    static void SetText(HKEY key, const wchar_t *name, const std::wstring &text) { WriteRegText(key, name, text); }
    // The size counts one wchar_t past the string, its terminating NUL, so a string ending in one
    // explicit NUL is stored double-NUL terminated. For example, 26 characters are stored as 27,
    // or 54 bytes.
    static void SetMulti(HKEY key, const wchar_t *name, const std::wstring &strings) {
        RegSetValueExW(key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE *>(strings.data()),
                       static_cast<DWORD>((strings.size() + 1) * sizeof(wchar_t)));
    }
    // Writes every text the collection reads. Make runs once per row, so the same keys are opened
    // repeatedly.
    void FillEverything() {
        const struct {
            const wchar_t *key, *name, *text;
        } texts[] = {
            {L"CurrentVersion", L"ProductName", L"Windows 10 Pro"},
            {L"CurrentVersion", L"CurrentVersion", L"6.3"},
            {L"CurrentVersion", L"DisplayVersion", L"22H2"},
            {L"CurrentVersion", L"ProductId", L"00330-80000"},
            {L"CurrentVersion", L"BuildLab", L"19041.vb_release"},
            {L"System", L"Identifier", L"AT/AT COMPATIBLE"},
            {L"System", L"SystemBiosDate", L"01/02/20"},
            {L"System\\BIOS", L"SystemProductName", L"Box 7"},
            {L"System\\BIOS", L"SystemManufacturer", L"Maker"},
            {L"System\\BIOS", L"BIOSVendor", L"Firm Inc."},
            {L"System\\BIOS", L"BIOSVersion", L"1.2"},
            {L"System\\BIOS", L"BIOSReleaseDate", L"01/02/2020"},
            {L"System\\CentralProcessor\\0", L"ProcessorNameString", L"Fast CPU"},
            {L"System\\CentralProcessor\\0", L"VendorIdentifier", L"GenuineIntel"},
        };
        for (const auto &t : texts)
            SetText(Make(t.key), t.name, t.text);
        // "ALASKA - 1072009" (16) + NUL + "BIOS 1.2" (8) + NUL makes 26 characters; the page-file
        // pair is 20 + 20 = 40.
        SetMulti(Make(L"System"), L"SystemBiosVersion", std::wstring(L"ALASKA - 1072009\0BIOS 1.2\0", 26));
        SetMulti(Make(L"Memory Management"), L"ExistingPageFiles",
                 std::wstring(L"\\??\\C:\\pagefile.sys\0\\??\\D:\\pagefile.sys\0", 40));
    }
    // The labels in row order, which is what the ordering expectations compare.
    std::vector<int> Labels(const SystemInfo &info) {
        std::vector<int> labels;
        for (const SystemInfoRow &row : info.rows)
            labels.push_back(row.labelKey);
        return labels;
    }
    // Returns the first row with the label. A missing row records a failure without stopping the
    // test and yields an empty text.
    std::wstring DataOf(const SystemInfo &info, int label) {
        for (const SystemInfoRow &row : info.rows)
            if (row.labelKey == label) return row.data;
        ADD_FAILURE() << "no row " << label;
        return L"";
    }

    // Members are destroyed in reverse order, so keys_ closes every subkey handle before key_
    // deletes the tree.
    nvtest::ScratchKey key_{L"SystemInfo"};
    std::vector<UniqueKey> keys_;
    SystemInfoPlaces places_;
    MachineFacts facts_;
};

TEST_F(Collection, EveryRowInItsOrderWithItsText) {
    FillEverything();
    const SystemInfo info = CollectSystemInfo(facts_, places_, L"%d.%d build %d platform %d", L"%s free, %s used");
    // The clock row 40 sits at index 8, the first memory row 48 at index 14 and the page-file row
    // 63 last at index 26; the expected indexes below follow from this list.
    EXPECT_EQ(Labels(info), (std::vector<int>{55, 202, 34, 35,  36, 37, 38, 39, 40, 41, 42,  43,  46, 47,
                                              48, 49,  50, 149, 54, 56, 57, 58, 59, 60, 203, 204, 63}));
    EXPECT_EQ(DataOf(info, 55), L"HOST");
    EXPECT_EQ(DataOf(info, 202), L"Box 7 Maker ");
    EXPECT_EQ(DataOf(info, 34), L"Windows 10 Pro");
    // The version format takes major, minor, build and platform id: 10.0 build 19045 platform 2.
    EXPECT_EQ(DataOf(info, 35), L"10.0 build 19045 platform 2");
    EXPECT_EQ(DataOf(info, 36), L"6.3 22H2 00330-80000");
    EXPECT_EQ(DataOf(info, 37), L"19041.vb_release");
    EXPECT_EQ(DataOf(info, 38), L"4 CPUs");
    EXPECT_EQ(DataOf(info, 40), L"") << "the clock comes later, from its probe";
    EXPECT_EQ(DataOf(info, 41), L"Fast CPU");
    EXPECT_EQ(DataOf(info, 42), L"GenuineIntel");
    // Revision text, then level and revision, each followed by a space.
    EXPECT_EQ(DataOf(info, 46), L"9e09 6 40457 ");
    EXPECT_EQ(DataOf(info, 47), L"17179869184 bytes, 16384 MB, 16.00 GB");
    // Free 4 GiB of 16 GiB leaves 12 GB used.
    EXPECT_EQ(DataOf(info, 48), L"4 GB free, 12 GB used");
    // installedKb is 16 << 20 KB, which is 16 GB.
    EXPECT_EQ(DataOf(info, 149), L"16 GB");
    // The language id 0x409 is printed as hex without a prefix.
    EXPECT_EQ(DataOf(info, 56), L"409 is English (United States), Native: English");
    EXPECT_EQ(DataOf(info, 57), L"IBM enhanced (101- or 102-key) keyboard");
    EXPECT_EQ(DataOf(info, 60), L"ALASKA - 1072009 BIOS 1.2");
    EXPECT_EQ(DataOf(info, 203), L"Firm Inc. 1.2 01/02/2020 ");
    EXPECT_EQ(DataOf(info, 204), L"Not Detected ");
    // Only the first of the two page files is shown.
    EXPECT_EQ(DataOf(info, 63), L"\\??\\C:\\pagefile.sys");
    EXPECT_EQ(info.indexes.clock, 8);
    EXPECT_EQ(info.indexes.firstMemory, 14);
    EXPECT_EQ(info.indexes.pageFiles, 26);
    EXPECT_EQ(info.rows[info.indexes.firstMemory].labelKey, 48);
}

TEST_F(Collection, Windows11BuildChangesNameAndMajorVersion) {
    FillEverything();
    // A build past 22000 on a workstation named Windows 10 changes both the name and the shown
    // major version: 11.0.22631.
    facts_.build = 22631;
    const SystemInfo info = CollectSystemInfo(facts_, places_, L"%d.%d.%d", L"%s %s");
    EXPECT_EQ(DataOf(info, 34), L"Windows 11 Pro");
    EXPECT_EQ(DataOf(info, 35), L"11.0.22631");
}

// Without a known version the rows from 34 to 37 drop out, and with no installed-memory figure 149
// drops out. The empty registry also drops 39, 43 and 58 to 60. The page-file row is absent too,
// so its index is -1.
TEST_F(Collection, MissingKeysAndFactsLeaveRowsOutOrShowTheirDefaults) {
    // Nothing in the registry at all, and the system calls that can fail have failed.
    facts_.computerName.reset();
    facts_.userName.reset();
    facts_.processorIdentifier.reset();
    facts_.processorArchitecture.reset();
    facts_.processorRevisionText.reset();
    facts_.installedKb.reset();
    facts_.versionKnown = false;
    const SystemInfo info = CollectSystemInfo(facts_, places_, L"%d", L"%s %s");
    EXPECT_EQ(Labels(info), (std::vector<int>{55, 202, 38, 40, 41, 42, 46, 47, 48, 49, 50, 54, 56, 57, 203, 204}));
    EXPECT_EQ(DataOf(info, 55), L"Not Detected");
    EXPECT_EQ(DataOf(info, 202), L"Not Detected ");
    EXPECT_EQ(DataOf(info, 41), L"");
    // With no revision text only the level and revision remain.
    EXPECT_EQ(DataOf(info, 46), L"6 40457 ");
    EXPECT_EQ(DataOf(info, 54), L"Unnamed");
    // Counting 55, 202, 38 and 40 puts the clock at index 3.
    EXPECT_EQ(info.indexes.clock, 3) << "with no processor identifier the clock follows the count";
    EXPECT_EQ(info.indexes.pageFiles, -1);
}

// Each value is damaged in a different way, and each is checked on its own row below.
TEST_F(Collection, ValuesOfTheWrongTypeOrHugeAreNeverShownWhole) {
    HKEY windows = Make(L"CurrentVersion");
    const DWORD number = 7;
    RegSetValueExW(windows, L"ProductName", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof(number));
    HKEY system = Make(L"System");
    RegSetValueExW(system, L"Identifier", 0, REG_BINARY, reinterpret_cast<const BYTE *>("ab"), 2);
    RegSetValueExW(system, L"SystemBiosVersion", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof(number));
    SetText(system, L"SystemBiosDate", std::wstring(100000, L'x'));
    // A multi-string without its final NULs and a string without its NUL.
    RegSetValueExW(system, L"VideoBiosVersion", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE *>(L"A\0B"),
                   3 * sizeof(wchar_t));
    HKEY bios = Make(L"System\\BIOS");
    // Four characters with no NUL stored must be read by length, not up to a terminator.
    RegSetValueExW(bios, L"BIOSVendor", 0, REG_SZ, reinterpret_cast<const BYTE *>(L"Vend"), 4 * sizeof(wchar_t));
    HKEY memory = Make(L"Memory Management");
    // A zero-length multi-string: the page-file row stays, with no text.
    RegSetValueExW(memory, L"ExistingPageFiles", 0, REG_MULTI_SZ, nullptr, 0);
    const SystemInfo info = CollectSystemInfo(facts_, places_, L"%d", L"%s %s");
    const std::vector<int> labels = Labels(info);
    // A DWORD under ProductName removes the product name row and, per the message, rows 3 to 6
    // with it.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), 34), 0) << "a number is no product name: rows 3-6 go";
    EXPECT_EQ(std::count(labels.begin(), labels.end(), 58), 0);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), 60), 0);
    // A 100000-character date is cut to 1023 characters.
    EXPECT_EQ(DataOf(info, 59), std::wstring(1023, L'x'));
    // A multi-string missing its final NULs still splits into its two parts, joined by a space.
    EXPECT_EQ(DataOf(info, 62), L"A B");
    EXPECT_EQ(DataOf(info, 203), L"Vend ");
    EXPECT_EQ(DataOf(info, 63), L"") << "an empty multi-string names no page file";
}

// Default places read the real system locations. Wine may leave some facts out, so only the row
// shape and the 1023-character limit on every row are checked.
TEST(SystemInfoOfThisSystem, CollectsWithoutFailingWhereWineLacksFacts) {
    const MachineFacts facts = ReadMachineFacts();
    EXPECT_TRUE(facts.versionKnown);
    EXPECT_GT(facts.processors, 0u);
    EXPECT_GT(facts.totalPhys, 0u);
    const SystemInfo info = CollectSystemInfo(facts, SystemInfoPlaces{}, L"%d.%d.%d", L"%s, %s");
    ASSERT_GE(info.indexes.firstMemory, 0);
    EXPECT_EQ(info.rows[info.indexes.firstMemory].labelKey, 48);
    // The memory rows come together: the row two after the first memory row is 50.
    EXPECT_EQ(info.rows[info.indexes.firstMemory + 2].labelKey, 50);
    for (const SystemInfoRow &row : info.rows)
        EXPECT_LE(row.data.size(), 1023u) << row.labelKey;
    EXPECT_GT(CpuSpeedProbe(), 0.0f);
}

// ---- the bounded reader of a child's output ----

std::wstring Self() {
    // This program's own path, started again below as the child.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return self;
}

TEST(ChildOutputReader, KeepsWhatFitsAndEndsAChildThatHangs) {
    const ULONGLONG start = GetTickCount64();
    // The child writes 1024 bytes and then sleeps for a minute. The reader keeps 255 of them,
    // counts all of them, and ends the child at its 5-second limit.
    const ChildOutput out = RunForOutput(Self(), L"test child --print-and-hang 1024", 255, 5000);
    const ULONGLONG spent = GetTickCount64() - start;
    EXPECT_TRUE(out.started);
    EXPECT_TRUE(out.timedOut);
    EXPECT_EQ(out.bytes, std::string(255, 'x'));
    EXPECT_EQ(out.cbTotal, 1024u) << "the rest is read and dropped";
    // Staying under 60 seconds shows the reader did not wait for the child's sleep to end.
    EXPECT_LT(spent, 60000u) << "the wait keeps its limit";
}

// Closing the program ends a child that is still running, whatever its time limit.
TEST(ChildOutputReader, AStopRequestEndsTheChild) {
    int asked = 0;
    // The stop callback answers true from its fourth call onward. With an INFINITE limit only the
    // stop can end the child, so it ends stopped and not timed out.
    const ChildOutput out =
        RunForOutput(Self(), L"test child --print-and-hang 10", 255, INFINITE, [&asked] { return ++asked > 3; });
    EXPECT_TRUE(out.started);
    EXPECT_TRUE(out.stopped);
    EXPECT_FALSE(out.timedOut);
}

TEST(ChildOutputReader, DrainsMegabytesFromAChildThatEnds) {
    // Four million bytes will not fit in a pipe buffer, so the child only ends if the reader keeps
    // draining after its 255 kept bytes.
    const ChildOutput out = RunForOutput(Self(), L"test child --print 4000000", 255, 30000);
    EXPECT_TRUE(out.started);
    EXPECT_FALSE(out.timedOut) << "a child writing into a pipe nobody reads would never end";
    EXPECT_EQ(out.bytes.size(), 255u);
    EXPECT_EQ(out.cbTotal, 4000000u);
}

TEST(ChildOutputReader, AMissingProgramStartsNothing) {
    // A program that does not exist never starts, and no bytes are read.
    const ChildOutput out = RunForOutput(L"C:\\no\\such\\program.exe", L"program.exe", 255, 1000);
    EXPECT_FALSE(out.started);
    EXPECT_TRUE(out.bytes.empty());
}

TEST(ChildOutputReader, PageFileQueryWithoutPowerShellAnswersZeroAtOnce) {
    const ULONGLONG start = GetTickCount64();
    // In this environment the query has nothing to run and must answer 0. The time bound only
    // shows it does not hang.
    EXPECT_EQ(PageFileSizeQuery(3000), 0u);
    EXPECT_LT(GetTickCount64() - start, 60000u);
}

// ---- the status grades ----

TEST(StatusGrades, ThresholdsOfEveryGrade) {
    // Temporary-file grades: 0 to 5 gives 0, 6 to 24 gives 1, 25 to 49 gives 2, 50 to 99 gives 3,
    // and 100 or more gives 4.
    const std::pair<int, int> temp[] = {{0, 0},  {5, 0},  {6, 1},  {24, 1},  {25, 2},
                                        {49, 2}, {50, 3}, {99, 3}, {100, 4}, {100000, 4}};
    for (const auto &[count, grade] : temp)
        EXPECT_EQ(TempFileGradeOf(count), grade) << "temporary files " << count;
    // Without unticked entries the grade steps at 6, 10, 15 and 20 rows. The unticked rows are
    // consistent with each unticked entry taking three off the row count: 13 - 3 = 10 gives 2, 12
    // - 3 = 9 gives 1, and 8 - 3 = 5 gives 0.
    struct Startup {
        int rows, unticked, grade;
    } startup[] = {{0, 0, 0},  {5, 0, 0},  {6, 0, 1},  {9, 0, 1},  {10, 0, 2}, {14, 0, 2}, {15, 0, 3},
                   {19, 0, 3}, {20, 0, 4}, {60, 0, 4}, {13, 1, 2}, {12, 1, 1}, {8, 1, 0},  {3, 3, 0}};
    for (const Startup &s : startup)
        EXPECT_EQ(StartupEntryGrade(s.rows, s.unticked), s.grade) << s.rows << " rows, " << s.unticked << " unticked";
    // Both ends fit the score being 13 minus the sum of the grades: 13 - (4 + 4 + 4 + 1) = 0.
    EXPECT_EQ(StatusScore(0, 0, 0, 0), 13);
    EXPECT_EQ(StatusScore(4, 4, 4, 1), 0) << "every grade at its worst";
}

TEST(StatusGrades, GaugeStepsAndVerdictFollowTheScore) {
    // Each step list runs in consecutive icons from 20290 to the score's last icon. Neighbouring
    // scores such as 4 and 5 share a last icon.
    const std::pair<int, int> lastIcon[] = {{0, 20290},  {1, 20291},  {2, 20292},  {3, 20293}, {4, 20294},
                                            {5, 20294},  {6, 20295},  {7, 20295},  {8, 20296}, {9, 20296},
                                            {10, 20297}, {11, 20298}, {12, 20299}, {13, 20300}};
    for (const auto &[score, icon] : lastIcon) {
        const std::vector<int> steps = GaugeSteps(score);
        ASSERT_FALSE(steps.empty()) << score;
        EXPECT_EQ(steps.front(), 20290) << score;
        EXPECT_EQ(steps.back(), icon) << score;
        for (size_t i = 1; i < steps.size(); ++i)
            EXPECT_EQ(steps[i], steps[i - 1] + 1) << score;
    }
    EXPECT_TRUE(GaugeSteps(-1).empty());
    // Score 12 covers 20290 to 20299, ten steps.
    EXPECT_EQ(GaugeSteps(12).size(), 10u) << "a first run stops the gauge before its last icon";
    // Verdict bands: 11 to 13 gives 178, 9 and 10 give 179, 3 to 8 give 180, and 2 or less gives
    // 181.
    const std::pair<int, int> verdicts[] = {{13, 178}, {11, 178}, {10, 179}, {9, 179},
                                            {8, 180},  {3, 180},  {2, 181},  {-3, 181}};
    for (const auto &[score, key] : verdicts)
        EXPECT_EQ(VerdictKey(score), key) << score;
}

TEST(StatusGrades, IconAndTextOfEachGrade) {
    // Each grade's icon is the same for every kind, while the text keys depend on the kind. Grades
    // 0 and 1 share a text, and so do 2 and 3. An out-of-range grade such as 9 looks like grade 4.
    struct Row {
        GradeKind kind;
        int grade, icon, text;
    } rows[] = {
        {GradeKind::TempFiles, 0, 20358, 189}, {GradeKind::TempFiles, 1, 20313, 189},
        {GradeKind::TempFiles, 2, 20312, 188}, {GradeKind::TempFiles, 3, 20311, 188},
        {GradeKind::TempFiles, 4, 20314, 187}, {GradeKind::Registry, 0, 20358, 192},
        {GradeKind::Registry, 1, 20313, 192},  {GradeKind::Registry, 2, 20312, 191},
        {GradeKind::Registry, 3, 20311, 191},  {GradeKind::Registry, 4, 20314, 190},
        {GradeKind::Startup, 0, 20358, 194},   {GradeKind::Startup, 1, 20313, 194},
        {GradeKind::Startup, 2, 20312, 193},   {GradeKind::Startup, 3, 20311, 193},
        {GradeKind::Startup, 4, 20314, 201},   {GradeKind::Startup, 9, 20314, 201},
    };
    for (const Row &row : rows) {
        const GradeLook look = LookOfGrade(row.kind, row.grade);
        EXPECT_EQ(look.icon, row.icon) << static_cast<int>(row.kind) << "/" << row.grade;
        EXPECT_EQ(look.textKey, row.text) << static_cast<int>(row.kind) << "/" << row.grade;
    }
}

TEST(StatusGrades, TemporaryFilesCountedUntilTheGradeIsFull) {
    const std::wstring few = nvtest::ScratchFolder(L"temp_few");
    for (int i = 0; i < 7; ++i)
        nvtest::WriteBytes(few + L"\\f" + std::to_wstring(i) + L".tmp", "x");
    CreateDirectoryW((few + L"\\sub").c_str(), nullptr);
    // Seven files and a subfolder make eight entries, which count as six.
    EXPECT_EQ(CountTempFolder(few, 100), 6) << "eight entries count 8 - 2";
    {
        // A file in use (opened without delete sharing) does not count.
        UniqueFile held(CreateFileW((few + L"\\f0.tmp").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(CountTempFolder(few, 100), 5);
    }
    const std::wstring two = nvtest::ScratchFolder(L"temp_two");
    nvtest::WriteBytes(two + L"\\a", "");
    EXPECT_EQ(CountTempFolder(two, 100), 1) << "a single entry counts itself";
    // A folder that does not exist counts nothing.
    EXPECT_EQ(CountTempFolder(L"D:\\work\\no_such_temp_folder", 100), 0);

    const std::wstring many = nvtest::ScratchFolder(L"temp_many");
    for (int i = 0; i < 300; ++i)
        nvtest::WriteBytes(many + L"\\f" + std::to_wstring(i), "");
    // The limit caps the count: 300 files count as 100.
    EXPECT_EQ(CountTempFolder(many, 100), 100) << "counting stops at what the grade needs";
    // The same folder named twice is counted twice (6 + 6 = 12), and the total across folders is
    // capped: 6 + 100 + 6 becomes 100.
    EXPECT_EQ(CountTempFiles({few, many, few}), 100);
    EXPECT_EQ(CountTempFiles({few, few}), 12);
    EXPECT_EQ(TempFileGradeOf(CountTempFiles({many})), 4);
    EXPECT_LE(TempFileGrade(), 4);
}

TEST(StatusGrades, FirstRunGradeWritesTheDayNumber) {
    // A fresh program folder has no settings file, so no LastDay is stored yet.
    InitPaths(nvtest::MakeProgramFolder(L"first_run"));
    EXPECT_EQ(FirstRunGrade(), 1) << "no LastDay yet";
    const int today = ReadSettingInt(L"SYSFILES", L"LastDay", 0);
    // LastDay is stored as whole days since 1970 (seconds / 86400). The tolerance of 1 covers a
    // run across midnight.
    EXPECT_NEAR(today, static_cast<int>(time(nullptr) / 86400), 1);
    EXPECT_EQ(FirstRunGrade(), 0);
    // Each bad value is written again before every call, because a call stores today's day number.
    for (const wchar_t *stored : {L"0", L"", L"garbage"}) {
        WriteSettingText(L"SYSFILES", L"LastDay", stored);
        EXPECT_EQ(FirstRunGrade(), 1) << stored;
    }
}

// This program started again as a child: prints a number of bytes and then hangs or ends.
int RunChild(const std::string &mode, size_t bytes) {
    // Writes in 4096-byte chunks and counts down by what each write reports. A failed write, for
    // example once the reader has closed its pipe, ends the child with 1.
    const std::string chunk(4096, 'x');
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    for (size_t left = bytes; left > 0;) {
        DWORD written = 0;
        const DWORD n = static_cast<DWORD>(std::min(left, chunk.size()));
        if (!WriteFile(out, chunk.data(), n, &written, nullptr)) return 1;
        left -= written;
    }
    // The minute-long sleep outlasts the 5-second limit of the hang test.
    if (mode == "--print-and-hang") Sleep(60000);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // The child command lines start with "test child", so argv[1] is "child", argv[2] the mode and
    // argv[3] the byte count. This is checked before GoogleTest parses the arguments.
    if (argc > 3 && std::string(argv[1]) == "child") return RunChild(argv[2], std::stoul(argv[3]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
