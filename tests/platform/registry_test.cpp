// Registry reading against the real registry, with junk-filled and unterminated data.
#include "platform/registry.h"
#include "support/test_support.h"
#include <gtest/gtest.h>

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

} // namespace
