// The Network Tuning page: three tabs for the network commands, the TCP/IP values and the advanced values,
// with the page's buttons in a column at the right.
#include "app/tab_page.h"
#include "net/net_page.h"
#include "res/resource.h"

namespace nv {

namespace {

TabPage g_tabs{IDC_NET_TABS,
               {108, 8},
               {
                   {Lang(L"NET", 54), {719, 548, true}, Lang(L"NET", 53), kEmptyText},
                   {Lang(L"NET", 10), {719, 548, true}, Lang(L"NET", 51), kEmptyText},
                   {Lang(L"NET", 11), {719, 548, true}, Lang(L"NET", 52), kEmptyText},
               }};

void Command(WORD, WORD) {}

} // namespace

const PageOps &NetworkPageOps() {
    static const PageOps ops = TabPageOps<g_tabs>::with(Command);
    return ops;
}

} // namespace nv
