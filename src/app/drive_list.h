// The drive lists of the tools: one row per drive of the drive table with its type's icon, the drive letter
// in the row's lParam, and the tick kept in a section of the settings file (app/drive_ticks.h).
#pragma once
#include <windows.h>
#include <commctrl.h>

namespace nv {

// The drive-type icons, one image list for every drive list.
HIMAGELIST DriveImages();
// Empties the list and fills it from the drive table: the display name, with allColumns also the type,
// label, size and free space, ticked as the section says. The caller ignores the tick notifications.
void FillDriveList(HWND list, const wchar_t *section, bool allColumns);
// The drive letter of a row; 0 for no row.
wchar_t DriveLetterOf(HWND list, int row);

} // namespace nv
