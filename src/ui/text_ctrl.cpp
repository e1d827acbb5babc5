/*
 * Registers two window classes whose only message of their own is WM_PAINT, which paints the
 * window's text in one line with a thin font and a fixed colour. The vertical class draws the same
 * text turned to read upwards from the bottom-left corner. Both procedures share PaintProc, which
 * hands every other message to DefWindowProcW. PaintUserText can also be called directly to paint
 * into any given device context.
 */
#include "ui/text_ctrl.h"
#include "platform/handles.h"

namespace nv {

namespace {

constexpr int kHorizontalPixels = 24;
constexpr int kVerticalPixels = 22;
constexpr int kTextChars = 256;

// Only WM_PAINT is handled; the text is painted between BeginPaint and EndPaint, so the invalid
// area is validated afterwards.
LRESULT PaintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool vertical) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    PaintUserText(window, dc, vertical);
    EndPaint(window, &paint);
    return 0;
}

LRESULT CALLBACK UserTextProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PaintProc(window, message, wParam, lParam, false);
}

LRESULT CALLBACK UserTextVertProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PaintProc(window, message, wParam, lParam, true);
}

// CS_GLOBALCLASS makes the class usable from any module of the process. CS_HREDRAW and CS_VREDRAW
// repaint the whole window on resize, because the vertical text is placed from the bottom edge.
void Register(HINSTANCE instance, const wchar_t *name, WNDPROC proc) {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = 12;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassExW(&wc); // a second registration fails harmlessly
}

} // namespace

void RegisterUserTextCtrl(HINSTANCE instance) {
    Register(instance, kUserTextCtrlClassName, UserTextProc);
}

void RegisterUserTextCtrlVert(HINSTANCE instance) {
    Register(instance, kUserTextCtrlVertClassName, UserTextVertProc);
}

// Reads at most kTextChars characters of the window text; a longer text is cut. The font is made
// for this one call, and the DC's font and background mode are put back before it is deleted.
void PaintUserText(HWND window, HDC dc, bool vertical) {
    wchar_t text[kTextChars + 1] = L"";
    const int cch = GetWindowTextW(window, text, kTextChars + 1);
    LOGFONTW lf{};
    // A positive height asks for the cell height in pixels, 24 across or 22 upwards.
    lf.lfHeight = vertical ? kVerticalPixels : kHorizontalPixels;
    // A weight of 100 is the thinnest standard weight.
    lf.lfWeight = 100;
    lf.lfQuality = CLEARTYPE_QUALITY;
    if (vertical) lf.lfEscapement = lf.lfOrientation = 900; // reads upwards
    wcscpy(lf.lfFaceName, L"MS Shell Dlg");
    UniqueGdi font(CreateFontIndirectW(&lf));
    const HGDIOBJ oldFont = SelectObject(dc, font.get());
    SetTextColor(dc, kUserTextColour);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT client;
    GetClientRect(window, &client);
    // Turned text grows upwards from its start point, so the vertical text starts at the client
    // area's bottom edge.
    TextOutW(dc, 0, vertical ? client.bottom : 0, text, cch);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

} // namespace nv
