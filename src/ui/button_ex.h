// ButtonExClass: the owner-drawn button of the shell and the tools (tool bar, home page, command buttons),
// with its latching group, hover tracking, three looks and tooltips.
#pragma once
#include <windows.h>
#include <string>

namespace nv {

inline constexpr wchar_t kButtonExClassName[] = L"ButtonExClass";

// Style bits of a ButtonExClass window (the low word holds the look and layout bits).
inline constexpr DWORD BxCaptionLeft = 0x1;        // caption at the left, picture at the right
inline constexpr DWORD BxPictureLeft = 0x2;        // picture 8 pixels from the left edge, caption beside it
inline constexpr DWORD BxCaptionTop = 0x4;         // caption at the top, picture at the bottom
inline constexpr DWORD BxPictureTop = 0x8;         // picture at the top, caption at the bottom
inline constexpr DWORD BxKeepBitmapColours = 0x10; // system colour changes leave the bitmap alone
inline constexpr DWORD BxShowFocus = 0x20;         // dotted focus rectangle (blue frame with BxRounded)
inline constexpr DWORD BxIcon = 0x40;              // draw the icon
inline constexpr DWORD BxBitmap = 0x80;            // draw the bitmap (wins over the icon)
inline constexpr DWORD BxRounded = 0x100;          // RoundedLook
inline constexpr DWORD BxFlat = 0x200;             // FlatLook
inline constexpr DWORD BxPictureOnly = 0x400;      // picture only, centred; the caption is not kept
inline constexpr DWORD BxStrongEdges = 0x800;      // white and black edges instead of the system colours
inline constexpr DWORD BxPictureOnlyToo = 0x1000;  // the second picture-only bit, same effect
inline constexpr DWORD BxGroup = 0x2000;           // member of a latching group; implies BxHover
inline constexpr DWORD BxHover = 0x4000;           // flat until the pointer is over it
inline constexpr DWORD BxTabStop = 0x10000;        // Tab moves the focus to the next control (WS_TABSTOP)
inline constexpr DWORD BxPushLook = 0x20000;       // the system's push-button frame
inline constexpr DWORD BxLayoutBits = BxCaptionLeft | BxPictureLeft | BxCaptionTop | BxPictureTop;

// Messages of a ButtonExClass window besides the standard ones.
inline constexpr UINT BxmSetBackColour = 33280; // lParam: COLORREF; ignored for BxRounded
inline constexpr UINT BxmGetBackColour = 33281; // returns the COLORREF
// wParam: the icon's width and height in pixels, lParam: HICON. As BM_SETIMAGE with IMAGE_ICON (the button owns
// the icon), for an icon whose size the caller knows: the button need not measure it.
inline constexpr UINT BxmSetIcon = 33282;

// Colours of the looks.
inline constexpr COLORREF kRoundedTextColour = RGB(40, 50, 90);
inline constexpr COLORREF kRoundedBackColour = RGB(243, 243, 239);
inline constexpr COLORREF kFlatRestingColour = RGB(243, 243, 239);
inline constexpr COLORREF kFlatHoverColour = RGB(228, 240, 252);
inline constexpr COLORREF kFlatPressedFill = RGB(218, 236, 252);
inline constexpr COLORREF kFlatPressedFrame = RGB(86, 157, 229);
inline constexpr COLORREF kFlatFrame = RGB(172, 172, 172);
inline constexpr COLORREF kDisabledTextColour = RGB(128, 128, 128);

// One record per button, kept through a pointer in the window's extra bytes from creation to destruction.
struct ButtonExState {
    int width = 0, height = 0; // client size
    std::wstring caption;      // empty for picture-only buttons
    std::wstring tooltip;
    DWORD style = 0;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backColour = 0;
    HBRUSH backBrush = nullptr;
    bool customColour = false; // the back colour was chosen by the program
    COLORREF faceColour = 0;   // the system button face last seen, for recolouring the bitmap
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
    SIZE iconSize{0, 0}; // measured when the icon is set, not at every paint
    HWND tooltipWindow = nullptr;
    bool hover = false;    // the pointer is over a hover-tracking button
    bool released = false; // the button shows its resting (flat) state
    bool latched = false;  // the selected member of its group
    bool pressed = false;  // the left button went down on it and is not up yet
    bool focused = false;
    bool disabled = false;
};

// Registers the class (once), makes the shared pens and initialises the common controls. Buttons made
// afterwards take `font` when one is given (the default GUI font until then).
void RegisterButtonEx(HINSTANCE instance, HFONT font = nullptr);
// Creates a button (registering the class on first use); the style always gets WS_CHILD.
HWND CreateButtonEx(const wchar_t *caption, DWORD style, int x, int y, int w, int h, HWND parent, int id);

// Gives the button a tooltip with its own copy of the text; a second call replaces the text. Returns 0, or
// -1 for a window that is not a ButtonExClass button (or when the tooltip window cannot be made).
int SetButtonTooltip(HWND button, const wchar_t *text);
// Replaces the style (adding WS_CHILD and WS_VISIBLE) and repaints; a button that has that style already is
// left as it is. Other windows are left alone.
void SetButtonStyle(HWND button, DWORD style);
// A hover-tracking button that is not a group member goes back to its flat resting look.
void ResetButtonHover(HWND button);
// The window's class name (first 14 characters) contains "ButtonExClass".
bool IsButtonEx(HWND window);

// A copy of the button's record (a default record for any other window); for tests and diagnostics.
ButtonExState GetButtonExState(HWND button);

// Paints the button's background and face into dc as WM_PAINT would (also reached by WM_PRINTCLIENT).
void PaintButtonEx(HWND button, HDC dc);

} // namespace nv
