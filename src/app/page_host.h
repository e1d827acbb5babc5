// What a tool page sees of the window that hosts it: the program instance, the main window and its status
// bar, the fonts, the page that is showing and how far the window is larger than its default size. The
// shell fills it in at start-up and keeps it current; tools read it, write status texts through it and give
// the shell their page's operations.
#pragma once
#include <windows.h>
#include <commctrl.h>

namespace nv {

enum Page {
    HomePage = 0,
    UninstallerPage,
    JunkFilesPage,
    RegistryPage,
    StartupPage,
    TweaksPage,
    NetworkPage,
    PrivacyPage,
    DuplicatesPage,
    PageCount
};

// What a tool gives the shell. Any operation may be missing (nullptr).
struct PageOps {
    void (*create)();                                // make every control, hidden, and fill them from the settings
    void (*command)(WORD id, WORD code);             // every WM_COMMAND while the page is current
    void (*showTab)(bool show);                      // show or hide the controls of the tab that is selected
    void (*status)();                                // status-bar texts of the current tab
    void (*layout)();                                // move the controls for Host().extraWidth / extraHeight
    LRESULT (*notify)(NMHDR *header);                // notifications of the page's own controls
    bool (*contextMenu)(HWND control, POINT screen); // right click over one of its controls; true when it showed a menu
    void (*entered)();                               // after the page is shown by a page switch
};

struct PageHost {
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
    HWND statusBar = nullptr;
    HFONT normalFont = nullptr;
    HFONT boldFont = nullptr;
    HFONT italicFont = nullptr;
    int versionClass = 0; // 0 on Windows XP, where menus carry a side banner
    int buttonLook = 256;
    int extraWidth = 0;  // how far the window is wider than its default size
    int extraHeight = 0; // and taller
    int currentPage = 0;
};

PageHost &Host();

// Writes a part of the main window's status bar (nothing before the status bar exists).
void SetStatusText(int part, const wchar_t *text);

// Moves and sizes a child of the main window (parent coordinates), leaving it alone where it already is.
void PlaceControl(HWND control, int x, int y, int width, int height);

// The program's bitmap resource, as a DIB section (the caller owns it; nullptr when missing).
HBITMAP LoadPicture(int bitmapId);

// The shell's help command, which ends every list's context menu with its picture.
constexpr UINT kHelpCommand = 30016;
// Context menus carry a side banner with their title word on Windows XP, like the menu bar's pop-ups.
void AddPopupBanner(HMENU popup, const wchar_t *title);
// Ends a list's context menu the shell's way (the help entry with its picture and the side banner), shows
// it at `screen` (at the pointer for a keyboard right click, which comes as -1, -1) and destroys it. The
// chosen command goes to the main window.
void TrackListMenu(HMENU menu, POINT screen, const wchar_t *banner);

} // namespace nv
