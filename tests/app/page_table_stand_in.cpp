// The shell's table of page operations, for test programs built where the shell's page switching is not
// part of the program yet (the build adds this file only then).
#include "app/pages.h"

namespace nv {

namespace {
PageOps g_pages[PageCount] = {};
} // namespace

const PageOps &PageOf(int page) {
    static const PageOps none{};
    return page >= 0 && page < PageCount ? g_pages[page] : none;
}

void SetPageOps(int page, const PageOps &ops) {
    if (page > HomePage && page < PageCount) g_pages[page] = ops;
}

} // namespace nv
