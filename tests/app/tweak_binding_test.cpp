// The switch engine against the real registry: for every kind of switch, what each stored state shows,
// that an Apply without changes writes nothing, what a toggle writes, and that the undo set brings the old
// state back through Registry Editor. Then failures, shared values and the INI switches.
#include "app/paths.h"
#include "app/undo_store.h"
#include "platform/reg_file.h"
#include "platform/registry.h"
#include "support/registry_fixture.h"
#include "support/test_support.h"
#include "app/tweak_binding.h"
#include <gtest/gtest.h>
#include <memory>
#include <sddl.h>

using namespace nv;

namespace {

// A value as stored: missing, or its type and bytes.
struct State {
    // A missing state keeps the default type REG_NONE and empty bytes, so the defaulted comparison
    // below matches any missing value only because Read and kMissing both build it from these
    // defaults.
    bool present = false;
    DWORD type = REG_NONE;
    std::string data;
    bool operator==(const State &) const = default;
};

// Prints a State in gtest failure messages: the type number, at most the first 16 bytes in hex,
// then " ..." if there were more, and the total size in decimal. For example, Dw(1) prints "type 4
// bytes 1 0 0 0 (4)".
std::ostream &operator<<(std::ostream &out, const State &state) {
    if (!state.present) return out << "(missing)";
    out << "type " << state.type << " bytes";
    for (unsigned char c : state.data.substr(0, 16))
        out << ' ' << std::hex << static_cast<int>(c) << std::dec;
    return out << (state.data.size() > 16 ? " ..." : "") << " (" << state.data.size() << ")";
}

const State kMissing{};
// The number's four bytes as they lie in memory, low byte first on Windows, which is the order a
// REG_DWORD holds. So Dw(1) is 01 00 00 00, and the comparisons are byte-exact.
State Dw(DWORD number) {
    return {true, REG_DWORD, std::string(reinterpret_cast<const char *>(&number), 4)};
}
State Sz(std::wstring_view text) {
    return {true, REG_SZ, nvtest::SzBytes(text)};
}
// Any type with any bytes, for the rows with wrong types and with short, empty or oversized
// values.
State Raw(DWORD type, std::string bytes) {
    return {true, type, std::move(bytes)};
}
// 2000 bytes of binary, past the 1,024 bytes named in the labels of the rows that use it.
const State kBig = Raw(REG_BINARY, nvtest::CountingBytes(2000));

// One row of a kind's table: the stored state before, the tick ReadTweakView must show for it, and
// the stored state after that tick was flipped and applied.
struct KindRow {
    const char *label;
    State before;
    bool shown;
    State after; // once the tick was toggled and applied
};

// Each test gets a program folder and a scratch registry key named after the test, so no two tests
// share undo sets or switch values.
class TweakBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Widening char by char suits the ASCII test names used here.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::wstring wide(name.begin(), name.end());
        program_ = nvtest::MakeProgramFolder(L"tweak_" + wide);
        // Paths() is set up from this test's folder before any engine call reads it. The undo
        // tests below depend on Paths().UndoFolder.
        InitPaths(program_);
        key_ = std::make_unique<nvtest::ScratchKey>(L"Tweak" + wide);
        // The switch's key lies one level below the scratch key and does not exist until a Write
        // or a switch makes it.
        place_ = key_->path() + L"\\Switch";
    }
    void TearDown() override { nvtest::RemoveTree(program_); }

    // A missing key and a missing value both read as kMissing, so the tables cannot tell the two
    // apart. Otherwise the stored type and bytes are copied as they are, so a comparison with Dw
    // or Sz checks every byte.
    State Read(const std::wstring &path, const wchar_t *value) const {
        UniqueKey key = OpenRegKey(HKEY_CURRENT_USER, path, KEY_READ);
        if (!key) return kMissing;
        const std::optional<RegValue> stored = ReadRegValue(key.get(), value);
        if (!stored) return kMissing;
        return Raw(stored->type, std::string(stored->data.begin(), stored->data.end()));
    }
    // The place starts without its key; a state with a value makes it.
    void Write(const std::wstring &path, const wchar_t *value, const State &state) const {
        // The whole tree is deleted first, so a row never sees values or subkeys an earlier row
        // left. Writing kMissing therefore leaves no key at all.
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
        if (!state.present) return;
        UniqueKey key = CreateRegKey(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
        nvtest::SetRow(key.get(), {"", value, state.type, state.data});
    }

    // Runs one kind's table on `binding`, whose place is place_ and value "v".
    void RunTable(const TweakBinding &binding, const std::vector<KindRow> &rows) {
        // For each row: write the before state, check the tick shown, apply without changes, apply
        // the flipped tick, then restore the undo set and check that the before state is back.
        for (const KindRow &row : rows) {
            SCOPED_TRACE(row.label);
            Write(place_, L"v", row.before);
            TweakViewState view = ReadTweakView({&binding, 1});
            // An ASSERT here returns from RunTable, so the remaining rows of the table are skipped
            // too.
            ASSERT_EQ(view.stored.size(), 1u);
            EXPECT_EQ(view.stored[0], row.shown) << "the tick shown";

            // The empty last argument leaves the apply options at their defaults. Applying the
            // tick exactly as shown must count no change and make no undo set.
            TweakApplyReport same = ApplyTweakView(view, {row.shown}, {});
            EXPECT_EQ(same.changed, 0);
            EXPECT_FALSE(same.undoWritten);
            EXPECT_EQ(Read(place_, L"v"), row.before) << "an Apply without changes leaves the value";

            // The same view is used again: the unchanged Apply above left view.stored as it was,
            // so only this tick differs.
            TweakApplyReport toggled = ApplyTweakView(view, {!row.shown}, {});
            EXPECT_EQ(toggled.changed, 1);
            EXPECT_EQ(toggled.written, 1);
            EXPECT_TRUE(toggled.failed.empty());
            EXPECT_EQ(Read(place_, L"v"), row.after) << "after the toggle";
            // The apply updates view.stored to the tick it wrote, so the view keeps showing what
            // is now stored.
            EXPECT_EQ(view.stored[0], !row.shown);
            // ReadTweak reads the registry again for the single binding, independent of the view.
            EXPECT_EQ(ReadTweak(binding), !row.shown) << "read again, the new tick shows";

            // Without an undo set the restore below has nothing to name, so the row stops here.
            ASSERT_TRUE(toggled.undoWritten);
            // The set is restored by the name the report gives. It holds exactly one file, the
            // entry for this one switch.
            const regclean::RestoreOutcome restored = regclean::RestoreUndoSet(toggled.undoSet, nullptr);
            EXPECT_EQ(restored.files, 1u);
            EXPECT_TRUE(restored.failed.empty());
            // For a before state of kMissing this means the value the toggle wrote is deleted
            // again.
            EXPECT_EQ(Read(place_, L"v"), row.before) << "the undo set restores it";
        }
    }

    // path points into place_'s buffer, so the binding is only usable while the fixture lives and
    // place_ is unchanged. Label 900 is what the failure checks below look for.
    TweakBinding At(TweakKind kind) const {
        TweakBinding binding;
        binding.label = 900;
        binding.kind = kind;
        binding.root = HKEY_CURRENT_USER;
        binding.path = place_.c_str();
        binding.value = L"v";
        return binding;
    }

    std::wstring program_;
    std::unique_ptr<nvtest::ScratchKey> key_;
    std::wstring place_;
};

TEST_F(TweakBindingTest, DwordSwitch) {
    // The default tick writes 1 and the untick writes 0. Every unreadable, mistyped, short, empty
    // or oversized value shows unticked, and ticking replaces it with Dw(1).
    TweakBinding binding = At(TweakKind::DwordSwitch);
    RunTable(binding, {
                          {"absent", kMissing, false, Dw(1)},
                          {"on", Dw(1), true, Dw(0)},
                          {"off", Dw(0), false, Dw(1)},
                          {"a third value", Dw(2), false, Dw(1)},
                          {"only the low 16 bits count", Dw(0x00010001), true, Dw(0)},
                          {"wrong type: the text 1", Sz(L"1"), false, Dw(1)},
                          {"expandable text", Raw(REG_EXPAND_SZ, nvtest::SzBytes(L"%TEMP%\\x")), false, Dw(1)},
                          {"a short value", Raw(REG_BINARY, std::string("\x01\x00", 2)), false, Dw(1)},
                          {"zero length", Raw(REG_DWORD, ""), false, Dw(1)},
                          {"over 1,024 bytes", kBig, false, Dw(1)},
                      });
    // With on set to 512, ticking writes 512 instead of 1, and only 512 shows ticked.
    binding.on = 512;
    RunTable(binding, {
                          {"on value 512", Dw(512), true, Dw(0)},
                          {"on value 512, absent", kMissing, false, Dw(512)},
                      });
    // kTickedWhenNonZero shows any nonzero number as ticked, as 0x10 does. Unticking writes 0, and
    // ticking from 0 writes the on value 0xFFFFFFFB.
    binding.on = 0xFFFFFFFB;
    binding.flags = kTickedWhenNonZero;
    RunTable(binding, {
                          {"a drive mask of the user's own shows ticked", Dw(0x00000010), true, Dw(0)},
                          {"no mask", Dw(0), false, Dw(0xFFFFFFFB)},
                      });
}

TEST_F(TweakBindingTest, DwordOrDelete) {
    // With on 0 and kCompareWhole, only a whole stored 0 is ticked. Unticking deletes the value,
    // and ticking from any other state writes Dw(0).
    TweakBinding binding = At(TweakKind::DwordOrDelete);
    binding.on = 0;
    binding.flags = kCompareWhole;
    RunTable(binding, {
                          {"absent", kMissing, false, Dw(0)},
                          {"on", Dw(0), true, kMissing},
                          {"a third value", Dw(7), false, Dw(0)},
                          {"wrong type", Sz(L"0"), false, Dw(0)},
                          {"zero length", Raw(REG_DWORD, ""), false, Dw(0)},
                          {"over 1,024 bytes", kBig, false, Dw(0)},
                      });
    // flags is reset to 0 because the binding is reused. Now any present value counts as ticked,
    // even an empty or oversized one, and unticking deletes it. Only absence shows unticked, and
    // ticking then writes 0xFFFFFFFF.
    binding.on = 0xFFFFFFFF;
    binding.flags = 0;
    RunTable(binding, {
                          {"present counts, absent", kMissing, false, Dw(0xFFFFFFFF)},
                          {"present counts, another number", Dw(5), true, kMissing},
                          {"present counts, zero length", Raw(REG_BINARY, ""), true, kMissing},
                          {"present counts, over 1,024 bytes", kBig, true, kMissing},
                      });
}

TEST_F(TweakBindingTest, InvertedDword) {
    // 0 is ticked and 1 is unticked; ticking writes 0 and unticking writes 1. Dw(0x10000) has a
    // zero low word yet shows unticked, so unlike the DwordSwitch row for 0x00010001 this kind
    // does not judge by the low 16 bits.
    RunTable(At(TweakKind::InvertedDword), {
                                               {"absent", kMissing, false, Dw(0)},
                                               {"on", Dw(0), true, Dw(1)},
                                               {"off", Dw(1), false, Dw(0)},
                                               {"a third value", Dw(0x10000), false, Dw(0)},
                                               {"wrong type", Sz(L""), false, Dw(0)},
                                               {"zero length", Raw(REG_DWORD, ""), false, Dw(0)},
                                               {"over 1,024 bytes", kBig, false, Dw(0)},
                                           });
}

TEST_F(TweakBindingTest, RadioDword) {
    // The stored tick says whether the second button is chosen. Only 1 chooses it, and every other
    // state, absence included, chooses the first. Choosing the second writes 1, and choosing the
    // first writes 0.
    TweakBinding binding = At(TweakKind::RadioDword);
    RunTable(binding, {
                          {"absent selects the first", kMissing, false, Dw(1)},
                          {"1 selects the second", Dw(1), true, Dw(0)},
                          {"0 selects the first", Dw(0), false, Dw(1)},
                          {"a third value", Dw(2), false, Dw(1)},
                          {"wrong type", Sz(L"1"), false, Dw(1)},
                          {"zero length", Raw(REG_DWORD, ""), false, Dw(1)},
                          {"over 1,024 bytes", kBig, false, Dw(1)},
                      });
    // The pair whose first button writes 1 and is chosen when the value is missing.
    binding.on = 0;
    // With the numbers swapped, 0 chooses the second button. The first button's 1 is written when
    // switching away from 0, and a missing value still shows the first.
    binding.off = 1;
    RunTable(binding, {
                          {"first writes 1, absent", kMissing, false, Dw(0)},
                          {"first writes 1, 0 selects the second", Dw(0), true, Dw(1)},
                      });
}

TEST_F(TweakBindingTest, TextSwitch) {
    // Ticking writes the text "2" and unticking writes "0". The row for "2147483648" shows ticked
    // on its first character alone, while the number 2 stored as a DWORD shows unticked.
    TweakBinding binding = At(TweakKind::TextSwitch);
    binding.text = L"2";
    binding.textOff = L"0";
    RunTable(binding, {
                          {"absent", kMissing, false, Sz(L"2")},
                          {"on", Sz(L"2"), true, Sz(L"0")},
                          {"off", Sz(L"0"), false, Sz(L"2")},
                          {"a third value, first character counts", Sz(L"2147483648"), true, Sz(L"0")},
                          {"wrong type", Dw(2), false, Sz(L"2")},
                          {"zero length", Raw(REG_BINARY, ""), false, Sz(L"2")},
                          {"over 1,024 bytes", kBig, false, Sz(L"2")},
                      });
}

TEST_F(TweakBindingTest, ValuePresence) {
    // 24 bytes; those past the twenty listed are zero.
    static const BYTE kMap[24] = {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0x5B, 0xE0, 0, 0, 0x5C, 0xE0};
    TweakBinding binding = At(TweakKind::ValuePresence);
    // With the default test, any present value counts as ticked whatever its type or length, and
    // unticking deletes it. Ticking from absence writes the whole 24-byte map.
    binding.type = REG_BINARY;
    binding.data = kMap;
    binding.cbData = sizeof(kMap);
    const State map = Raw(REG_BINARY, std::string(reinterpret_cast<const char *>(kMap), sizeof(kMap)));
    RunTable(binding, {
                          {"absent", kMissing, false, map},
                          {"on", map, true, kMissing},
                          {"a map of the user's own", Raw(REG_BINARY, "\x01\x02\x03\x04"), true, kMissing},
                          {"wrong type", Sz(L"x"), true, kMissing},
                          {"zero length", Raw(REG_BINARY, ""), true, kMissing},
                          {"over 1,024 bytes", kBig, true, kMissing},
                      });
    // binding.data still points at kMap here, yet the table shows the text is what ticking writes.
    // FirstChar compares first characters, so "My PC" and an empty value show unticked.
    binding.type = REG_EXPAND_SZ;
    binding.text = L"%USERNAME% on %COMPUTERNAME%";
    binding.test = TickTest::FirstChar;
    const State named = Raw(REG_EXPAND_SZ, nvtest::SzBytes(L"%USERNAME% on %COMPUTERNAME%"));
    RunTable(binding, {
                          {"first character: absent", kMissing, false, named},
                          {"first character: ours", named, true, kMissing},
                          {"first character: a name of the user's own", Sz(L"My PC"), false, named},
                          {"first character: zero length", Raw(REG_EXPAND_SZ, ""), false, named},
                      });
    binding.type = REG_SZ;
    binding.text = L"play";
    // The case-insensitive test takes "PLAY" as the binding's "play" and deletes it on unticking.
    // Ticking over "open" writes "play".
    binding.test = TickTest::TextNoCase;
    RunTable(binding, {
                          {"text: PLAY", Sz(L"PLAY"), true, kMissing},
                          {"text: another verb", Sz(L"open"), false, Sz(L"play")},
                      });
    binding.type = REG_BINARY;
    // text is cleared so the binary data is used again. cbData 4 takes only kMap's first four
    // bytes, which are zero, as the value to write.
    binding.text = nullptr;
    binding.data = kMap;
    binding.cbData = 4;
    // A one-byte value is too short to hold a zero word, so it shows unticked, and ticking writes
    // the four zero bytes over it.
    binding.test = TickTest::LeadingZeroWord;
    RunTable(binding, {
                          {"zero word: ours", Raw(REG_BINARY, std::string(4, '\0')), true, kMissing},
                          {"zero word: one byte", Raw(REG_BINARY, std::string(1, '\0')), false,
                           Raw(REG_BINARY, std::string(4, '\0'))},
                      });
    // Shown ticked while missing: ticking deletes, unticking writes.
    binding.type = REG_SZ;
    binding.text = L"16";
    binding.test = TickTest::Present;
    // kTickedWhenAbsent inverts presence. Unticking from absence writes "16", and ticking deletes
    // whatever is stored, such as "32".
    binding.flags = kTickedWhenAbsent;
    RunTable(binding, {
                          {"inverted: absent", kMissing, true, Sz(L"16")},
                          {"inverted: present", Sz(L"32"), false, kMissing},
                      });
}

TEST_F(TweakBindingTest, KeyPresence) {
    // Here the tick is the key's existence, whatever values it holds. Toggling creates or deletes
    // the key at place_.
    const TweakBinding binding = At(TweakKind::KeyPresence);
    const auto keyThere = [&] { return static_cast<bool>(OpenRegKey(HKEY_CURRENT_USER, place_, KEY_READ)); };
    struct Row {
        const char *label;
        bool there;
        State value; // a value the key holds
        bool shown;
    };
    const Row rows[] = {
        {"absent", false, kMissing, false},
        {"present, empty", true, kMissing, true},
        {"present with a value", true, Sz(L"kept"), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        RegDeleteTreeW(HKEY_CURRENT_USER, place_.c_str());
        // The returned handle is a temporary and is closed at once. Only the key's existence
        // matters for the row.
        if (row.there) CreateRegKey(HKEY_CURRENT_USER, place_, KEY_READ);
        // Write deletes the tree and creates the key again with the value, so the key exists
        // either way.
        if (row.value.present) Write(place_, L"v", row.value);
        TweakViewState view = ReadTweakView({&binding, 1});
        EXPECT_EQ(view.stored[0], row.shown);
        EXPECT_EQ(ApplyTweakView(view, {row.shown}, {}).changed, 0);
        EXPECT_EQ(keyThere(), row.there);
        // In the row with a value, unticking deletes a key that holds "kept". The checks below
        // show the restore brings back both the key and that value.
        const TweakApplyReport toggled = ApplyTweakView(view, {!row.shown}, {});
        EXPECT_TRUE(toggled.failed.empty());
        EXPECT_EQ(keyThere(), !row.there);
        ASSERT_TRUE(toggled.undoWritten);
        EXPECT_TRUE(regclean::RestoreUndoSet(toggled.undoSet, nullptr).failed.empty());
        EXPECT_EQ(keyThere(), row.there) << "the undo set restores it";
        EXPECT_EQ(Read(place_, L"v"), row.value);
    }
    // The key made by a switch gained a value of its own since: the restore does not take it away with it.
    RegDeleteTreeW(HKEY_CURRENT_USER, place_.c_str());
    {
        // The switch creates the key from nothing, then the user's value arrives. The restore must
        // report a failure rather than delete the key with that value in it.
        TweakViewState made = ReadTweakView({&binding, 1});
        const TweakApplyReport created = ApplyTweakView(made, {true}, {});
        ASSERT_TRUE(created.undoWritten);
        Write(place_, L"v", Sz(L"the user's"));
        EXPECT_FALSE(regclean::RestoreUndoSet(created.undoSet, nullptr).failed.empty());
        EXPECT_EQ(Read(place_, L"v"), Sz(L"the user's"));
    }
    // A key that gained a subkey is not emptied to be deleted: the switch fails and is named.
    RegDeleteTreeW(HKEY_CURRENT_USER, place_.c_str());
    // A subkey child makes the switch's key non-empty, so the view reads it as ticked and
    // unticking must refuse.
    CreateRegKey(HKEY_CURRENT_USER, place_ + L"\\child", KEY_READ);
    TweakViewState view = ReadTweakView({&binding, 1});
    const TweakApplyReport refused = ApplyTweakView(view, {false}, {});
    ASSERT_EQ(refused.failed.size(), 1u);
    // The failure is reported under the binding's label, 900 from At.
    EXPECT_EQ(refused.failed[0].label, 900);
    EXPECT_TRUE(OpenRegKey(HKEY_CURRENT_USER, place_ + L"\\child", KEY_READ));
    EXPECT_TRUE(view.stored[0]) << "still shown as stored, so the next Apply tries again";
}

TEST_F(TweakBindingTest, MaskBit) {
    TweakBinding binding = At(TweakKind::MaskBit);
    binding.on = 0x04;
    RunTable(binding, {
                          {"absent", kMissing, false, Dw(0x04)},
                          {"all bits: the others are kept", Dw(0xFF), true, Dw(0xFB)},
                          {"its bit off", Dw(0x91), false, Dw(0x95)},
                          {"four binary bytes keep their other bits", Raw(REG_BINARY, std::string("\x95\0\0\0", 4)),
                           true, Dw(0x91)},
                          {"text holds no bits", Sz(L"\x05"), false, Dw(0x04)},
                          {"wrong type", Sz(L"A"), false, Dw(0x04)},
                          {"zero length", Raw(REG_DWORD, ""), false, Dw(0x04)},
                          {"over 1,024 bytes", kBig, false, Dw(0x04)},
                      });
    // Two boxes of one binary value over a base.
    binding.type = REG_BINARY;
    binding.on = 0x10;
    binding.off = 0x20000140;
    binding.group = 0x30;
    binding.flags = kBaseRequired;
    const auto bin = [](DWORD number) { return Raw(REG_BINARY, Dw(number).data); };
    RunTable(binding, {
                          {"base", bin(0x20000140), false, bin(0x20000150)},
                          {"both bits", bin(0x20000170), true, bin(0x20000160)},
                          {"another value starts from the base", bin(0x12345678), false, bin(0x20000150)},
                      });
}

// Two boxes of one value toggled in one Apply, and a bit set by someone else after the page read it.
TEST_F(TweakBindingTest, MaskBitsChangeOnlyTheirOwnBits) {
    // The three bits 0x01, 0x02 and 0x40 of one value. The page reads 0xC0, so only the third
    // shows ticked.
    TweakBinding one = At(TweakKind::MaskBit), two = At(TweakKind::MaskBit), three = At(TweakKind::MaskBit);
    one.on = 0x01;
    two.on = 0x02;
    three.on = 0x40;
    const TweakBinding view[] = {one, two, three};
    Write(place_, L"v", Dw(0x80 | 0x40));
    TweakViewState state = ReadTweakView(view);
    EXPECT_EQ(state.stored, (std::vector<bool>{false, false, true}));
    // Bit 0x08 is set between the read and the Apply. The Apply must work from the value as stored
    // now, not as the page read it.
    Write(place_, L"v", Dw(0x80 | 0x40 | 0x08)); // another program, meanwhile
    // The third box is unchanged, so two are written: 0xC8 | 0x01 | 0x02 = 0xCB.
    const TweakApplyReport report = ApplyTweakView(state, {true, true, true}, {});
    EXPECT_EQ(report.written, 2);
    EXPECT_EQ(Read(place_, L"v"), Dw(0x80 | 0x40 | 0x08 | 0x02 | 0x01));
    EXPECT_TRUE(regclean::RestoreUndoSet(report.undoSet, nullptr).failed.empty());
    // The undo set brings back 0xC8, the value just before the write with the other program's bit
    // in it, not the 0xC0 the page read.
    EXPECT_EQ(Read(place_, L"v"), Dw(0x80 | 0x40 | 0x08)) << "one undo entry for the value, as it was";
}

// A value two views show: the view that did not change it never writes its stale copy back.
TEST_F(TweakBindingTest, SharedValueIsNotWrittenBackStale) {
    const TweakBinding shared = At(TweakKind::DwordSwitch);
    TweakBinding other = At(TweakKind::DwordSwitch);
    // other.value points into this string, which lives for the whole test.
    const std::wstring otherValue = L"other";
    other.value = otherValue.c_str();
    const TweakBinding firstView[] = {shared, other};
    const TweakBinding secondView[] = {shared};
    Write(place_, L"v", Dw(0));
    // Both views read v as 0, unticked, before the second view ticks it.
    TweakViewState first = ReadTweakView(firstView);
    TweakViewState second = ReadTweakView(secondView);
    ApplyTweakView(second, {true}, {});
    ASSERT_EQ(Read(place_, L"v"), Dw(1));
    // In the first view, v's tick is unchanged from its stale read, so it is not written and v
    // keeps the 1 stored by the second view. Only "other" changes from missing to 1, so written is
    // 1.
    const TweakApplyReport report = ApplyTweakView(first, {false, true}, {});
    EXPECT_EQ(report.written, 1);
    EXPECT_EQ(Read(place_, L"v"), Dw(1)) << "the first view's stale tick is not written";
    EXPECT_EQ(Read(place_, L"other"), Dw(1));
    // The user ticks on the first view what is already stored: nothing to write, no undo entry.
    const TweakApplyReport already = ApplyTweakView(first, {true, true}, {});
    // Ticking v in the first view differs from that view's stale copy, so it counts as written.
    // But 1 is already stored, so no undo set is made.
    EXPECT_EQ(already.written, 1);
    EXPECT_FALSE(already.undoWritten);
}

// A link where a switch's key is: the switch reads and writes the key the link names, as Windows and every
// other program do (the machine's CurrentControlSet is such a link), and its undo set brings that key back;
// the link itself is left as it is.
TEST_F(TweakBindingTest, LinkAtTheKeyIsFollowed) {
    // The current user's SID is needed because a registry link names its target by the kernel path
    // \REGISTRY\USER\<SID>\..., not by HKEY_CURRENT_USER.
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    BYTE buffer[256];
    DWORD cb = sizeof(buffer);
    // cb is passed in as the buffer size and set to the size used. 256 bytes leaves room for the
    // SID after the TOKEN_USER header.
    const BOOL gotUser = GetTokenInformation(token, TokenUser, buffer, cb, &cb);
    // The token is closed before the ASSERT, so a failed call does not leave it open.
    CloseHandle(token);
    ASSERT_TRUE(gotUser);
    LPWSTR sid = nullptr;
    ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid, &sid));
    const std::wstring target = key_->path() + L"\\Target";
    const std::wstring targetName = L"\\REGISTRY\\USER\\" + std::wstring(sid) + L"\\" + target;
    // ConvertSidToStringSidW allocates the string with LocalAlloc, so it is freed with LocalFree
    // once it has been copied into targetName.
    LocalFree(sid);
    // The target starts with 0, so the switch must show unticked through the link.
    Write(target, L"v", Dw(0));
    ASSERT_TRUE(CreateRegLink(HKEY_CURRENT_USER, place_, targetName));
    const TweakBinding binding = At(TweakKind::DwordSwitch);
    TweakViewState view = ReadTweakView({&binding, 1});
    EXPECT_FALSE(view.stored[0]);
    const TweakApplyReport report = ApplyTweakView(view, {true}, {});
    EXPECT_TRUE(report.failed.empty());
    EXPECT_EQ(Read(target, L"v"), Dw(1));
    EXPECT_EQ(ReadRegLinkTarget(HKEY_CURRENT_USER, place_), targetName);
    EXPECT_TRUE(regclean::RestoreUndoSet(report.undoSet, nullptr).failed.empty());
    EXPECT_EQ(Read(target, L"v"), Dw(0));
    EXPECT_EQ(ReadRegLinkTarget(HKEY_CURRENT_USER, place_), targetName);
    // Deleting place_ must remove the link as itself. The check at the end of the line states
    // this.
    EXPECT_EQ(DeleteCollectedRegKeys(HKEY_CURRENT_USER, {place_}), RegRemoval::Removed) << "the link as itself";
}

// A key that cannot be made (a lasting key under a volatile one): that switch fails with its name and error,
// the others of the view are written, and the failed one stays to be tried again.
TEST_F(TweakBindingTest, FailuresAreCountedAndNamed) {
    UniqueKey volatileKey;
    const std::wstring volatilePath = key_->path() + L"\\Volatile";
    // The handle stays open for the whole test. Creating a non-volatile key below a volatile one
    // fails with ERROR_CHILD_MUST_BE_VOLATILE.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, volatilePath.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, volatileKey.put(), nullptr),
              ERROR_SUCCESS);
    const std::wstring below = volatilePath + L"\\Lasting";
    TweakBinding failing = At(TweakKind::DwordSwitch);
    // A label of its own tells the failing switch apart from the good one's 900.
    failing.label = 901;
    failing.path = below.c_str();
    const TweakBinding good = At(TweakKind::DwordSwitch);
    const TweakBinding view[] = {failing, good};
    TweakViewState state = ReadTweakView(view);
    const TweakApplyReport report = ApplyTweakView(state, {true, true}, {});
    // Both ticks changed, only the good one was written, and the failed switch keeps its old
    // stored tick so the next Apply tries it again.
    EXPECT_EQ(report.changed, 2);
    EXPECT_EQ(report.written, 1);
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(report.failed[0].label, 901);
    EXPECT_EQ(report.failed[0].error, static_cast<DWORD>(ERROR_CHILD_MUST_BE_VOLATILE));
    EXPECT_EQ(state.stored, (std::vector<bool>{false, true}));
    EXPECT_EQ(Read(place_, L"v"), Dw(1));
}

// Without a place for the undo entry nothing is written.
TEST_F(TweakBindingTest, NothingIsWrittenWithoutItsUndoEntry) {
    const std::wstring blocker = program_ + L"\\blocker";
    nvtest::WriteBytes(blocker, "a file where the undo folder would be");
    const TweakBinding binding = At(TweakKind::DwordSwitch);
    Write(place_, L"v", Dw(0));
    TweakViewState state = ReadTweakView({&binding, 1});
    // The options name an undo folder below that file. The report must show the undo set was
    // refused, count the switch as failed, leave v at 0 and keep the view's tick as stored.
    const TweakApplyReport report = ApplyTweakView(state, {true}, {true, blocker + L"\\undo"});
    EXPECT_TRUE(report.undoRefused);
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(Read(place_, L"v"), Dw(0));
    EXPECT_FALSE(state.stored[0]);
}

// A switch's undo entry may delete what the switch added; a restore lets only such entries delete, and only
// when they are whole.
TEST_F(TweakBindingTest, OnlyWholeSwitchEntriesMayRemoveOnRestore) {
    // A .reg text in Registry Editor's format whose one entry deletes the value v of place_.
    const std::wstring text =
        std::wstring(RegFileHeader()) + L"\r\n[HKEY_CURRENT_USER\\" + place_ + L"]\r\n\"v\"=-\r\n\r\n";
    const std::wstring set = Paths().UndoFolder + L"TweakEntries-1";
    // Errors are ignored, since an existing folder serves as well.
    CreateDirectoryW(Paths().UndoFolder.c_str(), nullptr);
    CreateDirectoryW(set.c_str(), nullptr);
    struct Row {
        const char *label;
        const wchar_t *name;
        std::wstring text;
        bool restored;
    };
    // The first and third rows hold the same text and differ only in the file's name. The second
    // drops the final CR LF. The fourth deletes the whole key, which holds v.
    const Row rows[] = {
        {"a removal in another tool's entry", L"ScanHKCU1-1.reg", text, false},
        {"a cut switch entry", L"Switch1-2.reg", text.substr(0, text.size() - 2), false},
        {"a whole switch entry", L"Switch1-3.reg", text, true},
        {"a switch entry removing a key that holds values", L"Switch1-4.reg",
         std::wstring(RegFileHeader()) + L"\r\n[-HKEY_CURRENT_USER\\" + place_ + L"]\r\n\r\n", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // Each row starts from v = 7, so a restore that deletes leaves it missing and one that
        // refuses leaves 7.
        Write(place_, L"v", Dw(7));
        const std::wstring file = set + L"\\" + row.name;
        ASSERT_TRUE(WriteNewRegFile(file, row.text));
        const regclean::RestoreOutcome outcome = regclean::RestoreUndoSet(L"TweakEntries-1", nullptr);
        EXPECT_EQ(outcome.failed.empty(), row.restored);
        EXPECT_EQ(Read(place_, L"v"), row.restored ? kMissing : Dw(7));
        // The file is removed so the next row's set holds only its own entry.
        DeleteFileW(file.c_str());
    }
}

TEST_F(TweakBindingTest, IniSwitch) {
    const std::wstring folder = nvtest::ScratchFolder(L"tweak_ini");
    const std::wstring file = folder + L"\\msdos.sys";
    // An INI switch has no registry root: path is the file, section and value name the key in it.
    TweakBinding binding;
    binding.label = 117;
    binding.kind = TweakKind::IniSwitch;
    binding.path = file.c_str();
    binding.section = L"Options";
    binding.value = L"BootMulti";
    struct Row {
        const char *label;
        std::string content; // nothing: no file
        bool shown;
        const char *after; // the key's text after the toggle; nullptr: not toggled
    };
    // A 200,000-character line stands before the key, which must still be found and read as
    // ticked.
    const std::string huge = "[Options]\r\n" + std::string(200000, 'x') + "\r\nBootMulti=1\r\n";
    // No file shows unticked, and ticking it fails without making one. A missing key or any value
    // other than 1 shows unticked and ticking writes 1. Binary content is not toggled in this
    // table.
    const Row rows[] = {
        {"no file", "", false, ""},
        {"no key", "[Options]\r\nBootGUI=1\r\n", false, "1"},
        {"on", "[Options]\r\nBootMulti=1\r\n", true, "0"},
        {"off", "[Options]\r\nBootMulti=0\r\n", false, "1"},
        {"a third value", "[Options]\r\nBootMulti=2\r\n", false, "1"},
        {"binary bytes", nvtest::CountingBytes(3000), false, nullptr},
        {"huge", huge, true, "0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // The previous row's Apply left the file hidden, as checked below, so its attributes are
        // cleared before it is deleted.
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(file.c_str());
        // Empty content stands for no file at all.
        if (!row.content.empty()) nvtest::WriteBytes(file, row.content);
        TweakViewState view = ReadTweakView({&binding, 1});
        EXPECT_EQ(view.stored[0], row.shown);
        // TweakIniFileThere reports whether the file exists, even when it is binary.
        EXPECT_EQ(TweakIniFileThere(binding), !row.content.empty());
        EXPECT_EQ(ApplyTweakView(view, {row.shown}, {}).changed, 0);
        if (!row.content.empty()) EXPECT_EQ(nvtest::ReadBytes(file), row.content) << "an Apply without changes";
        if (!row.after) continue;
        const TweakApplyReport report = ApplyTweakView(view, {!row.shown}, {});
        if (row.content.empty()) {
            ASSERT_EQ(report.failed.size(), 1u);
            EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES) << "no file is made";
            continue;
        }
        EXPECT_TRUE(report.failed.empty());
        wchar_t text[16] = {};
        GetPrivateProfileStringW(L"Options", L"BootMulti", L"", text, 16, file.c_str());
        // row.after is ASCII, so widening each char gives the expected text.
        EXPECT_STREQ(text, std::wstring(row.after, row.after + strlen(row.after)).c_str());
        // After a write the file is hidden.
        EXPECT_EQ(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    }
    // A file that is not text is no INI file: a tick changed on it is named as failed, the file left as it is.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    // 3000 bytes that are not text. The switch reads as unticked, and ticking must fail with
    // ERROR_BAD_FORMAT and leave every byte.
    nvtest::WriteBytes(file, nvtest::CountingBytes(3000));
    TweakViewState binary = ReadTweakView({&binding, 1});
    const TweakApplyReport refused = ApplyTweakView(binary, {true}, {});
    ASSERT_EQ(refused.failed.size(), 1u);
    EXPECT_EQ(refused.failed[0].error, static_cast<DWORD>(ERROR_BAD_FORMAT));
    EXPECT_EQ(nvtest::ReadBytes(file), nvtest::CountingBytes(3000));
    // Attributes are cleared again before the folder is removed.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    nvtest::RemoveTree(folder);
}

} // namespace
