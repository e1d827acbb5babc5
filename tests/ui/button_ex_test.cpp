// ButtonExClass driven by messages under a parent of the test's own: the click cycles of plain, hover and
// group buttons, keyboard clicks, the looks and their colours (from the record and from painted pixels),
// colour scheme changes, images and tooltips.
#include "ui/button_ex.h"
#include "ui/ui_fixture.h"
#include <commctrl.h>
#include <gtest/gtest.h>
#include <string>

using namespace nv;
using uitest::Canvas;
using uitest::CommandIds;

namespace {

constexpr int kW = 90, kH = 40;

class ButtonExTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration runs again in every SetUp, before any CreateButtonEx call in Make, so each
        // test starts with the class available.
        RegisterButtonEx(GetModuleHandleW(nullptr));
        // The recording parent collects what the buttons send upward: command notifications and
        // forwarded keys. They are read back through uitest::Received and CommandIds.
        parent_ = uitest::MakeRecordingParent();
        ASSERT_TRUE(parent_);
    }
    // DestroyWindow on the parent also destroys every child button it still holds, so a test that
    // leaves its buttons alive leaves nothing behind.
    void TearDown() override { DestroyWindow(parent_); }

    // Buttons are stacked by id at y = 10 + 45 * (id % 8). Id 1 sits at y 55, and id 9 wraps back
    // to 55 too. With 45-pixel steps and 40-pixel height, eight consecutive ids do not overlap.
    // Passing 0 as visible creates a hidden button. A failed creation is only an EXPECT failure,
    // so the caller can receive a null handle.
    HWND Make(const wchar_t *caption, DWORD style, int id, DWORD visible = WS_VISIBLE) {
        HWND button = CreateButtonEx(caption, style | visible, 10, 10 + 45 * (id % 8), kW, kH, parent_, id);
        EXPECT_TRUE(button) << "button " << id;
        return button;
    }
    // SendMessageW runs the button's window procedure synchronously, so every effect of the
    // message is visible when it returns. Client coordinates are packed into lParam and key flags
    // into wParam.
    static void Send(HWND button, UINT message, int x, int y, WPARAM keys = 0) {
        SendMessageW(button, message, keys, MAKELPARAM(x, y));
    }
    // Press and release default to (10, 10), inside the 90x40 client area. Down carries MK_LBUTTON
    // and Up carries no flag, as a real release would.
    static void Down(HWND b, int x = 10, int y = 10) { Send(b, WM_LBUTTONDOWN, x, y, MK_LBUTTON); }
    static void Up(HWND b, int x = 10, int y = 10) { Send(b, WM_LBUTTONUP, x, y); }
    static void Move(HWND b, int x, int y) { Send(b, WM_MOUSEMOVE, x, y); }
    static void Click(HWND b) {
        Down(b);
        Up(b);
    }
    // Discards what the parent has recorded so far, so the next CommandIds or Received reflects
    // only what follows.
    void ClearReceived() { uitest::Received().clear(); }

    // The button painted (background and face) into a canvas of its size.
    static void Paint(HWND button, Canvas &canvas) {
        // WM_PRINTCLIENT draws into the canvas's memory DC instead of the screen. Pixels can then
        // be read back whether or not the window is shown or covered. PRF_ERASEBKGND includes the
        // background, so edge pixels show the face colour when no frame is drawn.
        SendMessageW(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT | PRF_ERASEBKGND);
    }

    HWND parent_ = nullptr;
};

// One mouse step of a table row.
enum Step { DownIn, UpIn, UpOut, MoveIn, MoveOut, Jitter };

// "Inside" means (10, 10). An outside release goes to (300, 10) and an outside move to (-20, 300),
// both past the 90x40 client area. Jitter moves to (12, 11) with the left button still held, i.e.
// a small shake during a press.
void RunSteps(HWND button, const std::vector<Step> &steps) {
    for (Step step : steps) {
        switch (step) {
        case DownIn: SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)); break;
        case UpIn: SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(10, 10)); break;
        case UpOut: SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(300, 10)); break;
        case MoveIn: SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)); break;
        case MoveOut: SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(-20, 300)); break;
        case Jitter: SendMessageW(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(12, 11)); break;
        }
    }
}

// One table row: a label for failure output, the mouse steps to replay, and how many command
// notifications the parent must receive.
struct CycleRow {
    const char *label;
    std::vector<Step> steps;
    size_t commands;
};

TEST_F(ButtonExTest, PlainButtonsSendOnlyWhenTheClickEndsInside) {
    // A click that leaves and comes back before release still counts. A release outside, or a
    // release with no press before it, sends nothing.
    const CycleRow rows[] = {
        {"down and up inside", {DownIn, UpIn}, 1},
        {"down inside, up outside", {DownIn, MoveOut, UpOut}, 0},
        {"leaves and comes back", {DownIn, MoveOut, MoveIn, UpIn}, 1},
        {"up with no down", {UpIn}, 0},
        {"two clicks", {DownIn, UpIn, DownIn, UpIn}, 2},
    };
    // 0 is the plain look. Every row runs against every look, so 4 looks times 5 rows gives 20
    // buttons.
    const DWORD looks[] = {0, BxFlat, BxRounded, BxPushLook};
    // Pre-increment gives the first button id 101. After ++id, id always holds the current
    // button's id, which is the only value its commands may carry.
    int id = 100;
    for (DWORD look : looks) {
        for (const CycleRow &row : rows) {
            // A fresh button per row keeps pressed state, capture and focus from one row out of
            // the next.
            HWND button = Make(L"Scan", look, ++id);
            ClearReceived();
            RunSteps(button, row.steps);
            const std::vector<int> ids = CommandIds();
            EXPECT_EQ(ids.size(), row.commands) << row.label << ", look " << look;
            for (int got : ids)
                EXPECT_EQ(got, id) << row.label;
            // Whatever the sequence, including a release outside the button, the button must not
            // still hold mouse capture afterwards.
            EXPECT_EQ(GetCapture(), nullptr) << row.label << ": the mouse stays held";
            const ButtonExState state = GetButtonExState(button);
            EXPECT_FALSE(state.pressed) << row.label;
            // Focus is checked only in rows that send a command; rows without a click leave focus
            // unchecked.
            if (row.commands) {
                EXPECT_EQ(GetFocus(), button) << row.label << ": a click focuses the button";
            }
            DestroyWindow(button);
        }
    }
}

TEST_F(ButtonExTest, HoverButtonsSendForAClickThatStartedOnThem) {
    // Unlike plain buttons, hover buttons are checked for shaking: jitter during a press must not
    // cancel the click. The last row presses with no earlier move, as a keyboard-driven click
    // arrives, and must still send once.
    const CycleRow rows[] = {
        {"pointer over it, click", {MoveIn, DownIn, UpIn}, 1},
        {"the pointer shakes while pressed", {MoveIn, DownIn, Jitter, Jitter, UpIn}, 1},
        {"leaves while pressed", {MoveIn, DownIn, MoveOut, UpOut}, 0},
        {"button up with no button down", {MoveIn, UpIn}, 0},
        {"keyboard-style click, pointer elsewhere", {DownIn, UpIn}, 1},
    };
    int id = 200;
    for (const CycleRow &row : rows) {
        HWND button = Make(L"Home", BxHover, ++id);
        ClearReceived();
        RunSteps(button, row.steps);
        // The expected vector holds row.commands copies of id: 0 gives an empty vector, 1 gives
        // {id}.
        EXPECT_EQ(CommandIds(), std::vector<int>(row.commands, id)) << row.label;
        DestroyWindow(button);
    }
}

TEST_F(ButtonExTest, HoverTrackingHoldsTheMouseWhileThePointerIsOver) {
    HWND button = Make(L"Shortcut", BxHover, 1);
    Canvas resting(kW, kH);
    Paint(button, resting);
    // (0, 20) is the left edge at mid height. A raised frame would paint it highlight; a resting
    // hover button leaves it the face colour.
    EXPECT_EQ(resting.At(0, kH / 2), GetSysColor(COLOR_BTNFACE)) << "a resting hover button is flat";

    // Moving inside sets hover and takes capture, so the button also hears the move that takes the
    // pointer away.
    Move(button, 20, 20);
    ButtonExState state = GetButtonExState(button);
    EXPECT_TRUE(state.hover);
    EXPECT_FALSE(state.released);
    EXPECT_EQ(GetCapture(), button);
    Canvas hovered(kW, kH);
    Paint(button, hovered);
    EXPECT_EQ(hovered.At(0, kH / 2), GetSysColor(COLOR_BTNHIGHLIGHT)) << "raised frame while hovered";
    EXPECT_EQ(hovered.At(kW - 1, kH / 2), GetSysColor(COLOR_BTNSHADOW));

    // x 95 is past the 90-pixel width, so this move counts as leaving. Hover clears, released is
    // set and capture is let go.
    Move(button, kW + 5, 20);
    state = GetButtonExState(button);
    EXPECT_FALSE(state.hover);
    EXPECT_TRUE(state.released);
    EXPECT_EQ(GetCapture(), nullptr);

    // Reset hover: for hover-only buttons; group members and other windows are left alone.
    Move(button, 20, 20);
    // The move just before re-enters the button, so the reset is seen clearing an active hover and
    // setting released on a hover-only button.
    ResetButtonHover(button);
    state = GetButtonExState(button);
    EXPECT_FALSE(state.hover);
    EXPECT_TRUE(state.released);
    // Capture taken by the re-entered hover is let go here, so the group member's move starts with
    // no capture held.
    ReleaseCapture();
    HWND member = Make(L"Tool", BxGroup, 2);
    Move(member, 20, 20);
    ResetButtonHover(member);
    // A group member keeps its hover through ResetButtonHover.
    EXPECT_TRUE(GetButtonExState(member).hover);
    // An EDIT child created without WS_VISIBLE is a window of another class. Neither call may act
    // on it, and the visibility check shows SetButtonStyle did not show it.
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 10, 10, parent_, nullptr, nullptr, nullptr);
    ResetButtonHover(edit);
    SetButtonStyle(edit, BxFlat);
    EXPECT_FALSE(GetWindowLongPtrW(edit, GWL_STYLE) & WS_VISIBLE) << "set style reached another class";
}

TEST_F(ButtonExTest, LatchingGroupSendsOnceUntilAnotherMemberLatches) {
    // Passing 0 as the visible argument creates the button hidden.
    HWND home = Make(L"Home", BxGroup, 20090, 0); // hidden, as on the tool bar
    HWND a = Make(L"Uninstaller", BxGroup | BxPictureTop, 20025);
    HWND b = Make(L"Junk Files", BxGroup | BxPictureTop, 20026);
    // Creating with BxGroup alone yields BxHover in both the window style and the recorded style,
    // so group members track hover without being asked.
    EXPECT_TRUE(GetWindowLongPtrW(a, GWL_STYLE) & BxHover) << "group members track the hover";
    EXPECT_TRUE(GetButtonExState(a).style & BxHover);

    Click(a);
    EXPECT_EQ(CommandIds(), std::vector<int>{20025});
    // Latching clears released, so the latched member stops reacting like a hovered one.
    EXPECT_TRUE(GetButtonExState(a).latched);
    EXPECT_FALSE(GetButtonExState(a).released);

    ClearReceived();
    Move(a, 20, 20);
    // A latched member no longer takes capture on a move inside it.
    EXPECT_NE(GetCapture(), a) << "the latched button does not track the hover";
    Click(a);
    EXPECT_TRUE(CommandIds().empty()) << "a click on the latched button sends nothing";
    EXPECT_TRUE(GetButtonExState(a).latched);

    // Clicking another member sends that member's command and frees the first: its latched flag
    // clears and released comes back.
    Click(b);
    EXPECT_EQ(CommandIds(), std::vector<int>{20026});
    EXPECT_FALSE(GetButtonExState(a).latched);
    EXPECT_TRUE(GetButtonExState(a).released);
    EXPECT_TRUE(GetButtonExState(b).latched);

    ClearReceived();
    Click(a);
    EXPECT_EQ(CommandIds(), std::vector<int>{20025}) << "after another member latched, the first sends again";

    // Going home: up, down, up on the hidden home button latches it and frees every tool button.
    ClearReceived();
    // The leading Up arrives with no press and sends nothing. Only the following down and up
    // produce the single command 20090, and latching the home button frees both tool buttons.
    Up(home);
    Down(home);
    Up(home);
    EXPECT_EQ(CommandIds(), std::vector<int>{20090});
    EXPECT_TRUE(GetButtonExState(home).latched);
    EXPECT_FALSE(GetButtonExState(a).latched);
    EXPECT_FALSE(GetButtonExState(b).latched);
    ClearReceived();
    // Both tool buttons are free again, so each sends on its first click. The second click then
    // leaves b latched and a freed.
    Click(a);
    Click(b);
    EXPECT_EQ(CommandIds(), (std::vector<int>{20025, 20026}));

    // Looks: the latched member shows the pressed frame, the others are flat.
    Canvas latched(kW, kH), flat(kW, kH);
    Paint(b, latched);
    Paint(a, flat);
    // A latched member shows a sunken frame: shadow on the left edge, highlight on the right.
    EXPECT_EQ(latched.At(0, kH / 2), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(latched.At(kW - 1, kH / 2), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(flat.At(0, kH / 2), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ButtonExTest, KeyboardClicksEnterSpaceAndAltMnemonic) {
    // "&Save" is hidden and "&Search" is disabled; both share the letter S with "&Scan". The Alt+S
    // row shows the search skips them and reaches scan.
    HWND hiddenSave = Make(L"&Save", 0, 3, 0);
    HWND disabledSearch = Make(L"&Search", WS_DISABLED, 5);
    HWND scan = Make(L"&Scan", 0, 1);
    HWND chips = Make(L"Fish && &Chips", 0, 2);
    ASSERT_TRUE(hiddenSave && disabledSearch);

    // Both keys click on WM_KEYUP, the key's release. The 'A' key up must send nothing.
    SendMessageW(scan, WM_KEYUP, VK_RETURN, 0);
    SendMessageW(scan, WM_KEYUP, VK_SPACE, 0);
    SendMessageW(scan, WM_KEYUP, 'A', 0);
    EXPECT_EQ(CommandIds(), (std::vector<int>{1, 1})) << "Enter and Space click, other keys do not";

    // Each row holds the key sent with WM_SYSKEYUP, the commands expected, and the window that
    // should hold focus afterwards. A null focus skips the focus check.
    const struct {
        const char *label;
        WPARAM key;
        std::vector<int> commands;
        HWND focus;
    } rows[] = {
        {"Alt+S skips the hidden and the disabled button", 'S', {1}, scan},
        {"Alt+C after a doubled ampersand", 'C', {2}, chips},
        {"Alt+F: a doubled ampersand is no mnemonic", 'F', {}, nullptr},
        {"Alt+X: no such mnemonic", 'X', {}, nullptr},
    };
    for (const auto &row : rows) {
        // Focus returns to the parent before each row, so a focus change to the matched button can
        // be seen.
        SetFocus(parent_);
        ClearReceived();
        // Every row is sent to chips, yet Alt+S clicks scan: the mnemonic search looks beyond the
        // window that received the key.
        SendMessageW(chips, WM_SYSKEYUP, row.key, 0);
        EXPECT_EQ(CommandIds(), row.commands) << row.label;
        if (row.focus) {
            EXPECT_EQ(GetFocus(), row.focus) << row.label;
        }
    }
}

// Tab on key up moves focus to the next BxTabStop button. With no other tab stop, focus stays put
// and the Tab key up is forwarded to the parent as exactly one recorded message.
TEST_F(ButtonExTest, TabMovesTheFocusOrGoesToTheParent) {
    HWND first = Make(L"One", BxTabStop, 1);
    HWND second = Make(L"Two", BxTabStop, 2);
    SetFocus(first);
    SendMessageW(first, WM_KEYUP, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), second);

    // With second destroyed, first is the only tab stop left.
    DestroyWindow(second);
    ClearReceived();
    SetFocus(first);
    SendMessageW(first, WM_KEYUP, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), first);
    // ClearReceived just before the Tab makes the forwarded key the only entry the parent may have
    // recorded.
    ASSERT_EQ(uitest::Received().size(), 1u) << "with no other tab stop the Tab goes to the parent";
    EXPECT_EQ(uitest::Received()[0].message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(uitest::Received()[0].wParam, static_cast<WPARAM>(VK_TAB));
}

// Which state a look row is painted in.
enum class Pose { Resting, Pressed, Focused };

// Each row makes a button of one look, puts it in one pose, then checks three things: the record's
// colours and custom flag, the colour returned by BxmGetBackColour, and sampled pixels of a
// painting. Plain frames swap edges when pressed: highlight left and shadow right at rest, the
// reverse while pressed. Strong edges use pure white and black instead.
TEST_F(ButtonExTest, EachLookHasItsColoursInTheRecordAndOnScreen) {
    // System colours are read at run time, so the plain and flat rows follow the machine's scheme.
    // The rounded rows use fixed values.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    struct Pixel {
        int x, y;
        COLORREF colour;
    };
    // Rounded rows sample the top three pixel rows at mid width, so each ring of the border is
    // pinned. The focused frame puts its second colour at y 1, while the pressed frame has it at y
    // 2, one row lower.
    const struct {
        const char *label;
        DWORD style;
        Pose pose;
        COLORREF text, back;
        bool custom;
        std::vector<Pixel> pixels;
    } rows[] = {
        {"plain resting", 0, Pose::Resting, black, face, false, {{0, kH / 2, light}, {kW - 1, kH / 2, dark}}},
        {"plain pressed", 0, Pose::Pressed, black, face, false, {{0, kH / 2, dark}, {kW - 1, kH / 2, light}}},
        {"strong edges",
         BxStrongEdges,
         Pose::Resting,
         black,
         face,
         false,
         {{0, kH / 2, white}, {kW - 1, kH / 2, black}}},
        {"rounded resting",
         BxRounded,
         Pose::Resting,
         RGB(40, 50, 90),
         RGB(243, 243, 239),
         true,
         {{kW / 2, 0, RGB(214, 208, 197)},
          {kW / 2, 1, RGB(226, 223, 214)},
          {kW / 2, 2, RGB(236, 235, 230)},
          {kW / 2, kH / 2, RGB(243, 243, 239)}}},
        {"rounded focus frame",
         BxRounded | BxShowFocus,
         Pose::Focused,
         RGB(40, 50, 90),
         RGB(243, 243, 239),
         true,
         {{kW / 2, 0, RGB(153, 163, 212)}, {kW / 2, 1, RGB(173, 197, 238)}, {kW / 2, 2, RGB(193, 224, 235)}}},
        {"rounded focus frame pressed",
         BxRounded | BxShowFocus,
         Pose::Pressed,
         RGB(40, 50, 90),
         RGB(243, 243, 239),
         true,
         {{kW / 2, 0, RGB(153, 163, 212)}, {kW / 2, 2, RGB(173, 197, 238)}}},
        {"flat resting", BxFlat, Pose::Resting, black, face, false, {{kW / 2, 0, RGB(172, 172, 172)}}},
        {"flat pressed",
         BxFlat,
         Pose::Pressed,
         black,
         face,
         false,
         {{kW / 2, 0, RGB(86, 157, 229)}, {0, kH / 2, RGB(86, 157, 229)}, {kW / 2, kH / 2, RGB(218, 236, 252)}}},
    };
    int id = 300;
    for (const auto &row : rows) {
        HWND button = Make(L"", row.style, ++id);
        // Pressed pose: focus is set first, then the left button goes down and stays down while
        // the state is read and painted.
        if (row.pose == Pose::Pressed) {
            SetFocus(button);
            Down(button);
        }
        if (row.pose == Pose::Focused) SetFocus(button);
        const ButtonExState state = GetButtonExState(button);
        EXPECT_EQ(state.textColour, row.text) << row.label;
        EXPECT_EQ(state.backColour, row.back) << row.label;
        // The message returns the COLORREF as its LRESULT, and it must agree with backColour in
        // the record.
        EXPECT_EQ(SendMessageW(button, BxmGetBackColour, 0, 0), static_cast<LRESULT>(row.back)) << row.label;
        EXPECT_EQ(state.customColour, row.custom) << row.label;
        Canvas canvas(kW, kH);
        Paint(button, canvas);
        for (const Pixel &p : row.pixels)
            EXPECT_EQ(canvas.At(p.x, p.y), p.colour) << row.label << " at " << p.x << "," << p.y;
        // As the first test shows, a release outside sends no command and leaves no capture. This
        // ends a pressed row cleanly before the button is destroyed.
        Up(button, 300, 300);
        DestroyWindow(button);
    }
}

TEST_F(ButtonExTest, FlatLookShowsTheHoverColourUntilThePointerLeaves) {
    HWND button = Make(L"", BxFlat, 1);
    // Moving in swaps the back colour to kFlatHoverColour and takes capture. Moving out restores
    // kFlatRestingColour and lets capture go.
    Move(button, 20, 20);
    EXPECT_EQ(GetButtonExState(button).backColour, kFlatHoverColour);
    EXPECT_EQ(GetCapture(), button);
    Canvas hovered(kW, kH);
    Paint(button, hovered);
    // The middle pixel shows the hover fill; the top edge at mid width shows the flat frame.
    EXPECT_EQ(hovered.At(kW / 2, kH / 2), kFlatHoverColour);
    EXPECT_EQ(hovered.At(kW / 2, 0), kFlatFrame);

    // x 200 is outside the 90-pixel width.
    Move(button, 200, 20);
    EXPECT_EQ(GetButtonExState(button).backColour, kFlatRestingColour);
    EXPECT_EQ(GetCapture(), nullptr);

    // Hover is set again before disabling, so the resting colour read next comes from the disable,
    // not from the pointer leaving.
    Move(button, 20, 20);
    EnableWindow(button, FALSE);
    const ButtonExState state = GetButtonExState(button);
    EXPECT_TRUE(state.disabled);
    EXPECT_EQ(state.backColour, kFlatRestingColour) << "a disabled flat button rests";
    EnableWindow(button, TRUE);
    EXPECT_FALSE(GetButtonExState(button).disabled);
}

// A rounded button drops WS_BORDER at creation and keeps kRoundedBackColour through
// BxmSetBackColour. A plain button accepts the colour, sets customColour and paints its middle in
// it.
TEST_F(ButtonExTest, RoundedLookDropsTheBorderAndKeepsItsBackColour) {
    HWND button = Make(L"Fix", BxRounded | WS_BORDER, 1);
    EXPECT_FALSE(GetWindowLongPtrW(button, GWL_STYLE) & WS_BORDER);
    SendMessageW(button, BxmSetBackColour, 0, RGB(1, 2, 3));
    EXPECT_EQ(GetButtonExState(button).backColour, kRoundedBackColour) << "the back colour of a rounded button stays";

    HWND plain = Make(L"", 0, 2);
    EXPECT_FALSE(GetButtonExState(plain).customColour);
    SendMessageW(plain, BxmSetBackColour, 0, RGB(1, 2, 3));
    EXPECT_EQ(SendMessageW(plain, BxmGetBackColour, 0, 0), static_cast<LRESULT>(RGB(1, 2, 3)));
    EXPECT_TRUE(GetButtonExState(plain).customColour);
    Canvas canvas(kW, kH);
    Paint(plain, canvas);
    EXPECT_EQ(canvas.At(kW / 2, kH / 2), RGB(1, 2, 3));
}

// Changes the system's button face for the test and puts it back.
class FaceColour {
public:
    // The current face colour is saved before the change, and the destructor puts it back.
    // SetSysColors acts on the whole session, and the destructor still runs when an ASSERT returns
    // early from the test.
    explicit FaceColour(COLORREF colour) : old_(GetSysColor(COLOR_BTNFACE)) { Set(colour); }
    ~FaceColour() { Set(old_); }

private:
    static void Set(COLORREF colour) {
        const INT index = COLOR_BTNFACE;
        SetSysColors(1, &index, &colour);
    }
    COLORREF old_;
};

// Builds a 4x4 screen-compatible bitmap that is background everywhere except pixel (1, 1), which
// is dot. The caller owns the result.
HBITMAP MakeBitmap(COLORREF background, COLORREF dot) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel(dc, x, y, (x == 1 && y == 1) ? dot : background);
    // Selecting the old object back before DeleteDC leaves the bitmap unselected, so a button or
    // BitmapPixel can later select it into another DC.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// A square icon of one opaque colour.
HICON MakeIcon(int size, COLORREF colour) {
    HDC screen = GetDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(screen, size, size);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, picture);
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT all{0, 0, size, size};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // Mask rows are padded to 16-bit words: (size + 15) / 16 * 2 bytes per row, times size rows.
    // For size 16 that is 2 bytes per row, 32 bytes in all. Zero AND bits keep each colour pixel
    // as it is.
    std::vector<BYTE> zeros(static_cast<size_t>((size + 15) / 16 * 2 * size), 0); // an AND mask that keeps every pixel
    HBITMAP mask = CreateBitmap(size, size, 1, 1, zeros.data());
    // TRUE makes an icon rather than a cursor, so the two hotspot zeros are ignored.
    // CreateIconIndirect does not keep the bitmaps it is given, so both are deleted here and the
    // caller owns only the icon.
    ICONINFO info{TRUE, 0, 0, mask, picture};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(picture);
    return icon;
}

// Reads one pixel by selecting the bitmap into a memory DC. The tests use it to see whether a
// button rewrote a bitmap it was given.
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return colour;
}

// Three kinds of buttons are checked after a scheme change. A default bitmap button takes the new
// face colour and recolours old-face pixels in its bitmap. A custom colour stays, and the rounded
// colour stays. BxKeepBitmapColours leaves its bitmap untouched.
TEST_F(ButtonExTest, SystemColourChangeKeepsCustomColoursAndRecoloursBitmaps) {
    const COLORREF oldFace = GetSysColor(COLOR_BTNFACE);
    const COLORREF red = RGB(255, 0, 0);
    HWND plain = Make(L"", BxBitmap, 1);
    HWND custom = Make(L"", BxBitmap, 2);
    HWND keep = Make(L"", BxBitmap | BxKeepBitmapColours, 3);
    HWND rounded = Make(L"", BxRounded, 4);
    SendMessageW(custom, BxmSetBackColour, 0, RGB(10, 20, 30));
    HBITMAP plainPicture = MakeBitmap(oldFace, red), keptPicture = MakeBitmap(oldFace, red);
    SendMessageW(plain, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(plainPicture));
    SendMessageW(keep, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(keptPicture));

    // Chooses a face colour sure to differ from the current one. If the face already equals the
    // first candidate, the second is used.
    const COLORREF newFace = oldFace == RGB(200, 100, 50) ? RGB(50, 100, 200) : RGB(200, 100, 50);
    FaceColour change(newFace);
    ASSERT_EQ(GetSysColor(COLOR_BTNFACE), newFace);
    // WM_SYSCOLORCHANGE is sent to each button directly, so the test does not wait on the system's
    // broadcast.
    for (HWND button : {plain, custom, keep, rounded})
        SendMessageW(button, WM_SYSCOLORCHANGE, 0, 0);

    EXPECT_EQ(GetButtonExState(plain).backColour, newFace);
    EXPECT_EQ(GetButtonExState(custom).backColour, RGB(10, 20, 30));
    EXPECT_EQ(GetButtonExState(rounded).backColour, kRoundedBackColour);
    // Only pixels equal to the old face colour are rewritten. Pixel (0, 0) takes the new face,
    // while the red dot at (1, 1) stays red.
    EXPECT_EQ(BitmapPixel(plainPicture, 0, 0), newFace) << "the old face colour follows the scheme";
    EXPECT_EQ(BitmapPixel(plainPicture, 1, 1), red) << "other colours of the picture stay";
    EXPECT_EQ(BitmapPixel(keptPicture, 0, 0), oldFace) << "0x10 keeps the bitmap's colours";
}

TEST_F(ButtonExTest, ImagesAreOwnedReplacedAndReleased) {
    HWND button = Make(L"", BxBitmap | BxPictureOnly, 1);
    // Background and dot are the same colour, so each bitmap is one solid colour.
    HBITMAP first = MakeBitmap(RGB(255, 0, 0), RGB(255, 0, 0));
    HBITMAP second = MakeBitmap(RGB(0, 0, 255), RGB(0, 0, 255));
    SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first));
    Canvas red(kW, kH);
    Paint(button, red);
    EXPECT_EQ(red.At(kW / 2, kH / 2), RGB(255, 0, 0)) << "a picture-only button centres its picture";
    // Pixel 45 lies inside the 4-pixel picture and pixel 42 outside it, which pins the picture to
    // the middle of the 90-pixel width.
    EXPECT_EQ(red.At(kW / 2 - 3, kH / 2), GetSysColor(COLOR_BTNFACE));

    SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second));
    // GetObjectType returns 0 once a handle no longer names a GDI object.
    EXPECT_EQ(GetObjectType(first), 0u) << "the replaced bitmap is deleted";
    EnableWindow(button, FALSE);
    Canvas grey(kW, kH);
    Paint(button, grey);
    // The disabled picture is only checked to differ from pure blue; its exact colours are not
    // pinned.
    EXPECT_NE(grey.At(kW / 2, kH / 2), RGB(0, 0, 255)) << "a disabled picture is drawn in the disabled style";
    // Here BM_SETDONTCLICK deletes the current bitmap and clears it from the record. With
    // IMAGE_ICON, further down, it clears the icon and its size.
    SendMessageW(button, BM_SETDONTCLICK, 0, 0);
    EXPECT_EQ(GetObjectType(second), 0u);
    EXPECT_EQ(GetButtonExState(button).bitmap, nullptr);

    // An icon given with its size is drawn at that size, centred; the icon it replaces is destroyed.
    HWND iconic = Make(L"", BxIcon | BxPictureOnly, 3);
    const HICON blue = MakeIcon(16, RGB(0, 0, 255)), green = MakeIcon(16, RGB(0, 160, 0));
    SendMessageW(iconic, BxmSetIcon, 16, reinterpret_cast<LPARAM>(blue));
    EXPECT_EQ(GetButtonExState(iconic).iconSize.cx, 16);
    EXPECT_EQ(GetButtonExState(iconic).iconSize.cy, 16);
    Canvas withIcon(kW, kH);
    Paint(iconic, withIcon);
    // A 16-pixel icon centred in 90 pixels starts at (90 - 16) / 2 = 37 and ends at 52. So x 37
    // and 52 are blue and x 53 is face.
    EXPECT_EQ(withIcon.At(kW / 2 - 8, kH / 2), RGB(0, 0, 255)) << "the icon's left column";
    EXPECT_EQ(withIcon.At(kW / 2 + 7, kH / 2), RGB(0, 0, 255)) << "the icon's right column";
    EXPECT_EQ(withIcon.At(kW / 2 + 8, kH / 2), GetSysColor(COLOR_BTNFACE)) << "nothing drawn beside the icon";
    SendMessageW(iconic, BxmSetIcon, 16, reinterpret_cast<LPARAM>(green));
    ICONINFO info{};
    // GetIconInfo fails once the icon handle has been destroyed.
    EXPECT_FALSE(GetIconInfo(blue, &info)) << "the replaced icon is destroyed";
    SendMessageW(iconic, BM_SETDONTCLICK, IMAGE_ICON, 0);
    EXPECT_EQ(GetButtonExState(iconic).icon, nullptr);
    EXPECT_EQ(GetButtonExState(iconic).iconSize.cx, 0);

    // The caption: kept and repainted for captioned buttons, never kept for picture-only ones.
    SetWindowTextW(button, L"Ignored");
    EXPECT_TRUE(GetButtonExState(button).caption.empty());
    HWND captioned = Make(L"Old", 0, 2);
    SetWindowTextW(captioned, L"New");
    EXPECT_EQ(GetButtonExState(captioned).caption, L"New");
    wchar_t text[16];
    // The window text, not only the record, reports the new caption.
    GetWindowTextW(captioned, text, 16);
    EXPECT_STREQ(text, L"New");
}

TEST_F(ButtonExTest, CaptionColourFollowsTheEnabledState) {
    // A font without smoothing, so that the caption's pixels carry the exact text colour.
    LOGFONTW lf{};
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    wcscpy(lf.lfFaceName, L"Tahoma");
    HFONT font = CreateFontIndirectW(&lf);
    HWND button = Make(L"WWW", BxRounded, 1);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The button hands back the font it was given.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)), font);
    Canvas enabled(kW, kH);
    Paint(button, enabled);
    // More than 20 pixels in the exact colour shows glyph strokes were drawn in it. When disabled,
    // none may use it and more than 20 must use kDisabledTextColour.
    EXPECT_GT(enabled.Count(kRoundedTextColour), 20);
    EnableWindow(button, FALSE);
    Canvas disabled(kW, kH);
    Paint(button, disabled);
    EXPECT_EQ(disabled.Count(kRoundedTextColour), 0);
    EXPECT_GT(disabled.Count(kDisabledTextColour), 20);
    // The button is destroyed before the font is deleted, so it never paints with a deleted font.
    DestroyWindow(button);
    DeleteObject(font);
}

// Tooltip windows of this thread (a pop-up's owner is the top-level window, not the button).
int ThreadTooltips() {
    int count = 0;
    // EnumThreadWindows lists top-level windows, so the pop-up tooltips appear and the child
    // buttons do not. The lambda captures nothing, so it converts to the callback pointer; the
    // count travels through lParam.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            wchar_t name[64];
            GetClassNameW(window, name, 64);
            if (lstrcmpiW(name, TOOLTIPS_CLASSW) == 0) ++*reinterpret_cast<int *>(param);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

std::wstring TipText(HWND tip, HWND button) {
    wchar_t text[256] = L"";
    // cbSize is the structure's first member, so the braces set the size and zero the rest.
    TTTOOLINFOW tool{sizeof(tool)};
    tool.hwnd = button;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = text;
    // The tool is looked up with the button as both hwnd and uId, and wParam gives the buffer's
    // 256-character size. If nothing is written, the L"" start makes the result empty.
    SendMessageW(tip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return text;
}

TEST_F(ButtonExTest, TooltipsBelongToButtonsOnly) {
    HWND edit =
        CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 200, 10, 50, 20, parent_, nullptr, nullptr, nullptr);
    // SetButtonTooltip returns -1 for a window of another class and for null, and 0 on success.
    EXPECT_EQ(SetButtonTooltip(edit, L"tip"), -1);
    EXPECT_EQ(SetButtonTooltip(nullptr, L"tip"), -1);
    EXPECT_FALSE(IsButtonEx(edit));

    HWND button = Make(L"Scan", 0, 1);
    EXPECT_TRUE(IsButtonEx(button));
    SetFocus(edit);
    std::wstring text = L"Scan the registry";
    EXPECT_EQ(SetButtonTooltip(button, text.c_str()), 0);
    // Overwriting the caller's string after the call shows that the tooltip and the record each
    // hold their own copy of the text.
    text = L"changed by the caller";
    EXPECT_EQ(GetFocus(), edit) << "the focus stays where it was";
    const HWND tip = GetButtonExState(button).tooltipWindow;
    ASSERT_TRUE(IsWindow(tip));
    EXPECT_EQ(ThreadTooltips(), 1);
    EXPECT_TRUE(GetWindowLongPtrW(tip, GWL_STYLE) & TTS_NOPREFIX);
    EXPECT_TRUE(GetWindowLongPtrW(tip, GWL_STYLE) & TTS_ALWAYSTIP);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 300);
    EXPECT_EQ(TipText(tip, button), L"Scan the registry");
    EXPECT_EQ(GetButtonExState(button).tooltip, L"Scan the registry") << "the button keeps its own copy";

    EXPECT_EQ(SetButtonTooltip(button, L"Second text"), 0);
    // A second call on the same button changes the existing tool's text instead of creating
    // another tooltip.
    EXPECT_EQ(ThreadTooltips(), 1) << "a second call does not stack tooltips";
    EXPECT_EQ(TipText(tip, button), L"Second text");

    // A second button of the same window becomes a second tool of the same tooltip.
    HWND other = Make(L"Fix", 0, 2);
    EXPECT_EQ(SetButtonTooltip(other, L"Fix the findings"), 0);
    EXPECT_EQ(GetButtonExState(other).tooltipWindow, tip);
    EXPECT_EQ(ThreadTooltips(), 1);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    EXPECT_EQ(TipText(tip, other), L"Fix the findings");
    EXPECT_EQ(TipText(tip, button), L"Second text");

    // Destroying a button removes its tool. Destroying the last one destroys the tooltip itself.
    DestroyWindow(button);
    EXPECT_TRUE(IsWindow(tip)) << "the other button still uses the tooltip";
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(TipText(tip, other), L"Fix the findings");
    DestroyWindow(other);
    EXPECT_FALSE(IsWindow(tip)) << "the tooltip lives as long as its last button";
    EXPECT_EQ(ThreadTooltips(), 0);
}

TEST_F(ButtonExTest, TooltipShowsWhileThePointerRestsOnTheButton) {
    HWND button = Make(L"Scan", 0, 1);
    ASSERT_EQ(SetButtonTooltip(button, L"Scan the registry"), 0);
    const HWND tip = GetButtonExState(button).tooltipWindow;
    ASSERT_TRUE(IsWindow(tip));
    // The tooltip checks what lies under the pointer: keep this window on top, away from the windows of
    // tests running beside this one, and the pointer on the button.
    // A window of another test may still pass over the spot or move the pointer: the pointer then arrives
    // again, as it would on a real screen, and the tooltip's delay starts over.
    const auto pointerArrives = [&] {
        SetWindowPos(parent_, HWND_TOPMOST, 400, 350, 600, 400, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        POINT centre{kW / 2, kH / 2};
        ClientToScreen(button, &centre);
        SetCursorPos(centre.x, centre.y);
        // The button hears of the pointer first and the tooltip through the button.
        SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(kW / 2, kH / 2));
    };
    // DWORD subtraction of tick counts stays right across wrap-around. Because arrived starts at
    // 0, GetTickCount() - 0 is the time since start-up, so the first pass makes the pointer arrive
    // at once.
    const DWORD start = GetTickCount();
    DWORD arrived = 0;
    MSG msg;
    while (!IsWindowVisible(tip) && GetTickCount() - start < 10000) {
        // Every 1.5 seconds the window is raised and the pointer placed again, restarting the
        // delay in case something moved them. The outer loop gives up after 10 seconds.
        if (GetTickCount() - arrived >= 1500) {
            pointerArrives();
            arrived = GetTickCount();
        }
        // Pumping the thread's messages lets the tooltip's timers and its own pointer checks run;
        // Sleep(10) keeps the loop from spinning.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(10);
    }
    EXPECT_TRUE(IsWindowVisible(tip)) << "the tooltip appears after its delay";
    DestroyWindow(button);
}

TEST_F(ButtonExTest, SetStyleShowsTheButtonAndChangesItsLook) {
    HWND button = Make(L"Go", 0, 1, 0);
    // SetButtonStyle on the hidden button makes it visible, keeps WS_CHILD and records the new
    // look. The flat frame colour at the top edge shows the look took effect.
    SetButtonStyle(button, BxFlat);
    const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(GetButtonExState(button).style & BxFlat);
    Canvas canvas(kW, kH);
    Paint(button, canvas);
    EXPECT_EQ(canvas.At(kW / 2, 0), kFlatFrame);
}

} // namespace
