// Tab 1 of the Privacy Cleaner page: the control points kept in "Prvc", created, returned to and deleted
// from their list, and the extra cleaning steps ticked for a return.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <vector>

namespace nv::privacy {

constexpr int kControlPointsTab = 1;

void CreateControlPointsTab(std::vector<int> &tabControls);
bool ControlPointsCommand(WORD id);
void ControlPointsStatus(); // status part 1: the row count
void LayoutControlPointsTab();

} // namespace nv::privacy
