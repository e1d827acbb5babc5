// What the benchmark programs share: the median of several runs and the time of one piece of work.
#pragma once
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

} // namespace nvbench
