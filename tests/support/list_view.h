// Reading and driving a report list of the main window from a test.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <vector>

namespace nvtest {

// The texts of one column, in the order the list shows its rows.
inline std::vector<std::wstring> ListColumnTexts(HWND list, int column = 0) {
    std::vector<std::wstring> texts;
    for (int i = 0, n = ListView_GetItemCount(list); i < n; ++i) {
        wchar_t text[1024] = L"";
        ListView_GetItemText(list, i, column, text, 1024);
        texts.push_back(text);
    }
    return texts;
}

// Selects only the row at this place (none for -1).
inline void SelectOnlyRow(HWND list, int row) {
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    if (row >= 0) ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// A header click as the list sends it to the main window, which sorts the list by the column, each click
// flipping the direction shared by all lists.
inline void ClickListHeader(HWND window, HWND list, int column) {
    const int id = GetDlgCtrlID(list);
    NMLISTVIEW click{};
    click.hdr = {list, static_cast<UINT_PTR>(id), static_cast<UINT>(LVN_COLUMNCLICK)};
    click.iItem = -1;
    click.iSubItem = column;
    SendMessageW(window, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&click));
}

} // namespace nvtest
