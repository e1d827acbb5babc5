// The backup, options, search and software keys tabs of the Registry Cleaner page (backup_tab.cpp,
// options_tab.cpp, registry_search_page.cpp, software_keys_tab.cpp), as the page frame in registry_page.cpp
// and the tests reach them.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include "registrycleaner/registry_search.h"
#include "registrycleaner/software_keys.h"
#include <string>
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

// The search tab (registry_search_page.cpp).
void CreateSearchTab(std::vector<int> &tabControls);
void LayoutSearchTab();
void SearchTabStatus();
bool SearchTabCommand(WORD id, WORD code);
bool SearchTabNotify(NMHDR *header, LRESULT &result);
bool SearchTabContextMenu(HWND control, POINT screen);
// The Registry Cleaner page is the current page and shows its search tab (registry_page.cpp).
bool ShowingSearchTab();
// For tests and the page: the tab's state, its hits in list order, whether a worker of the tab has not
// reported its end yet, its last status text, and where each hive's walk starts (empty: the root).
ScanState &RegistrySearchState();
const std::vector<SearchHit> &SearchHits();
bool SearchTabBusy();
const std::wstring &SearchStatusText();
void SetSearchStartPaths(const std::vector<std::wstring> &paths);

// The software keys tab (software_keys_tab.cpp).
void CreateSoftwareTab(std::vector<int> &tabControls);
void LayoutSoftwareTab();
void SoftwareTabStatus();
bool SoftwareTabCommand(WORD id, WORD code);
bool SoftwareTabNotify(NMHDR *header, LRESULT &result);
bool SoftwareTabContextMenu(HWND control, POINT screen);
bool ShowingSoftwareTab();
// Rebuilds the list on a worker (after a restored backup, say).
void RefreshSoftwareList();
// For tests: the rows in list order, whether a worker of the tab has not reported its end yet, and the
// three places listed (nullptr: the system's).
const std::vector<SoftwareKeyRow> &SoftwareRows();
bool SoftwareTabBusy();
void SetSoftwarePlaces(const SoftwarePlaces *places);

// The question before a removal, asked only while SROPTIONS/Confirm is on; true to go ahead.
bool ConfirmedRemoval(int questionKey);

} // namespace nv::regclean
