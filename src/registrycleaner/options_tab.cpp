// The options tab of the Registry Cleaner page: the key and file exclusion lists with the add dialog
// CUADDREG, their removal and ticks, and the three option check boxes of SROPTIONS.
#include "app/list_rows.h"
#include "app/page_host.h"
#include "app/ask.h"
#include "app/entry_dialog.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/rule_list.h"
#include "app/rule_list_view.h"
#include "app/settings.h"
#include "platform/registry.h"
#include "registrycleaner/registry_page_parts.h"
#include "registrycleaner/registry_scan_page.h"
#include "res/resource.h"
#include <commctrl.h>
#include <windowsx.h>
#include <cwctype>

namespace nv::regclean {

namespace {

// Ties one exclusion list to its add and remove buttons and to the settings section its rows are
// stored in. kLists[0] must stay the key list, because the scan tab's add command and the layout
// use that index.
struct ExclusionList {
    int listId;
    int addId;
    int removeId;
    const wchar_t *section;
    bool keys; // key texts are turned into the short notation
};
const ExclusionList kLists[] = {
    {IDC_REG_KEY_EXCLUSIONS, IDC_REG_ADD_KEY_EXCL, IDC_REG_REMOVE_KEY_EXCL, kKeyExclusionSection, true},
    {IDC_REG_FILE_EXCLUSIONS, IDC_REG_ADD_FILE_EXCL, IDC_REG_REMOVE_FILE_EXCL, kFileExclusionSection, false},
};

// One option check box: its control, its value name in kOptionSection and the language key of its
// label.
struct OptionBox {
    int id;
    const wchar_t *key;
    int textKey;
};
// Each option is on when its value is missing.
const OptionBox kOptions[] = {
    {IDC_REG_OPTION_CONFIRM, L"Confirm", 99},
    {IDC_REG_OPTION_UNDO, L"Undo", 100},
    {IDC_REG_OPTION_EXCLUDE, L"Exclude", 101},
};

bool g_loading = false; // tick notifications while a list is filled are not the user's

void LoadList(const ExclusionList &info) {
    // The flag is set around the fill, so StoreTick drops the LVN_ITEMCHANGED notifications the
    // fill itself causes.
    g_loading = true;
    LoadPlainRuleList(MainControl(info.listId), info.section);
    g_loading = false;
}

// The key of the finding selected on the scan tab, when that tab is shown.
std::wstring SelectedFindingKey() {
    if (!ShowingScanTab()) return {};
    HWND results = MainControl(IDC_REG_RESULTS);
    const int row = results ? ListView_GetNextItem(results, -1, LVNI_SELECTED) : -1;
    const std::vector<RegistryFinding> &findings = Findings();
    // The selected row is used as an index into Findings, so the results list must be in findings
    // order; a row past the end gives an empty key.
    return row >= 0 && static_cast<size_t>(row) < findings.size() ? findings[row].key : std::wstring();
}

void AddExclusion(const ExclusionList &info, const std::wstring &initial) {
    // The dialog opens with `initial` already filled in; a cancelled dialog gives no text and
    // stores nothing.
    std::optional<std::wstring> text = AskEntryText({L"REG", 121, 122, 203, kRuleTextLimit}, initial);
    if (!text) return;
    if (info.keys) *text = FullToShortKeyText(*text);
    // The next number after the stored rows, so that a list never gets a gap.
    const std::wstring key = std::to_wstring(NumberedValues(info.section).size());
    // The new rule is stored ticked. With values 0, 1 and 2 stored, it goes under "3", and the
    // list is then loaded again from the section.
    WriteSettingText(info.section, key.c_str(), FormatPlainRuleValue({true, *text}).c_str());
    LoadList(info);
}

void ShowOptions() {
    for (const OptionBox &box : kOptions)
        CheckDlgButton(Host().mainWindow, box.id,
                       ReadSettingInt(kOptionSection, box.key, 1) != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// A click turns the value in effect before it around, and the box shows what was stored.
void ToggleOption(const OptionBox &box) {
    // `on` is the new state: a stored 0 gives on, which writes "1". A missing value reads as 1,
    // gives off and writes "0".
    const bool on = ReadSettingInt(kOptionSection, box.key, 1) == 0;
    WriteSettingText(kOptionSection, box.key, on ? L"1" : L"0");
    // The box is set from the value just written, not from the click.
    CheckDlgButton(Host().mainWindow, box.id, on ? BST_CHECKED : BST_UNCHECKED);
}

void StoreTick(const ExclusionList &info, const NMLISTVIEW &change) {
    // Ticks are dropped while a list is loading and while the Registry Cleaner page is not the
    // current page.
    if (g_loading || Host().currentPage != RegistryPage) return;
    // TickChange gives a value only when the check state changed. The row's item key chooses the
    // stored rule, and a negative key stores nothing.
    const std::optional<bool> ticked = TickChange(change);
    const std::optional<LPARAM> key = ticked ? ItemKey(change.hdr.hwndFrom, change.iItem) : std::nullopt;
    if (key && *key >= 0) StoreRuleTick(info.section, static_cast<int>(*key), *ticked);
}

} // namespace

void CreateOptionsTab(std::vector<int> &tabControls) {
    // The flag is reset so that a tab made again starts by storing ticks.
    g_loading = false;
    CreateGroupBox(IDC_REG_KEY_EXCL_GROUP, ReadLanguageText(L"REG", 114));
    CreateGroupBox(IDC_REG_FILE_EXCL_GROUP, ReadLanguageText(L"REG", 115));
    CreateGroupBox(IDC_REG_OPTIONS_GROUP, ReadLanguageText(L"REG", 116));
    CreatePageButtons(L"REG", {{IDC_REG_ADD_KEY_EXCL, 94, 95, false},
                               {IDC_REG_REMOVE_KEY_EXCL, 43, 96, false},
                               {IDC_REG_ADD_FILE_EXCL, 94, 95, false},
                               {IDC_REG_REMOVE_FILE_EXCL, 43, 96, false},
                               {IDC_REG_OPTIONS_HELP, 47, 48, false}});
    CreateReportList(IDC_REG_KEY_EXCLUSIONS, LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, L"REG",
                     {{97, 612}});
    CreateReportList(IDC_REG_FILE_EXCLUSIONS, LVS_SHOWSELALWAYS, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, L"REG",
                     {{98, 612}});
    CreatePageControl(WC_STATICW, L"", SS_GRAYFRAME, IDC_REG_OPTION_FRAME);
    for (const OptionBox &box : kOptions)
        CreatePageControl(WC_BUTTONW, ReadLanguageText(L"REG", box.textKey), BS_AUTOCHECKBOX | WS_TABSTOP, box.id);
    // Both lists are loaded before ShowOptions sets the boxes from the stored values.
    for (const ExclusionList &info : kLists)
        LoadList(info);
    ShowOptions();
    tabControls.insert(tabControls.end(),
                       {IDC_REG_KEY_EXCL_GROUP, IDC_REG_FILE_EXCL_GROUP, IDC_REG_OPTIONS_GROUP, IDC_REG_ADD_KEY_EXCL,
                        IDC_REG_REMOVE_KEY_EXCL, IDC_REG_ADD_FILE_EXCL, IDC_REG_REMOVE_FILE_EXCL,
                        IDC_REG_KEY_EXCLUSIONS, IDC_REG_FILE_EXCLUSIONS, IDC_REG_OPTION_FRAME, IDC_REG_OPTION_CONFIRM,
                        IDC_REG_OPTION_UNDO, IDC_REG_OPTION_EXCLUDE, IDC_REG_OPTIONS_HELP});
}

void LayoutOptionsTab() {
    const int w = Host().extraWidth, h = Host().extraHeight;
    for (int i = 0; i < 2; ++i) {
        // The two exclusion groups are stacked 178 apart, at 36 and 214. The column grows with the
        // extra width, so it keeps filling the list.
        const int top = 36 + 178 * i;
        PlaceControl(i == 0 ? IDC_REG_KEY_EXCL_GROUP : IDC_REG_FILE_EXCL_GROUP, 116, top, 814 + w, 170);
        PlaceControl(kLists[i].listId, 126, top + 20, 680 + w, 140);
        PlaceControl(kLists[i].addId, 816 + w, top + 20, 104, 28);
        PlaceControl(kLists[i].removeId, 816 + w, top + 54, 104, 28);
        ListView_SetColumnWidth(MainControl(kLists[i].listId), 0, 612 + w);
    }
    // Only the options group takes the extra height. Its boxes are 25 apart, at 420, 445 and 470.
    PlaceControl(IDC_REG_OPTIONS_GROUP, 116, 392, 814 + w, 112 + h);
    PlaceControl(IDC_REG_OPTION_FRAME, 126, 412, 680 + w, 84);
    for (int i = 0; i < 3; ++i)
        PlaceControl(kOptions[i].id, 136, 420 + 25 * i, 660 + w, 22);
    PlaceControl(IDC_REG_OPTIONS_HELP, 816 + w, 514 + h, 104, 28);
}

bool OptionsTabCommand(WORD id, WORD code) {
    // Only BN_CLICKED is handled here; every other code goes on to the page's other handlers.
    if (code != BN_CLICKED) return false;
    if (id == IDM_REG_ADD_EXCLUSION) {
        // The menu command adds to the key list, filled in with the key of the finding selected on
        // the scan tab.
        AddExclusion(kLists[0], SelectedFindingKey());
        return true;
    }
    for (const ExclusionList &info : kLists) {
        if (id == info.addId) {
            // A new key exclusion is filled in with the selected finding's key; a new file
            // exclusion starts empty.
            AddExclusion(info, info.keys ? SelectedFindingKey() : std::wstring());
            return true;
        }
        if (id == info.removeId) {
            // The list is loaded again only when RemoveSelectedRuleRows reports that rows were
            // removed.
            if (RemoveSelectedRuleRows(MainControl(info.listId), info.section)) LoadList(info);
            return true;
        }
    }
    for (const OptionBox &box : kOptions) {
        if (id != box.id) continue;
        ToggleOption(box);
        return true;
    }
    if (id == IDC_REG_OPTIONS_HELP) {
        OpenHelp(Host().mainWindow, 12);
        return true;
    }
    return false;
}

bool OptionsTabNotify(NMHDR *header, LRESULT &result) {
    result = 0;
    for (const ExclusionList &info : kLists) {
        // Every notification from the two lists is claimed, and only LVN_ITEMCHANGED can store a
        // tick.
        if (header->idFrom != static_cast<UINT_PTR>(info.listId)) continue;
        if (header->code == LVN_ITEMCHANGED) StoreTick(info, *reinterpret_cast<const NMLISTVIEW *>(header));
        return true;
    }
    return false;
}

} // namespace nv::regclean
