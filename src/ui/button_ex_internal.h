// What the button's message handling and its painting share; not for use outside src/ui.
#pragma once
#include "ui/button_ex.h"

namespace nv::bx {

// Only one button can hold the mouse, so these belong to the process rather than to a button.
struct SharedValues {
    bool downInside = false;       // the left button went down on a button and the pointer is still inside it
    bool captured = false;         // a button holds the mouse
    bool lastDrawnPressed = false; // the pressed state last painted
};
SharedValues &Shared();

struct SharedPens {
    HPEN shadow = nullptr, highlight = nullptr, black = nullptr, white = nullptr;
};
const SharedPens &Pens();

// The record of one of this process's ButtonExClass windows, or nullptr.
ButtonExState *StateOf(HWND window);

void SetBackColour(ButtonExState &state, COLORREF colour);
void EraseBackground(HDC dc, const ButtonExState &state);
void PaintFace(HDC dc, const ButtonExState &state);
// The size of a bitmap or icon in pixels ({0, 0} for none).
SIZE PictureSize(HGDIOBJ picture, bool isBitmap);
// Turns every pixel of one colour into another (the face colour of a bitmap after a colour scheme change).
void RecolourBitmap(HBITMAP bitmap, COLORREF from, COLORREF to);

} // namespace nv::bx
