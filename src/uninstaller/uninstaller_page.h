// The Uninstaller page (page 1): its operations for the shell.
#pragma once
#include "app/page_host.h"

namespace nv {

const PageOps &UninstallerPageOps();

} // namespace nv
