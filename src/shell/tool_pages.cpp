/*
 * Binds each of the eight tool pages to the operations object its tool's folder supplies, with one
 * SetPageOps call per page.
 */
#include "shell/tool_pages.h"

namespace nv {

void RegisterToolPages() {
    SetPageOps(UninstallerPage, UninstallerPageOps());
    SetPageOps(JunkFilesPage, JunkPageOps());
    SetPageOps(RegistryPage, RegistryPageOps());
    SetPageOps(StartupPage, StartupPageOps());
    SetPageOps(TweaksPage, TweaksPageOps());
    SetPageOps(NetworkPage, NetworkPageOps());
    SetPageOps(PrivacyPage, PrivacyPageOps());
    SetPageOps(DuplicatesPage, DuplicatesPageOps());
}

} // namespace nv
