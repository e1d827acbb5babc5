// The state integer a tool page shares with its worker: the page writes it, the worker polls it at fixed
// points. It is the only thing the two share outside window messages.
#pragma once
#include <atomic>

namespace nv {

namespace ScanStates {
enum : int { StopRequested = 0, Running = 1, Idle = 2, Removing = 3 };
}

using ScanState = std::atomic<int>;

} // namespace nv
