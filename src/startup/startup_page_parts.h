// The parts of the Startup Control page: the page itself (tabs, the options tab) and the startup list tab.
#pragma once
#include "app/scan_state.h"
#include "startup/startup_entries.h"
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <vector>

namespace nv::startup {

enum Tab { ListTab = 0, AutostartTab, ProcessesTab, ServicesTab, OptionsTab };

constexpr wchar_t kLocationSection[] = L"SULOCATIONS";

HWND StartupControl(int id);
bool ShowingStartupTab(int tab);
// Whether location i is ticked in SULOCATIONS (a missing key counts as not ticked).
bool LocationTicked(int location);
// A new image list holding the fourteen location icons (image i = icon i of the locations), room for more.
HIMAGELIST MakeLocationImages(int grow);
// The language text of a location's name (the location column).
std::wstring LocationName(int location);

// The startup list tab.
void CreateStartupList();
void LayoutStartupList();
void RefreshStartupList();
void StartupCountStatus();
// The first time the page is shown: the list is read and its version columns filled on a worker.
void LoadStartupListOnce();
bool StartupListCommand(WORD id);
bool StartupListNotify(NMHDR *header);
bool StartupListContextMenu(HWND control, POINT screen);
ScanState &VersionColumnsState();

// The extended autostart tab: read on a worker the first time it is shown.
void CreateAutostartTab();
void LayoutAutostartTab();
std::vector<int> AutostartControls();
void LoadAutostartOnce();
void AutostartCountStatus();
bool AutostartCommand(WORD id);
bool AutostartNotify(NMHDR *header);
bool AutostartContextMenu(HWND control, POINT screen);
ScanState &AutostartState();
// The startup list's help button; the other tabs' help buttons are made the same way.
void CreateHelpButton(int id);

// The processes tab and the services tab: created with the ids of the controls they show, read on their
// first showing, and given the page's commands, notifications and context menus first.
void CreateProcessesTab(std::vector<int> &controls);
void LayoutProcessesTab();
void LoadProcessesOnce();
void RefreshProcesses();
void ProcessesStatus();
bool ProcessesCommand(WORD id);
bool ProcessesContextMenu(HWND control, POINT screen);
ScanState &ProcessesScanState();
void CreateServicesTab(std::vector<int> &controls);
void LayoutServicesTab();
void LoadServicesOnce();
void RefreshServices();
void ServicesStatus();
bool ServicesCommand(WORD id);
bool ServicesNotify(NMHDR *header);
bool ServicesContextMenu(HWND control, POINT screen);
ScanState &ServicesScanState();

// The entry dialog, adding (no entry) or editing the listed entry; the change is made when OK is pressed,
// and the dialog stays open when it cannot be made as asked. True when anything was changed.
bool RunEntryDialog(const StartupEntry *editing);
// Tells the user why a change was not made (nothing for Done, Unchanged and Missing).
void TellEntryChange(EntryChange change, LocationKind kind, const std::wstring &name);

} // namespace nv::startup
