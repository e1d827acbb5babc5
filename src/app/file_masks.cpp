/*
 * Decides from a long file name whether a mask selects it: WildcardMatches matches the characters
 * and MaskMatches applies the extension-length rule, and MaskSelects needs both. CanOpenForRead
 * tries to open a file for reading while letting others read, write and delete it.
 */
#include "app/file_masks.h"
#include "platform/handles.h"
#include "platform/strings.h"
#include <windows.h>

namespace nv {

bool CanOpenForRead(const std::wstring &path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

bool MaskMatches(std::wstring_view mask, std::wstring_view name) {
    if (!mask.empty() && mask[0] == L'~' && (name.empty() || name[0] != L'~')) return false;
    const size_t maskDot = mask.find_last_of(L'.');
    // A mask without a dot, or with a star after its last dot, passes. Otherwise only the
    // extension lengths are compared: "*.log" gives 4, so "a.log" (4) passes and "setup.logfile"
    // (8) fails.
    if (maskDot == std::wstring_view::npos) return true;
    const size_t maskStar = mask.find_last_of(L'*');
    if (maskStar != std::wstring_view::npos && maskStar > maskDot) return true;
    const size_t nameDot = name.find_last_of(L'.');
    return nameDot != std::wstring_view::npos && name.size() - nameDot == mask.size() - maskDot;
}

bool WildcardMatches(std::wstring_view mask, std::wstring_view name) {
    if (mask.find_first_of(L"\\/:") != std::wstring_view::npos) return false;
    size_t m = 0, n = 0;
    size_t starMask = std::wstring_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == L'*') {
            starMask = ++m;
            starName = n;
        } else if (m < mask.size() &&
                   (mask[m] == L'?' || mask[m] == name[n] || FoldCase(mask[m]) == FoldCase(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::wstring_view::npos) {
            // Backs up to the last star and lets it swallow one more name character. For example,
            // "*.log" on "a.log" fails at 'a', restarts at n=1 and then matches.
            m = starMask;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && (mask[m] == L'*' || mask[m] == L'.'))
        ++m;
    return m == mask.size() && !mask.empty();
}

} // namespace nv
