// The backup and options tabs of the Registry Cleaner page (backup_tab.cpp, options_tab.cpp), as the page
// frame in registry_page.cpp reaches them.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <vector>

namespace nv::regclean {

void CreateBackupTab(std::vector<int> &tabControls);
void LayoutBackupTab();
bool BackupTabCommand(WORD id);
bool BackupTabNotify(NMHDR *header, LRESULT &result);
bool BackupTabContextMenu(HWND control, POINT screen);
// Fill the two lists anew from the folders.
void RefreshBackupList();
void RefreshUndoList();

void CreateOptionsTab(std::vector<int> &tabControls);
void LayoutOptionsTab();
bool OptionsTabCommand(WORD id, WORD code);
bool OptionsTabNotify(NMHDR *header, LRESULT &result);

// The question before a removal, asked only while SROPTIONS/Confirm is on; true to go ahead.
bool ConfirmedRemoval(int questionKey);

} // namespace nv::regclean
