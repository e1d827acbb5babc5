// The Junk Files page (page 2): its operations for the shell.
#pragma once
#include "app/page_host.h"

namespace nv {

const PageOps &JunkPageOps();

} // namespace nv
