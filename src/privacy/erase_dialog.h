// The cleaning dialog: the rows of a cleaning run, a Start that asks first, and the run on a worker thread
// that reports each row's begin and end. Cancel asks the worker to stop between items; the dialog closes
// once the worker has ended, never while it still cleans.
#pragma once
#include "privacy/privacy_clean.h"
#include <windows.h>
#include <commctrl.h>
#include <vector>

namespace nv::privacy {

struct EraseRequest {
    std::vector<const PrivacyItemInfo *> rows; // CleaningRows of the tree's ticks
    PrivacyPlaces places;
    DWORD paceMs = 333;         // the pause after a row begins and after it ends, for the user to follow
    bool closeWhenDone = false; // the dialog closes by itself when the run has finished
};

enum class EraseEnd { NotStarted, Finished, Stopped };

// The six group icons in the order of the groups, for the tree and the dialog's list; a missing one shows
// the program's icon.
HIMAGELIST PrivacyGroupImages();

// Shows the dialog, modal to the owner, until it is closed; the worker has ended when this returns.
EraseEnd RunEraseDialog(HWND owner, const EraseRequest &request);

} // namespace nv::privacy
