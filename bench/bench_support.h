// What the benchmark programs share: the median of several runs, the time of one piece of work, the
// program started in the benchmark's own process, and its message loop while a page works.
#pragma once
#include "shell/startup.h"
#include <windows.h>
#include <cstdio>
#include <string>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace nvbench {

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds that `work` took; what it returned goes to `result`.
template <typename Work> double Time(Work &&work, size_t &result) {
    const auto start = std::chrono::steady_clock::now();
    result = work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Starts the program from the program folder, without the password lock and without replacing a running
// copy; says so and returns false when it did not start.
inline bool StartProgram(const std::wstring &programFolder) {
    nv::StartupOptions options;
    options.programFolder = programFolder;
    options.replaceRunningCopy = false;
    options.runPasswordLock = false;
    if (nv::StartNorvane(GetModuleHandleW(nullptr), SW_SHOWNORMAL, options)) return true;
    std::fprintf(stderr, "the program did not start\n");
    return false;
}

// Runs the message loop while `busy` holds; `longestMs` grows to the longest time one message took to
// handle: the longest the window did not answer.
template <typename Busy> void PumpWhile(Busy &&busy, double &longestMs) {
    while (busy()) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const auto start = std::chrono::steady_clock::now();
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            longestMs = std::max(
                longestMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        if (busy()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

} // namespace nvbench
