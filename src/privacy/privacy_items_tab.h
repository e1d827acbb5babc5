// Tab 0 of the Privacy Cleaner page: the tree of traces of use with a tick box on every group and item, the
// two option boxes and the commands that clean, tick, save the ticks and restart Explorer. A group node
// knows its group through its own data, so a group's tick reaches its items whatever its caption reads.
#pragma once
#include "privacy/privacy_clean.h"
#include <windows.h>
#include <commctrl.h>
#include <optional>
#include <string_view>
#include <vector>

namespace nv::privacy {

constexpr int kItemsTab = 0;

void CreateItemsTab(std::vector<int> &tabControls);
bool ItemsCommand(WORD id, WORD code);
bool ItemsNotify(NMHDR *header);
void LayoutItemsTab();

// For tests: the tree node of a group or item key (nullptr for an unknown key), the places the cleaning
// acts on instead of the user's folders, and the dialog's pause per row.
HTREEITEM PrivacyNode(std::wstring_view key);
void SetPrivacyPlacesForTests(std::optional<PrivacyPlaces> places);
void SetCleaningPaceForTests(std::optional<DWORD> paceMs);

} // namespace nv::privacy
