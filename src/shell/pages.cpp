/*
 * Keeps one table of page operations and drives the main window's pages through it. The home page
 * (0) is handled by the shell's own home functions, and tools install their callbacks for pages
 * 1..8 with SetPageOps. Every callback is optional and checked for null before it is called.
 * PageSwitch writes the title and status texts first, then hides the shown page, changes
 * Host().currentPage and shows the new one. ShowPage acts on whatever page is current, so that
 * order matters. Layout first measures how far the window has grown past its default size, then
 * places the progress bars, tool bar, status parts and page.
 */
#include "shell/pages.h"
#include "app/page_controls.h"
#include "shell/shell_state.h"
#include "shell/main_window.h"
#include "shell/menu.h"
#include "app/settings.h"
#include "shell/system_monitor.h"

namespace nv {

namespace {

// Starts zeroed, so each callback is null until a tool installs its page; slot 0 is never written
// because SetPageOps refuses the home page.
PageOps g_pages[PageCount] = {};

// The window title of each page (0: the program's title), MAINPAGE keys.
constexpr int kTitleKeys[PageCount] = {0, 106, 107, 108, 109, 110, 111, 112, 199};

// Progress bars of the pages, all placed over status-bar part 0.
constexpr int kProgressBars[] = {10151, 10158, 10695, 10696, 10697, 10698, 10699, 10608, 10609, 10611};

// The home page has its own layout; a tool page without a layout callback is left where it is.
void LayoutPage(int page) {
    if (page == HomePage)
        LayoutHomePage();
    else if (const PageOps &ops = PageOf(page); ops.layout)
        ops.layout();
}

// The tool pages are made after the window first shows: their bars are placed again once they exist.
void PlaceProgressBars() {
    const ShellState &app = MainShell();
    RECT client, part{};
    GetClientRect(Host().mainWindow, &client);
    SendMessageW(Host().statusBar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    const int partHeight = part.bottom - part.top;
    // GetDlgItem gives null for bars whose page is not made yet, and those are skipped. With a
    // client bottom of 587 and a part height of 22, a bar goes at y 567 with height 18.
    for (int id : kProgressBars)
        if (HWND bar = GetDlgItem(Host().mainWindow, id))
            SetWindowPos(bar, HWND_TOP, 2, client.bottom - partHeight + 2, 306, partHeight - 4, SWP_NOACTIVATE);
}

} // namespace

void LayoutCurrentPage() {
    ShellState &app = MainShell();
    RECT window;
    GetWindowRect(Host().mainWindow, &window);
    // The default size is zero until start-up measures it; until then the extra sizes keep their
    // old values. For example, a 1000-wide window with a default of 959 gives extraWidth 41.
    if (app.defaultWindowSize.cx > 0) {
        Host().extraWidth = (window.right - window.left) - app.defaultWindowSize.cx;
        Host().extraHeight = (window.bottom - window.top) - app.defaultWindowSize.cy;
    }
    PlaceProgressBars();
    LayoutToolBar();
    SetStatusParts();
    LayoutPage(Host().currentPage);
}

void LayoutHiddenPages() {
    PlaceProgressBars();
    // Runs from the home page up and skips only the shown page, so home is laid out too when a
    // tool page is current.
    for (int page = HomePage; page < PageCount; ++page)
        if (page != Host().currentPage) LayoutPage(page);
}

const PageOps &PageOf(int page) {
    static const PageOps none{};
    // Out-of-range pages get a static empty set, so callers only need to check each callback for
    // null.
    return page >= 0 && page < PageCount ? g_pages[page] : none;
}

void SetPageOps(int page, const PageOps &ops) {
    // Only tool pages can be installed; the home page and out-of-range numbers are ignored.
    if (page > HomePage && page < PageCount) g_pages[page] = ops;
}

void ShowPage(bool show) {
    const PageOps &ops = PageOf(Host().currentPage);
    if (Host().currentPage == HomePage) {
        ShowHomePage(show);
        return;
    }
    if (ops.showTab) ops.showTab(show);
}

void SimulateClick(int controlId) {
    HWND button = GetDlgItem(Host().mainWindow, controlId);
    if (!button) return;
    const LPARAM point = MAKELPARAM(10, 10);
    SendMessageW(button, WM_LBUTTONUP, 0, point);
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(button, WM_LBUTTONUP, 0, point);
}

void PageSwitch(int page) {
    ShellState &app = MainShell();
    if (page < HomePage || page >= PageCount) return;
    if (page == HomePage) {
        // Picking home again does nothing, while a tool page picked again goes through the whole
        // hide-and-show.
        if (Host().currentPage == HomePage) return;
        SetStatusText(0, ReadLanguageText(L"MAINPAGE", 105));
        SetStatusText(2, ReadLanguageText(L"MENUTEXT", 8));
        SetHomeTexts(LanguageText(L"MAINPAGE", 14), LanguageText(L"MAINPAGE", 15));
        if (HWND meter = GetDlgItem(Host().mainWindow, 20290)) SetButtonIcon(meter, 20290, 48);
        ShowPage(false);
        SimulateClick(20090);
        Host().currentPage = HomePage;
        // currentPage is already home here, so LayoutPage lays out the home page.
        LayoutCurrentPage();
        ShowPage(true);
        StartSystemStatus();
        return;
    }
    const PageOps &ops = PageOf(page);
    SetWindowTextW(Host().mainWindow, ReadLanguageText(L"MAINPAGE", kTitleKeys[page]));
    SetStatusText(2,
                  page == DuplicatesPage ? ReadLanguageText(L"MENUTEXT", 54) : ReadLanguageText(L"MENUTEXT", 8 + page));
    // The page shown before leaves nothing behind: the new page writes the parts it has texts for.
    SetStatusText(0, L"");
    SetStatusText(1, L"");
    if (ops.status) ops.status();
    ShowPage(false);
    Host().currentPage = page;
    ShowPage(true);
    if (ops.entered) ops.entered();
}

} // namespace nv
