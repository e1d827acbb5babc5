/*
 * Builds and drives a tool page's tab control. CreateTabPage makes the control with one captioned
 * tab per TabInfo and sizes it. ShowTabPage swaps in the controls of the newly selected tab, and
 * LayoutTabPage resizes the control for the window's extra size. The control is looked up again by
 * its id under the main window on every call, so every function here except CreateTabPage returns
 * at once until the control exists. page.shownTab records whose controls were shown last, and
 * ShownTab falls back to tab 0 when that index is out of range.
 */
#include "app/tab_page.h"
#include "app/page_host.h"
#include "app/settings.h"
#include <string>

namespace nv {

namespace {

// Gives a copy of the language text when a section is set, else the fixed text, else an empty
// string (kToolText gives empty).
std::wstring TextOf(const PageText &text) {
    if (text.section) return LanguageText(text.section, text.key);
    return text.fixed ? text.fixed : L"";
}

int ShownTab(const TabPage &page) {
    return page.shownTab >= 0 && page.shownTab < static_cast<int>(page.tabs.size()) ? page.shownTab : 0;
}

} // namespace

HWND CreateTabPage(TabPage &page) {
    const PageHost &app = Host();
    // A page without tabs gets a zero size. WS_VISIBLE is left out, so the control stays hidden
    // until ShowTabPage shows it.
    const TabSize size = page.tabs.empty() ? TabSize{} : page.tabs.front().size;
    HWND tab = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP, page.origin.x,
                               page.origin.y, size.width, size.height, app.mainWindow,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(page.controlId)), app.instance, nullptr);
    if (!tab) return nullptr;
    SendMessageW(tab, WM_SETFONT, reinterpret_cast<WPARAM>(app.normalFont), FALSE);
    for (size_t i = 0; i < page.tabs.size(); ++i) {
        std::wstring caption = TextOf(page.tabs[i].caption);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        TabCtrl_InsertItem(tab, static_cast<int>(i), &item);
    }
    // Selection and shownTab both start at 0, so the first ShowTabPage hides tab 0's controls and
    // then reads the real selection.
    TabCtrl_SetCurSel(tab, 0);
    page.shownTab = 0;
    LayoutTabPage(page);
    return tab;
}

HWND TabControlOf(const TabPage &page) {
    return GetDlgItem(Host().mainWindow, page.controlId);
}

void ShowTabPage(TabPage &page, bool show) {
    HWND tab = TabControlOf(page);
    if (!tab || page.tabs.empty()) return;
    // Hides the old tab's controls before shownTab is replaced; in the other order the old tab's
    // controls would stay visible under the new ones.
    ShowControls(page.tabs[ShownTab(page)].controls, false);
    const int selected = TabCtrl_GetCurSel(tab);
    // TabCtrl_GetCurSel gives -1 when nothing is selected; that and any index past the list fall
    // back to tab 0.
    page.shownTab = selected >= 0 && selected < static_cast<int>(page.tabs.size()) ? selected : 0;
    LayoutTabPage(page);
    // The tabs' controls lie on the tab control, and controls made later go below it: keep it under them.
    if (show) SetWindowPos(tab, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(tab, show ? SW_SHOW : SW_HIDE);
    ShowControls(page.tabs[page.shownTab].controls, show);
}

void LayoutTabPage(const TabPage &page) {
    HWND tab = TabControlOf(page);
    if (!tab || page.tabs.empty()) return;
    const TabSize &size = page.tabs[ShownTab(page)].size;
    const PageHost &app = Host();
    // For example, a tab of 400x300 with extra size 50x40 becomes 450x340 when growsDown is set,
    // and 450x300 when it is not.
    PlaceControl(tab, page.origin.x, page.origin.y, size.width + app.extraWidth,
                 size.height + (size.growsDown ? app.extraHeight : 0));
}

void WritePageText(int part, const PageText &text) {
    // kToolText (both pointers null) leaves the part as the tool wrote it, while kEmptyText (fixed
    // "") clears it.
    if (!text.section && !text.fixed) return;
    SetStatusText(part, TextOf(text).c_str());
}

void WriteTabStatus(const TabPage &page) {
    if (page.tabs.empty()) return;
    const TabInfo &tab = page.tabs[ShownTab(page)];
    WritePageText(0, tab.status0);
    WritePageText(1, tab.status1);
}

bool IsTabChange(const TabPage &page, const NMHDR *header) {
    // TCN_SELCHANGE is a negative constant, so it is cast to match the unsigned code.
    return header && header->code == static_cast<UINT>(TCN_SELCHANGE) &&
           header->idFrom == static_cast<UINT_PTR>(page.controlId);
}

void ShowControls(const std::vector<int> &ids, bool show) {
    for (int id : ids) {
        if (HWND control = GetDlgItem(Host().mainWindow, id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
    }
}

void ShowControls(std::initializer_list<int> ids, bool show) {
    ShowControls(std::vector<int>(ids), show);
}

} // namespace nv
