/*
 * Fills the tools' drive list views from the drive table and reads their rows back. Each row's
 * image index comes from DriveIcon, which points into the single image list DriveImages builds on
 * its first call. Each row's lParam carries the upper-case drive letter that DriveLetterOf returns
 * and that keys the row's tick in the settings section.
 */
#include "app/drive_list.h"
#include "app/drive_ticks.h"
#include "app/helpers.h"
#include "app/page_host.h"
#include "res/resource.h"
#include <cwctype>
#include <string>

namespace nv {

namespace {

constexpr int kDriveIconCount = 8;

// Maps a drive type to a slot of DriveImages, whose slot i holds resource IDI_DRIVE_FIRST + i;
// every unlisted type shares slot 5.
int DriveIcon(int type) {
    switch (type) {
    case DRIVE_NO_ROOT_DIR: return 6;
    case DRIVE_REMOVABLE: return 0;
    case DRIVE_FIXED: return 1;
    case DRIVE_REMOTE: return 2;
    case DRIVE_CDROM: return 3;
    case DRIVE_RAMDISK: return 4;
    case SystemDrive: return 7;
    default: return 5;
    }
}

} // namespace

HIMAGELIST DriveImages() {
    static HIMAGELIST images = nullptr;
    if (!images) {
        images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, kDriveIconCount, 0);
        for (int i = 0; i < kDriveIconCount; ++i) {
            HICON icon = static_cast<HICON>(
                LoadImageW(Host().instance, MAKEINTRESOURCEW(IDI_DRIVE_FIRST + i), IMAGE_ICON, 16, 16, LR_SHARED));
            ImageList_AddIcon(images, icon);
        }
    }
    return images;
}

// One row per drive of the table, in its order; the drive letter rides in the row's data.
void FillDriveList(HWND list, const wchar_t *section, bool allColumns) {
    ListView_DeleteAllItems(list);
    const std::vector<DriveInfo> &drives = Drives();
    for (size_t i = 0; i < drives.size(); ++i) {
        const DriveInfo &drive = drives[i];
        // A row without a root gets '?' as its letter, which is no real drive letter.
        const wchar_t letter = drive.root.empty() ? L'?' : static_cast<wchar_t>(towupper(drive.root[0]));
        std::wstring name = drive.displayName;
        LVITEMW item{LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM};
        item.iItem = static_cast<int>(i);
        item.pszText = name.data();
        item.iImage = DriveIcon(drive.type);
        item.lParam = letter;
        const int row = ListView_InsertItem(list, &item);
        if (row < 0) continue;
        if (allColumns) {
            const std::wstring *texts[] = {&drive.typeText, &drive.label, &drive.totalText, &drive.freeText};
            for (int c = 0; c < 4; ++c)
                ListView_SetItemText(list, row, c + 1, const_cast<wchar_t *>(texts[c]->c_str()));
        }
        const bool isSystem = drive.type == SystemDrive;
        // The system drive is read as a fixed disk with the system flag, so in SCANFILESDRIVES it
        // is ticked by default like any fixed disk.
        ListView_SetCheckState(list, row,
                               ReadDriveTick(section, letter, isSystem ? DRIVE_FIXED : drive.type, isSystem));
    }
}

wchar_t DriveLetterOf(HWND list, int row) {
    LVITEMW item{LVIF_PARAM};
    item.iItem = row;
    if (row < 0 || !ListView_GetItem(list, &item)) return 0;
    return static_cast<wchar_t>(item.lParam);
}

} // namespace nv
