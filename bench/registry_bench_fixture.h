// What the registry benchmarks share: the generated fixture of about 50,000 keys and 150,000 values under
// HKCU\Software\NorvaneBench (made once per prefix), and a plain breadth-first RegEnumKeyExW / RegEnumValueW
// walk, the enumeration limit the engines are measured against.
#pragma once
#include "platform/handles.h"
#include "platform/registry.h"
#include <deque>
#include <string>
#include <vector>

namespace nvbench {

inline constexpr wchar_t kFixture[] = L"Software\\NorvaneBench";
inline constexpr int kVendors = 50, kProducts = 10, kKeys = 100; // 50,000 keys of three values each

// Three values per key: a program that exists, with arguments; a resource reference; and every twentieth
// key a program that is gone (about 2,500 findings), otherwise a plain text.
inline bool MakeFixture() {
    nv::UniqueKey root = nv::CreateRegKey(HKEY_CURRENT_USER, kFixture, KEY_ALL_ACCESS);
    if (!root) return false;
    if (nv::ReadRegDword(root.get(), L"done").value_or(0) == 1) return true;
    int n = 0;
    for (int v = 0; v < kVendors; ++v)
        for (int p = 0; p < kProducts; ++p)
            for (int k = 0; k < kKeys; ++k, ++n) {
                const std::wstring path = std::wstring(kFixture) + L"\\Vendor" + std::to_wstring(v) + L"\\Product" +
                                          std::to_wstring(p) + L"\\Key" + std::to_wstring(k);
                nv::UniqueKey key = nv::CreateRegKey(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
                if (!key) return false;
                nv::WriteRegText(key.get(), L"Program", L"C:\\windows\\notepad.exe /p " + std::to_wstring(n));
                nv::WriteRegText(key.get(), L"Icon", L"C:\\windows\\system32\\shell32.dll,-21");
                nv::WriteRegText(key.get(), L"Target",
                                 n % 20 == 0 ? L"D:\\bench\\gone\\app" + std::to_wstring(n) + L".exe /s"
                                             : L"Version 1.2." + std::to_wstring(n));
            }
    nv::WriteRegDword(root.get(), L"done", 1);
    return true;
}

// What every scan walks, plainly: the same start keys, without the current user's second name under
// HKEY_USERS (the scan walks it once, as HKEY_CURRENT_USER), and nothing else left out.
// With skipWow, subkeys whose name holds "WOW6432Node" are not entered (as the registry search does).
inline size_t PlainWalk(HKEY root, const std::wstring &start, const std::vector<std::wstring> &skips,
                        bool skipWow = false) {
    size_t keys = 0;
    std::deque<std::wstring> queue{start};
    std::vector<wchar_t> name(32768);
    std::vector<BYTE> data(1024);
    while (!queue.empty()) {
        const std::wstring path = std::move(queue.front());
        queue.pop_front();
        nv::UniqueKey key = nv::OpenRegKey(root, path, KEY_READ | KEY_WOW64_64KEY);
        if (!key) continue;
        ++keys;
        for (DWORD i = 0;; ++i) {
            DWORD cch = static_cast<DWORD>(name.size()), cb = static_cast<DWORD>(data.size()), type = 0;
            const LSTATUS rc = RegEnumValueW(key.get(), i, name.data(), &cch, nullptr, &type, data.data(), &cb);
            if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) break;
        }
        for (DWORD i = 0;; ++i) {
            DWORD cch = static_cast<DWORD>(name.size());
            if (RegEnumKeyExW(key.get(), i, name.data(), &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            std::wstring child =
                path.empty() ? std::wstring(name.data(), cch) : path + L"\\" + std::wstring(name.data(), cch);
            bool skipped = false;
            for (const std::wstring &skip : skips)
                skipped = skipped || (root == HKEY_USERS && _wcsicmp((child + L"\\").c_str(), skip.c_str()) == 0);
            skipped = skipped || (skipWow && FindStringOrdinal(FIND_FROMSTART, name.data(), static_cast<int>(cch),
                                                               L"WOW6432Node", 11, TRUE) >= 0);
            if (!skipped) queue.push_back(std::move(child));
        }
    }
    return keys;
}

} // namespace nvbench
