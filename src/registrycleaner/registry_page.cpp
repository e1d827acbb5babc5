// The Registry Cleaner page: six tabs for the scan, software keys, uninstall entries, search, backups and
// options.
#include "app/tab_page.h"
#include "app/tool_pages.h"
#include "res/resource.h"

namespace nv {

namespace {

// The scan tab is short so that the results list shows below it; the other tabs fill the page.
TabPage g_tabs{IDC_REG_TABS,
               {108, 8},
               {
                   {Lang(L"REG", 102), {719, 264}, Lang(L"REG", 143)},
                   {Lang(L"REG", 103), {830, 548, true}, Lang(L"REG", 166)},
                   {Lang(L"REG", 104), {830, 548, true}, Lang(L"REG", 167)},
                   {Lang(L"REG", 105), {830, 548, true}, Lang(L"REG", 168)},
                   {Lang(L"REG", 106), {830, 548, true}, Lang(L"REG", 169), kEmptyText},
                   {Lang(L"REG", 107), {830, 548, true}, Lang(L"REG", 170), kEmptyText},
               }};

void Command(WORD, WORD) {}

} // namespace

const PageOps &RegistryPageOps() {
    static const PageOps ops = TabPageOps<g_tabs>::with(Command);
    return ops;
}

} // namespace nv
