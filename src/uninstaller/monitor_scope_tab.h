// The scope tab of the Uninstaller page: the drives, folders and registry keys the install monitor watches,
// and whether it copies the start-up files.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <vector>

namespace nv::uninst {

void CreateScopeTab(std::vector<int> &tabControls);
void LayoutScopeTab();
bool ScopeTabCommand(WORD id, WORD code);
bool ScopeTabNotify(NMHDR *header, LRESULT &result);

} // namespace nv::uninst
