// State of the shell set up once at start-up and read by the rest of the shell.
#pragma once
#include "app/page_host.h"
#include <windows.h>
#include <atomic>

namespace nv {

struct ShellState {
    wchar_t title[101] = L"";
    wchar_t className[101] = L"";
    HWND splashWindow = nullptr;
    SIZE defaultWindowSize{0, 0}; // the default client size plus the frame; known once the window exists
    BOOL savedScreenSaverState = FALSE;
    bool magnet = false;
    bool homeTextsShown = true;    // the home page shows its own two texts, not a tool's description
    bool laidOutMaximised = false; // the hidden pages were laid out for the maximised window
    bool trayIconShown = false;    // minimising hides the window only when the tray icon can bring it back
};

ShellState &MainShell();

constexpr int kDefaultClientWidth = 943;
constexpr int kDefaultClientHeight = 587;
constexpr UINT kTimerUptime = 1;
constexpr UINT kTrayMessage = 1041; // the tray icon's callback message

} // namespace nv
