#include "app/pages.h"
#include "app/app_state.h"
#include "app/main_window.h"
#include "app/menu.h"
#include "app/settings.h"
#include "app/system_monitor.h"

namespace nv {

namespace {

PageOps g_pages[PageCount] = {};

// The window title of each page (0: the program's title), MAINPAGE keys.
constexpr int kTitleKeys[PageCount] = {0, 106, 107, 108, 109, 110, 111, 112, 199};

// Progress bars of the pages, all placed over status-bar part 0.
constexpr int kProgressBars[] = {10151, 10158, 10695, 10696, 10697, 10698, 10699, 10608, 10609, 10611};

void LayoutPage(int page) {
    if (page == HomePage)
        LayoutHomePage();
    else if (const PageOps &ops = PageOf(page); ops.layout)
        ops.layout();
}

// The tool pages are made after the window first shows: their bars are placed again once they exist.
void PlaceProgressBars() {
    const AppState &app = App();
    RECT client, part{};
    GetClientRect(app.mainWindow, &client);
    SendMessageW(app.statusBar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    const int partHeight = part.bottom - part.top;
    for (int id : kProgressBars)
        if (HWND bar = GetDlgItem(app.mainWindow, id))
            SetWindowPos(bar, HWND_TOP, 2, client.bottom - partHeight + 2, 306, partHeight - 4, SWP_NOACTIVATE);
}

} // namespace

void LayoutCurrentPage() {
    AppState &app = App();
    RECT window;
    GetWindowRect(app.mainWindow, &window);
    if (app.defaultWindowSize.cx > 0) {
        app.extraWidth = (window.right - window.left) - app.defaultWindowSize.cx;
        app.extraHeight = (window.bottom - window.top) - app.defaultWindowSize.cy;
    }
    PlaceProgressBars();
    LayoutToolBar();
    SetStatusParts();
    LayoutPage(app.currentPage);
}

void LayoutHiddenPages() {
    PlaceProgressBars();
    for (int page = HomePage; page < PageCount; ++page)
        if (page != App().currentPage) LayoutPage(page);
}

void PlaceControl(HWND control, int x, int y, int width, int height) {
    if (!control) return;
    // Layouts run again for sizes that moved nothing; every move costs the control several messages and,
    // under Wine, trips to the window server.
    RECT now;
    if (GetWindowRect(control, &now)) {
        // (The mapping's result is the offset it added, which may be zero: it tells nothing.)
        MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT *>(&now), 2);
        if (now.left == x && now.top == y && now.right - now.left == width && now.bottom - now.top == height) return;
    }
    // A control nobody can see (hidden, or on a window not shown yet) needs no repainting where it was or is.
    const UINT redraw = IsWindowVisible(control) ? 0 : SWP_NOREDRAW;
    SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | redraw);
}

const PageOps &PageOf(int page) {
    static const PageOps none{};
    return page >= 0 && page < PageCount ? g_pages[page] : none;
}

void SetPageOps(int page, const PageOps &ops) {
    if (page > HomePage && page < PageCount) g_pages[page] = ops;
}

void ShowPage(bool show) {
    const PageOps &ops = PageOf(App().currentPage);
    if (App().currentPage == HomePage) {
        ShowHomePage(show);
        return;
    }
    if (ops.showTab) ops.showTab(show);
}

void SimulateClick(int controlId) {
    HWND button = GetDlgItem(App().mainWindow, controlId);
    if (!button) return;
    const LPARAM point = MAKELPARAM(10, 10);
    SendMessageW(button, WM_LBUTTONUP, 0, point);
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(button, WM_LBUTTONUP, 0, point);
}

void PageSwitch(int page) {
    AppState &app = App();
    if (page < HomePage || page >= PageCount) return;
    if (page == HomePage) {
        if (app.currentPage == HomePage) return;
        SetStatusText(0, ReadLanguageText(L"MAINPAGE", 105));
        SetStatusText(2, ReadLanguageText(L"MENUTEXT", 8));
        SetHomeTexts(LanguageText(L"MAINPAGE", 14), LanguageText(L"MAINPAGE", 15));
        if (HWND meter = GetDlgItem(app.mainWindow, 20290)) SetButtonIcon(meter, 20290, 48);
        ShowPage(false);
        SimulateClick(20090);
        app.currentPage = HomePage;
        LayoutCurrentPage();
        ShowPage(true);
        StartSystemStatus();
        return;
    }
    const PageOps &ops = PageOf(page);
    SetWindowTextW(app.mainWindow, ReadLanguageText(L"MAINPAGE", kTitleKeys[page]));
    SetStatusText(2,
                  page == DuplicatesPage ? ReadLanguageText(L"MENUTEXT", 54) : ReadLanguageText(L"MENUTEXT", 8 + page));
    // The page shown before leaves nothing behind: the new page writes the parts it has texts for.
    SetStatusText(0, L"");
    SetStatusText(1, L"");
    if (ops.status) ops.status();
    ShowPage(false);
    app.currentPage = page;
    ShowPage(true);
    if (ops.entered) ops.entered();
}

} // namespace nv
