// The Duplicate finder page is made of two files: duplicates_page.cpp owns the tabs, the folder list, the
// options and the buttons; duplicates_results.cpp the search and removal workers and the results list.
#pragma once
#include "app/scan_state.h"
#include "duplicates/duplicates_search.h"
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace nv::dup {

enum Tab { SearchTab = 0, ResultsTab, OptionsTab };

HWND DupControl(int id);
bool ShowingDupTab(int tab);
void SelectDupTab(int tab);
ScanState &SearchState();

// Search or Stop, and the three result buttons, for the state and the tab shown.
void SyncDupButtons();
// The status texts of the page's tabs.
void SetDupStatus1(const std::wstring &text);

// The results side (duplicates_results.cpp).
void CreateResults();
void LayoutResults();
void StartSearch(DuplicateSearchRequest request);
void StopSearch();
void RemoveResults(bool ticked);
void ShowResultsMenu(POINT screen, bool contextMenu);
bool ResultsCommand(WORD id);
bool ResultsNotify(NMHDR *header, LRESULT &result);
size_t ResultRowCount();
bool DupWorkerBusy();
std::wstring ResultsStatusText();

// The search the Search command runs; tests and the benchmark may put their own in its place (an empty
// function restores the engine).
using SearchRunner = std::function<DuplicateSearchTotals(const DuplicateSearchRequest &, ScanState &,
                                                         const DuplicateSearchSink &, std::vector<DuplicateGroup> &)>;
void SetSearchRunner(SearchRunner runner);

} // namespace nv::dup
