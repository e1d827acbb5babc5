// The Duplicate finder page: three tabs for the search folders, the results and the options, with the
// page's buttons in a column at the right.
#include "app/main_window.h"
#include "app/settings.h"
#include "app/tab_page.h"
#include "app/tool_pages.h"
#include "res/resource.h"

namespace nv {

namespace {

TabPage g_tabs{IDC_DUP_TABS,
               {108, 8},
               {
                   {Lang(L"DUP", 36), {719, 548, true}, Lang(L"DUP", 64)},
                   {Lang(L"DUP", 37), {719, 548, true}, Lang(L"DUP", 65)},
                   {Lang(L"DUP", 38), {719, 548, true}, Lang(L"DUP", 67), kEmptyText},
               }};

void Command(WORD, WORD) {}

// Unlike the other tools, this page also names itself in the status bar's third field on every tab.
void Status() {
    WriteTabStatus(g_tabs);
    SetStatusText(2, ReadLanguageText(L"MAINPAGE", 196));
}

} // namespace

const PageOps &DuplicatesPageOps() {
    static const PageOps ops = TabPageOps<g_tabs, Status>::with(Command);
    return ops;
}

} // namespace nv
