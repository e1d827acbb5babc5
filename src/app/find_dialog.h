// Find in list: the dialog the installed-software lists open to tick the rows that hold a text.
#pragma once
#include <windows.h>

namespace nv {

// Find in list (template IDD_SEARCH) for a list view with check boxes: ticks the rows whose column 0 or
// column 1 holds the text, unticks the others and tells the number of matches (a row that matches in both
// columns counts twice). The Registry Cleaner page opens it for its software list (10180) and its
// uninstall-entries list (10185).
void ShowSearchDialog(HWND owner, HWND list);

} // namespace nv
