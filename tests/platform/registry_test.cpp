// Registry reading against the real registry, with junk-filled and unterminated data.
#include "platform/launch.h"
#include "platform/reg_file.h"
#include "platform/registry.h"
#include "support/registry_fixture.h"
#include "support/test_support.h"
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace nv;

namespace {

// Reinterprets cch wide characters as raw bytes, so registry data can be built with or without its
// terminating NUL. With the platform's two-byte wchar_t, Bytes(L"abc", 4) gives 8 bytes ending in
// two zeros, while Bytes(L"abc", 3) gives 6 bytes with no NUL.
std::string Bytes(const wchar_t *text, size_t cch) {
    return std::string(reinterpret_cast<const char *>(text), cch * sizeof(wchar_t));
}

// RegDataToText ends the text at the first NUL or at the end of the data, whichever comes first. A
// trailing odd byte is half a character and is dropped: "abc" plus "x" is 7 bytes, which holds 3
// whole characters. A single byte holds no whole character, so the text is empty. For "one\0two\0"
// (18 bytes) only "one" comes back.
TEST(RegDataToText, UnterminatedOddAndMultipleStrings) {
    struct Row {
        const char *label;
        std::string data;
        std::wstring expected;
    } rows[] = {
        {"terminated", Bytes(L"abc", 4), L"abc"},
        {"no terminating NUL", Bytes(L"abc", 3), L"abc"},
        {"odd byte count drops the half character", Bytes(L"abc", 3) + "x", L"abc"},
        {"several strings: the first", Bytes(L"one\0two\0", 9), L"one"},
        {"empty data", "", L""},
        {"single byte", "a", L""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(RegDataToText(reinterpret_cast<const BYTE *>(row.data.data()), static_cast<DWORD>(row.data.size())),
                  row.expected)
            << row.label;
}

// Each shape is written into a scratch key in the real registry and read back through ReadRegText
// or ReadRegDword, so the real API's sizes and types are exercised.
TEST(ReadRegText, RealValuesOfEveryShape) {
    nvtest::ScratchKey key(L"ReadRegText");
    ASSERT_TRUE(key.get());
    const std::wstring longText(5000, L'L');
    WriteRegText(key.get(), L"long", longText);
    const std::string unterminated = Bytes(L"open", 4);
    RegSetValueExW(key.get(), L"unterminated", 0, REG_SZ, reinterpret_cast<const BYTE *>(unterminated.data()),
                   static_cast<DWORD>(unterminated.size()));
    // 14 is the byte size of L"%TEMP%" with its NUL: 7 characters of two bytes each.
    RegSetValueExW(key.get(), L"expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE *>(L"%TEMP%"), 14);
    WriteRegDword(key.get(), L"number", 42);

    EXPECT_EQ(ReadRegText(key.get(), L"long").value_or(L"?"), longText) << "grown past the first buffer";
    EXPECT_EQ(ReadRegText(key.get(), L"unterminated").value_or(L"?"), L"open");
    EXPECT_EQ(ReadRegText(key.get(), L"expand").value_or(L"?"), L"%TEMP%") << "not expanded";
    // The readers check the stored type. ReadRegText gives nothing for a REG_DWORD, and below
    // ReadRegDword gives nothing for a REG_SZ.
    EXPECT_FALSE(ReadRegText(key.get(), L"number").has_value()) << "a number is not text";
    EXPECT_FALSE(ReadRegText(key.get(), L"missing").has_value());
    EXPECT_EQ(ReadRegDword(key.get(), L"number").value_or(0), 42u);
    EXPECT_FALSE(ReadRegDword(key.get(), L"long").has_value());
}

// A missing path gives a handle that tests false. CreateRegKey makes both missing levels, a and b,
// in one call.
TEST(OpenRegKey, MissingKeyGivesNoHandle) {
    nvtest::ScratchKey key(L"OpenRegKey");
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, key.path() + L"\\absent", KEY_READ));
    EXPECT_TRUE(OpenRegKey(HKEY_CURRENT_USER, key.path(), KEY_READ));
    UniqueKey made = CreateRegKey(HKEY_CURRENT_USER, key.path() + L"\\a\\b", KEY_ALL_ACCESS);
    EXPECT_TRUE(made);
}

TEST(ReadRegValue, AnyTypeAndSizeExactly) {
    nvtest::ScratchKey key(L"ReadRegValue");
    ASSERT_TRUE(key.get());
    // 66000 bytes is more than 65535, so the size cannot fit in 16 bits. The leading NUL byte
    // shows the data is taken by its size, not cut at a terminator, since the whole string must
    // compare equal.
    std::string big(66000, 'b');
    big[0] = '\0';
    RegSetValueExW(key.get(), L"big", 0, REG_BINARY, reinterpret_cast<const BYTE *>(big.data()),
                   static_cast<DWORD>(big.size()));
    const std::string odd = Bytes(L"abc", 3) + "x";
    RegSetValueExW(key.get(), L"odd", 0, REG_SZ, reinterpret_cast<const BYTE *>(odd.data()),
                   static_cast<DWORD>(odd.size()));
    // A REG_NONE value with no data still reads as present with empty data. The missing name below
    // reads as no value at all.
    RegSetValueExW(key.get(), L"none", 0, REG_NONE, nullptr, 0);

    const auto value = ReadRegValue(key.get(), L"big");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(std::string(value->data.begin(), value->data.end()), big);
    const auto oddValue = ReadRegValue(key.get(), L"odd");
    ASSERT_TRUE(oddValue.has_value());
    EXPECT_EQ(oddValue->data.size(), odd.size()) << "the odd byte is kept";
    const auto none = ReadRegValue(key.get(), L"none");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->data.empty());
    EXPECT_FALSE(ReadRegValue(key.get(), L"missing").has_value());
}

// The data limit is 1,024 bytes. "fits" holds 511 characters plus NUL, exactly 1,024 bytes; "over"
// holds 512 characters, 1,026 bytes, so its fits is false. 16383 characters is the longest value
// name the registry allows, which checks that the name buffer is sized for it.
TEST(ForEachRegValue, SizedBuffersDataLimitAndOddNames) {
    nvtest::ScratchKey key(L"ForEachRegValue");
    ASSERT_TRUE(key.get());
    const std::wstring longName(16383, L'n');
    WriteRegText(key.get(), longName.c_str(), L"long name");
    WriteRegText(key.get(), L"fits", std::wstring(511, L'f')); // 1,024 bytes with its NUL
    WriteRegText(key.get(), L"over", std::wstring(512, L'o'));
    const std::string noNul = Bytes(L"open", 4);
    RegSetValueExW(key.get(), L"unterminated", 0, REG_SZ, reinterpret_cast<const BYTE *>(noNul.data()),
                   static_cast<DWORD>(noNul.size()));
    std::map<std::wstring, std::pair<bool, std::wstring>> seen;
    EXPECT_TRUE(ForEachRegValue(key.get(), 1024, [&](const RegValueView &value) {
        // Data is turned into text only when fits is set, because the test must not read the data
        // of a value over the limit. Unterminated data still comes with its exact cbData, which
        // gives "open".
        seen[std::wstring(value.name)] = {value.fits, value.fits ? RegDataToText(value.data, value.cbData) : L""};
        return true;
    }));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[longName], std::make_pair(true, std::wstring(L"long name")));
    EXPECT_EQ(seen[L"fits"], std::make_pair(true, std::wstring(511, L'f')));
    EXPECT_FALSE(seen[L"over"].first) << "data over the limit is not read";
    EXPECT_EQ(seen[L"unterminated"], std::make_pair(true, std::wstring(L"open")));

    int visits = 0;
    // The visitor returns false on its second call, because ++visits makes 2 and 2 < 2 fails.
    // Enumeration then stops and ForEachRegValue returns false; visits staying at 2 shows there
    // was no third call.
    EXPECT_FALSE(ForEachRegValue(key.get(), 1024, [&](const RegValueView &) { return ++visits < 2; }))
        << "a visitor that stops ends the enumeration";
    EXPECT_EQ(visits, 2);
}

TEST(ForEachRegSubkey, NamesOfEveryLength) {
    nvtest::ScratchKey key(L"ForEachRegSubkey");
    // 255 characters is the registry's longest key name. Names are compared as sets because no
    // enumeration order is relied on.
    const std::wstring longest(255, L'k');
    for (const std::wstring &name : {std::wstring(L"a"), longest, std::wstring(L"b c")})
        CreateRegKey(HKEY_CURRENT_USER, key.path() + L"\\" + name, KEY_READ);
    const std::vector<std::wstring> names = RegSubkeyNames(key.get());
    EXPECT_EQ(std::set<std::wstring>(names.begin(), names.end()), (std::set<std::wstring>{L"a", longest, L"b c"}));
}

TEST(KeyTexts, ShortAndFullNotation) {
    // The short form is "HKxx: " followed by the path, trailing backslash kept. HKEY_USERS becomes
    // HKUS, and HKEY_CURRENT_CONFIG has no short form, so the result is empty.
    EXPECT_EQ(ShortKeyText(HKEY_LOCAL_MACHINE, L"Software\\x\\"), L"HKLM: Software\\x\\");
    EXPECT_EQ(ShortKeyText(HKEY_USERS, L"S-1\\"), L"HKUS: S-1\\");
    EXPECT_EQ(ShortKeyText(HKEY_CURRENT_CONFIG, L"x"), L"") << "no short form";
    struct Row {
        const wchar_t *shortText;
        const wchar_t *full;
    } rows[] = {
        {L"HKLM: Software\\x\\", L"HKEY_LOCAL_MACHINE\\Software\\x"},
        {L"HKCU: Software", L"HKEY_CURRENT_USER\\Software"},
        {L"HKUS: S-1-5\\Software\\", L"HKEY_USERS\\S-1-5\\Software"},
        {L"HKCR: .txt", L"HKEY_CLASSES_ROOT\\.txt"},
        {L"HKXX: nothing", L""},
        {L"HK", L""},
    };
    // The full form drops a trailing backslash. An unknown prefix, or text too short to hold one,
    // gives empty text.
    for (const Row &row : rows)
        EXPECT_EQ(ShortToFullKeyText(row.shortText), row.full) << testing::PrintToString(std::wstring(row.shortText));
    // The root name is matched without regard to case, but only as a whole first component.
    // "HKEY_CURRENT_USERX" is no root, so it comes back unchanged.
    EXPECT_EQ(FullToShortKeyText(L"hkey_current_user\\Software\\A"), L"HKCU: Software\\A");
    EXPECT_EQ(FullToShortKeyText(L"HKEY_USERS\\.DEFAULT"), L"HKUS: .DEFAULT");
    EXPECT_EQ(FullToShortKeyText(L"Software\\A"), L"Software\\A") << "any other text stays as typed";
    EXPECT_EQ(FullToShortKeyText(L"HKEY_CURRENT_USERX\\A"), L"HKEY_CURRENT_USERX\\A");

    // ParseKeyText accepts an abbreviation with a backslash, the "HKCR: " short notation, or a
    // bare root name in any case. A bare root gives an empty path. An unknown root or empty text
    // returns false.
    HKEY root = nullptr;
    std::wstring path;
    EXPECT_TRUE(ParseKeyText(L"HKLM\\Software\\A", root, path));
    EXPECT_EQ(root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(path, L"Software\\A");
    EXPECT_TRUE(ParseKeyText(L"HKCR: .txt", root, path));
    EXPECT_EQ(root, HKEY_CLASSES_ROOT);
    EXPECT_EQ(path, L".txt");
    EXPECT_TRUE(ParseKeyText(L"hkey_users", root, path));
    EXPECT_EQ(root, HKEY_USERS);
    EXPECT_EQ(path, L"");
    EXPECT_FALSE(ParseKeyText(L"HKEY_NOWHERE\\A", root, path));
    EXPECT_FALSE(ParseKeyText(L"", root, path));
}

// ---- registry files ----

// What Registry Editor writes for "regedit /e file HKEY_CURRENT_USER\<path>", byte-order mark included;
// empty when it wrote nothing.
std::string RegistryEditorExport(const std::wstring &folder, const std::wstring &path) {
    // The old file is deleted first, so a run where Registry Editor writes nothing reads as empty.
    // Without this, a stale export would be returned.
    const std::wstring file = folder + L"\\regedit.reg";
    DeleteFileW(file.c_str());
    nvtest::RunRegistryEditor(L"/e " + QuoteArgument(file) + L" " + QuoteArgument(L"HKEY_CURRENT_USER\\" + path));
    return nvtest::ReadBytes(file);
}

std::string WriterExport(const std::wstring &path) {
    const RegExport exported = ExportRegKey(HKEY_CURRENT_USER, path);
    EXPECT_EQ(exported.status, RegExportStatus::Written) << testing::PrintToString(exported.problem);
    // FF FE is the UTF-16 little-endian byte-order mark that begins Registry Editor's file.
    // Prepending it lets the two byte strings compare whole.
    return "\xFF\xFE" + nvtest::Utf16Bytes(exported.text);
}

TEST(RegFile, WriterBytesEqualRegistryEditorExport) {
    nvtest::ScratchKey key(L"RegFile");
    const std::wstring folder = nvtest::ScratchFolder(L"regfile");
    const auto rows = nvtest::RegValueKinds();
    // Each value kind gets its own subkey r0, r1 and so on. Registry Editor's export of that
    // subkey is the expected bytes for ExportRegKey's output.
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::wstring path = key.path() + L"\\r" + std::to_wstring(i);
        nvtest::SetRow(CreateRegKey(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS).get(), rows[i]);
        const std::string expected = RegistryEditorExport(folder, path);
        ASSERT_FALSE(expected.empty()) << rows[i].label << ": Registry Editor wrote nothing";
        EXPECT_EQ(WriterExport(path), expected) << rows[i].label;
    }
    // A tree: all the values at once, subkeys with names that need care, an empty key, depth-first order.
    const std::wstring tree = key.path() + L"\\Tree";
    {
        UniqueKey top = CreateRegKey(HKEY_CURRENT_USER, tree, KEY_ALL_ACCESS);
        for (const auto &row : rows)
            nvtest::SetRow(top.get(), row);
    }
    // These names hold a bracket, an accented letter, quotes and an equals sign. The backslashes
    // in "a=\"x\"\\deeper\\deepest" and "c\\d" make nested chains, so the export order is checked
    // across several levels.
    for (const wchar_t *sub : {L"b ]sub\u00e9", L"a=\"x\"\\deeper\\deepest", L"empty", L"c\\d"}) {
        UniqueKey made = CreateRegKey(HKEY_CURRENT_USER, tree + L"\\" + sub, KEY_ALL_ACCESS);
        WriteRegText(made.get(), L"v", sub);
    }
    // "z empty" and "empty" hold no values. Both must still appear as key headers in the same
    // place as Registry Editor puts them.
    CreateRegKey(HKEY_CURRENT_USER, tree + L"\\z empty", KEY_ALL_ACCESS);
    const std::string expected = RegistryEditorExport(folder, tree);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(WriterExport(tree), expected) << "the tree";
    EXPECT_EQ(WriterExport(tree + L"\\"), expected) << "a trailing backslash names the same key";
    nvtest::RemoveTree(folder);
}

TEST(RegFile, ValuesNoFileCarriesAreRefusedAndReallyDoNotComeBack) {
    nvtest::ScratchKey key(L"RegFileCarry");
    const std::wstring folder = nvtest::ScratchFolder(L"regfile_carry");
    // For each row RegFileCanCarry refuses, ExportRegKey must report CannotCarry and write no
    // text. A round trip through Registry Editor's own export and /s import then shows the value
    // changes.
    for (const auto &row : nvtest::RegValuesNoFileCarries()) {
        EXPECT_FALSE(RegFileCanCarry(row.name, row.type, reinterpret_cast<const BYTE *>(row.data.data()),
                                     static_cast<DWORD>(row.data.size())))
            << row.label;
        const std::wstring path = key.path() + L"\\c";
        {
            UniqueKey made = CreateRegKey(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
            nvtest::SetRow(made.get(), row);
        }
        const RegExport exported = ExportRegKey(HKEY_CURRENT_USER, path);
        EXPECT_EQ(exported.status, RegExportStatus::CannotCarry) << row.label;
        EXPECT_TRUE(exported.text.empty()) << row.label;
        // Registry Editor's own export and import change the value: the refusal is needed.
        const std::string before = nvtest::DumpKeyTree(HKEY_CURRENT_USER, path);
        RegistryEditorExport(folder, path);
        // The key is deleted before the import, so the later dump shows only what the file brought
        // back, not the original left in place.
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
        nvtest::RunRegistryEditor(L"/s " + QuoteArgument(folder + L"\\regedit.reg"));
        EXPECT_NE(nvtest::DumpKeyTree(HKEY_CURRENT_USER, path), before) << row.label;
        // Deleting again leaves the path free, so the next row starts from a fresh key.
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    }
    // Names: a value name ends at its first NUL in a file, a key name cannot hold a line break.
    EXPECT_FALSE(RegFileCanCarry(std::wstring(L"a\0b", 3), REG_BINARY, nullptr, 0));
    // A key name holding CR LF is refused. Brackets, equals and quotes are accepted in key names.
    EXPECT_FALSE(RegFileCanCarryKeyName(L"line\r\nbreak"));
    EXPECT_TRUE(RegFileCanCarryKeyName(L"brackets ] [ and = \""));
    nvtest::RemoveTree(folder);
}

TEST(RegFile, NewFileNeverOverwritesAndHoldsTheByteOrderMark) {
    const std::wstring folder = nvtest::ScratchFolder(L"regfile_new");
    const std::wstring file = folder + L"\\x.reg";
    DWORD error = 0;
    // The file gets the byte-order mark followed by the UTF-16 text. A second write to the same
    // name fails with ERROR_FILE_EXISTS and leaves the first content in place, and a missing
    // folder also fails.
    EXPECT_TRUE(WriteNewRegFile(file, L"text\r\n", &error));
    EXPECT_EQ(nvtest::ReadBytes(file), "\xFF\xFE" + nvtest::Utf16Bytes(L"text\r\n"));
    EXPECT_FALSE(WriteNewRegFile(file, L"other", &error));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(nvtest::ReadBytes(file), "\xFF\xFE" + nvtest::Utf16Bytes(L"text\r\n")) << "kept";
    EXPECT_FALSE(WriteNewRegFile(folder + L"\\missing\\x.reg", L"t", &error));
    nvtest::RemoveTree(folder);
}

// ---- removal ----

TEST(RegistryRemoval, ValuesAndTreesGoExactlyAndEmptyParentsAfterThem) {
    nvtest::ScratchKey key(L"Removal");
    const std::wstring base = key.path();
    WriteRegText(key.get(), L"keep", L"the scratch key stays");
    {
        UniqueKey deep = CreateRegKey(HKEY_CURRENT_USER, base + L"\\a\\b\\c", KEY_ALL_ACCESS);
        WriteRegText(deep.get(), L"only", L"x");
        WriteRegText(deep.get(), L"", L"default");
        UniqueKey held = CreateRegKey(HKEY_CURRENT_USER, base + L"\\a\\held", KEY_ALL_ACCESS);
    }
    // DeleteRegValue tells Missing from Removed. The empty name is the key's default value, so
    // removing it leaves "only" in place.
    EXPECT_EQ(DeleteRegValue(HKEY_CURRENT_USER, base + L"\\a\\b\\c", L"absent"), RegRemoval::Missing);
    EXPECT_EQ(DeleteRegValue(HKEY_CURRENT_USER, base + L"\\a\\b\\c", L""), RegRemoval::Removed);
    UniqueKey c = OpenRegKey(HKEY_CURRENT_USER, base + L"\\a\\b\\c", KEY_READ);
    EXPECT_TRUE(ReadRegText(c.get(), L"only").has_value()) << "only the default value went";
    c.reset();
    // A trailing backslash on the key path is accepted.
    EXPECT_EQ(DeleteRegValue(HKEY_CURRENT_USER, base + L"\\a\\b\\c\\", L"only"), RegRemoval::Removed);

    // c and b are empty now; a still holds "held", so it stays.
    PruneEmptyParents(HKEY_CURRENT_USER, base + L"\\a\\b\\c\\");
    // Pruning removed c and then b, walking upward from the given key. It stopped at a, which
    // still has the subkey held.
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, base + L"\\a\\b", KEY_READ));
    EXPECT_TRUE(OpenRegKey(HKEY_CURRENT_USER, base + L"\\a\\held", KEY_READ));
    // A key right under the root is never pruned, even empty.
    CreateRegKey(HKEY_CURRENT_USER, L"NorvaneTestEmptyTop", KEY_ALL_ACCESS);
    PruneEmptyParents(HKEY_CURRENT_USER, L"NorvaneTestEmptyTop");
    EXPECT_TRUE(OpenRegKey(HKEY_CURRENT_USER, L"NorvaneTestEmptyTop", KEY_READ));
    RegDeleteKeyW(HKEY_CURRENT_USER, L"NorvaneTestEmptyTop");

    // Key trees: breadth-first collection, the key first; deleted deepest first.
    CreateRegKey(HKEY_CURRENT_USER, base + L"\\t\\x\\y", KEY_ALL_ACCESS);
    CreateRegKey(HKEY_CURRENT_USER, base + L"\\t\\z", KEY_ALL_ACCESS);
    // Collection is breadth-first: t, then its children x and z, then x's child y. The trailing
    // backslash is dropped from every path, so deleting in reverse order removes the deepest keys
    // first.
    const auto keys = CollectRegKeyTree(HKEY_CURRENT_USER, base + L"\\t\\");
    ASSERT_TRUE(keys.has_value());
    EXPECT_EQ(*keys,
              (std::vector<std::wstring>{base + L"\\t", base + L"\\t\\x", base + L"\\t\\z", base + L"\\t\\x\\y"}));
    EXPECT_EQ(DeleteRegKeyTree(HKEY_CURRENT_USER, base + L"\\t"), RegRemoval::Removed);
    EXPECT_FALSE(OpenRegKey(HKEY_CURRENT_USER, base + L"\\t", KEY_READ));
    // Deleting a tree that is already gone reports Missing, not Failed.
    EXPECT_EQ(DeleteRegKeyTree(HKEY_CURRENT_USER, base + L"\\t"), RegRemoval::Missing);
    // An empty path names the root itself, and DeleteCollectedRegKeys refuses it.
    EXPECT_EQ(DeleteCollectedRegKeys(HKEY_CURRENT_USER, {L""}), RegRemoval::Failed) << "never the root";
    // The scratch key's own value survived, so only the named keys were deleted.
    EXPECT_TRUE(ReadRegText(key.get(), L"keep").has_value());
}

TEST(RegistryRemoval, UnreadableSubkeyRefusesTheWholeTree) {
    nvtest::ScratchKey key(L"RemovalLocked");
    const std::wstring tree = key.path() + L"\\tree";
    CreateRegKey(HKEY_CURRENT_USER, tree + L"\\open\\inner", KEY_ALL_ACCESS);
    CreateRegKey(HKEY_CURRENT_USER, tree + L"\\locked", KEY_ALL_ACCESS);
    // The locked subkey cannot be opened for reading. Collection, deletion and export of the tree
    // must all refuse because of it.
    ASSERT_TRUE(nvtest::LockKey(tree + L"\\locked"));
    ASSERT_FALSE(OpenRegKey(HKEY_CURRENT_USER, tree + L"\\locked", KEY_READ)) << "the lock holds";
    const std::string before = nvtest::DumpKeyTree(HKEY_CURRENT_USER, tree);

    EXPECT_FALSE(CollectRegKeyTree(HKEY_CURRENT_USER, tree).has_value());
    EXPECT_EQ(DeleteRegKeyTree(HKEY_CURRENT_USER, tree), RegRemoval::Unreadable);
    EXPECT_EQ(ExportRegKey(HKEY_CURRENT_USER, tree).status, RegExportStatus::Unreadable);
    // The dump is unchanged, so even the readable branch open\inner was kept. Refusal comes before
    // any deletion.
    EXPECT_EQ(nvtest::DumpKeyTree(HKEY_CURRENT_USER, tree), before) << "nothing deleted";
    EXPECT_TRUE(OpenRegKey(HKEY_CURRENT_USER, tree + L"\\open\\inner", KEY_READ));
    // The lock is removed while the scratch key is still in scope.
    nvtest::UnlockKey(tree + L"\\locked");
}

} // namespace
