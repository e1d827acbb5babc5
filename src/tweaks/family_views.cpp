/*
 * Routes the page's calls to the view families by TweakView. Font sizes are matched by the switch,
 * and the other families by the predicates below. Creation, layout and commands reach at most one
 * family, and Apply writes only the views that HasFamilyWriter names.
 */
#include "tweaks/family_views.h"

namespace nv {

void ReadFamilyViews() {
    ReadFontSizesView();
    ReadTextViews();
}

namespace {

bool IsTextView(TweakView view) {
    return view == TweakView::Identity || view == TweakView::Folders || view == TweakView::Oem;
}

bool IsDriverList(TweakView view) {
    return view == TweakView::Drivers || view == TweakView::ControlPanel;
}

bool IsRepairView(TweakView view) {
    return view == TweakView::Repair || view == TweakView::AssociationFix;
}

bool IsShellList(TweakView view) {
    return view == TweakView::FileVerbs || view == TweakView::NewFileTemplates || view == TweakView::ScreenSavers;
}

} // namespace

// The text views are tested last, so a view that belongs to no family returns false.
bool CreateFamilyView(TweakView view, std::vector<int> &controls) {
    switch (view) {
    case TweakView::FontSizes: CreateFontSizesView(controls); return true;
    default:
        if (IsShellList(view)) {
            CreateShellListView(view, controls);
            return true;
        }
        if (IsDriverList(view)) {
            CreateDriversView(view, controls);
            return true;
        }
        if (IsRepairView(view)) {
            CreateRepairView(view, controls);
            return true;
        }
        if (!IsTextView(view)) return false;
        CreateTextView(view, controls);
        return true;
    }
}

void LayoutFamilyView(TweakView view) {
    switch (view) {
    case TweakView::FontSizes: LayoutFontSizesView(); return;
    default:
        if (IsTextView(view)) LayoutTextView(view);
        if (IsShellList(view)) LayoutShellListView(view);
        if (IsDriverList(view)) LayoutDriversView(view);
        if (IsRepairView(view)) LayoutRepairView(view);
        return;
    }
}

// A text view's command counts as handled only when TextViewCommand says so. Views of no family
// return false.
bool FamilyCommand(TweakView view, WORD id, WORD code) {
    switch (view) {
    case TweakView::FontSizes: return FontSizesCommand(id, code);
    default:
        if (IsShellList(view)) return ShellListCommand(view, id, code);
        if (IsDriverList(view)) return DriversCommand(id, code);
        if (IsRepairView(view)) return RepairViewCommand(id, code);
        return IsTextView(view) && TextViewCommand(view, id, code);
    }
}

void FamilyViewShown(TweakView view) {
    if (IsShellList(view)) ShellListShown(view);
    if (IsDriverList(view)) DriversViewShown(view);
}

// The shell lists get the notification first. The driver lists see it only when those decline.
bool FamilyNotify(NMHDR *header) {
    return ShellListNotify(header) || DriversNotify(header);
}

bool HasFamilyWriter(TweakView view) {
    return view == TweakView::FontSizes || IsTextView(view) || view == TweakView::ControlPanel;
}

// A view that has no writer gets an empty report.
TweakApplyReport ApplyFamilyView(TweakView view, const TweakApplyOptions &options) {
    switch (view) {
    case TweakView::FontSizes: return ApplyFontSizesView(options);
    case TweakView::ControlPanel: return ApplyControlPanelView(options);
    default: return IsTextView(view) ? ApplyTextView(view, options) : TweakApplyReport{};
    }
}

} // namespace nv
