// Drives a modal dialog without a screen: a timer of the test thread, set before the dialog opens, fires
// inside the dialog's own message loop, finds the dialog and hands it to the test's steps.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>

namespace nvtest {

// A dialog that EndDialog has closed is hidden at once and destroyed when its message loop next looks.
inline bool IsDialogOpen(HWND dialog) {
    return IsWindow(dialog) && IsWindowVisible(dialog);
}

namespace modal_detail {

struct State {
    const std::function<void(HWND)> *inside = nullptr;
    HWND dialog = nullptr;
    int ticks = 0;
    bool running = false;
    UINT_PTR timer = 0;
};

inline State &Current() {
    static State state;
    return state;
}

inline BOOL CALLBACK FindDialog(HWND window, LPARAM result) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (std::wstring(className) == L"#32770" && IsWindowVisible(window) && IsWindowEnabled(window)) {
        *reinterpret_cast<HWND *>(result) = window;
        return FALSE;
    }
    return TRUE;
}

inline void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    State &state = Current();
    if (state.running) return;
    if (state.dialog) {
        // The steps have run and the dialog's loop has had a turn for what they posted: it must be closed.
        KillTimer(nullptr, state.timer);
        if (IsDialogOpen(state.dialog)) {
            ADD_FAILURE() << "the steps left the dialog open";
            EndDialog(state.dialog, IDABORT);
        }
        return;
    }
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) {
        // Give up after about five seconds: the test then fails on the dialog that never came.
        if (++state.ticks > 500) KillTimer(nullptr, state.timer);
        return;
    }
    state.dialog = dialog;
    state.running = true;
    (*state.inside)(dialog);
    state.running = false;
}

} // namespace modal_detail

// Runs open(), which shows a modal dialog and returns once it has closed. While the dialog is up,
// inside(dialog) runs in its message loop; it reads and sets controls with messages and must close the
// dialog (for example by sending WM_COMMAND IDOK). Returns the dialog found, or nullptr when none opened.
inline HWND RunModal(const std::function<void()> &open, const std::function<void(HWND)> &inside) {
    modal_detail::State &state = modal_detail::Current();
    state = {};
    state.inside = &inside;
    state.timer = SetTimer(nullptr, 0, 10, modal_detail::OnTimer);
    open();
    KillTimer(nullptr, state.timer);
    const HWND found = state.dialog;
    state = {};
    return found;
}

// Small readers and writers for the steps.
inline std::wstring WindowText(HWND window) {
    const int cch = GetWindowTextLengthW(window);
    std::wstring text(cch + 1, L'\0');
    GetWindowTextW(window, text.data(), cch + 1);
    text.resize(cch);
    return text;
}
inline std::wstring ItemText(HWND dialog, int id) {
    return WindowText(GetDlgItem(dialog, id));
}
inline void Press(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

} // namespace nvtest
