// The Startup Control page (page 4): its operations for the shell.
#pragma once
#include "app/page_host.h"
#include "startup/startup_locations.h"
#include <vector>

namespace nv {

const PageOps &StartupPageOps();

// The entries the startup list shows, read from their places without the page (any thread): every entry of
// the ticked locations, and how many of them are disabled (unticked rows).
struct StartupEntryCounts {
    int entries = 0, disabled = 0;
};
StartupEntryCounts CountStartupEntries();
// Those entries themselves, location by location.
std::vector<StartupEntry> ListStartupEntries();

} // namespace nv
