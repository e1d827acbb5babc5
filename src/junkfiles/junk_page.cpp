// The Junk Files page: six tabs for the scan, the three rule lists, the options and the broken shortcuts.
#include "junkfiles/junk_page_parts.h"
#include "junkfiles/junk_page.h"
#include "app/ask.h"
#include "app/settings.h"
#include "app/workers.h"
#include "platform/file_removal.h"
#include "platform/files.h"
#include "res/resource.h"

namespace nv {

namespace junk {

namespace {

// Beside each tab's text the status bar shows the scan's last text, which the scan writes.
TabPage g_tabs{IDC_JUNK_TABS,
               {108, 8},
               {
                   {Lang(L"FILE", 53), {719, 264}, Lang(L"FILE", 93)},
                   {Lang(L"FILE", 54), {719, 264}, Lang(L"FILE", 109)},
                   {Lang(L"FILE", 55), {719, 264}, Lang(L"FILE", 110)},
                   {Lang(L"FILE", 56), {719, 264}, Lang(L"FILE", 111)},
                   // The options tab has no results list below it: the tab control takes its place.
                   {Lang(L"FILE", 57), {719, 548, true}, Lang(L"FILE", 112)},
                   {Lang(L"FILE", 58), {719, 264}, Lang(L"FILE", 113)},
               }};

// Two workers run apart: the junk-file scan and removal, and the broken-shortcut scan. Each state
// starts Idle, and JunkWorkersIdle needs both to be Idle.
ScanState g_fileScan{ScanStates::Idle};
ScanState g_shortcutScan{ScanStates::Idle};

// Parts are asked in this order. For commands, notifications and context menus, the first part
// that claims an event ends the round, so an earlier part wins over a later one.
const Part *const kParts[] = {&ScanPart(), &RulesPart(), &ShortcutsPart()};

// Both states are registered and the tab control is made before any part's create runs, since
// parts add their controls to its tabs then; a part without a create is passed over.
void Create() {
    RegisterWorkerState(g_fileScan);
    RegisterWorkerState(g_shortcutScan);
    CreateTabPage(g_tabs);
    for (const Part *part : kParts)
        if (part->create) part->create();
}

void Command(WORD id, WORD code) {
    for (const Part *part : kParts)
        if (part->command && part->command(id, code)) return;
}

// The fixed tab texts are written first; each part then adds its own texts for the tab now shown.
void Status() {
    WriteTabStatus(g_tabs);
    for (const Part *part : kParts)
        if (part->status) part->status(g_tabs.shownTab);
}

void ShowTab(bool show) {
    ShowTabPage(g_tabs, show);
    if (show) Status();
}

void Layout() {
    LayoutTabPage(g_tabs);
    for (const Part *part : kParts)
        if (part->layout) part->layout();
}

// A tab change belongs to the page: it shows the new tab and rewrites the status, and no part sees
// it. For any other notification, result stays 0 unless a claiming part sets it.
LRESULT Notify(NMHDR *header) {
    if (IsTabChange(g_tabs, header)) {
        ShowTab(true);
        return 0;
    }
    LRESULT result = 0;
    for (const Part *part : kParts)
        if (part->notify && part->notify(header, result)) break;
    return result;
}

bool ContextMenu(HWND control, POINT screen) {
    for (const Part *part : kParts)
        if (part->contextMenu && part->contextMenu(control, screen)) return true;
    return false;
}

} // namespace

TabPage &JunkTabs() {
    return g_tabs;
}

// A tab outside the list is ignored; ids are appended, so adding one twice lists it twice.
void AddTabControls(int tab, std::initializer_list<int> ids) {
    if (tab < 0 || tab >= static_cast<int>(g_tabs.tabs.size())) return;
    g_tabs.tabs[tab].controls.insert(g_tabs.tabs[tab].controls.end(), ids);
}

ScanState &FileScanState() {
    return g_fileScan;
}
ScanState &ShortcutScanState() {
    return g_shortcutScan;
}
bool JunkWorkersIdle() {
    return g_fileScan.load() == ScanStates::Idle && g_shortcutScan.load() == ScanStates::Idle;
}

bool RemovalFolderReady(const JunkFilesOptions &options) {
    if (RemovalFolderUsable(options)) return true;
    Ask(Host().mainWindow, LanguageText(L"FILE", 118), LanguageText(L"FILE", 86), MB_OK | MB_ICONWARNING);
    return false;
}

} // namespace junk

const PageOps &JunkPageOps() {
    static const PageOps ops{junk::Create, junk::Command, junk::ShowTab,    junk::Status,
                             junk::Layout, junk::Notify,  junk::ContextMenu};
    return ops;
}

} // namespace nv
