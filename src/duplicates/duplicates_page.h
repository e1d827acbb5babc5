// The Duplicate finder page (page 8): its operations for the shell.
#pragma once
#include "app/page_host.h"

namespace nv {

const PageOps &DuplicatesPageOps();

} // namespace nv
