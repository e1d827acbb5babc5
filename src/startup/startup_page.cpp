// The Startup Control page: five tabs for the startup list, the extended autostart view, processes,
// services and options.
#include "app/tab_page.h"
#include "app/tool_pages.h"
#include "res/resource.h"

namespace nv {

namespace {

TabPage g_tabs{IDC_STARTUP_TABS,
               {108, 8},
               {
                   {Lang(L"STRT", 82), {719, 548, true}, Lang(L"STRT", 160)},
                   {Lang(L"STRT", 190), {719, 548, true}, Lang(L"STRT", 160)},
                   {Lang(L"STRT", 83), {719, 548, true}, Lang(L"STRT", 161)},
                   {Lang(L"STRT", 84), {719, 548, true}, Lang(L"STRT", 162)},
                   {Lang(L"STRT", 85), {830, 548, true}, Lang(L"STRT", 163)},
               }};

void Command(WORD, WORD) {}

} // namespace

const PageOps &StartupPageOps() {
    static const PageOps ops = TabPageOps<g_tabs>::with(Command);
    return ops;
}

} // namespace nv
