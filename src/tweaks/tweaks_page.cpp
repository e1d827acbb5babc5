// The System Tweaks page: seven sub-pages chosen by the buttons at its right edge, each a tab control whose
// tabs are the views. Every tick box and radio pair is filled once from the stored state when the page is
// built; Apply writes what the user changed on the view that is shown.
#include "tweaks/tweaks_page.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "app/tab_page.h"
#include "app/text_format.h"
#include "app/undo_store.h"
#include "tweaks/family_views.h"
#include "tweaks/tweak_catalogue.h"
#include "tweaks/tweak_views.h"
#include "res/resource.h"
#include <array>
#include <vector>

namespace nv {

namespace {

// The language section that every caption, tip and message key of this page is read from.
constexpr wchar_t kSection[] = L"TWEAK";
// Must match the size of the sub-page table, the run of buttons from kSubPageButtonFirst, and the
// offsets Layout uses to place Apply, Help and the separator under those buttons.
constexpr int kSubPages = 7;
constexpr int kSubPageButtonFirst = IDC_TWEAKS_CATEGORIES_FIRST;
constexpr TabSize kTabSize{593, 524, true};

// One tab of a sub-page. Its view's enum value indexes PageState::views and PageState::made.
struct TabView {
    PageText caption;
    TweakView view;
};

// captionKey and tipKey are the kSection keys of the sub-page's button at the right edge. Create
// builds `page` with one tab for each entry of `tabs`, in the same order.
struct SubPage {
    int captionKey;
    int tipKey;
    std::vector<TabView> tabs;
    TabPage page;
};

PageText T(int key) {
    return Lang(kSection, key);
}

struct PageState {
    std::array<SubPage, kSubPages> subPages;
    int subPage = 0; // the sub-page shown
    TweakView view = TweakView::None;
    // Filled in Create by ReadTweakView for every view, including views without switches. Apply
    // hands a view's entry to ApplyTweakView.
    std::array<TweakViewState, static_cast<size_t>(TweakView::Count)> views;
    // Whether a view's controls exist: they are made when the view is first shown, from the state read
    // at build, so that start-up does not wait for some three hundred windows.
    std::array<bool, static_cast<size_t>(TweakView::Count)> made{};
};

PageState &State() {
    // Entry n of this table answers to button kSubPageButtonFirst + n, so the order of the entries
    // is the order of the buttons. The table is built on the first call, and the T() keys are
    // looked up then. The Repair tab takes its caption from another language section.
    static PageState state{{{
        {265,
         264,
         {{T(285), TweakView::DesktopIcons},
          {T(286), TweakView::AssociationFix},
          {T(287), TweakView::OneDrive},
          {T(317), TweakView::FontSizes},
          {Lang(L"WNFX", 0), TweakView::Repair},
          {T(323), TweakView::TrayClock},
          {T(324), TweakView::LongPaths}},
         {IDC_TWEAK_TABS1}},
        {14,
         15,
         {{T(48), TweakView::Identity}, {T(49), TweakView::Folders}, {T(253), TweakView::Oem}},
         {IDC_TWEAK_TABS2}},
        {16,
         17,
         {{T(95), TweakView::Shell},
          {T(96), TweakView::DesktopItems},
          {T(97), TweakView::ScreenSavers},
          {T(98), TweakView::FileVerbs},
          {T(99), TweakView::NewFileTemplates}},
         {IDC_TWEAK_TABS3}},
        {18,
         19,
         {{T(145), TweakView::System},
          {T(146), TweakView::Autorun},
          {T(147), TweakView::BootOptions},
          {T(148), TweakView::Drivers},
          {T(149), TweakView::Hardware}},
         {IDC_TWEAK_TABS4}},
        {20, 21, {{T(163), TweakView::StartMenu}}, {IDC_TWEAK_TABS5}},
        {22,
         23,
         {{T(210), TweakView::StartShellPolicy},
          {T(211), TweakView::ExplorerPolicy},
          {T(212), TweakView::NetworkPolicy},
          {T(213), TweakView::PrintingPolicy},
          {T(214), TweakView::DisplayPolicy}},
         {IDC_TWEAK_TABS6}},
        {24, 25, {{T(229), TweakView::ControlPanel}}, {IDC_TWEAK_TABS7}},
    }}};
    return state;
}

// The enum value indexes the views and made arrays. It is also the offset of a view's group box id
// from IDC_TWEAK_GROUP_FIRST.
int ViewIndex(TweakView view) {
    return static_cast<int>(view);
}

// The group box of a view is labelled like its tab, but the start menu's has a text of its own.
PageText GroupTitle(const TabView &tab) {
    // Five views take a group title of their own; every other view uses its tab caption.
    if (tab.view == TweakView::StartMenu) return T(164);
    if (tab.view == TweakView::FontSizes) return T(318);
    if (tab.view == TweakView::Identity) return T(51);
    if (tab.view == TweakView::Folders) return T(50);
    if (tab.view == TweakView::Oem) return T(254);
    return tab.caption;
}

// Status texts of a view: part 0, part 1 (a count of a list the view's own tool writes).
struct ViewStatus {
    PageText part0;
    PageText part1;
};

// Every view not listed, such as the first sub-page's views, falls to the default. Status writes a
// part only when it has a section or a fixed text.
ViewStatus StatusOf(TweakView view) {
    switch (view) {
    case TweakView::Identity:
    case TweakView::Folders: return {T(241), kEmptyText};
    case TweakView::Shell:
    case TweakView::DesktopItems: return {T(242), kEmptyText};
    case TweakView::System:
    case TweakView::Autorun:
    case TweakView::BootOptions:
    case TweakView::Hardware: return {T(246), kEmptyText};
    case TweakView::StartMenu: return {T(248), kEmptyText};
    case TweakView::StartShellPolicy:
    case TweakView::ExplorerPolicy:
    case TweakView::NetworkPolicy:
    case TweakView::PrintingPolicy:
    case TweakView::DisplayPolicy: return {T(249), kEmptyText};
    case TweakView::ScreenSavers:
    case TweakView::FileVerbs:
    case TweakView::NewFileTemplates: return {T(242), kToolText};
    case TweakView::Drivers: return {T(246), kToolText};
    case TweakView::ControlPanel: return {T(250), kToolText};
    case TweakView::Oem: return {kToolText, kToolText};
    default: return {T(264), kEmptyText};
    }
}

// Views that Apply writes: the switch views, the editors and the applet list. The other lists act through
// their own commands.
bool HasWriter(TweakView view) {
    // Family views write through their own writer even when they have no switch rows.
    return !ViewSwitches(view).empty() || HasFamilyWriter(view);
}

void Layout();

// ---- building ----

void CreateSwitches(TweakView view, std::vector<int> &controls) {
    // Each row gets id SwitchId(view, row). A radio pair adds its first button at id +
    // kFirstRadioOffset with WS_GROUP, so adjacent pairs do not merge into one group. For example,
    // a pair at id 1000 gets its first button at 1016. Both ids go into `controls`, so the tab
    // shows and hides both buttons.
    const std::span<const TweakBinding> switches = ViewSwitches(view);
    for (size_t row = 0; row < switches.size(); ++row) {
        const TweakBinding &binding = switches[row];
        const int id = SwitchId(view, static_cast<int>(row));
        if (binding.kind == TweakKind::RadioDword) {
            CreatePageControl(WC_BUTTONW, LanguageText(kSection, FirstRadioLabel(binding.label)),
                              BS_AUTORADIOBUTTON | WS_GROUP, id + kFirstRadioOffset);
            CreatePageControl(WC_BUTTONW, LanguageText(kSection, binding.label), BS_AUTORADIOBUTTON, id);
            controls.push_back(id + kFirstRadioOffset);
        } else {
            CreatePageControl(WC_BUTTONW, LanguageText(kSection, binding.label), BS_AUTOCHECKBOX | WS_TABSTOP, id);
        }
        controls.push_back(id);
    }
}

// Loops over the stored rows read at build. It must run after the switches exist.
void ShowStoredTicks(TweakView view) {
    const TweakViewState &state = State().views[static_cast<size_t>(ViewIndex(view))];
    for (size_t row = 0; row < state.stored.size(); ++row)
        SetSwitch(view, static_cast<int>(row), state.stored[row]);
}

// A section key is looked up at each call; otherwise the fixed text is used; otherwise the text is
// empty.
std::wstring TextOf(const PageText &text) {
    if (text.section) return LanguageText(text.section, text.key);
    return text.fixed ? text.fixed : L"";
}

// Builds the frame, the buttons, the marker and the tab pages. Views' controls are not made here
// but on first showing. The stored state of every view is read here, once.
void Create() {
    PageState &state = State();
    const PageHost &app = Host();
    HWND frame =
        CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_CLIPSIBLINGS | BS_GROUPBOX, 108, 8, 719, 548, app.mainWindow,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TWEAKS_FIRST_VIEW)), app.instance, nullptr);
    if (frame) SendMessageW(frame, WM_SETFONT, reinterpret_cast<WPARAM>(app.normalFont), FALSE);
    for (int sub = 0; sub < kSubPages; ++sub) {
        const SubPage &info = state.subPages[static_cast<size_t>(sub)];
        CreatePageButtons(kSection, {{kSubPageButtonFirst + sub, info.captionKey, info.tipKey, false}});
    }
    CreatePageButtons(kSection, {{IDC_TWEAK_APPLY, 26, 27, false}, {IDC_TWEAK_HELP, 28, 29, false}});
    // The marker beside the active sub-page button.
    CreatePageControl(WC_STATICW, L"", SS_BLACKRECT, IDC_TWEAKS_PICTURE1);
    CreatePageControl(WC_STATICW, L"", SS_ETCHEDHORZ, IDC_TWEAKS_PICTURE2);

    for (SubPage &sub : state.subPages) {
        for (const TabView &tab : sub.tabs) {
            TabInfo info;
            info.caption = tab.caption;
            info.size = kTabSize;
            const ViewStatus status = StatusOf(tab.view);
            info.status0 = status.part0;
            info.status1 = status.part1;
            sub.page.tabs.push_back(std::move(info));
        }
        sub.page.origin = {116, 24};
        CreateTabPage(sub.page);
    }
    // Sent to the bottom after the tab controls exist, so that the frame never covers them.
    if (frame) SetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (int view = 0; view < static_cast<int>(TweakView::Count); ++view)
        state.views[static_cast<size_t>(view)] = ReadTweakView(ViewSwitches(static_cast<TweakView>(view)));
    ReadFamilyViews();
    Layout();
}

// The group box grows by the host's extra width and height. Plain views stack their switches 26
// pixels apart, so row 3 sits at y 76 + 78 = 154. Special views place their own switches in
// LayoutViewExtras.
void LayoutView(TweakView view) {
    const int w = Host().extraWidth, h = Host().extraHeight;
    PlaceControl(IDC_TWEAK_GROUP_FIRST + ViewIndex(view), 124, 52, 577 + w, 486 + h);
    const std::span<const TweakBinding> switches = ViewSwitches(view);
    if (!IsSpecialView(view))
        for (size_t row = 0; row < switches.size(); ++row)
            PlaceControl(SwitchId(view, static_cast<int>(row)), 140, 76 + static_cast<int>(row) * 26, 545 + w, 22);
    LayoutViewExtras(view);
}

// Makes the controls of the sub-page's selected view the first time it is shown, with the ticks read at
// build.
void MakeSelectedView(SubPage &sub) {
    const int selected = TabCtrl_GetCurSel(TabControlOf(sub.page));
    // With no selection (-1) or an index out of range, the first tab is used.
    const size_t tab =
        selected >= 0 && selected < static_cast<int>(sub.tabs.size()) ? static_cast<size_t>(selected) : 0;
    const TabView &view = sub.tabs[tab];
    bool &made = State().made[static_cast<size_t>(ViewIndex(view.view))];
    // The flag is set before creating, so a view's controls are made exactly once, however often
    // it is shown.
    if (made) return;
    made = true;
    std::vector<int> &controls = sub.page.tabs[tab].controls;
    const int group = IDC_TWEAK_GROUP_FIRST + ViewIndex(view.view);
    CreateGroupBox(group, TextOf(GroupTitle(view)).c_str());
    controls.push_back(group);
    CreateSwitches(view.view, controls);
    CreateViewExtras(view.view, controls);
    // SetSwitch needs the buttons that CreateSwitches just made. Layout comes last so that the new
    // controls get their positions.
    ShowStoredTicks(view.view);
    LayoutView(view.view);
}

// ---- showing ----

SubPage &CurrentSubPage() {
    return State().subPages[static_cast<size_t>(State().subPage)];
}

TweakView SelectedView(const SubPage &sub) {
    const int tab = TabCtrl_GetCurSel(TabControlOf(sub.page));
    // The same first-tab fallback as MakeSelectedView, so both pick the same view.
    if (tab < 0 || tab >= static_cast<int>(sub.tabs.size())) return sub.tabs.front().view;
    return sub.tabs[static_cast<size_t>(tab)].view;
}

void Status() {
    // Before any view is chosen, the DesktopIcons status texts are shown.
    const ViewStatus status = StatusOf(State().view == TweakView::None ? TweakView::DesktopIcons : State().view);
    if (status.part0.section || status.part0.fixed) WritePageText(0, status.part0);
    if (status.part1.section || status.part1.fixed) WritePageText(1, status.part1);
}

// The page's own controls, shown and hidden with its tab: the frame, the sub-page buttons, the
// IDC_TWEAKS_BUTTONS range and both pictures.
std::vector<int> PageControls() {
    std::vector<int> ids{IDC_TWEAKS_FIRST_VIEW};
    for (int id = IDC_TWEAKS_CATEGORIES_FIRST; id <= IDC_TWEAKS_CATEGORIES_LAST; ++id)
        ids.push_back(id);
    for (int id = IDC_TWEAKS_BUTTONS_FIRST; id <= IDC_TWEAKS_BUTTONS_LAST; ++id)
        ids.push_back(id);
    ids.push_back(IDC_TWEAKS_PICTURE1);
    ids.push_back(IDC_TWEAKS_PICTURE2);
    return ids;
}

// The sub-page's tab control goes under its views' controls; the page's frame goes under it in turn, so
// that the frame never hides the tabs.
void ShowSubPage(bool show) {
    // The view's controls are made before ShowTabPage, since they were added to the tab's controls
    // and show with it.
    if (show) MakeSelectedView(CurrentSubPage());
    ShowTabPage(CurrentSubPage().page, show);
    if (show)
        SetWindowPos(MainControl(IDC_TWEAKS_FIRST_VIEW), HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void PlaceMarker() {
    const PageHost &app = Host();
    // Sub-page buttons are 46 pixels apart from y 24, and the marker sits 14 lower, just left of
    // them. For example, sub-page 2 puts it at y 24 + 92 + 14 = 130.
    PlaceControl(IDC_TWEAKS_PICTURE1, 714 + app.extraWidth, 24 + State().subPage * 46 + 14, 4, 12);
}

// The view follows the selected tab of the shown sub-page; Apply is there only for views with a writer.
void ViewChosen() {
    PageState &state = State();
    state.view = SelectedView(CurrentSubPage());
    // Apply is disabled for views that only act through their own commands.
    EnableWindow(MainControl(IDC_TWEAK_APPLY), HasWriter(state.view));
    ViewTicksShown(state.view);
    Status();
}

void ShowTab(bool show) {
    ShowControls(PageControls(), show);
    ShowSubPage(show);
    if (show) ViewChosen();
}

void ChooseSubPage(int sub) {
    PageState &state = State();
    // Clicking the shown sub-page's button again does nothing once a view is chosen. Before the
    // first choice, the click still goes through.
    if (sub == state.subPage && state.view != TweakView::None) return;
    const bool shown = IsWindowVisible(MainControl(IDC_TWEAKS_FIRST_VIEW)) != FALSE;
    ShowSubPage(false);
    state.subPage = sub;
    PlaceMarker();
    // When the page is hidden, only the marker and the index change; ShowTab shows the chosen
    // sub-page later.
    if (shown) {
        ShowSubPage(true);
        ViewChosen();
    }
}

// The last sub-page button spans y 300 to 342. The separator goes at 352, Apply at 362 and Help at
// 408. Only views already made are laid out.
void Layout() {
    const PageHost &app = Host();
    const int w = app.extraWidth, h = app.extraHeight;
    PlaceControl(IDC_TWEAKS_FIRST_VIEW, 108, 8, 719 + w, 548 + h);
    for (int sub = 0; sub < kSubPages; ++sub)
        PlaceControl(kSubPageButtonFirst + sub, 720 + w, 24 + sub * 46, 100, 42);
    PlaceControl(IDC_TWEAK_APPLY, 720 + w, 24 + kSubPages * 46 + 16, 100, 42);
    PlaceControl(IDC_TWEAK_HELP, 720 + w, 24 + kSubPages * 46 + 62, 100, 42);
    PlaceControl(IDC_TWEAKS_PICTURE2, 720 + w, 24 + kSubPages * 46 + 6, 100, 2);
    PlaceMarker();
    for (const SubPage &sub : State().subPages) {
        LayoutTabPage(sub.page);
        for (const TabView &tab : sub.tabs)
            if (State().made[static_cast<size_t>(ViewIndex(tab.view))]) LayoutView(tab.view);
    }
}

// ---- Apply ----

std::vector<bool> TicksOf(TweakView view) {
    std::vector<bool> ticks;
    const std::span<const TweakBinding> switches = ViewSwitches(view);
    for (size_t row = 0; row < switches.size(); ++row)
        ticks.push_back(SwitchTicked(view, static_cast<int>(row)));
    return ticks;
}

// Keys of kSection that TweakApplyMessage uses to word the report.
constexpr TweakApplyTexts kApplyTexts{kSection, 235, 345, 343, 341, 342};

// Nothing happens for a view without a writer or when the user answers No. A family writer takes
// precedence over the switch writer. ViewWritten runs only when at least one switch was written.
// The last message takes title 236, or 346 when anything failed.
void Apply() {
    PageState &state = State();
    const TweakView view = state.view;
    if (!HasWriter(view)) return;
    const HWND owner = Host().mainWindow;
    if (Ask(owner, LanguageText(kSection, 233), LanguageText(kSection, 234), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    ShowBusyBar();
    TweakApplyOptions options;
    options.withUndo = true;
    const TweakApplyReport report =
        HasFamilyWriter(view)
            ? ApplyFamilyView(view, options)
            : ApplyTweakView(state.views[static_cast<size_t>(ViewIndex(view))], TicksOf(view), options);
    if (report.written > 0) ViewWritten(view);
    if (report.undoWritten) regclean::UndoSetsChanged();
    Ask(owner, TweakApplyMessage(report, kApplyTexts), LanguageText(kSection, report.failed.empty() ? 236 : 346),
        MB_OK | MB_ICONWARNING);
}

void Command(WORD id, WORD code) {
    // The sub-page buttons form one run of ids, so the index is the offset from the first.
    if (id >= kSubPageButtonFirst && id < kSubPageButtonFirst + kSubPages) {
        ChooseSubPage(id - kSubPageButtonFirst);
        return;
    }
    switch (id) {
    case IDC_TWEAK_APPLY: Apply(); return;
    case IDC_TWEAK_HELP: OpenHelp(Host().mainWindow, kTweaksHelpTopic); return;
    // Any other id belongs to the shown view's own controls.
    default: ViewCommand(State().view, id, code); return;
    }
}

LRESULT Notify(NMHDR *header) {
    // Family views handle their own notifications first. A tab change makes the new view's
    // controls if needed and chooses it.
    if (FamilyNotify(header)) return 0;
    SubPage &sub = CurrentSubPage();
    if (IsTabChange(sub.page, header)) {
        ShowSubPage(true);
        ViewChosen();
    }
    return 0;
}

void Entered() {
    // Chooses a view only on the first entry; later entries keep the view last chosen.
    if (State().view == TweakView::None) ViewChosen();
}

} // namespace

TweakViewState &ViewState(TweakView view) {
    return State().views[static_cast<size_t>(ViewIndex(view))];
}

TweakView CurrentTweakView() {
    return State().view;
}

const PageOps &TweaksPageOps() {
    // The operations in the order PageOps takes them, with the seventh slot left empty.
    static const PageOps ops{Create, Command, ShowTab, Status, Layout, Notify, nullptr, Entered};
    return ops;
}

} // namespace nv
