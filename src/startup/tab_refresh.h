// What the processes and services tabs share about reading their lists on a worker: one refresh at a
// time (a refresh asked for while one runs stops it and starts again when it has ended), the tab's
// buttons disabled meanwhile, and its progress bar over the status bar while the tab is shown.
#pragma once
#include "app/scan_state.h"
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

} // namespace nv::startup
