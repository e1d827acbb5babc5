/*
 * Helpers for the privacy tabs: a progress bar shown for as long as its object lives, a report
 * list filled from rows of cell texts, names joined into lines, and a warning box built from
 * language texts.
 */
#include "privacy/tab_parts.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/settings.h"

namespace nv::privacy {

// The bar runs from zero to `steps` in steps of one and shows without taking activation;
// UpdateWindow paints it at once, while the calling thread is still busy.
StatusProgress::StatusProgress(int barId, size_t steps) : bar_(MainControl(barId)) {
    SendMessageW(bar_, PBM_SETRANGE32, 0, static_cast<LPARAM>(steps));
    SendMessageW(bar_, PBM_SETSTEP, 1, 0);
    SendMessageW(bar_, PBM_SETPOS, 0, 0);
    ShowWindow(bar_, SW_SHOWNA);
    UpdateWindow(bar_);
}

// The bar hides on any path out of the owning scope.
StatusProgress::~StatusProgress() {
    ShowWindow(bar_, SW_HIDE);
}

void StatusProgress::Step() {
    SendMessageW(bar_, PBM_STEPIT, 0, 0);
    UpdateWindow(bar_);
}

void FillKeyedList(HWND list, const std::vector<std::vector<std::wstring>> &cells) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    for (size_t row = 0; row < cells.size(); ++row) {
        // A row with no cells is skipped, yet each item's key stays its index in `cells`.
        if (cells[row].empty()) continue;
        LVITEMW item{LVIF_TEXT};
        item.pszText = const_cast<wchar_t *>(cells[row][0].c_str());
        const int at = AppendKeyedItem(list, item, static_cast<LPARAM>(row));
        // Columns from 1 on are set only when the append gave a valid index.
        for (size_t column = 1; at >= 0 && column < cells[row].size(); ++column)
            ListView_SetItemText(list, at, static_cast<int>(column), const_cast<wchar_t *>(cells[row][column].c_str()));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

std::wstring NameLines(const std::vector<std::wstring> &names) {
    std::wstring lines;
    for (const std::wstring &name : names)
        lines += (lines.empty() ? L"" : L"\n") + name;
    return lines;
}

void Warn(int textKey, int captionKey) {
    Ask(Host().mainWindow, LanguageText(L"PRVCY", textKey), LanguageText(L"PRVCY", captionKey), MB_OK | MB_ICONWARNING);
}

} // namespace nv::privacy
