// The System Tweaks page (page 5): its operations for the shell.
#pragma once
#include "app/page_host.h"

namespace nv {

const PageOps &TweaksPageOps();

} // namespace nv
