// Registry reading against the real registry, with junk-filled and unterminated data.
#include "platform/registry.h"
#include "support/test_support.h"
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace nv;

namespace {

std::string Bytes(const wchar_t *text, size_t cch) {
    return std::string(reinterpret_cast<const char *>(text), cch * sizeof(wchar_t));
}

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

TEST(ReadRegText, RealValuesOfEveryShape) {
    nvtest::ScratchKey key(L"ReadRegText");
    ASSERT_TRUE(key.get());
    const std::wstring longText(5000, L'L');
    WriteRegText(key.get(), L"long", longText);
    const std::string unterminated = Bytes(L"open", 4);
    RegSetValueExW(key.get(), L"unterminated", 0, REG_SZ, reinterpret_cast<const BYTE *>(unterminated.data()),
                   static_cast<DWORD>(unterminated.size()));
    RegSetValueExW(key.get(), L"expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE *>(L"%TEMP%"), 14);
    WriteRegDword(key.get(), L"number", 42);

    EXPECT_EQ(ReadRegText(key.get(), L"long").value_or(L"?"), longText) << "grown past the first buffer";
    EXPECT_EQ(ReadRegText(key.get(), L"unterminated").value_or(L"?"), L"open");
    EXPECT_EQ(ReadRegText(key.get(), L"expand").value_or(L"?"), L"%TEMP%") << "not expanded";
    EXPECT_FALSE(ReadRegText(key.get(), L"number").has_value()) << "a number is not text";
    EXPECT_FALSE(ReadRegText(key.get(), L"missing").has_value());
    EXPECT_EQ(ReadRegDword(key.get(), L"number").value_or(0), 42u);
    EXPECT_FALSE(ReadRegDword(key.get(), L"long").has_value());
}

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
    std::string big(66000, 'b');
    big[0] = '\0';
    RegSetValueExW(key.get(), L"big", 0, REG_BINARY, reinterpret_cast<const BYTE *>(big.data()),
                   static_cast<DWORD>(big.size()));
    const std::string odd = Bytes(L"abc", 3) + "x";
    RegSetValueExW(key.get(), L"odd", 0, REG_SZ, reinterpret_cast<const BYTE *>(odd.data()),
                   static_cast<DWORD>(odd.size()));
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
        seen[std::wstring(value.name)] = {value.fits, value.fits ? RegDataToText(value.data, value.cbData) : L""};
        return true;
    }));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[longName], std::make_pair(true, std::wstring(L"long name")));
    EXPECT_EQ(seen[L"fits"], std::make_pair(true, std::wstring(511, L'f')));
    EXPECT_FALSE(seen[L"over"].first) << "data over the limit is not read";
    EXPECT_EQ(seen[L"unterminated"], std::make_pair(true, std::wstring(L"open")));

    int visits = 0;
    EXPECT_FALSE(ForEachRegValue(key.get(), 1024, [&](const RegValueView &) { return ++visits < 2; }))
        << "a visitor that stops ends the enumeration";
    EXPECT_EQ(visits, 2);
}

TEST(ForEachRegSubkey, NamesOfEveryLength) {
    nvtest::ScratchKey key(L"ForEachRegSubkey");
    const std::wstring longest(255, L'k');
    for (const std::wstring &name : {std::wstring(L"a"), longest, std::wstring(L"b c")})
        CreateRegKey(HKEY_CURRENT_USER, key.path() + L"\\" + name, KEY_READ);
    const std::vector<std::wstring> names = RegSubkeyNames(key.get());
    EXPECT_EQ(std::set<std::wstring>(names.begin(), names.end()), (std::set<std::wstring>{L"a", longest, L"b c"}));
}

TEST(KeyTexts, ShortAndFullNotation) {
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
    for (const Row &row : rows)
        EXPECT_EQ(ShortToFullKeyText(row.shortText), row.full) << testing::PrintToString(std::wstring(row.shortText));
    EXPECT_EQ(FullToShortKeyText(L"hkey_current_user\\Software\\A"), L"HKCU: Software\\A");
    EXPECT_EQ(FullToShortKeyText(L"HKEY_USERS\\.DEFAULT"), L"HKUS: .DEFAULT");
    EXPECT_EQ(FullToShortKeyText(L"Software\\A"), L"Software\\A") << "any other text stays as typed";
    EXPECT_EQ(FullToShortKeyText(L"HKEY_CURRENT_USERX\\A"), L"HKEY_CURRENT_USERX\\A");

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

} // namespace
