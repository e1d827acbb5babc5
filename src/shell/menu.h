// The main menu bar: built once at start-up; only the option check marks change afterwards.
#pragma once
#include "app/page_host.h"
#include <windows.h>

namespace nv {

struct OptionItem {
    UINT command;
    const wchar_t *key; // OPTIONS/<key>
};
// The option items of the options menu and their settings keys.
extern const OptionItem kOptionItems[8];

// Builds the menu for the running Windows family and attaches it to the main window.
HMENU BuildMainMenu(HWND window, int versionClass);
HMENU MainMenu();

// The status-bar help text of a highlighted menu item: MENUTEXT/(id - 30000).
void ShowMenuHelp(UINT itemId, UINT flags, HMENU menu);
// The help text of the page that is shown (MENUTEXT/8 at home, 9..15 for pages 1..7, MAINPAGE/196 on 8).
void ShowPageHelpText();

} // namespace nv
