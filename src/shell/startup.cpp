#include "shell/startup.h"
#include "shell/update_check.h"
#include "shell/startup_trace.h"
#include "app/workers.h"
#include "shell/shell_state.h"
#include "app/helpers.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/menu.h"
#include "shell/pages.h"
#include "app/paths.h"
#include "shell/tool_pages.h"
#include "ui/button_ex.h"
#include "ui/text_ctrl.h"
#include "app/settings.h"
#include "shell/system_monitor.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "privacy/free_space_wipe.h"
#include "res/resource.h"
#include <commctrl.h>
#include <algorithm>

namespace nv {

namespace {

ShellState g_app;
UniqueGdi g_splashBitmap;
UniqueGdi g_splashFont;
const wchar_t *g_splashText = L"";
WNDPROC g_staticProc = nullptr;

LRESULT CALLBACK SplashProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT:
        // The text is the caller's language-text buffer; it stays valid until the next read on this thread.
        g_splashText = lParam ? reinterpret_cast<const wchar_t *>(lParam) : L"";
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        if (g_splashBitmap) {
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(memory, g_splashBitmap.get());
            BITMAP bm{};
            GetObjectW(g_splashBitmap.get(), sizeof(bm), &bm);
            BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        RECT textRect{client.left, client.bottom - 18, client.right, client.bottom};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(128, 128, 128));
        HGDIOBJ oldFont = SelectObject(dc, g_splashFont.get());
        DrawTextW(dc, g_splashText, -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, oldFont);
        EndPaint(window, &ps);
        return 0;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

void CreateSplash(HINSTANCE instance) {
    g_splashBitmap.reset(LoadPicture(IDB_SPLASH));
    BITMAP bm{};
    if (g_splashBitmap) GetObjectW(g_splashBitmap.get(), sizeof(bm), &bm);
    if (!g_splashFont) {
        LOGFONTW lf{};
        lf.lfHeight = -16;
        lf.lfWeight = FW_BOLD;
        lf.lfQuality = CLEARTYPE_QUALITY;
        g_splashFont.reset(CreateFontIndirectW(&lf));
    }
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - bm.bmWidth) / 2;
    const int y = (work.bottom - bm.bmHeight) / 2;
    // The frame takes room too: make the client area the size of the picture.
    RECT window{0, 0, bm.bmWidth, bm.bmHeight};
    AdjustWindowRectEx(&window, WS_POPUP | WS_DLGFRAME, FALSE, WS_EX_TOPMOST);
    HWND splash =
        CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_DLGFRAME, x, y, window.right - window.left,
                        window.bottom - window.top, Host().mainWindow, nullptr, instance, nullptr);
    if (!splash) return;
    g_staticProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(splash, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SplashProc)));
    g_app.splashWindow = splash;
    // Made see-through and given its text before it shows, the splash is painted once, with its text. It
    // does not take the activation: the main window takes it when it shows.
    ApplyTransparency(splash, 100 - ReadSettingInt(L"OPTIONS", L"Transparent", 3));
    SetWindowTextW(splash, ReadLanguageText(L"MAINPAGE", 33));
    SetWindowPos(splash, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    UpdateWindow(splash);
}

void SetSplashText(int key) {
    if (g_app.splashWindow) SetWindowTextW(g_app.splashWindow, ReadLanguageText(L"MAINPAGE", key));
}

void CreateFonts() {
    HFONT base = reinterpret_cast<HFONT>(SendMessageW(Host().statusBar, WM_GETFONT, 0, 0));
    if (!base) base = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW lf{};
    GetObjectW(base, sizeof(lf), &lf);
    lf.lfQuality = CLEARTYPE_QUALITY;
    Host().normalFont = CreateFontIndirectW(&lf);
    lf.lfWeight = FW_BOLD;
    Host().boldFont = CreateFontIndirectW(&lf);
    lf.lfWeight = FW_NORMAL;
    lf.lfItalic = TRUE;
    Host().italicFont = CreateFontIndirectW(&lf);
}

// The dark title bar follows the user's app theme on Windows 8 and later.
void ApplyDarkTitleBar(const VersionRecord &version) {
    if (!version.valid || !(version.major > 6 || (version.major == 6 && version.minor >= 2))) return;
    DWORD lightTheme = 0;
    if (UniqueKey key = OpenRegKey(
            HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", KEY_QUERY_VALUE))
        lightTheme = ReadRegDword(key.get(), L"AppsUseLightTheme").value_or(0);
    if (lightTheme != 0) return;
    UniqueModule dwm(LoadLibraryW(L"dwmapi.dll"));
    if (!dwm) return;
    using SetAttributeFn = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);
    auto setAttribute =
        reinterpret_cast<SetAttributeFn>(reinterpret_cast<void *>(GetProcAddress(dwm.get(), "DwmSetWindowAttribute")));
    if (!setAttribute) return;
    const BOOL dark = TRUE;
    setAttribute(Host().mainWindow, 20, &dark, sizeof(dark));
}

// Splash texts of the tool pages, in the order the pages are made.
constexpr int kPageSplashTexts[] = {127, 135, 136, 137, 138, 139, 140, 200};
constexpr const char *kPageTraceNames[] = {
    "16 page 1 Uninstaller",   "16 page 2 Junk Files",     "16 page 3 Registry Cleaner", "16 page 4 Startup Control",
    "16 page 5 System Tweaks", "16 page 6 Network Tuning", "16 page 7 Privacy Cleaner",  "16 page 8 Duplicate finder"};

void CreateToolPages() {
    RegisterToolPages();
    // The text painters of the System Tweaks and Network Tuning pages.
    RegisterUserTextCtrl(Host().instance);
    RegisterUserTextCtrlVert(Host().instance);
    for (int page = 1; page <= 8; ++page) {
        SetSplashText(kPageSplashTexts[page - 1]);
        if (const PageOps &ops = PageOf(page); ops.create) ops.create();
        StartupMark(kPageTraceNames[page - 1]);
    }
}

} // namespace

ShellState &MainShell() {
    return g_app;
}

void ApplyTransparency(HWND window, int opacityPercent) {
    if (!window) return;
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (opacityPercent != 0 && opacityPercent != 100) {
        SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
        const int alpha = std::clamp(opacityPercent, 0, 100) * 255 / 100;
        if (!SetLayeredWindowAttributes(window, 0, static_cast<BYTE>(alpha), LWA_ALPHA))
            SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
    } else {
        SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
    }
    RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

bool ReplaceRunningCopy(const wchar_t *className, int waits, DWORD waitMs) {
    HWND running = FindWindowW(className, nullptr);
    if (!running) return true;
    PostMessageW(running, WM_CLOSE, 0, 0);
    for (int i = 0; i < waits && FindWindowW(className, nullptr); ++i)
        Sleep(waitMs);
    if (HWND still = FindWindowW(className, nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(still, &pid);
        if (pid && pid != GetCurrentProcessId()) {
            UniqueKernelHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
            if (process && TerminateProcess(process.get(), 0)) WaitForSingleObject(process.get(), 2000);
        }
    }
    return FindWindowW(className, nullptr) == nullptr;
}

RECT StartupWindowRect(SIZE defaultSize, const RECT &workArea, int screenWidth) {
    int width = defaultSize.cx, height = defaultSize.cy;
    if (ReadSettingInt(L"OPTIONS", L"SaveSize", 0)) {
        width = ReadSettingInt(L"SIZE", L"Right", defaultSize.cx);
        height = ReadSettingInt(L"SIZE", L"Bottom", defaultSize.cy);
    }
    // A stored size is never smaller than the default nor larger than the work area allows.
    const int maxWidth = std::max<int>(defaultSize.cx, workArea.right - workArea.left);
    const int maxHeight = std::max<int>(defaultSize.cy, workArea.bottom - workArea.top);
    width = std::clamp(width, static_cast<int>(defaultSize.cx), maxWidth);
    height = std::clamp(height, static_cast<int>(defaultSize.cy), maxHeight);
    int x = screenWidth / 2 - width / 2;
    int y = workArea.bottom / 2 - height / 2;
    if (ReadSettingInt(L"OPTIONS", L"Position", 0)) {
        x = ReadSettingInt(L"SIZE", L"Left", x);
        y = ReadSettingInt(L"SIZE", L"Top", y);
    }
    // Keep the window on the work area, so that a stored position from another screen cannot lose it.
    x = std::clamp(x, static_cast<int>(workArea.left), std::max<int>(workArea.left, workArea.right - width));
    y = std::clamp(y, static_cast<int>(workArea.top), std::max<int>(workArea.top, workArea.bottom - height));
    return RECT{x, y, x + width, y + height};
}

bool StartNorvane(HINSTANCE instance, int showCommand, const StartupOptions &options) {
    Host().instance = instance;
    // 1-2: texts and the window class.
    LoadStringW(instance, IDS_TITLE, g_app.title, 101);
    LoadStringW(instance, IDS_CLASSNAME, g_app.className, 101);
    RegisterMainWindowClass(instance, g_app.className);
    StartupMark("1-2 texts, window class");
    // 3: the newest start wins.
    if (options.replaceRunningCopy && !ReplaceRunningCopy(g_app.className)) return false;
    StartupMark("3 single instance");
    // 4-5
    INITCOMMONCONTROLSEX icc{sizeof(icc), 0x42FF};
    InitCommonControlsEx(&icc);
    StartupMark("4 common controls");
    InitPaths(options.programFolder.empty() ? ExecutableFolder() : options.programFolder);
    StartupMark("5 paths");
    // 6
    Host().mainWindow = CreateWindowExW(0, g_app.className, g_app.title, WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, 0, 0, 0,
                                        0, nullptr, nullptr, instance, nullptr);
    if (!Host().mainWindow) return false;
    StartupMark("6 main window");
    // 7-9
    CreateSplash(instance);
    StartupMark("7 splash");
    const VersionRecord version = options.versionSource ? options.versionSource() : VersionRecord{};
    const VersionInfo classified = ClassifyVersion(version);
    Host().versionClass = classified.versionClass;
    Host().buttonLook = classified.buttonLook;
    ApplyTransparency(Host().mainWindow, 100 - ReadSettingInt(L"OPTIONS", L"Transparent", 3));
    StartupMark("8-9 version, transparency");
    // 10-12
    CreateStatusBar();
    StartupMark("10 status bar");
    StartUptimeTimer();
    StartupMark("11 uptime timer");
    CreateFonts();
    StartupMark("12 fonts");
    // 14: the home page, the tool bar and the window title (the tray icon joins them with the status monitor).
    RegisterButtonEx(instance, Host().normalFont);
    CreateHomePage();
    StartupMark("14 home page");
    CreateToolBar();
    SetWindowTextW(Host().mainWindow, g_app.title);
    StartupMark("14 tool bar, title");
    // 15
    if (ReadSettingInt(L"OPTIONS", L"SaveSize", 0) && ReadSettingInt(L"SIZE", L"ShowMaximized", 0))
        showCommand = SW_SHOWMAXIMIZED;
    StartupMark("15 show state");
    // 17
    ApplyOnTop();
    SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &g_app.savedScreenSaverState, 0);
    ApplyNoSaver();
    g_app.magnet = ReadSettingInt(L"OPTIONS", L"Magnet", 0) != 0;
    StartupMark("17 on top, screen saver, magnet");
    // 18
    BuildMainMenu(Host().mainWindow, Host().versionClass);
    StartupMark("18 menu");
    // 19: the default client size becomes the default window size. The window is still 0 x 0 here, so
    // its frame (with a one-line menu bar) comes from its styles rather than from its rectangles.
    RECT frame{0, 0, kDefaultClientWidth, kDefaultClientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(Host().mainWindow, GWL_STYLE)),
                       GetMenu(Host().mainWindow) != nullptr,
                       static_cast<DWORD>(GetWindowLongPtrW(Host().mainWindow, GWL_EXSTYLE)));
    g_app.defaultWindowSize = {frame.right - frame.left, frame.bottom - frame.top};
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) work = {0, 0, 1024, 768};
    const RECT placed = StartupWindowRect(g_app.defaultWindowSize, work, GetSystemMetrics(SM_CXSCREEN));
    SetWindowPos(Host().mainWindow, nullptr, placed.left, placed.top, placed.right - placed.left,
                 placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE);
    StartupMark("19 geometry");
    // 21-22: the window shows the home page, laid out for its size by the move above. The tool pages
    // are hidden until the user picks one, so they are made once the window is on the screen (below).
    ApplyDarkTitleBar(version);
    StartupMark("21 dark title bar");
    ShowWindow(Host().statusBar, SW_SHOW);
    ShowWindow(Host().mainWindow, showCommand);
    StartupMark("22 ShowWindow returned");
    UpdateWindow(Host().mainWindow);
    StartupMark("22 window shown");
    // 14 (the tray icon) and the system list's facts: once the window is on the screen, the facts from a
    // worker, so that neither holds up the window.
    BeginSystemMonitor();
    StartupMark("14 tray icon, system facts started");
    // 13, 16, 20: the drive table, then every tool makes its page once, hidden, while the splash names it;
    // then the pages are laid out for the window's size and the splash goes. No message has been taken from the queue
    // since the window was shown, so no click or key reaches the window before every page exists.
    BuildDriveTable();        // 13: only the tool pages read it
    RemoveInterruptedWipes(); // files a free-space wipe cut off by a power loss left in the drive roots
    StartupMark("13 drive table");
    CreateToolPages();
    LayoutHiddenPages();
    StartupMark("20 hidden pages laid out");
    if (g_app.splashWindow) {
        DestroyWindow(g_app.splashWindow);
        g_app.splashWindow = nullptr;
    }
    StartupMark("20 splash destroyed");
    // 23
    if (options.runPasswordLock && ReadSettingInt(L"OPTIONS", L"Protect", 0) != 0) PasswordLock(Host().mainWindow);
    StartupMark("23 password lock");
    // 24
    StartSystemStatus();
    StartupMark("24 system status");
    // 25: the update button blinks when the description kept from the last check announces a newer version.
    StartUpdateBlinkerIfNewer();
    StartupMark("25 update blinker");
    return true;
}

int RunMessageLoop() {
    HACCEL accelerators = LoadAcceleratorsW(Host().instance, MAKEINTRESOURCEW(IDA_MAIN));
    SetFocus(Host().mainWindow);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!TranslateAcceleratorW(msg.hwnd, accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}

int NorvaneMain(HINSTANCE instance, int showCommand) {
    if (!StartNorvane(instance, showCommand, StartupOptions{})) return 0;
    const int code = RunMessageLoop();
    // A worker that did not end in the time shutdown gave it must not meet the program's objects being torn
    // down: the settings are written, so the process ends here without running its destructors.
    if (RunningWorkers() > 0) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    return code;
}

} // namespace nv
