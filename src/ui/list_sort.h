// The column sort shared by every list view: size texts by size, digit texts by magnitude, other texts
// alphabetically without regard to case.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace nv {

inline constexpr size_t kSortKeyWidth = 200; // digit texts are right-aligned in a field of this many zeros
inline constexpr int kSortTextChars = 1024;  // the most of an item's text that takes part in a comparison

// The text a comparison works on: texts that start with a digit lose their size unit (a tenth of a KB,
// MB or GB counts as 1000, 1000000, 1000000000) and are right-aligned in a field of zeros; other texts
// stay as they are.
std::wstring SortKey(const std::wstring &text);
// Negative, zero or positive as a sorts before, with or after b.
int CompareSortTexts(const std::wstring &a, const std::wstring &b);

// A column header click: sorts the list by the column in the direction of the flag shared by all lists
// (ascending at first), then flips the flag.
void SortListByColumn(HWND list, int column);
// Sorts ascending and leaves the shared direction alone (tools that order a list themselves).
void SortListAscending(HWND list, int column);
// For lists that sort their own rows (virtual lists): the direction of this column click, flipping the one
// flag that all column clicks share.
bool TakeSortDirectionDescending();
// The order in which a virtual list's rows show when sorted by the given texts (one per row, in the rows'
// present order): row indexes, equal texts keeping their order.
std::vector<size_t> SortedRowOrder(const std::vector<std::wstring> &texts, bool descending);

} // namespace nv
