// The Junk Files page is made of three parts, each in its own file: the scan tab with the drive list and
// the results list (junk_scan_page.cpp), the rule and option tabs (junk_rules_page.cpp) and the broken-
// shortcut tab (junk_shortcuts_page.cpp). junk_page.cpp owns the tab control and hands every page
// operation to the parts in turn.
#pragma once
#include "app/scan_state.h"
#include "app/tab_page.h"
#include "junkfiles/junk_rules.h"
#include <windows.h>

namespace nv::junk {

enum Tab { ScanTab = 0, MasksTab, FoldersTab, ExclusionsTab, OptionsTab, ShortcutsTab, TabCount };

struct Part {
    void (*create)();                                // make the part's controls, hidden; add them to their tab
    bool (*command)(WORD id, WORD code);             // true when the part handled the command
    bool (*notify)(NMHDR *header, LRESULT &result);  // true when the notification was the part's
    bool (*contextMenu)(HWND control, POINT screen); // true when the part showed a menu
    void (*layout)();                                // move the part's controls for the window's extra size
    void (*status)(int tab);                         // status texts of a tab the part owns (after the fixed ones)
};

const Part &ScanPart();
const Part &RulesPart();
const Part &ShortcutsPart();

// The page's tab control and the controls of each tab (parts add theirs in create).
TabPage &JunkTabs();
void AddTabControls(int tab, std::initializer_list<int> ids);

// The two workers of the page: the junk-file scan and removal, and the broken-shortcut scan.
ScanState &FileScanState();
ScanState &ShortcutScanState();
// True when neither worker runs: only then are drive ticks stored.
bool JunkWorkersIdle();
// Moving needs a folder to move to: false, with the user told why, when the options move removed files and
// name no existing folder. Nothing is touched then.
bool RemovalFolderReady(const JunkFilesOptions &options);

} // namespace nv::junk
