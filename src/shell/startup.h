// Start-up and the message loop.
#pragma once
#include "shell/version.h"
#include <windows.h>
#include <string>

namespace nv {

struct StartupOptions {
    std::wstring programFolder;     // empty: the executable's folder
    bool replaceRunningCopy = true; // tests that create the window in their own process turn this off
    bool runPasswordLock = true;
    VersionRecord (*versionSource)() = QueryWindowsVersion;
};

// Runs every start-up step up to the message loop. False when the program must end at once (another
// copy could not be removed, or the main window could not be made).
bool StartNorvane(HINSTANCE instance, int showCommand, const StartupOptions &options);
int RunMessageLoop();
// The whole program: start-up, message loop, exit code.
int NorvaneMain(HINSTANCE instance, int showCommand);

// Finds a running copy by its window class and makes it close (WM_CLOSE, then termination after five
// half-second waits). False when a window of the class is still there afterwards.
bool ReplaceRunningCopy(const wchar_t *className, int waits = 5, DWORD waitMs = 500);

// Window placement at start-up: the size and position stored in the settings file, kept on the screen.
RECT StartupWindowRect(SIZE defaultSize, const RECT &workArea, int screenWidth);

void ApplyTransparency(HWND window, int opacityPercent);

} // namespace nv
