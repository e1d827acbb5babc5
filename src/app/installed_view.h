// The installed-software list (10185) with its buttons and progress bar: one view that the Uninstaller page
// shows as its uninstall entries tab and the Registry Cleaner page as its own. The page that shows it passes
// its commands, notifications and context menus here.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <vector>

namespace nv::uninst {

// Creates the view's controls, hidden, the first time; every call adds their ids to the tab's controls.
void CreateInstalledView(std::vector<int> &tabControls);
void LayoutInstalledView();
// A page tells when its tab with the view is shown (or hidden); the first showing in a run fills the list.
void InstalledViewShown(int page, bool shown);
// Status part 1 while the view is shown.
void InstalledViewStatus();
bool InstalledViewCommand(WORD id, WORD code);
bool InstalledViewNotify(NMHDR *header, LRESULT &result);
bool InstalledViewContextMenu(HWND control, POINT screen);

// Fills the list again when it was filled before (the registry was restored, say). A fill asked for while
// one runs follows it; it never runs beside it.
void RefreshInstalledList();

// For tests: whether a fill runs, and how many fills have ended in this run.
bool InstalledViewBusy();
int InstalledFillsEnded();

} // namespace nv::uninst
