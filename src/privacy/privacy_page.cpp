// The Privacy Cleaner page: four tabs for the traces of use, control points, the shredder and favorites.
#include "app/tab_page.h"
#include "app/tool_pages.h"
#include "res/resource.h"

namespace nv {

namespace {

TabPage g_tabs{IDC_PRIVACY_TABS,
               {108, 8},
               {
                   {Lang(L"PRVCY", 74), {830, 548, true}, Lang(L"PRVCY", 123)},
                   {Lang(L"PRVCY", 75), {830, 548, true}, Lang(L"PRVCY", 124)},
                   {Lang(L"PRVCY", 76), {830, 548, true}, Lang(L"PRVCY", 126)},
                   {Lang(L"PRVCY", 77), {830, 548, true}, Lang(L"PRVCY", 128)},
               }};

void Command(WORD, WORD) {}

} // namespace

const PageOps &PrivacyPageOps() {
    static const PageOps ops = TabPageOps<g_tabs>::with(Command);
    return ops;
}

} // namespace nv
