// The Startup Control page (page 4): its operations for the shell.
#pragma once
#include "app/page_host.h"

namespace nv {

const PageOps &StartupPageOps();

} // namespace nv
