// What the tool pages share: a tab control under the main window whose tabs each show their own controls,
// sized per tab for the window's extra size, with the status texts of the tab that is shown.
#pragma once
#include <windows.h>
#include "app/page_host.h"
#include <commctrl.h>
#include <initializer_list>
#include <vector>

namespace nv {

// A text shown by a page: a language text SECTION/key, or a fixed text when the section is missing.
struct PageText {
    const wchar_t *section = nullptr;
    int key = 0;
    const wchar_t *fixed = nullptr;
};

constexpr PageText Lang(const wchar_t *section, int key) {
    return {section, key, nullptr};
}
constexpr PageText Fixed(const wchar_t *text) {
    return {nullptr, 0, text};
}
// A status part that the tool writes itself from its own data (a count, the last scan text).
constexpr PageText kToolText{};
constexpr PageText kEmptyText{nullptr, 0, L""};

// A tab's size: the width always grows with the window's extra width; the height grows with the extra
// height only for tabs that reach down to the status bar.
struct TabSize {
    int width = 0;
    int height = 0;
    bool growsDown = false;
};

struct TabInfo {
    PageText caption;
    TabSize size;
    PageText status0 = kToolText; // status-bar part 0 while the tab is shown
    PageText status1 = kToolText; // and part 1
    std::vector<int> controls;    // ids of the controls shown and hidden with the tab
};

struct TabPage {
    int controlId = 0;
    POINT origin{108, 8};
    std::vector<TabInfo> tabs;
    int shownTab = 0; // the tab whose controls were shown last
};

// Creates the page's tab control, hidden, as a child of the main window with one tab per entry of its list.
HWND CreateTabPage(TabPage &page);
HWND TabControlOf(const TabPage &page);
// Hides the controls of the tab shown before, takes the tab control's selection as the shown tab, sizes
// the tab control for it and shows or hides the tab control with that tab's controls.
void ShowTabPage(TabPage &page, bool show);
// Sizes the tab control for the shown tab and the current extra size of the window.
void LayoutTabPage(const TabPage &page);
// Writes the fixed status texts of the shown tab; parts the tool writes itself are left as they are.
void WriteTabStatus(const TabPage &page);
// True when the notification is a selection change of this page's tab control.
bool IsTabChange(const TabPage &page, const NMHDR *header);

// Shows or hides the main window's controls with these ids; ids without a control are passed over.
void ShowControls(const std::vector<int> &ids, bool show);
void ShowControls(std::initializer_list<int> ids, bool show);
void WritePageText(int part, const PageText &text);

// The page operations of a page made of one tab control; a tool takes those it needs and writes the rest.
// A page whose status shows more than its tabs' texts gives its own status operation.
template <TabPage &page, void (*pageStatus)() = nullptr> struct TabPageOps {
    static void create() { CreateTabPage(page); }
    static void status() {
        if constexpr (pageStatus != nullptr)
            pageStatus();
        else
            WriteTabStatus(page);
    }
    static void showTab(bool show) {
        ShowTabPage(page, show);
        if (show) status();
    }
    static void layout() { LayoutTabPage(page); }
    static LRESULT notify(NMHDR *header) {
        if (IsTabChange(page, header)) showTab(true);
        return 0;
    }
    static PageOps with(void (*command)(WORD, WORD)) { return {create, command, showTab, status, layout, notify}; }
};

} // namespace nv
