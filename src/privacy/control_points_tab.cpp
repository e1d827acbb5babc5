/*
 * Runs the control-points tab. It lists the points from ListControlPoints in a keyed list sorted
 * by name, and creates, returns to or deletes them on button commands. It also keeps one check box
 * per extra step in step with the "INVISIBLE" settings. g_points holds the rows in list-key order,
 * so every selection lookup goes through it and FillList must run after any change on disk.
 * CreateControlPointsTab builds the controls, shows the saved ticks and fills the list before
 * laying out. LayoutControlPointsTab moves and sizes the controls by the host's extra width and
 * height.
 */
#include "privacy/control_points_tab.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/list_rows.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "privacy/control_points.h"
#include "privacy/tab_parts.h"
#include "res/resource.h"
#include "ui/list_sort.h"
#include <string>

namespace nv::privacy {

namespace {

// Rows as last read by FillList, in the order FillKeyedList gives them keys; SelectedKeyedRow maps
// a selection back through it, so it must be refilled whenever the list is.
std::vector<ControlPointRow> g_points; // by key

HWND List() {
    return MainControl(IDC_CP_LIST);
}

// The index must be below kExtraStepCount; callers keep to that by looping to it or by checking
// the id range first.
const wchar_t *ExtraKey(unsigned index) {
    static const wchar_t *const keys[kExtraStepCount] = {L"E1", L"E2", L"E3", L"E4", L"E5", L"E6"};
    return keys[index];
}

// Sets bit i when step i's setting is nonzero; for example, E1 and E3 ticked give binary 101,
// which is 5. An absent setting counts as unticked through the default 0.
unsigned TickedExtraSteps() {
    unsigned mask = 0;
    for (unsigned i = 0; i < kExtraStepCount; ++i)
        if (ReadSettingInt(L"INVISIBLE", ExtraKey(i), 0) != 0) mask |= 1u << i;
    return mask;
}

// The boxes are plain BS_CHECKBOX controls, which do not tick themselves when clicked, so they
// always show what settings hold.
void ShowExtraTicks() {
    const unsigned mask = TickedExtraSteps();
    for (unsigned i = 0; i < kExtraStepCount; ++i)
        SendMessageW(MainControl(IDC_CP_EXTRA_FIRST + static_cast<int>(i)), BM_SETCHECK,
                     (mask >> i) & 1 ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Flips the stored value between "0" and "1", then redraws every box from settings so the clicked
// box shows the new value.
void ToggleExtraStep(unsigned index) {
    const bool set = ReadSettingInt(L"INVISIBLE", ExtraKey(index), 0) != 0;
    WriteSettingText(L"INVISIBLE", ExtraKey(index), set ? L"0" : L"1");
    ShowExtraTicks();
}

// Formats the language text under the given key with the current row count as its only argument.
std::wstring CountText(int key) {
    return FormatText(LanguageText(L"PRVCY", key), {static_cast<long long>(g_points.size())});
}

// Reloads from disk, sorts by the name column ascending, then selects and focuses the first row of
// the sorted view so Return and Delete have a default target.
void FillList() {
    g_points = ListControlPoints();
    std::vector<std::vector<std::wstring>> cells;
    for (const ControlPointRow &row : g_points)
        cells.push_back({row.name, row.time});
    HWND list = List();
    FillKeyedList(list, cells);
    SortListAscending(list, 0);
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The name of the selected row; empty when none is selected.
std::wstring SelectedName() {
    const ControlPointRow *row = SelectedKeyedRow(List(), g_points);
    return row ? row->name : std::wstring();
}

void Report(const std::wstring &text, UINT icon) {
    Ask(Host().mainWindow, text, LanguageText(L"PRVCY", 104), MB_OK | icon);
}

// A created point with an empty name counts as a failure and brings a warning naming the folder.
// Otherwise the report gives the name and the written and missing counts. It appends the failed
// names and uses a warning icon when any failed.
void Create() {
    SetStatusText(1, LanguageText(L"PRVCY", 102).c_str());
    CreatedControlPoint created;
    {
        // The progress bar steps once per entry of ControlPointKeys. The block ends its lifetime
        // before the list is refilled and any message box shows.
        StatusProgress progress(IDC_CP_PROGRESS, ControlPointKeys().size());
        created = CreateControlPoint([&] { progress.Step(); });
    }
    FillList();
    SetStatusText(1, CountText(103).c_str());
    if (created.name.empty()) {
        Report(FormatText(LanguageText(L"PRVCY", 180), {ControlPointsFolder()}), MB_ICONWARNING);
        return;
    }
    std::wstring text = FormatText(LanguageText(L"PRVCY", 105), {created.name}) + L"\n\n" +
                        FormatText(LanguageText(L"PRVCY", 181),
                                   {static_cast<long long>(created.written), static_cast<long long>(created.missing)});
    if (!created.failed.empty()) text += L"\n\n" + FormatText(LanguageText(L"PRVCY", 182), {NameLines(created.failed)});
    Report(text, created.failed.empty() ? MB_ICONINFORMATION : MB_ICONWARNING);
}

void Return() {
    const std::wstring name = SelectedName();
    if (name.empty()) {
        Warn(107, 85);
        return;
    }
    SetStatusText(1, LanguageText(L"PRVCY", 106).c_str());
    // The mask is read from settings at this moment, so ticks changed later do not affect this
    // run.
    const unsigned mask = TickedExtraSteps();
    ReturnOutcome outcome;
    {
        const ControlPointContent content = ReadControlPoint(name, ControlPointKeys());
        // The total is the point's file count plus the extra steps the mask selects. When the
        // point could not be read, nothing runs and outcome keeps its default-constructed value
        // for the check below.
        StatusProgress progress(IDC_CP_PROGRESS, content.files.size() + CountExtraSteps(mask));
        if (content.entered) outcome = ReturnToControlPoint(name, mask, Host().mainWindow, [&] { progress.Step(); });
    }
    SetStatusText(1, CountText(103).c_str());
    if (!outcome.entered) {
        Report(LanguageText(L"PRVCY", 185), MB_ICONWARNING);
        return;
    }
    std::wstring text = LanguageText(L"PRVCY", 108);
    if (!outcome.refused.empty())
        text += L"\n\n" + FormatText(LanguageText(L"PRVCY", 183), {NameLines(outcome.refused)});
    if (!outcome.failed.empty()) text += L"\n\n" + FormatText(LanguageText(L"PRVCY", 184), {NameLines(outcome.failed)});
    Report(text, MB_ICONWARNING);
}

void Delete() {
    const std::wstring name = SelectedName();
    if (name.empty()) {
        Warn(109, 85);
        return;
    }
    // Nothing is deleted unless the answer is Yes.
    if (Ask(Host().mainWindow, LanguageText(L"PRVCY", 110) + L" " + name + L"?", LanguageText(L"PRVCY", 89),
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The returned names are what stayed behind; the list and count are refreshed before they are
    // reported.
    const std::vector<std::wstring> left = DeleteControlPoint(name);
    FillList();
    ControlPointsStatus();
    if (!left.empty()) Report(FormatText(LanguageText(L"PRVCY", 186), {name, NameLines(left)}), MB_ICONWARNING);
}

// A layout record: base position and size, and flags that say whether width and height take the
// host's extra size and whether y moves down by the extra height.
struct Place {
    int id, x, y, width, height;
    bool growsRight, growsDown, movesDown;
};
// The tab's area is the tab control (108, 8); the list takes the window's extra size, the buttons stay at its
// right and the extra steps under it.
constexpr Place kPlaces[] = {
    {IDC_CP_GROUP, 118, 36, 670, 320, true, true, false},
    {IDC_CP_LIST, 128, 58, 650, 288, true, true, false},
    {IDC_CP_EXTRA_GROUP, 118, 366, 670, 176, true, false, true},
};

} // namespace

// Adds every control except the progress bar to tabControls; the single-select style means
// SelectedName sees at most one row.
void CreateControlPointsTab(std::vector<int> &tabControls) {
    CreateGroupBox(IDC_CP_GROUP, LanguageText(L"PRVCY", 79).c_str());
    CreateGroupBox(IDC_CP_EXTRA_GROUP, LanguageText(L"PRVCY", 80).c_str());
    CreatePageButtons(L"PRVCY",
                      {{IDC_CP_CREATE, 39, 40, false}, {IDC_CP_RETURN, 41, 42, false}, {IDC_CP_DELETE, 43, 44, false}});
    CreateReportList(IDC_CP_LIST, LVS_SHOWSELALWAYS | LVS_SINGLESEL, LVS_EX_FULLROWSELECT, L"PRVCY",
                     {{51, 490}, {52, 135}});
    tabControls.insert(tabControls.end(),
                       {IDC_CP_GROUP, IDC_CP_EXTRA_GROUP, IDC_CP_CREATE, IDC_CP_RETURN, IDC_CP_DELETE, IDC_CP_LIST});
    for (unsigned i = 0; i < kExtraStepCount; ++i) {
        const int id = IDC_CP_EXTRA_FIRST + static_cast<int>(i);
        CreatePageControl(WC_BUTTONW, LanguageText(L"PRVCY", 45 + static_cast<int>(i)), BS_CHECKBOX | WS_TABSTOP, id);
        tabControls.push_back(id);
    }
    CreatePageControl(PROGRESS_CLASSW, L"", 0, IDC_CP_PROGRESS);
    ShowExtraTicks();
    FillList();
    LayoutControlPointsTab();
}

bool ControlPointsCommand(WORD id) {
    // The check boxes use consecutive ids from IDC_CP_EXTRA_FIRST, so IDC_CP_EXTRA_FIRST + 2
    // toggles E3. The function returns false for every id outside this tab's set.
    if (id >= IDC_CP_EXTRA_FIRST && id < IDC_CP_EXTRA_FIRST + static_cast<int>(kExtraStepCount)) {
        ToggleExtraStep(id - IDC_CP_EXTRA_FIRST);
        return true;
    }
    switch (id) {
    case IDC_CP_CREATE: Create(); return true;
    case IDC_CP_RETURN: Return(); return true;
    case IDC_CP_DELETE: Delete(); return true;
    default: return false;
    }
}

void ControlPointsStatus() {
    SetStatusText(1, CountText(125).c_str());
}

void LayoutControlPointsTab() {
    const PageHost &app = Host();
    for (const Place &place : kPlaces)
        PlaceControl(place.id, place.x, place.y + (place.movesDown ? app.extraHeight : 0),
                     place.width + (place.growsRight ? app.extraWidth : 0),
                     place.height + (place.growsDown ? app.extraHeight : 0));
    // The loop needs IDC_CP_CREATE to IDC_CP_DELETE to be consecutive ids; the buttons then sit 34
    // apart at y 36, 70 and 104.
    for (int i = 0, id = IDC_CP_CREATE; id <= IDC_CP_DELETE; ++i, ++id)
        PlaceControl(id, 798 + app.extraWidth, 36 + 34 * i, 120, 28);
    // Check box i sits at y 390 + extra height + 24·i, so it moves down with the extra group it
    // belongs to.
    for (unsigned i = 0; i < kExtraStepCount; ++i)
        PlaceControl(IDC_CP_EXTRA_FIRST + static_cast<int>(i), 130, 390 + app.extraHeight + 24 * static_cast<int>(i),
                     640 + app.extraWidth, 20);
}

} // namespace nv::privacy
