/*
 * Keeps the tray icon in step with OPTIONS/SystemTray and animates the home page's meter from a
 * background status worker. The worker grades the system and posts one step message per gauge icon
 * to the main window, where HandleMonitorMessage resizes the meter and sets its icon on the
 * window's own thread. A mutex with two flags lets one worker run at a time and folds requests
 * made meanwhile into one more pass. The tray state lives in MainShell().trayIconShown, set by
 * adding, cleared by removing and by the shell's TaskbarCreated broadcast.
 */
#include "shell/system_monitor.h"
#include "shell/shell_state.h"
#include "shell/pages.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "shell/system_status.h"
#include "app/text_format.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include "sysinfo/system_info_list.h"
#include "res/resource.h"
#include <shellapi.h>
#include <mutex>

namespace nv {

namespace {

// Offsets 4 and 5 above kSystemMonitorMessageFirst, clear of the status dialog's offsets 8 to 10.
enum : UINT {
    kMeterStepMessage = kSystemMonitorMessageFirst + 4, // wParam: icon
    kMeterOffMessage,
};

constexpr UINT kTrayIconId = 31337;
constexpr int kMeter = 20290;
// {A1B2C3D4-E5F6-7890-1234-56789ABCDEF0}
constexpr GUID kTrayGuid = {0xA1B2C3D4, 0xE5F6, 0x7890, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}};

// Null means the real GetTickCount64; tests install their own source.
TickSource g_tickSource = nullptr;
// Set only by SetMeter; 0 until the first meter message.
int g_meterIcon = 0;

// One status thread at a time: a request while it runs makes it run once more when it is done, so that the
// meter ends showing the grades and the option as they were at the last request.
std::mutex g_statusLock;
bool g_statusRunning = false;
bool g_statusAgain = false;

UINT TaskbarCreatedMessage() {
    // Registered once, on the first call; a failed registration yields 0, which the caller rules
    // out.
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

// Add and delete use the same identity fields; with NIF_GUID the shell identifies the icon by
// kTrayGuid.
NOTIFYICONDATAW TrayRecord() {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = Host().mainWindow;
    data.uID = kTrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_GUID;
    data.uCallbackMessage = kTrayMessage;
    data.guidItem = kTrayGuid;
    return data;
}

void AddTrayIcon() {
    NOTIFYICONDATAW data = TrayRecord();
    data.hIcon =
        static_cast<HICON>(LoadImageW(Host().instance, MAKEINTRESOURCEW(IDI_NORVANE_SMALL), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    // The tooltip is the main window's title, cut to the size of szTip.
    GetWindowTextW(Host().mainWindow, data.szTip, ARRAYSIZE(data.szTip));
    // An icon left by an earlier run under the same identifier refuses the add: it is replaced.
    if (Shell_NotifyIconW(NIM_ADD, &data) ||
        (Shell_NotifyIconW(NIM_DELETE, &data) && Shell_NotifyIconW(NIM_ADD, &data)))
        MainShell().trayIconShown = true;
}

bool StatusStopping() {
    return StatusStopState().load() == ScanStates::StopRequested;
}

void GradeAndAnimate(HWND window) {
    // With OPTIONS/ShowSysStat at 0 nothing is graded; the meter is switched to its narrow off
    // icon instead.
    if (ReadSettingInt(L"OPTIONS", L"ShowSysStat", 1) == 0) {
        PostMessageW(window, kMeterOffMessage, 0, 0);
        return;
    }
    const int temp = TempFileGrade();
    // The stop state is checked after each grade, so a stop request between grades posts nothing
    // more.
    if (StatusStopping()) return;
    const int registry = RegistryGrade();
    if (StatusStopping()) return;
    const int startup = StartupGrade();
    if (StatusStopping()) return;
    const int firstRun = FirstRunGrade();
    // Example: grades 1, 0, 2 and first run 0 give score 10, which reaches eight thresholds, so
    // eight icons are posted 30 ms apart.
    for (int icon : GaugeSteps(StatusScore(temp, registry, startup, firstRun))) {
        Sleep(30);
        // A failed post ends the animation just as a stop request does.
        if (StatusStopping() || !PostMessageW(window, kMeterStepMessage, static_cast<WPARAM>(icon), 0)) return;
    }
}

void StatusWorker(WorkerScope, HWND window) {
    // Each pass grades afresh; the loop repeats only when a request came in during the pass and no
    // stop was requested.
    for (;;) {
        try {
            GradeAndAnimate(window);
        } catch (...) {
        }
        // Testing g_statusAgain and clearing g_statusRunning under the same lock means a request
        // either lands before this test and gets another pass, or finds g_statusRunning false and
        // starts a new worker; none is lost.
        std::lock_guard<std::mutex> lock(g_statusLock);
        if (!g_statusAgain || StatusStopping()) {
            g_statusRunning = false;
            return;
        }
        g_statusAgain = false;
    }
}

// The meter keeps a fixed position, 111 across and 462 down plus the host's extra height; only its
// width changes, 140 while stepping and 90 when off.
void SetMeter(int width, int icon) {
    HWND meter = GetDlgItem(Host().mainWindow, kMeter);
    if (!meter) return;
    // The move is not drawn: the new icon repaints the button right after.
    SetWindowPos(meter, nullptr, 111, 462 + Host().extraHeight, width, 90,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    SetButtonIcon(meter, icon, 48);
    g_meterIcon = icon;
    InvalidateRect(meter, nullptr, TRUE);
}

void ShowTrayMenu(HWND window) {
    HMENU menu = BuildTrayMenu();
    POINT at;
    GetCursorPos(&at);
    // The window must be in front, or the menu does not close when the user clicks elsewhere.
    SetForegroundWindow(window);
    const UINT command =
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window, nullptr);
    DestroyMenu(menu);
    // Posting WM_NULL after the menu closes is the usual companion to SetForegroundWindow for tray
    // menus.
    PostMessageW(window, WM_NULL, 0, 0);
    RunTrayCommand(command);
}

} // namespace

void BeginSystemMonitor() {
    // Resets the shared stop state to Running, registers it so ending the program can request the
    // stop, and hands the same state to the info collection.
    StatusStopState().store(ScanStates::Running);
    RegisterWorkerState(StatusStopState());
    StartSystemInfoCollection(StatusStopState());
    UpdateTrayIcon();
}

void UpdateTrayIcon() {
    // Default 1 shows the icon; an icon already shown is left as it is.
    if (ReadSettingInt(L"OPTIONS", L"SystemTray", 1) == 0)
        RemoveTrayIcon();
    else if (!MainShell().trayIconShown)
        AddTrayIcon();
}

void RemoveTrayIcon() {
    NOTIFYICONDATAW data = TrayRecord();
    Shell_NotifyIconW(NIM_DELETE, &data);
    // The flag is cleared whether or not the delete succeeded.
    MainShell().trayIconShown = false;
}

// The caller owns the returned menu and destroys it, as ShowTrayMenu does.
HMENU BuildTrayMenu() {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kTrayOpen, ReadLanguageText(L"MAINPAGE", 205));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kTrayExit, ReadLanguageText(L"MAINPAGE", 206));
    // Open is the default item, drawn bold, matching the double-click action.
    SetMenuDefaultItem(menu, kTrayOpen, FALSE);
    return menu;
}

void RestoreFromTray() {
    HWND window = Host().mainWindow;
    ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    UpdateWindow(window);
}

void RunTrayCommand(UINT command) {
    if (command == kTrayOpen)
        RestoreFromTray();
    else if (command == kTrayExit)
        PostMessageW(Host().mainWindow, WM_CLOSE, 0, 0);
}

std::wstring UptimeText(ULONGLONG ticks, const std::wstring &format) {
    // Example: 3,725,000 ms gives 1 hour and 125 seconds past the hour, so 2 minutes and 5
    // seconds; hours keep growing past 24.
    const long long hours = static_cast<long long>(ticks / 3600000);
    const long long minutes = static_cast<long long>((ticks / 1000 % 3600) / 60);
    const long long seconds = static_cast<long long>((ticks / 1000 % 3600) % 60);
    return FormatText(format, {hours, minutes, seconds});
}

void SetTickSource(TickSource source) {
    g_tickSource = source;
}

ULONGLONG CurrentTicks() {
    return g_tickSource ? g_tickSource() : GetTickCount64();
}

void StartSystemStatus() {
    // Once a stop is requested, new requests do nothing, without taking the lock.
    if (StatusStopping()) return;
    std::lock_guard<std::mutex> lock(g_statusLock);
    if (g_statusRunning) {
        g_statusAgain = true;
        return;
    }
    // If StartWorker fails the flag stays false, so the next request tries again.
    g_statusRunning = StartWorker(StatusWorker, Host().mainWindow);
}

int CurrentMeterIcon() {
    return g_meterIcon;
}

bool SystemStatusRunning() {
    std::lock_guard<std::mutex> lock(g_statusLock);
    return g_statusRunning;
}

bool HandleMonitorMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    result = 0;
    switch (message) {
    case kTrayMessage:
        // lParam carries the mouse message: a double-click restores, a right-button release or
        // context menu opens the menu.
        if (lParam == WM_LBUTTONDBLCLK)
            RestoreFromTray();
        else if (lParam == WM_RBUTTONUP || lParam == WM_CONTEXTMENU)
            ShowTrayMenu(window);
        result = 1;
        return true;
    case kMeterStepMessage: SetMeter(140, static_cast<int>(wParam)); return true;
    case kMeterOffMessage: SetMeter(90, kMeterOffIcon); return true;
    default:
        // The test for 0 keeps a failed registration from claiming WM_NULL.
        if (message == TaskbarCreatedMessage() && message != 0) {
            // Explorer started again: its new tray knows no icon of ours.
            MainShell().trayIconShown = false;
            UpdateTrayIcon();
            return true;
        }
        // Anything else goes to the system-info collector, whose answer becomes ours.
        return HandleSystemInfoMessage(message, wParam, lParam);
    }
}

} // namespace nv
