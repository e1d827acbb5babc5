// Comparisons of names the way Windows compares file, key and program names: ordinal, without regard to case.
#pragma once
#include <windows.h>
#include <string_view>

namespace nv {

inline bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    // Names of different lengths never compare equal ordinally: no call for them.
    return a.size() == b.size() && CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                                        static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

} // namespace nv
