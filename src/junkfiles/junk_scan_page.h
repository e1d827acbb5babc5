// The scan tab of the Junk Files page: the drive list, Scan and Stop, and the results list with its
// removal workers. What the other parts of the page, the tests and the benchmark reach from outside.
#pragma once
#include "junkfiles/junk_scan.h"
#include <functional>
#include <string>
#include <vector>

namespace nv::junk {

// Re-reads the drive table and refills the drive list (and the uninstaller's, when it exists) without
// storing any tick state: a refill never changes the stored drive choice.
void RefreshDriveLists();
// The ticked drives of the drive list in list order, as "C:".
std::vector<std::wstring> TickedDriveRoots();

// The rows the results list shows, in list order.
const std::vector<ResultRow> &ResultRows();
// True from the moment a scan or removal worker is started until its last message has been handled: the
// rows and texts are final only when this is false.
bool ScanPageBusy();

// The scan the Scan command runs; tests and the benchmark may put their own in its place (an empty
// function restores the engine).
using ScanRunner = std::function<JunkScanTotals(const JunkScanRequest &, ScanState &, const JunkScanSink &)>;
void SetScanRunner(ScanRunner runner);

} // namespace nv::junk
