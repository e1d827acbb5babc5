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
};

AppState &App();

constexpr int kDefaultClientWidth = 943;
constexpr int kDefaultClientHeight = 587;
constexpr UINT kTimerUptime = 1;

} // namespace nv
