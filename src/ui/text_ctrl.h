// Text painters: static texts in the program's own large, thin font. UserTextCtrl writes one line from the
// top left (System Tweaks); UserTextCtrlVert writes one line upwards from the bottom (Network Tuning).
#pragma once
#include <windows.h>

namespace nv {

inline constexpr wchar_t kUserTextCtrlClassName[] = L"UserTextCtrl";
inline constexpr wchar_t kUserTextCtrlVertClassName[] = L"UserTextCtrlVert";
inline constexpr COLORREF kUserTextColour = RGB(82, 91, 163);

void RegisterUserTextCtrl(HINSTANCE instance);
void RegisterUserTextCtrlVert(HINSTANCE instance);

// Paints the window's text into dc as WM_PAINT does (the font is made and deleted here).
void PaintUserText(HWND window, HDC dc, bool vertical);

} // namespace nv
