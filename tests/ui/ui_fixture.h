// Helpers of the control tests: a parent window that records what its children send, and a 32-bit
// canvas to paint controls into and read pixels from.
#pragma once
#include <windows.h>
#include <vector>

namespace uitest {

struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Sent> &Received() {
    static std::vector<Sent> received;
    return received;
}

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message == WM_KEYUP) Received().push_back({message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

// A visible top-level window of its own class; WM_COMMAND and WM_KEYUP that reach it are recorded.
inline HWND MakeRecordingParent() {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"NvTestRecordingParent";
    RegisterClassExW(&wc);
    Received().clear();
    return CreateWindowExW(0, wc.lpszClassName, L"test parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

// The control ids of the WM_COMMAND messages received, in order; each must name its sender.
inline std::vector<int> CommandIds() {
    std::vector<int> ids;
    for (const Sent &sent : Received()) {
        if (sent.message != WM_COMMAND) continue;
        const HWND from = reinterpret_cast<HWND>(sent.lParam);
        ids.push_back(GetDlgCtrlID(from) == LOWORD(sent.wParam) ? LOWORD(sent.wParam) : -1);
    }
    return ids;
}

class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = RGB(255, 0, 255)) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void *bits = nullptr;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
        width_ = width;
        height_ = height;
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;
    HDC dc() const { return dc_; }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
    int Count(COLORREF colour) const {
        int n = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                n += At(x, y) == colour;
        return n;
    }
    // The smallest rectangle holding every pixel that differs from the fill colour.
    RECT Inked(COLORREF fill) const {
        RECT r{width_, height_, -1, -1};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (At(x, y) != fill) {
                    r.left = x < r.left ? x : r.left;
                    r.top = y < r.top ? y : r.top;
                    r.right = x > r.right ? x : r.right;
                    r.bottom = y > r.bottom ? y : r.bottom;
                }
        return r;
    }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    int width_ = 0, height_ = 0;
};

} // namespace uitest
