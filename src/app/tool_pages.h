// The eight tool pages. Each tool's folder defines its page's operations; the shell installs them all
// at start-up, before the pages are created.
#pragma once
#include "app/pages.h"

namespace nv {

const PageOps &UninstallerPageOps();
const PageOps &JunkPageOps();
const PageOps &RegistryPageOps();
const PageOps &StartupPageOps();
const PageOps &TweaksPageOps();
const PageOps &NetworkPageOps();
const PageOps &PrivacyPageOps();
const PageOps &DuplicatesPageOps();

void RegisterToolPages();

} // namespace nv
