// The reference for start-up time: the least a Win32 program does to show a window.
#include <windows.h>

// Registers one window class, creates a single overlapped window, shows and paints it, then pumps
// messages until closing; WM_CLOSE posts the quit message that ends the loop, and every other
// message goes to the default handling.
static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"MINIMALBENCH";
    RegisterClassW(&wc);
    HWND window = CreateWindowW(L"MINIMALBENCH", L"Minimal", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, 959, 645, nullptr,
                                nullptr, instance, nullptr);
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on failure, so the > 0 test ends the loop in both
    // cases.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
