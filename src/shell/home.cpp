/*
 * Builds, shows and lays out the home page's controls in the main window. Every control takes its
 * rectangle from one table of spots, which moves and stretches with the window's extra width W and
 * height H over the default size. CreateHomePage makes the banners, the system list, the frame and
 * its two texts at their spots and then has the buttons made. After a resize, LayoutHomePage moves
 * every spot and the shortcut column again. HomeControlRect gives one control's spot to code that
 * creates it, and ShowHomePage switches the whole set on or off together with the seven shortcuts.
 */
#include "shell/shell_state.h"
#include "shell/main_window.h"
#include "shell/pages.h"
#include "app/settings.h"
#include <commctrl.h>
#include <array>

namespace nv {

namespace {

// Controls of the home page, shown and hidden together.
constexpr int kBannerLeft = 20020, kBannerMiddle = 20021, kBannerRight = 20022;
constexpr int kSystemList = 10018, kFrame = 10011, kHomeTitle = 10019, kHomeText = 10020;
constexpr int kMeter = 20290, kUpdate = 10670, kUpdateBlink = 10701, kQuestions = 10671;
constexpr int kCompanion = 10647, kHelpButton = 30016;

// kUpdateBlink is not in this list, so showing the page never shows the blinking button.
constexpr int kHomeControls[] = {kBannerLeft, kBannerMiddle, kBannerRight, kSystemList, kFrame,     kMeter,
                                 kHomeTitle,  kHomeText,     kUpdate,      kQuestions,  kCompanion, kHelpButton};

HWND Control(int id) {
    return GetDlgItem(Host().mainWindow, id);
}

// One control's rectangle in the main window's client coordinates, keyed by its control id.
struct Spot {
    int id;
    int x, y, width, height;
};

// 140 pixels when the system status is shown, 90 otherwise; only the meter's spot uses it.
int MeterWidth() {
    return ReadSettingInt(L"OPTIONS", L"ShowSysStat", 0) ? 140 : 90;
}

// Where the controls of the home page sit in a window W pixels wider and H pixels taller than the default.
std::array<Spot, 13> HomeSpots(int W, int H, int meterWidth) {
    // Example with W=200 and H=100: the middle banner is 490 wide, the right banner moves to x
    // 736, the list becomes 919 by 428, and the frame starts at y 551. The texts move by W/2 to x
    // 354, which keeps their 460 pixels centred in the wider frame. kCompanion and kHelpButton
    // share one spot because only one of them is made.
    return {{{kBannerLeft, 108, 7, 200, 100},
             {kBannerMiddle, 300, 7, 290 + W, 100},
             {kBannerRight, 536 + W, 7, 400, 100},
             {kSystemList, 108, 119, 719 + W, 328 + H},
             {kFrame, 108, 451 + H, 719 + W, 105},
             {kMeter, 111, 462 + H, meterWidth, 90},
             {kHomeTitle, 254 + W / 2, 482 + H, 460, 30},
             {kHomeText, 254 + W / 2, 504 + H, 460, 50},
             {kUpdate, 780 + W, 464 + H, 42, 42},
             {kUpdateBlink, 780 + W, 464 + H, 42, 42},
             {kQuestions, 780 + W, 508 + H, 42, 42},
             {kCompanion, 836 + W, 459 + H, 100, 97},
             {kHelpButton, 836 + W, 459 + H, 100, 97}}};
}

// HomeControlRect supplies the position. The id doubles as the child's control id, so Control and
// GetDlgItem can find the window again.
HWND MakeChild(const wchar_t *className, const wchar_t *text, DWORD style, int id, DWORD exStyle = 0) {
    const RECT spot = HomeControlRect(id);
    return CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, spot.left, spot.top,
                           spot.right - spot.left, spot.bottom - spot.top, Host().mainWindow,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Host().instance, nullptr);
}

// The picture id is passed apart from the control id because the right banner shows picture 20255.
void MakeBanner(int id, int bitmap, DWORD style = 0) {
    HWND picture = MakeChild(L"STATIC", L"", SS_BITMAP | style, id);
    SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(LoadPicture(bitmap)));
}

} // namespace

void CreateHomePage() {
    MakeBanner(kBannerLeft, 20020);
    MakeBanner(kBannerMiddle, 20021, SS_REALSIZECONTROL); // stretched with the window
    MakeBanner(kBannerRight, 20255);

    // The two columns, 230 and 430 pixels wide, are sized for the default window. LayoutHomePage
    // later widens the first column by half the extra width.
    HWND list = MakeChild(WC_LISTVIEWW, L"", LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | WS_BORDER, kSystemList);
    ListView_SetExtendedListViewStyle(list, LVS_EX_DOUBLEBUFFER | LVS_EX_FLATSB | LVS_EX_FULLROWSELECT);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(Host().normalFont), TRUE);
    LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH};
    column.pszText = const_cast<wchar_t *>(L"Name");
    column.cx = 230;
    ListView_InsertColumn(list, 0, &column);
    column.pszText = const_cast<wchar_t *>(L"Data");
    column.cx = 430;
    ListView_InsertColumn(list, 1, &column);

    // Group box that frames the meter, the two home texts and the update and questions buttons,
    // according to the spots.
    MakeChild(L"BUTTON", L"", BS_GROUPBOX, kFrame);
    HWND title = MakeChild(L"STATIC", ReadLanguageText(L"MAINPAGE", 14), SS_CENTER | SS_NOPREFIX, kHomeTitle);
    SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(Host().boldFont), TRUE);
    HWND text = MakeChild(L"STATIC", ReadLanguageText(L"MAINPAGE", 15), SS_CENTER | SS_NOPREFIX, kHomeText);
    SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(Host().normalFont), TRUE);
    // Made where they belong and visible, the controls need no move and no showing before the window shows.
    CreateHomeButtons();
}

// A control that was never made, either the companion or the help button, yields null and is
// skipped.
void ShowHomePage(bool show) {
    for (int id : kHomeControls)
        if (HWND control = Control(id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
    for (int slot = 0; slot < 7; ++slot)
        if (HWND button = HomeShortcut(slot)) ShowWindow(button, show ? SW_SHOW : SW_HIDE);
    // The blinking button is hidden whether the page is being shown or hidden.
    if (HWND blink = Control(kUpdateBlink)) ShowWindow(blink, SW_HIDE);
}

void SetHomeTexts(const std::wstring &title, const std::wstring &text) {
    SetDlgItemTextW(Host().mainWindow, kHomeTitle, title.c_str());
    SetDlgItemTextW(Host().mainWindow, kHomeText, text.c_str());
}

// The meter width is read only for kMeter, since every other spot ignores that argument. An id
// that is not in the table gives an empty rectangle, which creates a zero-sized control at the
// origin.
RECT HomeControlRect(int id) {
    for (const Spot &spot : HomeSpots(Host().extraWidth, Host().extraHeight, id == kMeter ? MeterWidth() : 0))
        if (spot.id == id) return RECT{spot.x, spot.y, spot.x + spot.width, spot.y + spot.height};
    return RECT{};
}

// Every spot is moved, including the hidden blinking button. The first list column grows with half
// the extra width; for example, W=200 gives 330.
void LayoutHomePage() {
    const int W = Host().extraWidth, H = Host().extraHeight;
    for (const Spot &spot : HomeSpots(W, H, MeterWidth()))
        PlaceControl(Control(spot.id), spot.x, spot.y, spot.width, spot.height);
    ListView_SetColumnWidth(Control(kSystemList), 0, 230 + W / 2);
    LayoutHomeShortcuts(W, H);
}

} // namespace nv
