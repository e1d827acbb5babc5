/*
 * Fills a check-box list view from a plain rule section and removes its selected rows from that
 * section. LoadPlainRuleList stores each row's index in its lParam. RemoveSelectedRuleRows reads
 * those indexes back from the selection and drops the stored values with the same numbers. Both
 * sides therefore rely on the list showing the section as it is stored.
 */
#include "app/rule_list_view.h"
#include "app/list_rows.h"
#include "app/page_host.h"
#include "app/ask.h"
#include "app/rule_list.h"
#include "app/settings.h"
#include <commctrl.h>
#include <set>
#include <string>
#include <vector>

namespace nv {

void LoadPlainRuleList(HWND list, const wchar_t *section) {
    if (!list) return;
    // Redraw stays off while the list is emptied and refilled and is turned back on at the end.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    const std::vector<RuleRow> rows = ReadPlainRuleSection(section);
    ListView_SetItemCount(list, static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        // The item needs a writable text pointer, so the row's text is copied.
        std::wstring text = rows[i].text;
        LVITEMW item{LVIF_TEXT};
        item.pszText = text.data();
        const int at = AppendKeyedItem(list, item, static_cast<LPARAM>(i));
        // A failed append returns a negative index, and no tick is set for it.
        if (at >= 0) ListView_SetCheckState(list, at, rows[i].ticked);
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

bool RemoveSelectedRuleRows(HWND list, const wchar_t *section) {
    const HWND owner = Host().mainWindow;
    if (!list || ListView_GetSelectedCount(list) == 0) {
        Ask(owner, LanguageText(L"CLEANUN", 7), LanguageText(L"CLEANUN", 8), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (Ask(owner, LanguageText(L"CLEANUN", 9), LanguageText(L"CLEANUN", 10), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    std::set<size_t> selected;
    for (LPARAM key : PickedKeys(list, RowPick::Selected))
        selected.insert(static_cast<size_t>(key));
    // The stored values, not the cells, are kept: a row's text passes through unchanged.
    std::vector<std::wstring> values = NumberedValues(section);
    std::vector<std::wstring> kept;
    for (size_t i = 0; i < values.size(); ++i)
        if (!selected.count(i)) kept.push_back(std::move(values[i]));
    WriteSettingSection(section, SectionBlock(kept));
    return true;
}

} // namespace nv
