// What the shell shows about the running system: the notification-area (tray) icon and its menu, the
// uptime text of the status bar, the home page's status meter animated by the system-status thread, and
// the status dialog.
#pragma once
#include <windows.h>
#include <string>

namespace nv {

// Once the main window is on the screen: the tray icon, and the worker that collects the system list's
// facts. Workers of the monitor started from here on stop when the program ends.
void BeginSystemMonitor();

// ---- tray icon ----
// Adds the icon when OPTIONS/SystemTray (default 1) is set, removes it otherwise. MainShell().trayIconShown says
// whether an icon exists: minimising hides the window only then.
void UpdateTrayIcon();
void RemoveTrayIcon();
// The tray icon's menu and what its commands do.
constexpr UINT kTrayOpen = 1, kTrayExit = 2;
HMENU BuildTrayMenu();
void RunTrayCommand(UINT command);
void RestoreFromTray();

// ---- uptime ----
// The uptime text: the format (MAINPAGE/126) filled with hours, minutes and seconds of the 64-bit tick
// count, so that it goes on counting past 49.7 days.
std::wstring UptimeText(ULONGLONG ticks, const std::wstring &format);
// Tests replace the tick count; nullptr restores GetTickCount64.
using TickSource = ULONGLONG (*)();
void SetTickSource(TickSource source);
ULONGLONG CurrentTicks();

// ---- status meter ----
// Starts the system-status thread, which grades the system and animates the meter (20290). While one runs,
// a request makes it run once more afterwards instead of starting a second one.
void StartSystemStatus();
bool SystemStatusRunning();
// The icon the meter was last given (0 before the first).
int CurrentMeterIcon();

// The status dialog (IDD_STATUS, command 20290), owned by `owner`.
void ShowStatusDialog(HWND owner);
// Its last-run line: MAINPAGE/175 and the local time of LastRun, or MAINPAGE/176 when the program's key
// could not be opened.
std::wstring LastRunText(bool keyOpened, DWORD lastRunSeconds);

// The messages of the system monitor to the main window (the workers' and the tray's); true when handled.
bool HandleMonitorMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);

} // namespace nv
