// The eight tool pages. Each tool's folder defines its page's operations; the shell installs them all
// at start-up, before the pages are created.
#pragma once
#include "shell/pages.h"
#include "duplicates/duplicates_page.h"
#include "junkfiles/junk_page.h"
#include "net/net_page.h"
#include "privacy/privacy_page.h"
#include "registrycleaner/registry_page.h"
#include "startup/startup_page.h"
#include "tweaks/tweaks_page.h"
#include "uninstaller/uninstaller_page.h"

namespace nv {

void RegisterToolPages();

} // namespace nv
