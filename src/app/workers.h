// The worker threads of the tool pages, counted while they run, so that the program ends only after them:
// a worker still running when the program's objects go would use what is already gone.
#pragma once
#include "app/scan_state.h"
#include <windows.h>
#include <functional>
#include <thread>

namespace nv {

// Counts a worker for as long as it lives. It is made by the thread that starts the worker, before the
// start, and moved into the worker's function: a worker that has not begun to run is counted too.
class WorkerScope {
public:
    WorkerScope();
    ~WorkerScope();
    WorkerScope(WorkerScope &&other) noexcept;
    WorkerScope &operator=(WorkerScope &&) = delete;
    WorkerScope(const WorkerScope &) = delete;
    WorkerScope &operator=(const WorkerScope &) = delete;

private:
    bool counted_ = true;
};

// Starts `function(WorkerScope, args...)` on a detached thread, counted from before it starts. False when no
// thread could be made (nothing is thrown: this runs inside window procedures).
template <typename Function, typename... Args> bool StartWorker(Function function, Args... args) {
    try {
        std::thread(std::move(function), WorkerScope(), std::move(args)...).detach();
        return true;
    } catch (...) {
        return false;
    }
}

// A page's scan state, asked to stop when the program ends.
void RegisterWorkerState(ScanState &state);
int RunningWorkers();

// Asks every registered scan that runs to stop and waits until every counted worker has ended, for at most
// `timeoutMs`. Messages sent to the calling thread are answered meanwhile, since workers report through
// them. Returns whether all have ended.
bool StopAndWaitForWorkers(DWORD timeoutMs);

// Runs `work` on a thread of its own and returns when it has ended, while the calling (user-interface)
// thread keeps handling its messages with `disable` (when given) disabled: an operation that waits for the
// system does not freeze the window.
void RunHandlingMessages(const std::function<void()> &work, HWND disable);

} // namespace nv
