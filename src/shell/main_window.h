// The main window: its class, status bar, timer and the shutdown path.
#pragma once
#include "app/page_host.h"
#include <windows.h>

namespace nv {

void RegisterMainWindowClass(HINSTANCE instance, const wchar_t *className);
void CreateStatusBar();
void StartUptimeTimer();
void ApplyOnTop();
void ApplyNoSaver();
// Status-bar part ends; part 1 grows with the window.
void SetStatusParts();
// Renews status part 1 with the time Windows has been running.
void UpdateUptimeText();
// Saves the geometry and the last-run time, restores what the program changed and posts the quit message.
void RunShutdown(HWND window);

// Window snapping while the window is dragged: a rectangle moving towards a work-area edge and within 20
// pixels of it is pulled to (and slightly past) that edge. previous is the rectangle of the last move.
RECT MagnetSnap(const RECT &proposed, const RECT &previous, const RECT &workArea, int cxDrag, int cyDrag);

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace nv
