// The transparency dialog: a slider from 0 to 70 per cent that changes the main window while it moves.
#include "shell/shell_state.h"
#include "shell/dialogs.h"
#include "app/settings.h"
#include "shell/startup.h"
#include "app/text_format.h"
#include "res/resource.h"
#include <commctrl.h>
#include <windowsx.h>

namespace nv {

namespace {

// Upper end of both the slider and the progress bar. ApplyTransparency receives 100 minus the
// position, so the slider range 0 to 70 becomes 100 down to 30.
constexpr int kMostTransparent = 70;
constexpr size_t kTitleChars = 50; // the title buffer, with its terminating NUL

// The progress bar repeats the slider position, and the dialog title shows it through a language
// text. A title of 50 or more characters is cut to 49, so it fits kTitleChars together with the
// NUL.
void ShowPosition(HWND dialog, int position) {
    SendDlgItemMessageW(dialog, IDC_TRANSPARENCY_PROGRESS, PBM_SETPOS, position, 0);
    std::wstring title = FormatText(ReadLanguageText(L"MAINPAGE", 117), {static_cast<long long>(position)});
    if (title.size() >= kTitleChars) title.resize(kTitleChars - 1);
    SetWindowTextW(dialog, title.c_str());
}

int SliderPosition(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageW(dialog, IDC_TRANSPARENCY_TRACKBAR, TBM_GETPOS, 0, 0));
}

void OnInit(HWND dialog) {
    const int value = ReadSettingInt(L"OPTIONS", L"Transparent", 5);
    HWND slider = GetDlgItem(dialog, IDC_TRANSPARENCY_TRACKBAR);
    // The range is set before the position so that the stored value lands on a 0 to 70 slider. A
    // page size of 1 makes each page click move by one step.
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, kMostTransparent));
    SendMessageW(slider, TBM_SETPAGESIZE, 0, 1);
    SendMessageW(slider, TBM_SETPOS, TRUE, value);
    HWND bar = GetDlgItem(dialog, IDC_TRANSPARENCY_PROGRESS);
    SendMessageW(bar, PBM_SETRANGE32, 0, kMostTransparent);
    SendMessageW(bar, PBM_SETSTEP, 1, 0);
    ShowPosition(dialog, value);
}

void OnSlider(HWND dialog, int code) {
    // Only a drag, and the end of any move, reach the main window. Line and page steps are applied
    // when their TB_ENDTRACK arrives.
    if (code != TB_THUMBTRACK && code != TB_ENDTRACK) return;
    const int position = SliderPosition(dialog);
    // Example: with the slider at 20, ApplyTransparency receives 80.
    ApplyTransparency(Host().mainWindow, 100 - position);
    ShowPosition(dialog, position);
}

void OnCommand(HWND dialog, int id) {
    // OK stores the slider position and leaves the window as it is. Cancel re-applies the stored
    // value, which undoes whatever OnSlider changed during the drag.
    if (id == IDOK) {
        WriteSettingInt(L"OPTIONS", L"Transparent", SliderPosition(dialog));
        EndDialog(dialog, IDOK);
    } else if (id == IDCANCEL) {
        ApplyTransparency(Host().mainWindow, 100 - ReadSettingInt(L"OPTIONS", L"Transparent", 3));
        EndDialog(dialog, IDCANCEL);
    }
}

INT_PTR CALLBACK TransparencyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    // Returning TRUE lets the dialog manager give the default control the focus.
    case WM_INITDIALOG: OnInit(dialog); return TRUE;
    // SetDlgMsgResult stores 0 as the message result and returns TRUE, so the dialog manager takes
    // the message as handled.
    case WM_HSCROLL: OnSlider(dialog, LOWORD(wParam)); return SetDlgMsgResult(dialog, message, 0);
    case WM_COMMAND: OnCommand(dialog, LOWORD(wParam)); return SetDlgMsgResult(dialog, message, 0);
    default: return FALSE;
    }
}

} // namespace

// The dialog is modal and returns after OnCommand calls EndDialog; its result is not used.
void ShowTransparencyDialog(HWND owner) {
    DialogBoxParamW(Host().instance, L"IDD_TRANSPARENT", owner, TransparencyProc, 0);
}

} // namespace nv
