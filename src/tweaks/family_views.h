// The views of the System Tweaks page that are more than switches: the font sizes, the identity, folder
// and maker editors, the lists of file-type commands, templates, screen savers, drivers and applets, and
// the repair commands. The page calls these; each view's own file holds its controls and commands.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include "app/tweak_binding.h"
#include "tweaks/tweak_catalogue.h"
#include <functional>
#include <string_view>
#include <vector>

namespace nv {

// At page build: the stored state the editors show.
void ReadFamilyViews();
// The view's controls besides its group box (added to `controls`, shown with its tab); false when the
// view is none of these.
bool CreateFamilyView(TweakView view, std::vector<int> &controls);
void LayoutFamilyView(TweakView view);
// A command of a family view's own control; false when it is none.
bool FamilyCommand(TweakView view, WORD id, WORD code);
// Whether Apply writes the view, and its writer: only what the user changed, with an undo set first.
bool HasFamilyWriter(TweakView view);
TweakApplyReport ApplyFamilyView(TweakView view, const TweakApplyOptions &options);

// After the view was chosen (status texts of its list).
void FamilyViewShown(TweakView view);
// Notifications of the family views' lists; false when none of theirs.
bool FamilyNotify(NMHDR *header);

// ---- font sizes ----
void ReadFontSizesView();
void CreateFontSizesView(std::vector<int> &controls);
void LayoutFontSizesView();
bool FontSizesCommand(WORD id, WORD code);
TweakApplyReport ApplyFontSizesView(const TweakApplyOptions &options);

// ---- identity, folders and maker ----
void ReadTextViews();
void CreateTextView(TweakView view, std::vector<int> &controls);
void LayoutTextView(TweakView view);
bool TextViewCommand(TweakView view, WORD id, WORD code);
TweakApplyReport ApplyTextView(TweakView view, const TweakApplyOptions &options);

// ---- file-type commands, templates, screen savers ----
struct ClassesPlace;
void CreateShellListView(TweakView view, std::vector<int> &controls);
void LayoutShellListView(TweakView view);
void ShellListShown(TweakView view);
bool ShellListCommand(TweakView view, WORD id, WORD code);
bool ShellListNotify(NMHDR *header);
// Where the file-type commands are listed from and removed (the classes root; tests give a scratch key).
void SetFileVerbClasses(const ClassesPlace &classes);

// ---- drivers and applets ----
struct AppletStores;
void CreateDriversView(TweakView view, std::vector<int> &controls);
void LayoutDriversView(TweakView view);
void DriversViewShown(TweakView view);
bool DriversCommand(WORD id, WORD code);
bool DriversNotify(NMHDR *header);
TweakApplyReport ApplyControlPanelView(const TweakApplyOptions &options);
// Where the lists read from (the INF folder, the hidden-applet stores, the applet folders); tests give
// scratch places.
void SetDriverPlaces(const std::wstring &infFolder, const AppletStores &stores,
                     const std::vector<std::wstring> &appletFolders);

// ---- repairs and association fixes ----
void CreateRepairView(TweakView view, std::vector<int> &controls);
void LayoutRepairView(TweakView view);
bool RepairViewCommand(WORD id, WORD code);
// Where the association fixes write their keys (as named; tests give a scratch place); empty restores it.
void SetAssociationKeyPlacer(std::function<bool(std::wstring_view keyName, HKEY &root, std::wstring &path)> placer);

} // namespace nv
