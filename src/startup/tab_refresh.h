// What the processes and services tabs share about reading their lists on a worker: one refresh at a
// time (a refresh asked for while one runs stops it and starts again when it has ended), the tab's
// buttons disabled meanwhile, and its progress bar over the status bar while the tab is shown.
#pragma once
#include "app/scan_state.h"
#include "app/worker_messages.h"
#include <windows.h>
#include <vector>

namespace nv::startup {

struct TabRefresh {
    int tab = 0;
    int progressId = 0;
    std::vector<int> buttons;
    ScanState scan{ScanStates::Idle};
    unsigned generation = 0; // counts refreshes; rows of an older one are dropped
    bool pending = false;    // a refresh was asked for while the worker ran
};

// Begins a refresh; false when one runs (it is asked to stop, and EndTabRefresh says to start again).
bool BeginTabRefresh(TabRefresh &refresh);
// Ends a refresh (also one whose worker could not start); true when another was asked for meanwhile.
bool EndTabRefresh(TabRefresh &refresh);
// The worker's progress, when it belongs to the current refresh.
void ShowTabProgress(const TabRefresh &refresh, WPARAM generation, int done, int total);
// Whether rows posted by a worker belong to the current refresh and are to be shown.
bool CurrentRows(const TabRefresh &refresh, WPARAM generation);

// A refresh worker posts three messages from `first` on: rows (wParam: generation, lParam: a Payload),
// progress (lParam: done and total) and its end. Handles one of them for the list's window procedure: the
// current refresh's rows go to `fill`, and an end that finds another refresh asked for calls `restart`.
// False for any other message.
template <typename Payload, typename Fill, typename Restart>
bool HandleTabRefreshMessage(TabRefresh &refresh, UINT first, UINT message, WPARAM wParam, LPARAM lParam, Fill fill,
                             Restart restart) {
    if (message == first) {
        auto payload = TakePayload<Payload>(lParam);
        if (payload && CurrentRows(refresh, wParam)) fill(*payload);
        return true;
    }
    if (message == first + 1) {
        ShowTabProgress(refresh, wParam, LOWORD(lParam), HIWORD(lParam));
        return true;
    }
    if (message == first + 2) {
        if (EndTabRefresh(refresh)) restart();
        return true;
    }
    return false;
}

} // namespace nv::startup
