// The Network Tuning page (page 6): its operations for the shell.
#pragma once
#include "app/page_host.h"

namespace nv {

const PageOps &NetworkPageOps();

} // namespace nv
