// The scan tab of the Registry Cleaner page: the methods list, Scan and Stop, the progress bar and the
// results list with the scan worker behind it. What the page frame, the tests and the benchmark reach.
#pragma once
#include "registrycleaner/registry_scan.h"
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace nv::regclean {

void CreateScanTab(std::vector<int> &tabControls);
void LayoutScanTab();
// Status texts and the progress bar while the scan tab is shown.
void ScanTabStatus();
bool ScanTabCommand(WORD id, WORD code);
bool ScanTabNotify(NMHDR *header, LRESULT &result);
bool ScanTabContextMenu(HWND control, POINT screen);

// The Registry Cleaner page is the current page and shows its scan tab (registry_page.cpp).
bool ShowingScanTab();

// ---- outside the tab ----
ScanState &RegistryScanState();
// The findings the results list shows, in list order.
const std::vector<RegistryFinding> &Findings();
// True from the start of a scan worker until its end message has been handled.
bool ScanTabBusy();
// The scanner's last status text (stage, summary or stop text).
const std::wstring &ScanStatusText();
// The locations a scan started from the page works on; nullptr: the system's. For tests.
void SetScanLocations(const RegistryLocations *locations);

} // namespace nv::regclean
