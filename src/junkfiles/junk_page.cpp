// The Junk Files page: six tabs for the scan, the three rule lists, the options and the broken shortcuts.
#include "app/tab_page.h"
#include "app/tool_pages.h"
#include "res/resource.h"

namespace nv {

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

void Command(WORD, WORD) {}

} // namespace

const PageOps &JunkPageOps() {
    static const PageOps ops = TabPageOps<g_tabs>::with(Command);
    return ops;
}

} // namespace nv
