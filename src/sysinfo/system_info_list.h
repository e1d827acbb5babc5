// The home page's system list (control 10018): filled from a worker that collects the system facts once
// the window is on the screen, its clock and page-file rows completed when the slow probes answer, and its
// three memory rows renewed every second while the home page is shown.
#pragma once
#include "sysinfo/system_info.h"
#include <windows.h>
#include <atomic>

namespace nv {

constexpr int kSystemList = 10018;

// Starts the worker that collects the facts (the probes too, unless withProbes is false); it ends early once
// `stop` asks it to. False when no thread could be made.
bool StartSystemInfoCollection(const std::atomic<int> &stop, bool withProbes = true);
// Puts the collected rows into the list (the label texts from the language file, the list's icon).
void FillSystemList(HWND list, const SystemInfo &info);
// The row of the physical-memory text; -1 until the list is filled.
int FirstMemoryRow();
// Renews the three memory rows with the memory format read now.
void RenewMemoryRows();
// The worker's messages to the main window; true when the message was one of them.
bool HandleSystemInfoMessage(UINT message, WPARAM wParam, LPARAM lParam);

} // namespace nv
