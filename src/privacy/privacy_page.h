// The Privacy Cleaner page (page 7): its operations for the shell.
#pragma once
#include "app/page_host.h"

namespace nv {

const PageOps &PrivacyPageOps();

} // namespace nv
