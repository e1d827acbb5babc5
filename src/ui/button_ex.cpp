// ButtonExClass: creation, the click cycle, hover tracking, keyboard clicks and tooltips. The painting is in
// button_ex_paint.cpp.
#include "ui/button_ex.h"
#include "ui/button_ex_internal.h"
#include <commctrl.h>
#include <windowsx.h>
#include <algorithm>
#include <cwctype>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace nv {

namespace bx {

SharedValues &Shared() {
    static SharedValues values;
    return values;
}

namespace {
SharedPens g_pens;
}

const SharedPens &Pens() {
    return g_pens;
}

} // namespace bx

namespace {

using bx::Shared;
using bx::StateOf;

HINSTANCE g_instance = nullptr;
bool g_registered = false;
HFONT g_font = nullptr; // the font new buttons take, given at registration

constexpr DWORD kPictureOnlyBits = BxPictureOnly | BxPictureOnlyToo;
constexpr int kSimulatedClickMs = 100;

LRESULT CALLBACK ButtonExProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void RepaintNow(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
void Repaint(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
}

bool PointInside(HWND window, LPARAM lParam) {
    RECT client;
    GetClientRect(window, &client);
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&client, point) != FALSE;
}

// The character after the first single "&" of a caption, upper-cased; "&&" stands for an ampersand.
wchar_t MnemonicOf(const std::wstring &caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(std::towupper(caption[i + 1]));
    }
    return 0;
}

// A button down at (10, 10), a pause that shows the pressed look, and the button up.
void SimulateClick(HWND window) {
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    Sleep(kSimulatedClickMs);
    if (IsWindow(window)) SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
}

// Alt+key: the parent's button whose mnemonic is the key. Hidden buttons belong to pages not shown and
// disabled buttons must not act, so neither is chosen.
HWND FindMnemonicButton(HWND parent, WPARAM key) {
    if (!parent) return nullptr;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const ButtonExState *state = StateOf(child);
        if (!state || !IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
        const wchar_t mnemonic = MnemonicOf(state->caption);
        if (mnemonic && static_cast<WPARAM>(mnemonic) == key) return child;
    }
    return nullptr;
}

void UnlatchGroup(HWND parent) {
    if (!parent) return;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ButtonExState *state = StateOf(child);
        if (!state || !(state->style & BxGroup)) continue;
        state->released = true;
        state->latched = false;
        Repaint(child);
    }
}

LRESULT OnCreate(HWND window, const CREATESTRUCTW *create) {
    auto state = std::unique_ptr<ButtonExState>(new (std::nothrow) ButtonExState{});
    if (!state) return -1;
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const DWORD originalStyle = style;
    if (!(style & kPictureOnlyBits) && create->lpszName && !IS_INTRESOURCE(create->lpszName))
        state->caption = create->lpszName;
    state->width = create->cx;
    state->height = create->cy;
    state->font = g_font ? g_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    state->faceColour = GetSysColor(COLOR_BTNFACE);
    state->released = true;
    state->disabled = (style & WS_DISABLED) != 0;
    if ((style & BxRounded) && (style & WS_BORDER)) style &= ~WS_BORDER;
    if ((style & BxGroup) && !(style & BxHover)) style |= BxHover;
    COLORREF back = state->faceColour;
    if (style & BxRounded) {
        back = kRoundedBackColour;
        state->customColour = true;
        state->textColour = kRoundedTextColour;
    }
    bx::SetBackColour(*state, back);
    state->style = style;
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(state.release()));
    if (style != originalStyle) {
        SetWindowLongPtrW(window, GWL_STYLE, style);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return 0;
}

// The buttons of one top-level window share one tooltip window, each button a tool of it: a window of
// its own per button made the main window's start noticeably slower. The list is the user-interface
// thread's; a tooltip whose window is gone is dropped when met.
struct TooltipOfRoot {
    HWND root;
    HWND tip;
};
thread_local std::vector<TooltipOfRoot> t_tooltips;

HWND SharedTooltip(HWND button) {
    const HWND root = GetAncestor(button, GA_ROOT);
    std::erase_if(t_tooltips, [](const TooltipOfRoot &t) { return !IsWindow(t.tip); });
    for (const TooltipOfRoot &t : t_tooltips)
        if (t.root == root) return t.tip;
    const HWND focus = GetFocus();
    // Owned by the top-level window (a pop-up's owner is always one), so it goes with it.
    const HWND tip =
        CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, root, nullptr, g_instance, nullptr);
    if (focus && GetFocus() != focus) SetFocus(focus);
    if (!tip) return nullptr;
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 300);
    t_tooltips.push_back({root, tip});
    return tip;
}

void DropTooltip(HWND button, HWND tip) {
    if (!IsWindow(tip)) return;
    TTTOOLINFOW tool{sizeof(tool)};
    tool.hwnd = button;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // The last button of a window takes the tooltip with it.
    if (SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0) == 0) DestroyWindow(tip);
}

void OnDestroy(HWND window, ButtonExState *state) {
    SetWindowLongPtrW(window, 0, 0);
    if (state->pressed) Shared() = {};
    if (state->tooltipWindow) DropTooltip(window, state->tooltipWindow);
    if (state->backBrush) DeleteObject(state->backBrush);
    delete state;
}

void OnLButtonDown(HWND window, ButtonExState &state) {
    auto &shared = Shared();
    shared.downInside = true;
    shared.captured = true;
    if (state.style & (BxGroup | BxHover))
        state.hover = false; // hover tracking already holds the mouse
    else
        SetCapture(window);
    state.pressed = true;
    if (!state.latched) RepaintNow(window);
}

// Hover tracking: the button holds the mouse while the pointer is over it, to see it leave.
void TrackHover(HWND window, ButtonExState &state, bool inside) {
    if (inside) {
        // Entering also ends the resting look; leaving brings it back (unless the button is latched).
        if (!state.hover && state.released) {
            SetCapture(window);
            state.hover = true;
            state.released = false;
            RepaintNow(window);
        }
    } else if (GetCapture() == window) {
        ReleaseCapture();
        if (state.pressed) Shared() = {};
        state.hover = false;
        if (!state.latched) state.released = true;
        state.pressed = false;
        RepaintNow(window);
    }
}

void TrackFlatHover(HWND window, ButtonExState &state, bool inside) {
    if (inside && GetCapture() != window) SetCapture(window);
    if (!inside && GetCapture() == window) ReleaseCapture();
    const COLORREF wanted = inside ? kFlatHoverColour : kFlatRestingColour;
    if (state.backColour != wanted) {
        bx::SetBackColour(state, wanted);
        RepaintNow(window);
    }
}

void OnMouseMove(HWND window, ButtonExState &state, LPARAM lParam) {
    const bool inside = PointInside(window, lParam);
    auto &shared = Shared();
    if (state.style & BxHover) {
        TrackHover(window, state, inside);
    } else if (shared.captured && state.pressed && shared.downInside != inside) {
        shared.downInside = inside;
        if (inside != shared.lastDrawnPressed) RepaintNow(window);
    }
    if ((state.style & BxFlat) && !state.pressed && !state.disabled) TrackFlatHover(window, state, inside);
}

void OnLButtonUp(HWND window, ButtonExState &state, LPARAM lParam) {
    auto &shared = Shared();
    const bool inside = PointInside(window, lParam);
    const bool wasPressed = state.pressed;
    bool send = false;
    bool takeFocus = wasPressed;
    if (state.style & BxGroup) {
        // A click on the latched member only keeps it latched.
        if (state.pressed && !state.latched) {
            UnlatchGroup(GetParent(window));
            state.latched = true;
            state.released = false;
            send = true;
        }
    } else if (state.style & BxHover) {
        // Hover was cleared by the button down; a button up that had no button down here is no click.
        send = state.pressed && !state.hover;
        state.hover = true;
    } else {
        if (GetCapture() == window) ReleaseCapture();
        if (state.style & BxFlat) bx::SetBackColour(state, kFlatRestingColour);
        send = state.pressed && shared.downInside;
        takeFocus = wasPressed && inside;
    }
    shared = {};
    if (takeFocus && GetFocus() != window) SetFocus(window);
    // The button looks released before its command runs: a command may take long or open a dialog.
    state.pressed = false;
    RepaintNow(window);
    if (send) {
        const int id = GetDlgCtrlID(window);
        SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(window));
    }
}

void OnKeyUp(HWND window, const ButtonExState &state, WPARAM key, LPARAM lParam) {
    if (key == VK_RETURN || key == VK_SPACE) {
        SimulateClick(window);
    } else if (key == VK_TAB && (state.style & BxTabStop)) {
        const HWND parent = GetParent(window);
        const HWND next = parent ? GetNextDlgTabItem(parent, window, FALSE) : nullptr;
        if (next && next != window)
            SetFocus(next);
        else if (parent)
            SendMessageW(parent, WM_KEYUP, key, lParam);
    }
}

void OnSysColorChange(HWND window, ButtonExState &state) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF oldFace = state.faceColour;
    state.faceColour = face;
    if (!state.customColour) bx::SetBackColour(state, face);
    if (!(state.style & BxKeepBitmapColours) && state.bitmap && oldFace != face)
        bx::RecolourBitmap(state.bitmap, oldFace, face);
    Repaint(window);
}

// An icon of a known size (size.cx < 0: measure it).
void SetIcon(HWND window, ButtonExState &state, HICON icon, SIZE size) {
    const HICON old = std::exchange(state.icon, icon);
    if (old && old != state.icon) DestroyIcon(old);
    // Reading an icon's size makes copies of its bitmaps: do it once here rather than at every paint.
    state.iconSize = size.cx >= 0 ? (icon ? size : SIZE{0, 0}) : bx::PictureSize(state.icon, false);
    Repaint(window);
}

LRESULT OnSetImage(HWND window, ButtonExState &state, WPARAM type, LPARAM image) {
    if (type == IMAGE_BITMAP) {
        const HBITMAP old = std::exchange(state.bitmap, reinterpret_cast<HBITMAP>(image));
        if (old && old != state.bitmap) DeleteObject(old);
        Repaint(window);
    } else if (type == IMAGE_ICON) {
        SetIcon(window, state, reinterpret_cast<HICON>(image), SIZE{-1, -1});
    } else {
        Repaint(window);
    }
    return 0;
}

void OnReleaseImages(ButtonExState &state, WPARAM type) {
    if (type == IMAGE_BITMAP && state.bitmap) DeleteObject(std::exchange(state.bitmap, nullptr));
    if (type == IMAGE_ICON && state.icon) {
        DestroyIcon(std::exchange(state.icon, nullptr));
        state.iconSize = {0, 0};
    }
}

LRESULT OnSetBackColour(HWND window, ButtonExState &state, COLORREF colour) {
    if ((state.style & BxRounded) || colour == state.backColour) return 0;
    bx::SetBackColour(state, colour);
    state.customColour = true;
    Repaint(window);
    return 0;
}

LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return OnCreate(window, reinterpret_cast<const CREATESTRUCTW *>(lParam));
    ButtonExState *state = StateOf(window);
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    ButtonExState &s = *state;
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && s.tooltipWindow) {
        // The tooltip learns of the pointer from here rather than by subclassing the button, which would
        // put a property lookup (a window-server trip under Wine) in front of every message the button gets.
        MSG relayed{window, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
        const DWORD at = GetMessagePos();
        relayed.pt = {GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        SendMessageW(s.tooltipWindow, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    }
    switch (message) {
    case WM_NCDESTROY: OnDestroy(window, state); break;
    case WM_SIZE:
        s.width = LOWORD(lParam);
        s.height = HIWORD(lParam);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s.focused = message == WM_SETFOCUS;
        RepaintNow(window);
        return 0;
    case WM_ENABLE:
        if (!wParam && (s.style & BxFlat)) bx::SetBackColour(s, kFlatRestingColour);
        s.disabled = !wParam;
        Repaint(window);
        return 0;
    case WM_STYLECHANGED:
        if (wParam == static_cast<WPARAM>(GWL_STYLE)) s.style = reinterpret_cast<const STYLESTRUCT *>(lParam)->styleNew;
        break;
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        if (!(s.style & kPictureOnlyBits)) s.caption = lParam ? reinterpret_cast<const wchar_t *>(lParam) : L"";
        Repaint(window);
        return result;
    }
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) Repaint(window);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case BM_SETIMAGE: return OnSetImage(window, s, wParam, lParam);
    case BxmSetIcon: {
        const int size = static_cast<int>(std::min<WPARAM>(wParam, 4096));
        SetIcon(window, s, reinterpret_cast<HICON>(lParam), SIZE{size, size});
        return 0;
    }
    case BM_GETIMAGE:
        return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(s.bitmap) : reinterpret_cast<LRESULT>(s.icon);
    case BM_SETDONTCLICK: OnReleaseImages(s, wParam); return 0;
    case BxmSetBackColour: return OnSetBackColour(window, s, static_cast<COLORREF>(lParam));
    case BxmGetBackColour: return static_cast<LRESULT>(s.backColour);
    case WM_SYSCOLORCHANGE: OnSysColorChange(window, s); return 0;
    case WM_KEYUP: OnKeyUp(window, s, wParam, lParam); return 0;
    case WM_SYSKEYUP:
        if (const HWND target = FindMnemonicButton(GetParent(window), wParam)) {
            SetFocus(target);
            SimulateClick(target);
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam != VK_F4) return 0;
        ReleaseCapture();
        break;
    case WM_ERASEBKGND: bx::EraseBackground(reinterpret_cast<HDC>(wParam), s); return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        bx::PaintFace(dc, s);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        if (lParam & PRF_ERASEBKGND) bx::EraseBackground(reinterpret_cast<HDC>(wParam), s);
        bx::PaintFace(reinterpret_cast<HDC>(wParam), s);
        return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(window, s); return 0;
    case WM_MOUSEMOVE: OnMouseMove(window, s, lParam); return 0;
    case WM_LBUTTONUP: OnLButtonUp(window, s, lParam); return 0;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ButtonExProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return HandleMessage(window, message, wParam, lParam);
    } catch (...) {
        // Out of memory copying a text: a creation fails, anything else is dropped.
        return message == WM_CREATE ? -1 : 0;
    }
}

} // namespace

namespace bx {

ButtonExState *StateOf(HWND window) {
    if (!window || !IsButtonEx(window)) return nullptr;
    // Only this process's windows of this class carry a record in their extra bytes.
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return nullptr;
    if (GetClassLongPtrW(window, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(&ButtonExProc)) return nullptr;
    return reinterpret_cast<ButtonExState *>(GetWindowLongPtrW(window, 0));
}

void SetBackColour(ButtonExState &state, COLORREF colour) {
    state.backColour = colour;
    if (state.backBrush) DeleteObject(state.backBrush);
    state.backBrush = CreateSolidBrush(colour);
}

} // namespace bx

void RegisterButtonEx(HINSTANCE instance, HFONT font) {
    if (font) g_font = font;
    if (g_registered) return;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    auto &pens = bx::g_pens;
    if (!pens.shadow) {
        pens.shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        pens.highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        pens.black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        pens.white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    }
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = ButtonExProc;
    wc.cbWndExtra = sizeof(ButtonExState *);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kButtonExClassName;
    if (RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
        g_instance = instance;
        g_registered = true;
    }
}

HWND CreateButtonEx(const wchar_t *caption, DWORD style, int x, int y, int w, int h, HWND parent, int id) {
    if (!g_registered) RegisterButtonEx(GetModuleHandleW(nullptr));
    return CreateWindowExW(0, kButtonExClassName, caption ? caption : L"", style | WS_CHILD, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_instance, nullptr);
}

int SetButtonTooltip(HWND button, const wchar_t *text) {
    ButtonExState *state = StateOf(button);
    if (!state) return -1;
    try {
        state->tooltip = text ? text : L"";
    } catch (const std::bad_alloc &) {
        return -1;
    }
    // The tool is the button window itself, so it covers the client area whatever size the button takes.
    TTTOOLINFOW tool{sizeof(tool)};
    tool.uFlags = TTF_IDISHWND; // the button relays its mouse messages itself
    tool.hwnd = button;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = state->tooltip.data();
    if (state->tooltipWindow && IsWindow(state->tooltipWindow)) {
        SendMessageW(state->tooltipWindow, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        return 0;
    }
    const HWND tip = SharedTooltip(button);
    if (!tip || !SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) return -1;
    state->tooltipWindow = tip;
    return 0;
}

void SetButtonStyle(HWND button, DWORD style) {
    ButtonExState *state = StateOf(button);
    if (!state) return;
    style |= WS_CHILD | WS_VISIBLE;
    // Layouts set the style again at every size; each change costs the button several messages.
    if (state->style == style && static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE)) == style) return;
    SetWindowLongPtrW(button, GWL_STYLE, style);
    state->style = style;
    RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void ResetButtonHover(HWND button) {
    ButtonExState *state = StateOf(button);
    if (!state || !(state->style & BxHover) || (state->style & BxGroup)) return;
    state->hover = false;
    state->released = true;
    Repaint(button);
}

bool IsButtonEx(HWND window) {
    wchar_t name[15] = L"";
    if (!window || !GetClassNameW(window, name, 15)) return false;
    return wcsstr(name, kButtonExClassName) != nullptr;
}

ButtonExState GetButtonExState(HWND button) {
    const ButtonExState *state = StateOf(button);
    return state ? *state : ButtonExState{};
}

void PaintButtonEx(HWND button, HDC dc) {
    if (const ButtonExState *state = StateOf(button)) {
        bx::EraseBackground(dc, *state);
        bx::PaintFace(dc, *state);
    }
}

} // namespace nv
