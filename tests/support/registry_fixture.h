// Registry values of every kind a .reg file meets, and an exact dump of a key tree to compare before and
// after a removal and its restore.
#pragma once
#include "platform/registry.h"
#include <aclapi.h>
#include <string>
#include <vector>

namespace nvtest {

inline std::string Utf16Bytes(std::wstring_view text) {
    return std::string(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
}
// The text with its terminating NUL, as the registry stores strings.
inline std::string SzBytes(std::wstring_view text) {
    return Utf16Bytes(text) + std::string(2, '\0');
}

struct RegValueRow {
    const char *label;
    std::wstring name;
    DWORD type;
    std::string data;
};

inline std::string CountingBytes(size_t n) {
    std::string bytes;
    for (size_t i = 0; i < n; ++i)
        bytes += static_cast<char>(i * 7 + 1);
    return bytes;
}

// Every kind of value Registry Editor writes, with names and data that need escaping or folding.
inline std::vector<RegValueRow> RegValueKinds() {
    return {
        {"plain string", L"plain", REG_SZ, SzBytes(L"hello")},
        {"quotes, backslashes, = and ]", L"q\"uo\\te=]", REG_SZ, SzBytes(L"C:\\a \"b\" = [c]\\")},
        {"outside ASCII", L"n\u00e4me \u65e5\u672c", REG_SZ, SzBytes(L"d\u00e9j\u00e0 \u4e2d\u6587 \U0001F600")},
        {"line breaks", L"lines", REG_SZ, SzBytes(L"one\r\ntwo\nthree\r")},
        {"empty string", L"empty", REG_SZ, SzBytes(L"")},
        {"empty default value", L"", REG_SZ, SzBytes(L"")},
        {"default value", L"", REG_SZ, SzBytes(L"the default")},
        {"expandable", L"expand", REG_EXPAND_SZ, SzBytes(L"%SystemRoot%\\system32\\x.dll")},
        {"multi string", L"multi", REG_MULTI_SZ, Utf16Bytes(std::wstring(L"a\0bc\0\u00e9\0\0", 8))},
        {"long binary folds", L"bin", REG_BINARY, CountingBytes(300)},
        {"binary longer than a first read", L"big", REG_BINARY, CountingBytes(3000)},
        {"long binary under a long name", std::wstring(40, L'N') + L"\"", REG_BINARY, CountingBytes(100)},
        {"binary of one byte", L"one", REG_BINARY, std::string(1, '\xAB')},
        {"empty binary", L"nobin", REG_BINARY, ""},
        {"dword", L"dw", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
        {"empty dword", L"dw0", REG_DWORD, ""},
        {"big-endian dword", L"dwbe", REG_DWORD_BIG_ENDIAN, std::string("\x12\x34\x56\x78", 4)},
        {"qword", L"qw", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        {"none, empty", L"none", REG_NONE, ""},
        {"none with bytes", L"none2", REG_NONE, std::string("\x00\x01\x02", 3)},
        {"unusual type number", L"odd type", 0x12345, CountingBytes(40)},
        {"long multi string folds", L"multi long", REG_MULTI_SZ,
         SzBytes(std::wstring(60, L'm')) + std::string(2, '\0')},
    };
}

// Values no .reg file brings back byte for byte.
inline std::vector<RegValueRow> RegValuesNoFileCarries() {
    return {
        {"string without its NUL", L"unterminated", REG_SZ, Utf16Bytes(L"abc")},
        {"string of odd length", L"odd", REG_SZ, SzBytes(L"abc") + "x"},
        {"string with an embedded NUL", L"embedded", REG_SZ, SzBytes(L"ab") + SzBytes(L"cd")},
        {"string of no bytes", L"nothing", REG_SZ, ""},
        {"dword of three bytes", L"short dword", REG_DWORD, std::string("\x01\x02\x03", 3)},
        {"dword of eight bytes", L"long dword", REG_DWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        {"expandable without its NUL", L"expand unterminated", REG_EXPAND_SZ, Utf16Bytes(L"abc")},
        {"multi string without its last NUL", L"multi unterminated", REG_MULTI_SZ,
         Utf16Bytes(std::wstring(L"ab\0cd", 5))},
        {"multi string of two letters without NUL", L"multi short", REG_MULTI_SZ, Utf16Bytes(std::wstring(L"a\0b", 3))},
    };
}

inline void SetRow(HKEY key, const RegValueRow &row) {
    // Bytes that are not NULs after the data: the registry adds a missing NUL to a string when the memory
    // after it happens to hold one.
    const std::string bytes = row.data + "\xFF\xFF\xFF\xFF";
    RegSetValueExW(key, row.name.c_str(), 0, row.type, reinterpret_cast<const BYTE *>(bytes.data()),
                   static_cast<DWORD>(row.data.size()));
}

// Every key below root\path (itself included) with every value: names, types and bytes; empty when the
// key is missing.
inline std::string DumpKeyTree(HKEY root, const std::wstring &path) {
    nv::UniqueKey key = nv::OpenRegKey(root, path, KEY_READ | nv::kView64);
    if (!key) return {};
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "[" + text.
    std::string dump = "[";
    dump += Utf16Bytes(path);
    dump += "]\n";
    nv::ForEachRegValue(key.get(), 0xFFFFFFFF, [&](const nv::RegValueView &value) {
        dump += Utf16Bytes(value.name) + "|" + std::to_string(value.type) + "|" +
                std::string(reinterpret_cast<const char *>(value.data), value.cbData) + "\n";
        return true;
    });
    for (const std::wstring &sub : nv::RegSubkeyNames(key.get()))
        dump += DumpKeyTree(root, path + L"\\" + sub);
    return dump;
}

// Denies everyone every access to a key of HKEY_CURRENT_USER (an empty access list); the owner may still
// give it back with UnlockKey.
inline bool LockKey(const std::wstring &path) {
    nv::UniqueKey key = nv::OpenRegKey(HKEY_CURRENT_USER, path, WRITE_DAC);
    if (!key) return false;
    ACL acl;
    InitializeAcl(&acl, sizeof(acl), ACL_REVISION);
    return SetSecurityInfo(key.get(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                           nullptr, nullptr, &acl, nullptr) == ERROR_SUCCESS;
}

inline void UnlockKey(const std::wstring &path) {
    nv::UniqueKey key = nv::OpenRegKey(HKEY_CURRENT_USER, path, WRITE_DAC);
    if (key) SetSecurityInfo(key.get(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr);
}

} // namespace nvtest
