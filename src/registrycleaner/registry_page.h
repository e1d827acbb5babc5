// The Registry Cleaner page (page 3): its operations for the shell.
#pragma once
#include "app/page_host.h"

namespace nv {

const PageOps &RegistryPageOps();

} // namespace nv
