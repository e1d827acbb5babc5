// The pages of the main window: the home page (0) and the eight tool pages (1..8), the interface every
// tool gives the shell, and switching between them.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <string>

namespace nv {

enum Page { HomePage = 0, UninstallerPage, JunkFilesPage, RegistryPage, StartupPage, TweaksPage, NetworkPage,
            PrivacyPage, DuplicatesPage, PageCount };

// What a tool gives the shell. Any operation may be missing (nullptr).
struct PageOps {
    void (*create)();                        // make every control, hidden, and fill them from the settings
    void (*command)(WORD id, WORD code);     // every WM_COMMAND while the page is current
    void (*showTab)(bool show);              // show or hide the controls of the tab that is selected
    void (*status)();                        // status-bar texts of the current tab
    void (*layout)();                        // move the controls for App().extraWidth / extraHeight
    LRESULT (*notify)(NMHDR *header);        // notifications of the page's own controls
    bool (*contextMenu)(HWND control, POINT screen); // right click over one of its controls; true when it showed a menu
    void (*entered)();                       // after the page is shown by a page switch
};

const PageOps &PageOf(int page);
// Installs a tool's page (tools call this from their registration; tests may install their own).
void SetPageOps(int page, const PageOps &ops);

// Shows a page: the shell's page switch of the tool bar, menu and keyboard.
void PageSwitch(int page);
void ShowPage(bool show);
// Gives a tool-bar (or any ButtonExClass) button the mouse clicks of a real click at (10, 10).
void SimulateClick(int controlId);

// The home page (made by the shell itself).
void CreateHomePage();
void ShowHomePage(bool show);
void SetHomeTexts(const std::wstring &title, const std::wstring &text);
void CreateHomeButtons();
// Gives a ButtonExClass button the icon resource at that size, releasing the icon it had.
void SetButtonIcon(HWND button, int iconId, int size);
// The program's bitmap resource, as a DIB section (the caller owns it; nullptr when missing).
HBITMAP LoadPicture(int bitmapId);
HWND HomeShortcut(int slot);
// Where a control of the home page (by id) or a shortcut button (by slot) belongs for the window's size.
RECT HomeControlRect(int id);
RECT HomeShortcutRect(int slot, int extraWidth, int extraHeight);
void LayoutHomePage();
void LayoutHomeShortcuts(int extraWidth, int extraHeight);
// The tool bar at the left edge: eight latching buttons and the hidden home button.
void CreateToolBar();
void LayoutToolBar();
// Lays out the shown page for the window's size, and the hidden pages when a resize ends.
void LayoutCurrentPage();
void LayoutHiddenPages();
// Moves and sizes a child of the main window (parent coordinates), leaving it alone where it already is.
void PlaceControl(HWND control, int x, int y, int width, int height);

} // namespace nv
