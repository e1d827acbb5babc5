// The built program as its own process: it starts, shows its window, closes on WM_CLOSE and writes what
// its shutdown writes; a second start replaces the first, also when the first does not answer.
#include "support/test_support.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

namespace {

constexpr wchar_t kClass[] = L"NORVANECLASS";

struct Process {
    nv::UniqueKernelHandle handle;
    DWORD id = 0;
};

Process Launch(const std::wstring &exe, const std::wstring &arguments = L"") {
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    Process process;
    if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        process.handle.reset(pi.hProcess);
        process.id = pi.dwProcessId;
    }
    return process;
}

// The top-level NORVANECLASS window that belongs to the given process, waiting up to the timeout.
HWND WaitForWindowOf(DWORD processId, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    do {
        for (HWND w = FindWindowW(kClass, nullptr); w; w = FindWindowExW(nullptr, w, kClass, nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == processId && IsWindowVisible(w)) return w;
        }
        Sleep(50);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

DWORD WaitForExit(const Process &process, DWORD timeoutMs) {
    if (WaitForSingleObject(process.handle.get(), timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process.handle.get(), &code);
    return code;
}

void EndIfRunning(const Process &process) {
    if (process.handle && WaitForSingleObject(process.handle.get(), 0) != WAIT_OBJECT_0) {
        TerminateProcess(process.handle.get(), 1);
        WaitForSingleObject(process.handle.get(), 5000);
    }
}

std::wstring ReadIni(const std::wstring &file, const wchar_t *section, const wchar_t *key) {
    wchar_t buffer[260] = L"";
    GetPrivateProfileStringW(section, key, L"<absent>", buffer, 260, file.c_str());
    return buffer;
}

TEST(Program, StartsShowsItsWindowAndClosesWritingItsGeometry) {
    const std::wstring folder = nvtest::CopyDistTo(L"e2e_start");
    const std::wstring ini = folder + L"\\norvane.ini";
    Process norvane = Launch(folder + L"\\Norvane.exe");
    ASSERT_TRUE(norvane.handle);
    HWND window = WaitForWindowOf(norvane.id, 20000);
    ASSERT_TRUE(window) << "no main window appeared";
    wchar_t title[128];
    GetWindowTextW(window, title, 128);
    EXPECT_STREQ(title, L"Norvane 25.11.1");
    RECT rect;
    GetWindowRect(window, &rect);

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(norvane, 15000), 0u);
    EndIfRunning(norvane);
    EXPECT_EQ(ReadIni(ini, L"SIZE", L"Left"), std::to_wstring(rect.left));
    EXPECT_EQ(ReadIni(ini, L"SIZE", L"Right"), std::to_wstring(rect.right - rect.left));
    EXPECT_EQ(ReadIni(ini, L"SIZE", L"Bottom"), std::to_wstring(rect.bottom - rect.top));
    EXPECT_EQ(ReadIni(ini, L"SIZE", L"ShowMaximized"), L"0");
    EXPECT_EQ(ReadIni(ini, L"OPTIONS", L"SystemTray"), L"1") << "the shipped defaults survive";
    EXPECT_EQ(nvtest::ReadBytes(ini).substr(0, 2), "\xFF\xFE") << "still Unicode";
}

TEST(Program, SecondStartClosesTheFirst) {
    const std::wstring folder = nvtest::CopyDistTo(L"e2e_second");
    Process first = Launch(folder + L"\\Norvane.exe");
    ASSERT_TRUE(WaitForWindowOf(first.id, 20000));
    // The window shows before the tool pages are made; the first copy answers a close only once its start-up
    // has ended and its message loop waits, and on a loaded machine that can take longer than the second copy
    // waits before it ends the first by force.
    EXPECT_EQ(WaitForInputIdle(first.handle.get(), 60000), 0u) << "the first copy finished its start-up";
    Process second = Launch(folder + L"\\Norvane.exe");
    EXPECT_EQ(WaitForExit(first, 10000), 0u) << "the first copy closes through its own shutdown";
    HWND window = WaitForWindowOf(second.id, 20000);
    EXPECT_TRUE(window);
    EXPECT_NE(ReadIni(folder + L"\\norvane.ini", L"SIZE", L"Right"), L"<absent>") << "first copy saved on close";
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(second, 15000), 0u);
    EndIfRunning(first);
    EndIfRunning(second);
}

TEST(Program, HungFirstCopyIsTerminated) {
    const std::wstring folder = nvtest::CopyDistTo(L"e2e_hung");
    // This test program itself, started with --hold-window, owns a window of the class and ignores WM_CLOSE.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    Process hung = Launch(self, L"--hold-window");
    ASSERT_TRUE(WaitForWindowOf(hung.id, 10000));
    const DWORD start = GetTickCount();
    Process norvane = Launch(folder + L"\\Norvane.exe");
    EXPECT_EQ(WaitForExit(hung, 15000), 0u) << "terminated with exit code 0";
    HWND window = WaitForWindowOf(norvane.id, 20000);
    EXPECT_TRUE(window);
    EXPECT_GE(GetTickCount() - start, 2000u) << "five waits of 500 ms come first";
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(norvane, 15000), 0u);
    EndIfRunning(hung);
    EndIfRunning(norvane);
}

LRESULT CALLBACK IgnoreCloseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

int HoldWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = IgnoreCloseProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    HWND window = CreateWindowW(kClass, L"hung", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    SetTimer(window, 1, 60000, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) return 3; // never wait forever
        DispatchMessageW(&msg);
    }
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::string(argv[1]) == "--hold-window") return HoldWindow();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
