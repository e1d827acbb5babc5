// State set up once at start-up and read by the rest of the shell.
#pragma once
#include <windows.h>
#include <atomic>

namespace nv {

struct AppState {
    HINSTANCE instance = nullptr;
    wchar_t title[101] = L"";
    wchar_t className[101] = L"";
    HWND mainWindow = nullptr;
    HWND statusBar = nullptr;
    HWND splashWindow = nullptr;
    int versionClass = 0;
    int buttonLook = 256;
    HFONT normalFont = nullptr;
    HFONT boldFont = nullptr;
    HFONT italicFont = nullptr;
    SIZE defaultWindowSize{0, 0}; // the default client size plus the frame; known once the window exists
    BOOL savedScreenSaverState = FALSE;
    bool magnet = false;
    int extraWidth = 0;  // how far the window is wider than its default size
    int extraHeight = 0; // and taller
    int currentPage = 0;
    bool homeTextsShown = true;  // the home page shows its own two texts, not a tool's description
    bool laidOutMaximised = false; // the hidden pages were laid out for the maximised window
    bool trayIconShown = false;  // minimising hides the window only when the tray icon can bring it back
};

AppState &App();

constexpr int kDefaultClientWidth = 943;
constexpr int kDefaultClientHeight = 587;
constexpr UINT kTimerUptime = 1;
constexpr UINT kTrayMessage = 1041; // the tray icon's callback message

} // namespace nv
