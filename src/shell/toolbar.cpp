/*
 * Builds and lays out the column of eight tool buttons on a coloured panel at the main window's
 * left edge, plus a hidden home button. CreateToolBar makes every control already at the place
 * computed from Host().extraHeight and ends with LayoutToolBar. LayoutToolBar can run again later
 * to move them and to switch icon size by slot height. Each button is subclassed so that hovering
 * sets the home page texts and key presses reach the main window.
 */
#include "shell/shell_state.h"
#include "shell/pages.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "ui/button_ex.h"
#include <algorithm>

namespace nv {

namespace {

constexpr int kPanel = 10001;
constexpr int kHomeButton = 20090;

// One row of kButtons per tool; homeTitleKey and homeTitleKey + 1 are the two MAINPAGE texts
// handed to SetHomeTexts on hover.
struct ToolButton {
    int id;
    int captionKey; // TOOLS/<key>
    int tooltipKey; // MAINPAGE/<key>
    int largeIcon, smallIcon;
    int homeTitleKey; // MAINPAGE texts shown on the home page while the pointer is over the button
};

// Top to bottom.
constexpr ToolButton kButtons[8] = {
    {20025, 1, 98, 20000, 20278, 0},   {20026, 2, 99, 20001, 20279, 2},    {20027, 3, 100, 20002, 20280, 4},
    {20028, 4, 101, 20003, 20281, 6},  {20344, 8, 198, 20342, 20343, 196}, {20029, 5, 102, 20004, 20282, 8},
    {20030, 6, 103, 20005, 20283, 10}, {20031, 7, 104, 20006, 20284, 12},
};

enum class IconSet { None, Small, Large };
IconSet g_iconSet = IconSet::None;
HBRUSH g_panelBrush = nullptr;
WNDPROC g_buttonProc = nullptr;

// Finds the hovered button's row by control id and shows its two home-page texts, clearing
// homeTextsShown. Key presses go to the main window and are not passed to the button. Everything
// else goes to the procedure saved in g_buttonProc.
LRESULT CALLBACK ToolButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETCURSOR: {
        const int id = GetDlgCtrlID(button);
        for (const ToolButton &b : kButtons) {
            if (b.id != id) continue;
            SetHomeTexts(LanguageText(L"MAINPAGE", b.homeTitleKey), LanguageText(L"MAINPAGE", b.homeTitleKey + 1));
            MainShell().homeTextsShown = false;
        }
        break;
    }
    case WM_KEYDOWN: return SendMessageW(Host().mainWindow, message, wParam, lParam);
    default: break;
    }
    return CallWindowProcW(g_buttonProc, button, message, wParam, lParam);
}

// For versionClass 0 the button face is darkened by 0x23 on each channel and clamped at 0, so a
// face channel of 0xF0 gives 0xCD; other classes use the 3D light colour.
COLORREF PanelColour() {
    if (Host().versionClass == 0) {
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        return RGB(std::max(0, GetRValue(face) - 0x23), std::max(0, GetGValue(face) - 0x23),
                   std::max(0, GetBValue(face) - 0x23));
    }
    return GetSysColor(COLOR_3DLIGHT);
}

// The panel's and each button's place for a window H pixels taller than the default.
RECT PanelRect(int H) {
    return RECT{7, 7, 7 + 92, 7 + 548 + H};
}

// Splits the 546 + H pixel column into eight equal slots of at most 111 pixels, and the last
// button also takes span % 8. With H = 0 the span is 546 and the slot 68, so the eighth button
// starts at 484 and is 70 high.
RECT ButtonRect(int k, int H) {
    const int span = 546 + H;
    const int slot = std::min(span / 8, 111);
    const int extra = k == 7 ? span % 8 : 0;
    return RECT{8, 8 + k * slot, 8 + 90, 8 + k * slot + slot + extra};
}

void Place(HWND control, const RECT &at) {
    PlaceControl(control, at.left, at.top, at.right - at.left, at.bottom - at.top);
}

// Icons are set again only when the set changes; large ones are 48 pixels and small ones 32.
void LoadIconSet(IconSet set) {
    if (set == g_iconSet) return;
    g_iconSet = set;
    for (const ToolButton &b : kButtons) {
        const bool large = set == IconSet::Large;
        SetButtonIcon(GetDlgItem(Host().mainWindow, b.id), large ? b.largeIcon : b.smallIcon, large ? 48 : 32);
    }
}

} // namespace

void CreateToolBar() {
    const COLORREF colour = PanelColour();
    g_panelBrush = CreateSolidBrush(colour);
    // Everything is made at its place for the window's size, so that the layout below moves nothing.
    const RECT at = PanelRect(Host().extraHeight);
    HWND panel =
        CreateWindowExW(WS_EX_STATICEDGE, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_REALSIZECONTROL,
                        at.left, at.top, at.right - at.left, at.bottom - at.top, Host().mainWindow,
                        reinterpret_cast<HMENU>(kPanel), Host().instance, nullptr);
    // The panel shows a picture of its colour, stretched to its size.
    HDC screen = GetDC(nullptr);
    // An 8x8 bitmap painted with the brush; because the control stretches it, one small bitmap
    // serves any panel height.
    HBITMAP fill = CreateCompatibleBitmap(screen, 8, 8);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, fill);
    RECT all{0, 0, 8, 8};
    FillRect(dc, &all, g_panelBrush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    SendMessageW(panel, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(fill));
    const DWORD style = BxGroup | BxIcon | BxPictureTop | Host().buttonLook;
    HWND home = CreateButtonEx(LanguageText(L"TOOLS", 1).c_str(), style, 0, 0, 0, 0, Host().mainWindow, kHomeButton);
    ShowWindow(home, SW_HIDE);
    for (int k = 0; k < 8; ++k) {
        const ToolButton &b = kButtons[k];
        const RECT slot = ButtonRect(k, Host().extraHeight);
        HWND button = CreateButtonEx(LanguageText(L"TOOLS", b.captionKey).c_str(), style | WS_VISIBLE, slot.left,
                                     slot.top, slot.right - slot.left, slot.bottom - slot.top, Host().mainWindow, b.id);
        SendMessageW(button, BxmSetBackColour, 0, colour);
        SetButtonTooltip(button, LanguageText(L"MAINPAGE", b.tooltipKey).c_str());
        // g_buttonProc keeps the procedure returned for the last button subclassed, and
        // ToolButtonProc forwards every button to it.
        g_buttonProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ToolButtonProc)));
    }
    LayoutToolBar();
}

void LayoutToolBar() {
    const int H = Host().extraHeight;
    HWND window = Host().mainWindow;
    Place(GetDlgItem(window, kPanel), PanelRect(H));
    for (int k = 0; k < 8; ++k)
        Place(GetDlgItem(window, kButtons[k].id), ButtonRect(k, H));
    // Same slot height as ButtonRect. Below 95 the 32-pixel icons are used, from 96 the 48-pixel
    // ones, and at exactly 95 the set stays as it is. With H = 0 the slot is 68, so small icons;
    // large ones need H of at least 222, since 768 / 8 = 96.
    const int slot = std::min((546 + H) / 8, 111);
    if (slot < 95)
        LoadIconSet(IconSet::Small);
    else if (slot >= 96)
        LoadIconSet(IconSet::Large);
}

} // namespace nv
