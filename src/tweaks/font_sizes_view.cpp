// The fonts view: a slider, a size text and a bold box per system font, the defaults button, and the
// session buttons (made by the page's switch views, as the clock view has them too).
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "res/resource.h"
#include "tweaks/family_views.h"
#include "tweaks/font_sizes.h"
#include <commctrl.h>

namespace nv {

namespace {

constexpr wchar_t kSection[] = L"TWEAK";

// ReadFontSizesView fills this array and CreateFontSizesView shows it. The defaults button only
// resets rows whose record is present. ApplyFontSizesView passes the array to WriteFontSizes,
// which updates it with the choices written. Reading must therefore happen before the controls are
// created.
struct FontsViewState {
    std::array<FontState, kFontRows> read{};
};

// A function-local static, so every call of the view shares one state for the rest of the program.
FontsViewState &State() {
    static FontsViewState state;
    return state;
}

// Slider, value, bold and label ids each form a run of consecutive ids, one per row, counted from
// their FIRST id.
int Slider(int row) {
    return IDC_TWEAK_FONT_SLIDER_FIRST + row;
}

void ShowSize(int row, int position) {
    // The text shows points, not the slider position: position 3, the default, is shown as 9
    // points.
    const std::wstring text =
        FormatText(LanguageText(kSection, 313), {FormatArg(static_cast<long long>(position + kFontPointsOffset))});
    SetWindowTextW(MainControl(IDC_TWEAK_FONT_VALUE_FIRST + row), text.c_str());
}

void SetRow(int row, int position, bool bold) {
    // The value text is refreshed here as well, since FontSizesCommand refreshes it only for
    // thumb-track and end-track notifications.
    SendMessageW(MainControl(Slider(row)), TBM_SETPOS, TRUE, position);
    ShowSize(row, position);
    CheckDlgButton(Host().mainWindow, IDC_TWEAK_FONT_BOLD_FIRST + row, bold ? BST_CHECKED : BST_UNCHECKED);
}

int Position(int row) {
    return static_cast<int>(SendMessageW(MainControl(Slider(row)), TBM_GETPOS, 0, 0));
}

} // namespace

void ReadFontSizesView() {
    State().read = ReadFontSizes();
}

void CreateFontSizesView(std::vector<int> &controls) {
    const auto add = [&](const wchar_t *className, const std::wstring &text, DWORD style, int id) {
        CreatePageControl(className, text, style, id);
        controls.push_back(id);
    };
    for (int row = 0; row < kFontRows; ++row) {
        const FontState &state = State().read[static_cast<size_t>(row)];
        add(WC_STATICW, LanguageText(kSection, FontRows()[static_cast<size_t>(row)].label), SS_LEFT,
            IDC_TWEAK_FONT_LABEL_FIRST + row);
        add(TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP, Slider(row));
        // The range 0 to 18 covers 6 to 24 points. A page size of 1 makes page keys move one point
        // at a time.
        SendMessageW(MainControl(Slider(row)), TBM_SETRANGE, FALSE, MAKELPARAM(0, kFontPositions - 1));
        SendMessageW(MainControl(Slider(row)), TBM_SETPAGESIZE, 0, 1);
        add(WC_STATICW, L"", SS_LEFT, IDC_TWEAK_FONT_VALUE_FIRST + row);
        add(WC_BUTTONW, LanguageText(kSection, 306), BS_AUTOCHECKBOX | WS_TABSTOP, IDC_TWEAK_FONT_BOLD_FIRST + row);
        if (state.present) {
            SetRow(row, state.position, state.bold);
        } else {
            // A font without a record of its own is left as it is: nothing to show or write.
            for (int id : {Slider(row), IDC_TWEAK_FONT_BOLD_FIRST + row})
                EnableWindow(MainControl(id), FALSE);
        }
    }
    CreatePageButtons(kSection, {{IDC_TWEAK_FONTS_DEFAULTS, 300, 301, false}});
    controls.push_back(IDC_TWEAK_FONTS_DEFAULTS);
}

void LayoutFontSizesView() {
    // Any extra page width goes to the slider, and the size text and bold box shift right by the
    // same amount.
    const int w = Host().extraWidth;
    for (int row = 0; row < kFontRows; ++row) {
        // Rows are 36 pixels apart, so row 5 sits at y 256 and ends at 286, above the buttons at y
        // 300.
        const int y = 76 + row * 36;
        PlaceControl(IDC_TWEAK_FONT_LABEL_FIRST + row, 140, y + 4, 150, 20);
        PlaceControl(Slider(row), 290, y, 220 + w, 30);
        PlaceControl(IDC_TWEAK_FONT_VALUE_FIRST + row, 516 + w, y + 4, 80, 20);
        PlaceControl(IDC_TWEAK_FONT_BOLD_FIRST + row, 600 + w, y + 2, 90, 22);
    }
    PlaceControl(IDC_TWEAK_FONTS_DEFAULTS, 140, 300, 160, 32);
    PlaceControl(IDC_TWEAK_FONTS_LOG_OFF, 310, 300, 160, 32);
    PlaceControl(IDC_TWEAK_FONTS_RESTART, 480, 300, 160, 32);
}

bool FontSizesCommand(WORD id, WORD code) {
    if (id == IDC_TWEAK_FONTS_DEFAULTS) {
        for (int row = 0; row < kFontRows; ++row)
            if (State().read[static_cast<size_t>(row)].present) SetRow(row, kDefaultFontPosition, false);
        return true;
    }
    if (id >= IDC_TWEAK_FONT_SLIDER_FIRST && id < IDC_TWEAK_FONT_SLIDER_FIRST + kFontRows) {
        // Other slider notification codes are still consumed (true is returned), but they leave
        // the text as it is.
        if (code == TB_THUMBTRACK || code == TB_ENDTRACK)
            ShowSize(id - IDC_TWEAK_FONT_SLIDER_FIRST, Position(id - IDC_TWEAK_FONT_SLIDER_FIRST));
        return true;
    }
    return false;
}

TweakApplyReport ApplyFontSizesView(const TweakApplyOptions &options) {
    // Every row is collected, including disabled ones. WriteFontSizes compares each choice with
    // `read` to decide what to write.
    std::array<FontChoice, kFontRows> chosen{};
    for (int row = 0; row < kFontRows; ++row)
        chosen[static_cast<size_t>(row)] = {
            Position(row), IsDlgButtonChecked(Host().mainWindow, IDC_TWEAK_FONT_BOLD_FIRST + row) == BST_CHECKED};
    return WriteFontSizes(State().read, chosen, options);
}

} // namespace nv
