// The pages of the main window: the home page (0) and the eight tool pages (1..8), the operations the
// tools give, and switching between them.
#pragma once
#include <windows.h>
#include "app/page_host.h"
#include <commctrl.h>
#include <string>

namespace nv {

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

} // namespace nv
