// A check-box list view that mirrors a numbered rule section of the settings file (row i is key "i"): its
// filling and the removal of its selected rows, as the registry exclusion lists and the install monitor's
// lists do them.
#pragma once
#include <windows.h>

namespace nv {

// Empties the list and appends one row per stored value (flag character and the rest as the text), ticked
// when the flag is '1'; each row carries its key's number in its lParam, so a sorted list still finds its
// value. The caller ignores the tick notifications this sends.
void LoadPlainRuleList(HWND list, const wchar_t *section);

// Removes the selected rows: without a selection the warning CLEANUN/7; otherwise the question CLEANUN/9,
// and on yes the section is rewritten from "0" without them, each remaining value kept as stored. True when
// the section was rewritten (the caller reloads the list).
bool RemoveSelectedRuleRows(HWND list, const wchar_t *section);

} // namespace nv
