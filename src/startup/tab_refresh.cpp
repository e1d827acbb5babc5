// One refresh at a time for the processes and services tabs, with their buttons and progress bars.
#include "startup/tab_refresh.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "startup/startup_page_parts.h"
#include <commctrl.h>

namespace nv::startup {

namespace {

void EnableButtons(const TabRefresh &refresh, bool enable) {
    // Each id in the tab's button list is looked up on the main window and enabled or disabled.
    for (int id : refresh.buttons)
        EnableWindow(StartupControl(id), enable);
}

} // namespace

bool BeginTabRefresh(TabRefresh &refresh) {
    // A refresh asked for while a worker runs asks the worker to stop and marks pending;
    // EndTabRefresh then reports it so the caller starts again.
    if (refresh.scan.load() != ScanStates::Idle) {
        refresh.pending = true;
        refresh.scan.store(ScanStates::StopRequested);
        return false;
    }
    EnableButtons(refresh, false);
    HWND bar = StartupControl(refresh.progressId);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    if (ShowingStartupTab(refresh.tab)) {
        ShowWindow(bar, SW_SHOWNA);
        SetStatusText(1, ReadLanguageText(L"REG", 181));
    }
    // Raising the generation makes rows and progress still posted by an older worker fail their
    // checks.
    ++refresh.generation;
    refresh.scan.store(ScanStates::Running);
    return true;
}

bool EndTabRefresh(TabRefresh &refresh) {
    // The state is set to Idle before pending is read, so the refresh it reports can begin at
    // once.
    refresh.scan.store(ScanStates::Idle);
    EnableButtons(refresh, true);
    ShowWindow(StartupControl(refresh.progressId), SW_HIDE);
    const bool again = refresh.pending;
    refresh.pending = false;
    return again;
}

void ShowTabProgress(const TabRefresh &refresh, WPARAM generation, int done, int total) {
    // Progress from an older worker is dropped.
    if (generation != refresh.generation) return;
    HWND bar = StartupControl(refresh.progressId);
    SendMessageW(bar, PBM_SETRANGE32, 0, total);
    SendMessageW(bar, PBM_SETPOS, done, 0);
}

bool CurrentRows(const TabRefresh &refresh, WPARAM generation) {
    // Rows are dropped while a restart is pending too, since they belong to a run that was asked
    // to stop.
    return generation == refresh.generation && !refresh.pending;
}

} // namespace nv::startup
