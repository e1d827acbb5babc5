/*
 * Runs the main window. It registers the window class, makes the status bar and the one-second
 * timer that keeps its uptime part current, and dispatches messages. MainWindowProc lets the
 * system monitor see each message first. It then routes layout to the page functions,
 * notifications, context menus, trackbar moves and commands to the page shown or the command
 * handler, and menu drawing and help to the menu code. Settings such as always on top and the
 * screen saver are applied on request. RunShutdown saves the geometry, puts back what the program
 * changed once the workers have stopped, and posts the quit message.
 */
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "app/settings.h"
#include "shell/startup.h"
#include "shell/system_monitor.h"
#include "app/text_format.h"
#include "shell/commands.h"
#include "shell/menu.h"
#include "shell/pages.h"
#include "app/workers.h"
#include "ui/button_ex.h"
#include "ui/list_sort.h"
#include "ui/menu_banner.h"
#include "sysinfo/system_info_list.h"
#include <windowsx.h>
#include "platform/registry.h"
#include "res/resource.h"
#include <commctrl.h>
#include <ctime>
#include <string>

namespace nv {

namespace {

constexpr wchar_t kProgramKey[] = L"SOFTWARE\\Quillmark Software\\Norvane\\";

// The run time is written as seconds since 1970, truncated to a DWORD. Nothing is written when the
// key cannot be created or opened with full access.
void WriteLastRun() {
    UniqueKey key = CreateRegKey(HKEY_LOCAL_MACHINE, kProgramKey, KEY_ALL_ACCESS);
    if (key) WriteRegDword(key.get(), L"LastRun", static_cast<DWORD>(time(nullptr)));
}

// Right and Bottom hold the width and height, not edges. Example: a window at 100,50 to 900,650 is
// stored as 100, 50, 800 and 600.
void SaveGeometry(HWND window) {
    WINDOWPLACEMENT placement{sizeof(placement)};
    GetWindowPlacement(window, &placement);
    RECT rect;
    GetWindowRect(window, &rect);
    if (IsIconic(window)) {
        // A minimised window sits far off the screen: keep the size and place it had before.
        rect = placement.rcNormalPosition;
    }
    WriteSettingInt(L"SIZE", L"Left", rect.left);
    WriteSettingInt(L"SIZE", L"Top", rect.top);
    WriteSettingInt(L"SIZE", L"Right", rect.right - rect.left);
    WriteSettingInt(L"SIZE", L"Bottom", rect.bottom - rect.top);
    if (placement.showCmd == SW_SHOWMAXIMIZED) {
        WriteSettingText(L"SIZE", L"ShowMaximized", L"1");
        // Empty values make the next start use the centred default size.
        for (const wchar_t *key : {L"Right", L"Bottom", L"Left", L"Top"})
            WriteSettingText(L"SIZE", key, L"");
    } else {
        WriteSettingText(L"SIZE", L"ShowMaximized", L"0");
    }
}

void OnSize(HWND window, UINT state) {
    ShellState &app = MainShell();
    // The status bar fits itself to its parent when it receives WM_SIZE.
    SendMessageW(Host().statusBar, WM_SIZE, 0, 0);
    LayoutCurrentPage();
    // Minimised, the window lives on in the tray; never hide it when no tray icon could bring it back.
    if (state == SIZE_MINIMIZED && app.trayIconShown && ReadSettingInt(L"OPTIONS", L"SystemTray", 1))
        ShowWindow(window, SW_HIDE);
    // Hidden pages are laid out only when the window jumps to maximised or back from it. Sizes
    // reached by dragging are handled once, at WM_EXITSIZEMOVE.
    if (state == SIZE_MAXIMIZED) {
        LayoutHiddenPages();
        app.laidOutMaximised = true;
    } else if (state == SIZE_RESTORED && app.laidOutMaximised) {
        LayoutHiddenPages();
        app.laidOutMaximised = false;
    }
}

LRESULT OnNotify(NMHDR *header) {
    // Any list view is sorted by the clicked column; everything else belongs to the page that is shown,
    // so ticks of lists on hidden pages (refilled by their workers) are never written.
    // A virtual list holds no rows of its own: its page sorts its data.
    const bool virtualList = (GetWindowLongPtrW(header->hwndFrom, GWL_STYLE) & LVS_OWNERDATA) != 0;
    // The virtual-list test comes first, so an owner-data list's column click reaches its page
    // instead of SortListByColumn.
    if (header->code == LVN_COLUMNCLICK && !virtualList) {
        SortListByColumn(header->hwndFrom, reinterpret_cast<NMLISTVIEW *>(header)->iSubItem);
        return 0;
    }
    if (const PageOps &page = PageOf(Host().currentPage); page.notify) return page.notify(header);
    return 0;
}

// The page list of the menu bar, at the click position.
void ShowPageMenu(POINT at) {
    // The meter, update and questions buttons of the home page lose their hover look before the
    // menu opens.
    if (Host().currentPage == HomePage)
        for (int id : {20290, 10670, 10671})
            ResetButtonHover(GetDlgItem(Host().mainWindow, id));
    // This is the pages popup, index 2 in BuildMainMenu. It is null before the menu exists, and
    // then nothing is shown.
    HMENU pages = GetSubMenu(MainMenu(), 2);
    if (pages) TrackPopupMenu(pages, TPM_RIGHTBUTTON, at.x, at.y, 0, Host().mainWindow, nullptr);
}

void OnContextMenu(HWND window, HWND control, POINT at) {
    // A click on a child lets the shown page handle it first; when the page returns false, the
    // page menu appears.
    if (control != window) {
        if (const PageOps &page = PageOf(Host().currentPage); page.contextMenu && page.contextMenu(control, at)) return;
    }
    ShowPageMenu(at);
}

// The tool descriptions shown while the pointer was over the tool bar give way to the home texts.
void OnMouseMove() {
    ShellState &app = MainShell();
    // The flag limits this to one write for each time the tool descriptions replace the texts;
    // nothing is written again until the flag is cleared.
    if (Host().currentPage != HomePage || app.homeTextsShown) return;
    SetHomeTexts(LanguageText(L"MAINPAGE", 14), LanguageText(L"MAINPAGE", 15));
    app.homeTextsShown = true;
}

LRESULT OnColourStatic(HWND window, HDC dc, HWND control) {
    const int id = GetDlgCtrlID(control);
    // Controls 10833 and 10834 are drawn in dark green and red on the button face. System-colour
    // brushes from GetSysColorBrush are not deleted by their user.
    if (id == 10833 || id == 10834) {
        SetTextColor(dc, id == 10833 ? RGB(0, 80, 0) : RGB(255, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    return DefWindowProcW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
}

// Only direct children that are ButtonEx controls receive the colour change; other children and
// grandchildren do not.
void ForwardColourChange(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsButtonEx(child)) SendMessageW(child, WM_SYSCOLORCHANGE, 0, 0);
}

} // namespace

void RegisterMainWindowClass(HINSTANCE instance, const wchar_t *className) {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_NORVANE));
    wc.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(IDI_NORVANE_SMALL));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // COLOR_BTNFACE+1 is the Windows convention for giving a system colour as the class brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
}

void CreateStatusBar() {
    ShellState &app = MainShell();
    // The bar is created without size or visibility; OnSize gives it its place through WM_SIZE.
    Host().statusBar =
        CreateWindowExW(0, STATUSCLASSNAMEW, ReadLanguageText(L"MAINPAGE", 105), WS_CHILD | WS_BORDER, 0, 0, 0, 0,
                        Host().mainWindow, reinterpret_cast<HMENU>(IDC_STATUSBAR), Host().instance, nullptr);
    SetStatusParts();
    SetStatusText(2, ReadLanguageText(L"MENUTEXT", 8));
}

void SetStatusParts() {
    HWND bar = Host().statusBar;
    if (!bar) return;
    RECT client;
    GetClientRect(bar, &client);
    // Part ends in pixels. Example: extraWidth 100 ends part 0 at 310 and part 1 at 800, and the
    // last part runs to the bar's right edge.
    int ends[4] = {310, 700 + Host().extraWidth, 2000, client.right};
    SendMessageW(bar, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(ends));
}

void UpdateUptimeText() {
    SetStatusText(1, UptimeText(CurrentTicks(), ReadLanguageText(L"MAINPAGE", 126)).c_str());
}

void StartUptimeTimer() {
    // The text is renewed at once so it is not empty during the first second.
    SetTimer(Host().mainWindow, kTimerUptime, 1000, nullptr);
    UpdateUptimeText();
}

void ApplyOnTop() {
    const bool onTop = ReadSettingInt(L"OPTIONS", L"OnTop", 0) != 0;
    // The flags keep the position, the size and the activation unchanged while only the Z order
    // changes.
    SetWindowPos(Host().mainWindow, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void ApplyNoSaver() {
    const bool noSaver = ReadSettingInt(L"OPTIONS", L"NoSaver", 0) != 0;
    // The state in place at start-up is put back by RunShutdown from savedScreenSaverState.
    SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, noSaver ? FALSE : TRUE, nullptr, SPIF_SENDCHANGE);
}

// An edge pulls only when the window is moving towards it, that is when previous lies further from
// it. The top edge takes precedence over the bottom, and the left over the right. Example: with a
// work-area bottom of 1040 and cxDrag 4, a bottom moving from 1025 to 1030 is pushed to 1048. A
// top moving from 15 to 10 goes to 0.
RECT MagnetSnap(const RECT &proposed, const RECT &previous, const RECT &work, int cxDrag, int cyDrag) {
    RECT r = proposed;
    const auto shiftY = [&r](int dy) {
        r.top += dy;
        r.bottom += dy;
    };
    const auto shiftX = [&r](int dx) {
        r.left += dx;
        r.right += dx;
    };
    if (r.top < 20 && previous.top > r.top)
        shiftY(-r.top);
    else if (r.bottom > work.bottom - 20 && previous.bottom < r.bottom)
        shiftY(work.bottom + 2 * cxDrag - r.bottom);
    // Example: with cyDrag 4, a left edge moving from 14 to 12 is shifted to -8.
    if (r.left < 20 && previous.left > r.left)
        shiftX(-2 * cyDrag - r.left);
    else if (r.right > work.right - 20 && previous.right < r.right)
        shiftX(work.right + 2 * cyDrag - r.right);
    return r;
}

// How long the end of the program waits for the tool pages' workers to finish.
constexpr DWORD kWorkerEndWaitMs = 10000;

// The order matters: workers end before anything they use is torn down. SaveGeometry runs while
// the window still exists. The quit message comes last and ends the message loop.
void RunShutdown(HWND window) {
    // Scans are asked to stop and every worker is given time to end before anything it uses goes away.
    StopAndWaitForWorkers(kWorkerEndWaitMs);
    ApplyTransparency(window, 0);
    WriteLastRun();
    RemoveTrayIcon();
    SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, MainShell().savedScreenSaverState, nullptr, SPIF_SENDCHANGE);
    SaveGeometry(window);
    KillTimer(window, kTimerUptime);
    PostQuitMessage(0);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The system monitor receives every message first; when it handles one, its result is returned
    // as is.
    if (LRESULT result; HandleMonitorMessage(window, message, wParam, lParam, result)) return result;
    switch (message) {
    case WM_CLOSE:
    // Returning 0 from WM_CLOSE skips DefWindowProc, so the window is not destroyed there and the
    // posted quit message ends the program.
    case WM_DESTROY: RunShutdown(window); return 0;
    case WM_SIZE: OnSize(window, static_cast<UINT>(wParam)); return 1;
    // An empty paint cycle validates the update region so WM_PAINT stops arriving; the child
    // controls draw themselves.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_GETMINMAXINFO: {
        auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
        const SIZE size = MainShell().defaultWindowSize;
        // Until the default size is known (cx 0), Windows keeps its own minimum tracking size.
        if (size.cx > 0) info->ptMinTrackSize = {size.cx, size.cy};
        return 0;
    }
    case WM_MOVING: {
        // previous persists between drags, so the first move of a drag is compared with the
        // rectangle the last drag ended on. It changes only while magnet is on and the work area
        // can be read.
        static RECT previous{};
        if (MainShell().magnet) {
            RECT work;
            if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
                auto *rect = reinterpret_cast<RECT *>(lParam);
                *rect = MagnetSnap(*rect, previous, work, GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG));
                previous = *rect;
            }
        }
        return 1;
    }
    // Hidden pages are laid out once, when a drag or resize ends, instead of on every WM_SIZE.
    case WM_EXITSIZEMOVE: LayoutHiddenPages(); return 1;
    case WM_NOTIFY: return OnNotify(reinterpret_cast<NMHDR *>(lParam));
    case WM_COMMAND:
        if (HandleCommand(window, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam))) return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_MENUSELECT: ShowMenuHelp(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam)); return 0;
    case WM_CONTEXTMENU:
        OnContextMenu(window, reinterpret_cast<HWND>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MEASUREITEM:
        // A wParam of 0 means the item belongs to a menu; anything the banner code declines goes
        // to DefWindowProc.
        if (wParam == 0 && MeasureMenuBannerItem(reinterpret_cast<MEASUREITEMSTRUCT *>(lParam))) return TRUE;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_DRAWITEM:
        if (wParam == 0 && DrawMenuBannerItem(reinterpret_cast<const DRAWITEMSTRUCT *>(lParam))) return TRUE;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_HSCROLL: {
        const WORD code = LOWORD(wParam);
        // A non-null lParam marks a trackbar rather than the window's own scroll bar. Only drags
        // and move ends are forwarded, with the control id as the command.
        if (lParam && (code == TB_THUMBTRACK || code == TB_ENDTRACK))
            if (const PageOps &page = PageOf(Host().currentPage); page.command)
                page.command(static_cast<WORD>(GetDlgCtrlID(reinterpret_cast<HWND>(lParam))), code);
        return 0;
    }
    case WM_CTLCOLORSTATIC:
        return OnColourStatic(window, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SYSCOLORCHANGE: ForwardColourChange(window); return 0;
    case WM_MOUSEMOVE: OnMouseMove(); return 0;
    case WM_TIMER:
        // The uptime text and memory rows are renewed only while page 0 is shown.
        if (wParam == kTimerUptime && Host().currentPage == 0) {
            UpdateUptimeText();
            RenewMemoryRows();
        }
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace nv
