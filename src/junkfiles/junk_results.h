// Inside the scan tab of the Junk Files page: what the tab's controls (junk_scan_page.cpp) and the results
// list with its workers (junk_results.cpp) share.
#pragma once
#include "junkfiles/junk_scan.h"
#include <windows.h>
#include <string>

namespace nv::junk {

HWND PageControl(int id);
// The Junk Files page is the current page and shows this tab.
bool ShowingTab(int tab);
// Status part 1 of the junk-file side: remembered for the tabs that show it, written while they are shown.
void SetScanStatus(const std::wstring &text);
const std::wstring &ScanStatus();
// Status part 0 while a junk-file tab is shown.
void SetScanStatus0(const std::wstring &text);
// The progress bar 10151: shown only while the page is current on a tab other than the shortcut tab.
void ShowScanProgress(bool show);
// Scan or Stop, as the state says, while the scan tab is shown; Scan is disabled while a stopped worker
// has not ended yet and during remove all.
void SyncScanButtons();
void EnableResultButtons(bool enable);

// ---- the results list (junk_results.cpp) ----
void CreateResultsList();
void LayoutResultsList();
// The column widths of an empty list: 170, 80, 115 and 1024 plus the window's extra width.
void ResetResultColumns();
bool ResultsNotify(NMHDR *header, LRESULT &result);
void ShowResultsMenu(POINT screen, bool contextMenu);
// Open, open in Notepad and properties of the selected row; false for any other command.
bool ResultsCommand(WORD id);
// Starts the scan worker with a request the page made; false when a worker of the page still runs.
bool StartScanWorker(JunkScanRequest request);
// Remove all or remove selected: asks as the options say, then starts the removal worker.
void StartRemoval(bool all);

} // namespace nv::junk
