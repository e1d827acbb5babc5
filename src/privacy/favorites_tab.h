// Tab 3 of the Privacy Cleaner page: the files of the Favorites folder, deleted to the Recycle Bin, opened,
// and the folder exported to or imported from a chosen folder.
#pragma once
#include <windows.h>
#include <optional>
#include <string>
#include <vector>

namespace nv::privacy {

constexpr int kFavoritesTab = 3;

void CreateFavoritesTab(std::vector<int> &tabControls);
bool FavoritesCommand(WORD id);
void FavoritesStatus(); // status part 1: the row count
void ReloadFavorites(); // on entering the tab: the folder may have changed meanwhile
void LayoutFavoritesTab();

// For tests: the folder the tab manages instead of the user's Favorites folder.
void SetFavoritesFolderForTests(std::optional<std::wstring> folder);

} // namespace nv::privacy
