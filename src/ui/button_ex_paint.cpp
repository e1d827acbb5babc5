// Painting of ButtonExClass: background, the frame of each look and state, picture and caption.
#include "platform/handles.h"
#include "ui/button_ex_internal.h"
#include <cstdint>
#include <utility>
#include <vector>

namespace nv::bx {

namespace {

// The frame a paint shows; FrameOf picks it, DrawFrame draws it, and DrawContent moves the picture
// and caption one pixel right and down for Pressed.
enum class Frame { None, Resting, Raised, Pressed };

constexpr int kPictureGap = 10; // between picture and caption when they sit side by side
// Distance from the edge for a caption or picture on the left, on the right or at the top, and for
// a picture or caption at the bottom.
constexpr int kEdgeMargin = 8;
constexpr int kPictureTopMargin = 10;

// Restores what a paint step selected into the device context.
class Selection {
public:
    // Selections restore in the reverse order of their declaration, so the oldest object goes back
    // into the dc last.
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~Selection() { SelectObject(dc_, old_); }
    Selection(const Selection &) = delete;
    Selection &operator=(const Selection &) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Group members: an unlatched released member shows no frame; otherwise the pointer over it gives
// Resting and its absence gives Pressed, so a latched member stays sunk until hovered. Hover
// buttons rise under the pointer and sink when not released.
Frame FrameOf(const ButtonExState &state) {
    if (state.style & BxGroup) {
        if (state.released && !state.latched) return Frame::None;
        return state.hover ? Frame::Resting : Frame::Pressed;
    }
    if (state.style & BxHover) {
        if (state.hover) return Frame::Raised;
        return state.released ? Frame::None : Frame::Pressed;
    }
    // downInside is shared by all buttons: only the pressed one shows it.
    return Shared().downInside && state.pressed ? Frame::Pressed : Frame::Resting;
}

// The top-left pen draws the left edge upward and then the top edge; the bottom-right pen draws
// the right edge downward and then the bottom edge.
void DrawEdges(HDC dc, int w, int h, HPEN topLeft, HPEN bottomRight) {
    {
        Selection pen(dc, topLeft);
        MoveToEx(dc, 0, h - 1, nullptr);
        LineTo(dc, 0, 0);
        LineTo(dc, w - 1, 0);
    }
    Selection pen(dc, bottomRight);
    MoveToEx(dc, w - 1, 0, nullptr);
    LineTo(dc, w - 1, h - 1);
    // LineTo stops one pixel short of its end point, so ending at -1 makes the bottom line reach
    // the corner pixel at x 0.
    LineTo(dc, -1, h - 1);
}

// Swapping the pens turns a raised frame into a sunken one; BxStrongEdges trades the system shadow
// and highlight pens for black and white.
void DrawPlainFrame(HDC dc, const ButtonExState &state, bool pressed) {
    const bool strong = (state.style & BxStrongEdges) != 0;
    HPEN light = strong ? Pens().white : Pens().highlight;
    HPEN dark = strong ? Pens().black : Pens().shadow;
    if (pressed) std::swap(light, dark);
    DrawEdges(dc, state.width, state.height, light, dark);
}

// With no fill the NULL_BRUSH leaves the erased background showing. The pen is declared before its
// selection, so it is deselected before it is deleted.
void FrameRect(HDC dc, int w, int h, COLORREF line, HBRUSH fill) {
    UniqueGdi pen(CreatePen(PS_SOLID, 1, line));
    Selection usePen(dc, pen.get());
    Selection useBrush(dc, fill ? static_cast<HGDIOBJ>(fill) : GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, w, h);
}

// Three nested round rectangles, the outermost first; pressing gives the innermost ring the middle
// ring's colour.
void DrawRoundedFrame(HDC dc, const ButtonExState &state, bool pressed) {
    const int w = state.width, h = state.height;
    COLORREF lines[3] = {RGB(214, 208, 197), RGB(226, 223, 214), RGB(236, 235, 230)};
    const bool focusFrame = (state.style & BxShowFocus) && state.focused;
    if (focusFrame) {
        lines[0] = RGB(153, 163, 212);
        lines[1] = RGB(173, 197, 238);
        lines[2] = RGB(193, 224, 235);
    }
    if (pressed) lines[2] = lines[1];
    Selection brush(dc, GetStockObject(NULL_BRUSH));
    for (int i = 0; i < 3; ++i) {
        UniqueGdi pen(CreatePen(PS_SOLID, 1, lines[i]));
        Selection usePen(dc, pen.get());
        RoundRect(dc, i, i, w - i, h - i, 8, 8);
    }
    // The corner softening is drawn only in the resting, unfocused state.
    if (focusFrame || pressed) return;
    // Soften the outer corners: a dark pixel on the diagonal between two frame-coloured ones.
    const POINT corners[4] = {{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}};
    for (const POINT &c : corners) {
        SetPixel(dc, c.x, c.y, RGB(128, 128, 128));
        // dx and dy point inward from the corner, so (1, 1) gets frame-coloured pixels at (2, 1)
        // and (1, 2).
        const int dx = c.x == 1 ? 1 : -1, dy = c.y == 1 ? 1 : -1;
        SetPixel(dc, c.x + dx, c.y, RGB(214, 208, 197));
        SetPixel(dc, c.x, c.y + dy, RGB(214, 208, 197));
    }
}

// BxPushLook wins over every other look and draws a frame even for Frame::None. A Raised frame is
// always the plain one, whatever the look.
void DrawFrame(HDC dc, const ButtonExState &state, Frame frame) {
    if (state.style & BxPushLook) {
        RECT rect{0, 0, state.width, state.height};
        DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (frame == Frame::Pressed ? DFCS_PUSHED : 0));
        return;
    }
    if (frame == Frame::None) return;
    if (frame == Frame::Raised) {
        DrawPlainFrame(dc, state, false);
        return;
    }
    const bool pressed = frame == Frame::Pressed;
    if (state.style & BxRounded) {
        DrawRoundedFrame(dc, state, pressed);
    } else if (state.style & BxFlat) {
        if (pressed) {
            UniqueGdi fill(CreateSolidBrush(kFlatPressedFill));
            FrameRect(dc, state.width, state.height, kFlatPressedFrame, static_cast<HBRUSH>(fill.get()));
        } else {
            FrameRect(dc, state.width, state.height, kFlatFrame, nullptr);
        }
    } else {
        DrawPlainFrame(dc, state, pressed);
    }
}

struct Placement {
    POINT picture{0, 0};
    POINT caption{0, 0};
};

// Only the first layout bit that matches takes effect. With no bit, the picture and caption are
// centred together. For w 100, a 16-pixel picture and a 40-pixel caption, the gap is 10, left is
// (100 - 66) / 2 = 17 and the caption starts at 43. Content wider than the button gives a negative
// left.
Placement Place(DWORD style, int w, int h, SIZE pic, SIZE text) {
    Placement at;
    if (style & (BxPictureOnly | BxPictureOnlyToo)) {
        at.picture = {(w - pic.cx) / 2, (h - pic.cy) / 2};
    } else if (style & BxCaptionLeft) {
        at.caption = {kEdgeMargin, (h - text.cy) / 2};
        at.picture = {w - kEdgeMargin - pic.cx, (h - pic.cy) / 2};
    } else if (style & BxPictureLeft) {
        at.picture = {kEdgeMargin, (h - pic.cy) / 2};
        // The gap is added only when there is a picture, so a caption without one starts at the
        // margin.
        at.caption = {kEdgeMargin + pic.cx + (pic.cx ? kPictureGap : 0), (h - text.cy) / 2};
    } else if (style & BxCaptionTop) {
        at.caption = {(w - text.cx) / 2, kEdgeMargin};
        at.picture = {(w - pic.cx) / 2, h - kEdgeMargin - pic.cy};
    } else if (style & BxPictureTop) {
        at.picture = {(w - pic.cx) / 2, kPictureTopMargin};
        at.caption = {(w - text.cx) / 2, h - kEdgeMargin - text.cy};
    } else {
        const int gap = pic.cx && text.cx ? kPictureGap : 0;
        const int left = (w - (pic.cx + gap + text.cx)) / 2;
        at.picture = {left, (h - pic.cy) / 2};
        at.caption = {left + pic.cx + gap, (h - text.cy) / 2};
    }
    return at;
}

// The bitmap is measured at each paint, while the icon uses the size stored in its record.
void DrawContent(HDC dc, const ButtonExState &state, Frame frame) {
    const bool pressed = frame == Frame::Pressed;
    const bool useBitmap = (state.style & BxBitmap) && state.bitmap;
    const bool useIcon = !useBitmap && (state.style & BxIcon) && state.icon;
    const HGDIOBJ picture = useBitmap ? static_cast<HGDIOBJ>(state.bitmap) : useIcon ? state.icon : nullptr;
    const SIZE pic = useBitmap ? PictureSize(picture, true) : useIcon ? state.iconSize : SIZE{0, 0};

    Selection font(dc, state.font ? static_cast<HGDIOBJ>(state.font) : GetStockObject(DEFAULT_GUI_FONT));
    SIZE text{0, 0};
    const bool hasCaption = !state.caption.empty() && !(state.style & (BxPictureOnly | BxPictureOnlyToo));
    if (hasCaption) {
        RECT measure{0, 0, 0, 0};
        // DT_CALCRECT only measures: it widens measure to the caption's size and draws nothing.
        DrawTextW(dc, state.caption.c_str(), -1, &measure, DT_CALCRECT);
        text = {measure.right, measure.bottom};
    }
    const Placement at = Place(state.style, state.width, state.height, pic, text);
    const int shift = pressed ? 1 : 0;
    if (picture) {
        const UINT kind = (useBitmap ? DST_BITMAP : DST_ICON) | (state.disabled ? DSS_DISABLED : DSS_NORMAL);
        DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(picture), 0, at.picture.x + shift,
                   at.picture.y + shift, pic.cx, pic.cy, kind);
    }
    if (hasCaption) {
        SetTextColor(dc, state.disabled ? kDisabledTextColour : state.textColour);
        // The opaque text background has to match the fill DrawFrame laid down. That is the
        // pressed fill for a pressed flat button and the back colour otherwise.
        const bool flatPressed = pressed && (state.style & BxFlat) && !(state.style & BxPushLook);
        SetBkColor(dc, flatPressed ? kFlatPressedFill : state.backColour);
        SetBkMode(dc, OPAQUE);
        RECT rect{at.caption.x + shift, at.caption.y + shift, at.caption.x + shift + text.cx,
                  at.caption.y + shift + text.cy};
        DrawTextW(dc, state.caption.c_str(), -1, &rect, DT_CENTER | DT_NOCLIP);
    }
    // Rounded buttons show focus through the blue frame of DrawRoundedFrame instead.
    if ((state.style & BxShowFocus) && !(state.style & BxRounded) && state.focused) {
        RECT focus{4, 4, state.width - 4, state.height - 4};
        DrawFocusRect(dc, &focus);
    }
}

} // namespace

SIZE PictureSize(HGDIOBJ picture, bool isBitmap) {
    SIZE size{0, 0};
    if (!picture) return size;
    BITMAP bm{};
    if (isBitmap) {
        if (GetObjectW(picture, sizeof(bm), &bm)) size = {bm.bmWidth, bm.bmHeight};
        return size;
    }
    ICONINFO info{};
    // GetIconInfo hands over new copies of the icon's bitmaps, which are deleted below on every
    // path that gets past this check.
    if (!GetIconInfo(static_cast<HICON>(picture), &info)) return size;
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof(bm), &bm)) {
        size = {bm.bmWidth, bm.bmHeight};
    } else if (info.hbmMask && GetObjectW(info.hbmMask, sizeof(bm), &bm)) {
        size = {bm.bmWidth, bm.bmHeight / 2}; // a monochrome icon's mask holds the AND and XOR halves
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return size;
}

// Under NULL_PEN, RoundRect fills one pixel short on the right and bottom, hence the +1. Hover
// buttons are filled without an outline, and the other buttons are drawn with Rectangle using the
// dc's current pen.
void EraseBackground(HDC dc, const ButtonExState &state) {
    RECT rect{0, 0, state.width, state.height};
    if (state.style & BxRounded) {
        Selection brush(dc, state.backBrush);
        Selection pen(dc, GetStockObject(NULL_PEN));
        RoundRect(dc, 0, 0, state.width + 1, state.height + 1, 8, 8);
    } else if (state.style & BxHover) {
        FillRect(dc, &rect, state.backBrush);
    } else {
        Selection brush(dc, state.backBrush);
        Rectangle(dc, 0, 0, state.width, state.height);
    }
}

// The frame is drawn before the content, so the caption's opaque background and the picture lie
// over the frame's fill.
void PaintFace(HDC dc, const ButtonExState &state) {
    const Frame frame = FrameOf(state);
    DrawFrame(dc, state, frame);
    DrawContent(dc, state, frame);
    // Every paint overwrites the one shared flag, whichever button it paints.
    Shared().lastDrawnPressed = frame == Frame::Pressed;
}

void RecolourBitmap(HBITMAP bitmap, COLORREF from, COLORREF to) {
    BITMAP bm{};
    if (!GetObjectW(bitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for a top-down DIB, and 32 bits give one uint32 per pixel.
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    const HDC screen = GetDC(nullptr);
    // Pixels are replaced only when every row was read, so a partial read leaves the bitmap
    // untouched.
    if (GetDIBits(screen, bitmap, 0, bm.bmHeight, pixels.data(), &info, DIB_RGB_COLORS) == bm.bmHeight) {
        // DIB pixels are 0x00RRGGBB, COLORREF values 0x00BBGGRR.
        const auto dib = [](COLORREF c) {
            // For example, RGB(1, 2, 3) is the COLORREF 0x00030201 and becomes 0x00010203 here.
            return static_cast<std::uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
        };
        const std::uint32_t old = dib(from), replacement = dib(to);
        for (std::uint32_t &p : pixels)
            if ((p & 0xFFFFFF) == old) p = replacement;
        SetDIBits(screen, bitmap, 0, bm.bmHeight, pixels.data(), &info, DIB_RGB_COLORS);
    }
    ReleaseDC(nullptr, screen);
}

} // namespace nv::bx
