#include "app/page_host.h"
#include "app/settings.h"
#include "platform/handles.h"
#include "ui/menu_banner.h"

namespace nv {

PageHost &Host() {
    static PageHost host;
    return host;
}

void SetStatusText(int part, const wchar_t *text) {
    if (Host().statusBar) SendMessageW(Host().statusBar, SB_SETTEXTW, part, reinterpret_cast<LPARAM>(text));
}

void PlaceControl(HWND control, int x, int y, int width, int height) {
    if (!control) return;
    // Layouts run again for sizes that moved nothing; every move costs the control several messages and,
    // under Wine, trips to the window server.
    RECT now;
    if (GetWindowRect(control, &now)) {
        // (The mapping's result is the offset it added, which may be zero: it tells nothing.)
        MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT *>(&now), 2);
        if (now.left == x && now.top == y && now.right - now.left == width && now.bottom - now.top == height) return;
    }
    // A control nobody can see (hidden, or on a window not shown yet) needs no repainting where it was or is.
    const UINT redraw = IsWindowVisible(control) ? 0 : SWP_NOREDRAW;
    SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | redraw);
}

HBITMAP LoadPicture(int bitmapId) {
    // Under Wine a DIB section loads several times faster than the device bitmap LoadBitmap makes, and it
    // is drawn the same.
    return static_cast<HBITMAP>(
        LoadImageW(Host().instance, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

void AddPopupBanner(HMENU popup, const wchar_t *title) {
    if (Host().versionClass == 0) AddMenuSideBanner(popup, title);
}

void TrackListMenu(HMENU menu, POINT screen, const wchar_t *banner) {
    if (!menu) return;
    AppendMenuW(menu, MF_STRING, kHelpCommand, ReadLanguageText(L"MAINMENU", 43));
    const UniqueGdi helpPicture(LoadPicture(kHelpCommand));
    if (helpPicture)
        SetMenuItemBitmaps(menu, kHelpCommand, MF_BYCOMMAND, static_cast<HBITMAP>(helpPicture.get()), nullptr);
    AddPopupBanner(menu, banner);
    // A right click with the keyboard comes without a position: the menu opens at the pointer.
    if (screen.x == -1 && screen.y == -1) GetCursorPos(&screen);
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, Host().mainWindow, nullptr);
    ReleaseMenuSideBanner(menu);
    DestroyMenu(menu);
}

} // namespace nv
