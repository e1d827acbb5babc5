/*
 * Counts running workers in one atomic and keeps a list of the pages' scan states. At shutdown,
 * StopAndWaitForWorkers switches each running state to stop-requested, then waits for the count to
 * reach zero while answering sent messages. RunHandlingMessages runs a blocking job on a helper
 * thread while the caller keeps handling its messages.
 */
#include "app/workers.h"
#include "platform/handles.h"
#include "platform/launch.h"
#include <mutex>
#include <vector>

namespace nv {

namespace {

std::atomic<int> g_running{0};
std::mutex g_statesLock;
std::vector<ScanState *> g_states;

} // namespace

WorkerScope::WorkerScope() {
    ++g_running;
}

WorkerScope::~WorkerScope() {
    if (counted_) --g_running;
}

// The new scope keeps the default counted_ of true and the source gives up its count, so a move
// leaves the total unchanged.
WorkerScope::WorkerScope(WorkerScope &&other) noexcept {
    other.counted_ = false;
}

void RegisterWorkerState(ScanState &state) {
    std::lock_guard<std::mutex> lock(g_statesLock);
    for (ScanState *known : g_states)
        if (known == &state) return;
    g_states.push_back(&state);
}

int RunningWorkers() {
    return g_running.load();
}

bool StopAndWaitForWorkers(DWORD timeoutMs) {
    {
        std::lock_guard<std::mutex> lock(g_statesLock);
        for (ScanState *state : g_states) {
            int running = ScanStates::Running;
            // Only a state still Running is switched; one already stopping or stopped is left as
            // it is.
            state->compare_exchange_strong(running, ScanStates::StopRequested);
        }
    }
    const ULONGLONG start = GetTickCount64();
    while (g_running.load() > 0) {
        if (GetTickCount64() - start >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    return true;
}

void RunHandlingMessages(const std::function<void()> &work, HWND disable) {
    UniqueKernelHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread thread;
    try {
        thread = std::thread([&work, &done] {
            // Whatever work throws is swallowed, so the event is always set and the wait below
            // always ends.
            try {
                work();
            } catch (...) {
            }
            SetEvent(done.get());
        });
    } catch (...) {
        work(); // no thread to be had: the work is done here
        return;
    }
    if (done) WaitForProcessHandlingMessages(done.get(), disable);
    thread.join();
}

} // namespace nv
