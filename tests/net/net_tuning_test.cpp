// The TCP/IP values of the Network Tuning page: what a stored state shows in the controls, which values the
// controls write (only those the user changed), and Apply against the machine and user roots turned onto
// scratch keys.
#include "net/net_tuning.h"
#include "app/paths.h"
#include "app/undo_store.h"
#include "platform/reg_file.h"
#include "platform/registry.h"
#include "support/predef_key_scope.h"
#include "support/test_support.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <sddl.h>

using namespace nv;

namespace {

// Builds a stored state holding only the listed value indexes with their numbers; every other
// index stays unset, which the page reads as nothing stored.
NetStored With(std::initializer_list<std::pair<int, DWORD>> values) {
    NetStored stored;
    for (const auto &[v, number] : values)
        stored.numbers[v] = number;
    return stored;
}

// The MSS is the MTU less 40 bytes: entry 4 is 1500, giving 1460, and entry 1 is 576, giving 536.
// An index outside the list, -1 or 5 here, falls back to 552.
TEST(NetTuningTest, MtuMssAndTheFallbackWithoutAnEntry) {
    EXPECT_EQ(NetMss(4), 1460u);
    EXPECT_EQ(NetMss(1), 536u);
    EXPECT_EQ(NetMtu(-1), 552u) << "no entry selected: the smallest MTU, not a window of 4 GB";
    EXPECT_EQ(NetMtu(5), 552u);
    NetControls c;
    c.mode = 1;
    c.rwinOn = true;
    c.rwinPos = 4;
    c.mtuIndex = -1;
    // With no entry selected, the window is rwinPos segments of 552 less 40: 4 × 512 = 2048.
    EXPECT_EQ(NetWantedValues(c)[kNetTcpWindowSize], 512u * 4);
    c.mtuIndex = 4;
    // Entry 4 gives an MSS of 1460, so four segments make 5840.
    EXPECT_EQ(NetWantedValues(c)[kNetTcpWindowSize], 5840u);
}

TEST(NetTuningTest, StoredStateShowsInTheControls) {
    // Each row is one case. The stored state and modemDefault go into NetControlsFromStored, and
    // check inspects the controls it returns.
    struct Row {
        const char *label;
        NetStored stored;
        int modemDefault;
        void (*check)(const NetControls &);
    };
    const Row rows[] = {
        {"nothing stored",
         {},
         0,
         [](const NetControls &c) {
             // With nothing stored, every box is unticked and the sliders rest at their starting
             // places: TTL 4, window 2, duplicate ACKs 3 and conn10 7.
             EXPECT_EQ(c.mode, 0);
             EXPECT_FALSE(c.mtuOn || c.ttlOn || c.rwinOn || c.tcp1323On || c.dupAcksOn || c.connOn);
             EXPECT_EQ(c.ttlPos, 4);
             EXPECT_EQ(c.rwinPos, 2);
             EXPECT_EQ(c.dupAcks, 3);
             EXPECT_EQ(c.conn10, 7);
         }},
        {"TTL 255 reads as 224", With({{kNetDefaultTtl, 255}}), 1,
         [](const NetControls &c) {
             // The TTL slider moves in steps of 32, so 255 reads as position 7, which is 7 × 32 =
             // 224.
             EXPECT_TRUE(c.ttlOn);
             EXPECT_EQ(c.ttlPos, 7);
             EXPECT_EQ(c.mode, 1);
         }},
        {"TTL below 32 shows 0 on a slider at 1", With({{kNetDefaultTtl, 20}}), 1,
         [](const NetControls &c) {
             // TTL 20 lies below the first step of 32. The label shows 0 while the slider rests at
             // 1.
             EXPECT_EQ(c.ttlShown, 0);
             EXPECT_EQ(c.ttlPos, 1);
         }},
        {"window 65535 over MTU 1500 shows 44, slider at 32", With({{kNetMtu, 1500}, {kNetTcpWindowSize, 65535}}), 1,
         [](const NetControls &c) {
             // 1500 is entry 4, with an MSS of 1460. 65535 / 1460 is 44 whole segments, shown as
             // 44, while the slider goes no further than 32.
             EXPECT_EQ(c.mtuIndex, 4);
             EXPECT_EQ(c.rwinShown, 44);
             EXPECT_EQ(c.rwinPos, 32);
         }},
        {"MTU 1400 ticks the box on 576", With({{kNetMtu, 1400}}), 1,
         [](const NetControls &c) {
             // 1400 is not in the list, so the box is ticked and entry 1, MTU 576, is selected.
             EXPECT_TRUE(c.mtuOn);
             EXPECT_EQ(c.mtuIndex, 1);
         }},
        {"MTU 552", With({{kNetMtu, 552}}), 1, [](const NetControls &c) { EXPECT_EQ(c.mtuIndex, 0); }},
        {"Tcp1323Opts 3", With({{kNetTcp1323Opts, 3}}), 1, [](const NetControls &c) { EXPECT_EQ(c.tcp1323Index, 2); }},
        {"switch low word 1, high word set", With({{kNetSackOpts, 0x10001}, {kNetPmtuDiscovery, 2}}), 1,
         [](const NetControls &c) {
             // Only the low word of SackOpts counts, so 0x10001 ticks the switch. PMTU discovery
             // stored as 2 does not tick its box.
             EXPECT_TRUE(c.sack);
             EXPECT_FALSE(c.pmtuDiscovery);
         }},
        {"SynAttackProtect 1 is not ticked, 2 is", With({{kNetSynAttackProtect, 1}}), 1,
         [](const NetControls &c) { EXPECT_FALSE(c.synProtect); }},
        {"out of range: sliders clamp, huge window",
         With({{kNetMaxDupAcks, 1000}, {kNetMaxConn11, 0}, {kNetTcpWindowSize, 0xFFFFFFFF}}), 9,
         [](const NetControls &c) {
             // With 9 as modemDefault the mode reads as 2. Duplicate ACKs clamp to 10, and conn11
             // 0 clamps to 1 with its box ticked. conn10 keeps its starting 7, and a window of all
             // bits puts the slider at its end, 32.
             EXPECT_EQ(c.mode, 2);
             EXPECT_EQ(c.dupAcks, 10);
             EXPECT_TRUE(c.connOn);
             EXPECT_EQ(c.conn10, 7);
             EXPECT_EQ(c.conn11, 1);
             EXPECT_EQ(c.rwinPos, 32);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        row.check(NetControlsFromStored(row.stored, row.modemDefault, 0));
    }
}

TEST(NetTuningTest, OnlyChangedControlsAreWritten) {
    // odd holds values the controls can only approximate. Turning them into controls and back must
    // not rewrite any of them unless the user moved the matching control.
    const NetStored odd = With({{kNetMtu, 1400},
                                {kNetTcpWindowSize, 65535},
                                {kNetDefaultTtl, 255},
                                {kNetTcp1323Opts, 2},
                                {kNetSynAttackProtect, 1}});
    // advanced picks the tab whose values may be written. written is the expected list of value
    // indexes, compared in order.
    struct Row {
        const char *label;
        NetStored stored;
        int mode;
        bool advanced;
        void (*change)(NetControls &);
        std::vector<int> written;
    };
    // Changing the MTU also writes the window, which is counted in segments of the MTU's MSS.
    // Choosing the system defaults removes all nine tuned values, index 0 to 8. Keeping mode 0
    // still removes the three stored ones among them. Switching to tuning from an empty state
    // writes only the six switches, since the unticked sliders ask to delete values that are
    // absent.
    const Row rows[] = {
        {"untouched odd values stay (TCP/IP)", odd, 1, false, [](NetControls &) {}, {}},
        {"untouched odd values stay (advanced)", odd, 1, true, [](NetControls &) {}, {}},
        {"the TTL slider alone", odd, 1, false, [](NetControls &c) { c.ttlPos = 3; }, {kNetDefaultTtl}},
        {"another MTU changes the window too",
         odd,
         1,
         false,
         [](NetControls &c) { c.mtuIndex = 4; },
         {kNetMtu, kNetTcpWindowSize}},
        {"a switch on the advanced tab", odd, 1, true, [](NetControls &c) { c.sack = true; }, {kNetSackOpts}},
        {"system defaults chosen: the nine values go",
         odd,
         1,
         false,
         [](NetControls &c) { c.mode = 0; },
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"system defaults kept: stored values still go",
         odd,
         0,
         false,
         [](NetControls &) {},
         {kNetMtu, kNetDefaultTtl, kNetTcpWindowSize}},
        {"tuning chosen: every TCP/IP value",
         {},
         0,
         false,
         [](NetControls &c) { c.mode = 1; },
         {kNetPmtuDiscovery, kNetPmtuBhDetect, kNetDeadGwDetect, kNetIcmpRedirect, kNetNameRelease,
          kNetRouterDiscovery}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // baseline is what the page showed and current is that state after the user's change. Only
        // differences between the two, weighed against stored, decide what is written.
        const NetControls baseline = NetControlsFromStored(row.stored, row.mode, 0);
        NetControls current = baseline;
        row.change(current);
        EXPECT_EQ(NetValuesToWrite(row.advanced, baseline, current, row.stored), row.written);
    }
}

// Ticked controls ask for values. TTL position 7 wants 7 × 32 = 224, and MTU entry 1 wants 576.
TEST(NetTuningTest, WantedValuesOfTheControls) {
    NetControls c;
    c.mode = 1;
    c.ttlOn = c.mtuOn = c.tcp1323On = c.synProtect = c.remoteConnect = true;
    c.ttlPos = 7;
    c.mtuIndex = 1;
    const NetWanted w = NetWantedValues(c);
    EXPECT_EQ(w[kNetDefaultTtl], 224u);
    EXPECT_EQ(w[kNetMtu], 576u);
    EXPECT_EQ(w[kNetTcp1323Opts], 3u) << "the third entry writes 3";
    // A ticked SYN protection box writes 2, the value that reads back as ticked.
    EXPECT_EQ(w[kNetSynAttackProtect], 2u);
    EXPECT_FALSE(w[kNetTcpWindowSize]) << "unticked deletes";
    EXPECT_EQ(w[kNetRemoteConnect], 1u);
    NetControls recommended = c;
    // RecommendedTcp moves the TTL slider to 1 and unticks its box, so no TTL is wanted.
    RecommendedTcp(recommended);
    EXPECT_EQ(recommended.ttlPos, 1);
    EXPECT_FALSE(NetWantedValues(recommended)[kNetDefaultTtl]) << "TTL slider 1 but its box unticked";
}

TEST(NetTuningTest, ConnectionPresets) {
    // For presets 0 to 3: PMTU discovery is off only for 0. The MTU box is ticked for 0 and 1, the
    // window box only for 0 and the TTL box only for 2. The TTL slider sits at 4 for 0 and 1 and
    // at 2 otherwise. ICMP redirect is on for each of them.
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        NetControls c;
        ApplyConnectionPreset(c, index);
        EXPECT_EQ(c.pmtuDiscovery, index != 0);
        EXPECT_EQ(c.mtuOn, index < 2);
        EXPECT_EQ(c.rwinOn, index == 0);
        EXPECT_EQ(c.ttlOn, index == 2);
        EXPECT_EQ(c.ttlPos, index < 2 ? 4 : 2);
        EXPECT_TRUE(c.icmpRedirect);
    }
    NetControls c;
    c.mtuOn = c.deadGw = true;
    // Index 7 is no preset, so mtuOn keeps its earlier true while deadGw is cleared.
    ApplyConnectionPreset(c, 7);
    EXPECT_TRUE(c.mtuOn) << "another index sets only the common switches";
    EXPECT_FALSE(c.deadGw);
}

// The TCP/IP parameters key is there in a fresh prefix (read only, on the real hive).
TEST(NetTuningTest, TcpParametersKeyExists) {
    // No fixture runs here, so HKEY_LOCAL_MACHINE is the real root, opened in its 64-bit view.
    UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, NetPlace(kNetMtu).path, KEY_READ | kView64);
    EXPECT_TRUE(key);
}

// Each test gets a program folder plus machine and user roots redirected onto scratch keys named
// after the test. Put, Get and UndoText reach a value through NetPlace, which gives its root, path
// and name.
class NetApplyTest : public ::testing::Test {
protected:
    // Each test on keys and a folder of its own: ctest runs them side by side.
    void SetUp() override {
        // gtest test names are identifiers, so widening char by char gives their wide form.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::wstring wide(name.begin(), name.end());
        program_ = nvtest::MakeProgramFolder(L"net_apply_" + wide);
        InitPaths(program_);
        machine_ = std::make_unique<nvtest::PredefKeyScope>(HKEY_LOCAL_MACHINE, L"NetMachine" + wide);
        user_ = std::make_unique<nvtest::PredefKeyScope>(HKEY_CURRENT_USER, L"NetUser" + wide);
        // If either root could not be redirected, the test stops before it touches the real hive.
        ASSERT_TRUE(machine_->overridden());
        ASSERT_TRUE(user_->overridden());
    }
    void TearDown() override {
        // The user root is restored before the machine root, the reverse of their setup, and the
        // folder goes last.
        user_.reset();
        machine_.reset();
        nvtest::RemoveTree(program_);
    }
    // Put writes raw bytes with any type and length, creating the key if missing. This lets tests
    // store values the page cannot read, such as text or a two-byte DWORD.
    static void Put(int v, DWORD type, const void *data, DWORD cb) {
        UniqueKey key = CreateRegKey(NetPlace(v).root, NetPlace(v).path, KEY_ALL_ACCESS);
        ASSERT_TRUE(key);
        RegSetValueExW(key.get(), NetPlace(v).name, 0, type, static_cast<const BYTE *>(data), cb);
    }
    static std::optional<RegValue> Get(int v) {
        UniqueKey key = OpenRegKey(NetPlace(v).root, NetPlace(v).path, KEY_READ);
        // Gives nothing when the key cannot be opened or ReadRegValue finds nothing.
        return key ? ReadRegValue(key.get(), NetPlace(v).name) : std::nullopt;
    }
    // The text of the one file of an undo set.
    static std::wstring UndoText(const std::wstring &set) {
        const std::vector<std::wstring> files = regclean::UndoSetFiles(set);
        // Anything but exactly one file gives an empty text, so a search for an entry in it then
        // fails.
        return files.size() == 1 ? ReadRegFileText(files[0]).value_or(L"") : L"";
    }
    std::wstring program_;
    std::unique_ptr<nvtest::PredefKeyScope> machine_, user_;
};

TEST_F(NetApplyTest, WrongTypesReadAsAbsentAndApplyWritesOnlyWhatChanged) {
    const wchar_t text[] = L"1500";
    Put(kNetMtu, REG_SZ, text, sizeof(text));
    const DWORD ttl = 255, small = 7;
    Put(kNetDefaultTtl, REG_DWORD, &ttl, 4);
    Put(kNetMaxDupAcks, REG_DWORD, &small, 2); // too short for a DWORD
    const wchar_t yes[] = L"yes";
    Put(kNetRemoteConnect, REG_SZ, yes, sizeof(yes));

    // A text MTU and a two-byte DWORD read as absent, while a REG_SZ RemoteConnect still reads as
    // set.
    const NetStored stored = ReadNetStored();
    EXPECT_FALSE(stored.numbers[kNetMtu]) << "a text MTU is no MTU";
    EXPECT_FALSE(stored.numbers[kNetMaxDupAcks]);
    EXPECT_EQ(stored.numbers[kNetDefaultTtl], 255u);
    EXPECT_TRUE(stored.remoteConnect);

    // Both tabs are applied from the same baseline and current, and each writes only its own
    // changed values.
    const NetControls baseline = NetControlsFromStored(stored, 1, 0);
    NetControls current = baseline;
    current.ttlPos = 2;
    current.remoteConnect = false;
    current.connOn = true;
    // The TCP/IP tab writes only the TTL. connOn and remoteConnect belong to the advanced tab and
    // wait for it.
    NetApplyResult tcp = ApplyNetTab(false, baseline, current, stored, {});
    EXPECT_EQ(tcp.values, std::vector<int>{kNetDefaultTtl});
    EXPECT_TRUE(tcp.report.failed.empty());
    EXPECT_TRUE(tcp.report.undoWritten);
    // Position 2 is 2 × 32 = 64, stored as a little-endian DWORD.
    EXPECT_EQ(Get(kNetDefaultTtl)->data, (std::vector<BYTE>{64, 0, 0, 0}));
    EXPECT_EQ(Get(kNetMtu)->type, static_cast<DWORD>(REG_SZ)) << "the MTU the user never touched stays";

    // Ticking connOn writes both connection limits, with MaxConn11 getting 7, and unticking
    // remoteConnect deletes that value.
    NetApplyResult advanced = ApplyNetTab(true, baseline, current, stored, {});
    EXPECT_EQ(advanced.values, (std::vector<int>{kNetMaxConn10, kNetMaxConn11, kNetRemoteConnect}));
    EXPECT_EQ(advanced.report.written, 3);
    EXPECT_FALSE(Get(kNetRemoteConnect));
    EXPECT_EQ(Get(kNetMaxConn11)->data, (std::vector<BYTE>{7, 0, 0, 0}));
    EXPECT_EQ(Get(kNetMaxDupAcks)->data.size(), 2u) << "the short value nobody touched stays";
}

// Values changed by another program after the page read them: the one the user changed is written and its
// undo entry holds what was really there; the one the user left alone stays as the other program made it.
TEST_F(NetApplyTest, ValuesChangedSinceTheReadAreSavedAsTheyAre) {
    // The page reads TTL 255 and MTU 1500 and the user moves TTL to position 3. Another program
    // then stores 200 and 1000 before Apply runs.
    const DWORD ttl = 255, mtu = 1500;
    Put(kNetDefaultTtl, REG_DWORD, &ttl, 4);
    Put(kNetMtu, REG_DWORD, &mtu, 4);
    const NetStored stored = ReadNetStored();
    const NetControls baseline = NetControlsFromStored(stored, 1, 0);
    NetControls current = baseline;
    current.ttlPos = 3;
    const DWORD otherTtl = 200, otherMtu = 1000;
    Put(kNetDefaultTtl, REG_DWORD, &otherTtl, 4);
    Put(kNetMtu, REG_DWORD, &otherMtu, 4);
    const NetApplyResult result = ApplyNetTab(false, baseline, current, stored, {});
    EXPECT_TRUE(result.report.failed.empty());
    // Position 3 writes 3 × 32 = 96.
    EXPECT_EQ(Get(kNetDefaultTtl)->data, (std::vector<BYTE>{96, 0, 0, 0}));
    // 1000 is 0x3E8, stored little-endian. The MTU the user left alone is not rewritten with the
    // 1500 read earlier.
    EXPECT_EQ(Get(kNetMtu)->data, (std::vector<BYTE>{0xE8, 3, 0, 0})) << "not written back stale";
    const std::wstring undo = UndoText(result.report.undoSet);
    // The undo entry saves 0xc8, the 200 found at Apply time, not the 255 that was read.
    EXPECT_NE(undo.find(L"\"DefaultTTL\"=dword:000000c8"), std::wstring::npos) << undo;
    EXPECT_EQ(undo.find(L"MTU"), std::wstring::npos) << undo;
}

// The system defaults remove the tuned values whatever their type or size (the page could show none of
// them), each saved byte for byte first; a second Apply has nothing left to do.
TEST_F(NetApplyTest, SystemDefaultsRemoveValuesOfEveryType) {
    // Each value is stored in a form the controls cannot show: text, a QWORD, all bits set, or two
    // bytes of REG_BINARY.
    const wchar_t text[] = L"1500";
    Put(kNetMtu, REG_SZ, text, sizeof(text));
    const ULONGLONG quad = 0x1122334455667788ull;
    Put(kNetDefaultTtl, REG_QWORD, &quad, sizeof(quad));
    const DWORD all = 0xFFFFFFFF, small = 1;
    Put(kNetTcpWindowSize, REG_DWORD, &all, 4);
    Put(kNetPmtuDiscovery, REG_BINARY, &small, 2);
    const DWORD keep = 2;
    Put(kNetSackOpts, REG_DWORD, &keep, 4); // the advanced tab's

    NetStored stored = ReadNetStored();
    const NetControls baseline = NetControlsFromStored(stored, 1, 0);
    NetControls current = baseline;
    // Mode 0 chooses the system defaults. Because the TCP/IP tab is applied, the advanced tab's
    // SackOpts stays.
    current.mode = 0;
    const NetApplyResult result = ApplyNetTab(false, baseline, current, stored, {});
    EXPECT_TRUE(result.report.failed.empty());
    struct Row {
        const char *label;
        int value;
        const wchar_t *saved; // in the undo entry
    };
    const Row rows[] = {
        {"text MTU", kNetMtu, L"\"MTU\"=\"1500\""},
        {"QWORD TTL", kNetDefaultTtl, L"\"DefaultTTL\"=hex(b):88,77,66,55,44,33,22,11"},
        {"window of all bits", kNetTcpWindowSize, L"\"TcpWindowSize\"=dword:ffffffff"},
        {"two-byte switch", kNetPmtuDiscovery, L"\"EnablePMTUDiscovery\"=hex:01,00"},
    };
    // The undo text uses .reg syntax, where hex(b) holds a QWORD as little-endian bytes and hex
    // holds raw binary.
    const std::wstring undo = UndoText(result.report.undoSet);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_FALSE(Get(row.value));
        EXPECT_NE(undo.find(row.saved), std::wstring::npos) << undo;
    }
    EXPECT_EQ(Get(kNetSackOpts)->data, (std::vector<BYTE>{2, 0, 0, 0}));

    // After a fresh read, applying with no change leaves nothing to write or remove.
    stored = ReadNetStored();
    EXPECT_TRUE(ApplyNetTab(false, current, current, stored, {}).values.empty()) << "the second Apply";
}

// Replaces the DACL of a key under the machine root with the one an SDDL string describes.
void SetDacl(const wchar_t *path, const wchar_t *rules) {
    UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, path, WRITE_DAC | READ_CONTROL);
    ASSERT_TRUE(key);
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(rules, SDDL_REVISION_1, &sd, nullptr));
    EXPECT_EQ(RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, sd), ERROR_SUCCESS);
    // The descriptor the conversion allocates is released with LocalFree.
    LocalFree(sd);
}

// The TCP/IP key taken away after the read, or closed to the user: the TTL the user changed is written into
// the key made again (its undo entry removes it again), or its failure is told and nothing changes.
TEST_F(NetApplyTest, KeyGoneOrClosedSinceTheRead) {
    // One path serves both rows, since NetPlace gives the TTL's key.
    const wchar_t *path = NetPlace(kNetDefaultTtl).path;
    struct Row {
        const char *label;
        void (*spoil)(const wchar_t *path);
        bool written;
    };
    const Row rows[] = {
        {"deleted", [](const wchar_t *p) { ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, p), ERROR_SUCCESS); }, true},
        {"closed to everyone", [](const wchar_t *p) { SetDacl(p, L"D:P(D;;GA;;;WD)"); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const DWORD ttl = 255;
        // Each row stores TTL 255 afresh and reads it before the key is spoiled.
        Put(kNetDefaultTtl, REG_DWORD, &ttl, 4);
        const NetStored stored = ReadNetStored();
        const NetControls baseline = NetControlsFromStored(stored, 1, 0);
        NetControls current = baseline;
        current.ttlPos = 3;
        // The key is spoiled after the read and after the user's change, as if another program
        // acted between them.
        row.spoil(path);
        const NetApplyResult result = ApplyNetTab(false, baseline, current, stored, {});
        // A deleted key is made again and written, while a closed one reports a failure and writes
        // nothing.
        EXPECT_EQ(result.report.failed.empty(), row.written);
        if (row.written) {
            EXPECT_EQ(Get(kNetDefaultTtl)->data, (std::vector<BYTE>{96, 0, 0, 0}));
            // In .reg syntax "=-" deletes the value, so undoing removes a TTL that was not there
            // before Apply.
            EXPECT_NE(UndoText(result.report.undoSet).find(L"\"DefaultTTL\"=-"), std::wstring::npos);
        }
        EXPECT_EQ(result.report.written, row.written ? 1 : 0);
        // In the deleted row this reaches the recreated key.
        SetDacl(path, L"D:P(A;;GA;;;WD)"); // open again, so that the scratch key can go
    }
}

} // namespace
