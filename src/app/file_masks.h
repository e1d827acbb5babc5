// File masks decided on long names, and the read test the scans share: a listing with a wildcard also
// matches short (8.3) names, so "*.log" would select "setup.logfile"; these tests look at the long name only.
#pragma once
#include <string>
#include <string_view>

namespace nv {

bool CanOpenForRead(const std::wstring &path);
// The rule that filters what a wildcard listing returns (short names and longer extensions).
bool MaskMatches(std::wstring_view mask, std::wstring_view name);
// The platform's wildcard test on a long name: "*" any run, "?" one character, case ignored, and "."
// and "*" left over at the end of the mask match nothing. A mask holding "\", "/" or ":" names no file.
bool WildcardMatches(std::wstring_view mask, std::wstring_view name);
// What listing folder\mask and keeping the names that pass MaskMatches selects, decided on the name alone.
inline bool MaskSelects(std::wstring_view mask, std::wstring_view name) {
    return WildcardMatches(mask, name) && MaskMatches(mask, name);
}

} // namespace nv
