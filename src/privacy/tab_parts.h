// What the control points and favorites tabs share: a progress bar over the status bar for the length of one
// command, report lists filled with keyed rows, and the names a report lists one to a line.
#pragma once
#include "app/list_rows.h"
#include <windows.h>
#include <commctrl.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace nv::privacy {

// Shows the bar (a child of the main window, placed by the shell over status part 0) with `steps` steps;
// hidden again when the scope ends.
class StatusProgress {
public:
    StatusProgress(int barId, size_t steps);
    ~StatusProgress();
    StatusProgress(const StatusProgress &) = delete;
    StatusProgress &operator=(const StatusProgress &) = delete;
    void Step();

private:
    HWND bar_;
};

// Empties the list and appends one row per entry of `cells` (the texts of the row's columns), each keyed by
// its index.
void FillKeyedList(HWND list, const std::vector<std::vector<std::wstring>> &cells);

// The names one to a line, for the "~%s" field of a report.
std::wstring NameLines(const std::vector<std::wstring> &names);

// A warning with the tab's caption.
void Warn(int textKey, int captionKey);

} // namespace nv::privacy
