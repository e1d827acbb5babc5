// Comparisons of names the way Windows compares file, key and program names: ordinal, without regard to case.
#pragma once
#include <windows.h>
#include <string>
#include <string_view>

namespace nv {

inline bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    // Names of different lengths never compare equal ordinally: no call for them.
    return a.size() == b.size() && CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                                        static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// One character in upper case the way the comparisons above fold it; plain ASCII folds without a call.
inline wchar_t FoldCase(wchar_t c) {
    if (c < 0x80) return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - (L'a' - L'A')) : c;
    return static_cast<wchar_t>(
        reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c)))));
}

// A text in upper case the way the rule lists compare names (the user's locale, as the platform folds them).
inline std::wstring Upper(std::wstring_view text) {
    std::wstring upper(text);
    if (!upper.empty()) CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    return upper;
}

// A text in upper case by the invariant locale, for matching without regard to case.
inline std::wstring FoldCase(const std::wstring &text) {
    if (text.empty()) return text;
    std::wstring folded(text);
    const int cch = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), static_cast<int>(text.size()),
                                  folded.data(), static_cast<int>(folded.size()), nullptr, nullptr, 0);
    if (cch != static_cast<int>(text.size())) {
        folded = text;
        CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
    }
    return folded;
}

} // namespace nv
