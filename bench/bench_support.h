// What the benchmark programs share: the median of several runs, the time of one piece of work, and the
// program started in the benchmark's own process.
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

} // namespace nvbench
