// Starts the program in the test process: a fresh program folder with the distribution's language file,
// the settings file the test gives, and a chosen Windows version.
#pragma once
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/system_monitor.h"
#include "support/test_support.h"
#include "app/page_host.h"
#include <commctrl.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>

namespace nvtest {

// The text of a part of the main window's status bar.
inline std::wstring StatusText(int part) {
    wchar_t text[1100] = L"";
    SendMessageW(nv::Host().statusBar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text));
    return text;
}

// Runs the message loop of the test thread until `done` or the time is up.
inline bool PumpUntil(const std::function<bool()> &done, DWORD ms = 60000) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (GetTickCount64() > deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

inline nv::VersionRecord g_testVersion{true, 10, 0, 19045};
inline nv::VersionRecord TestVersion() {
    return g_testVersion;
}

class ProgramTest : public ::testing::Test {
protected:
    // A fresh program folder with the given settings file content (nullptr: no settings file).
    void Prepare(const std::string *settingsBytes) {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = info->name();
        folder_ = MakeProgramFolder(L"gui_" + std::wstring(name.begin(), name.end()));
        if (settingsBytes) WriteBytes(folder_ + L"\\norvane.ini", *settingsBytes);
    }
    void Start(const std::string *settingsBytes, int show = SW_SHOWNORMAL) {
        Prepare(settingsBytes);
        Launch(show);
    }
    void Start(const std::string &settingsBytes, int show = SW_SHOWNORMAL) { Start(&settingsBytes, show); }
    void Launch(int show = SW_SHOWNORMAL) {
        nv::StartupOptions options;
        options.programFolder = folder_;
        options.replaceRunningCopy = false;
        options.versionSource = &TestVersion;
        ASSERT_TRUE(nv::StartNorvane(GetModuleHandleW(nullptr), show, options));
        window_ = nv::Host().mainWindow;
        ASSERT_TRUE(IsWindow(window_));
        // The status thread of start-up keeps the day in the settings file: tests that compare the file
        // begin after it.
        ASSERT_TRUE(PumpUntil([] { return !nv::SystemStatusRunning(); })) << "the status thread never ended";
    }

    // Destroys the window (whose WM_DESTROY runs the shutdown steps again) and drops what that queued.
    void Dispose() {
        DestroyWindow(window_);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Sends WM_CLOSE and runs the message loop to its end; returns the loop's result.
    int Close() {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        return nv::RunMessageLoop();
    }

    static std::string Utf16(const std::wstring &text) {
        return "\xFF\xFE" + std::string(reinterpret_cast<const char *>(text.data()), text.size() * 2);
    }

    static RECT WorkArea() {
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        return work;
    }

    std::wstring folder_;
    HWND window_ = nullptr;
};

} // namespace nvtest
