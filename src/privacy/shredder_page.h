// Tab 2 of the Privacy Cleaner page: the shred list with its buttons, and the free-space wipe of a chosen
// drive. The shred and add-folder work and the wipe run on worker threads; what they find and do reaches the
// page through messages posted to the shred list.
#pragma once
#include "app/scan_state.h"
#include <windows.h>
#include <string>
#include <vector>

namespace nv::privacy {

constexpr int kShredderTab = 2;

void CreateShredderTab(std::vector<int> &tabControls);
bool ShredderCommand(WORD id, WORD code);
bool ShredderNotify(NMHDR *header); // the list's display texts and column clicks
void ShredderStatus();
void LayoutShredderTab();
// Whether the Privacy Cleaner page is current with this tab shown (the page answers it).
bool ShowingShredderTab();

// For tests.
ScanState &WipeState();
bool ShredderBusy(); // an add-folder or shred worker has not reported its end yet
std::vector<std::wstring> ShredListPaths(); // in the order the list shows them
unsigned ShredderAddsEnded();               // add-folder runs whose end the page has handled

} // namespace nv::privacy
