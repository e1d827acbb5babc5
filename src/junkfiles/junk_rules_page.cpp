// Tabs 1 to 4 of the Junk Files page: the file masks, the junk folders and the exclusions, each a list
// with tick boxes and four buttons, and the options of the removal and the scan.
#include "junkfiles/junk_rules_page.h"
#include "app/page_host.h"
#include "app/page_controls.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/settings.h"
#include "junkfiles/junk_page_parts.h"
#include "platform/file_removal.h"
#include "platform/handles.h"
#include "res/resource.h"
#include "ui/button_ex.h"
#include "ui/menu_banner.h"
#include <windowsx.h>
#include <algorithm>
#include <commctrl.h>

namespace nv::junk {

namespace {

// One list header: its FILE language key and its width in pixels.
struct Column {
    int textKey;
    int width;
};

// Everything one rule list needs: its list value and tab, its control and icon ids, the ids of its
// five commands, the FILE keys of its group and menu texts, the menu banner and its columns.
// Reload has no button and is reached only from the context menu.
struct ListInfo {
    RuleList list;
    Tab tab;
    int listId, iconId, groupId, groupTextKey;
    int add, edit, remove, restore, reload;
    int editMenuKey, removeMenuKey;
    const wchar_t *banner;
    std::vector<Column> columns;
};

// InfoOf indexes this table by the RuleList value, so the rows stay in the order Masks, Folders,
// Exclusions. The folder list's third column has width 0 and holds only the built-in mark.
const ListInfo kLists[] = {
    {RuleList::Masks,
     MasksTab,
     IDC_MASK_LIST,
     IDI_MASK_LIST,
     IDC_MASK_GROUP,
     60,
     IDC_MASK_ADD,
     IDC_MASK_EDIT,
     IDC_MASK_REMOVE,
     IDC_MASK_RESTORE,
     IDC_MASK_RELOAD,
     22,
     23,
     L"Masks",
     {{26, 200}, {27, 310}}},
    {RuleList::Folders,
     FoldersTab,
     IDC_FOLDER_LIST,
     IDI_FOLDER_LIST,
     IDC_FOLDER_GROUP,
     61,
     IDC_FOLDER_ADD,
     IDC_FOLDER_EDIT,
     IDC_FOLDER_REMOVE,
     IDC_FOLDER_RESTORE,
     IDC_FOLDER_RELOAD,
     29,
     30,
     L"Folders",
     {{32, 310}, {27, 200}, {34, 0}}},
    {RuleList::Exclusions,
     ExclusionsTab,
     IDC_EXCLUDE_LIST,
     IDI_EXCLUDE_LIST,
     IDC_EXCLUDE_GROUP,
     62,
     IDC_EXCLUDE_ADD,
     IDC_EXCLUDE_EDIT,
     IDC_EXCLUDE_REMOVE,
     IDC_EXCLUDE_RESTORE,
     IDC_EXCLUDE_RELOAD,
     29,
     30,
     L"Excludes",
     {{35, 200}, {27, 310}}},
};

// Assumes the enum values are 0, 1 and 2, in the order of kLists.
const ListInfo &InfoOf(RuleList list) {
    return kLists[static_cast<int>(list)];
}

// Returns nullptr for any control that is not one of the three lists.
const ListInfo *InfoOfControl(int id) {
    for (const ListInfo &info : kLists)
        if (info.listId == id) return &info;
    return nullptr;
}

// The three lists refuse to write ticks while they are being filled.
bool g_loading[3] = {};
// A list is filled when its tab is first shown: a settings file with a huge list then costs its time only
// to the user who opens that list, not to every start of the program.
bool g_loaded[3] = {};

// The built-in mark of the junk-folder list's hidden third column.
constexpr wchar_t kBuiltInMark[] = L"0";

// A check box of the options tab and the SFOPTIONS key it flips.
struct OptionBox {
    int id;
    const wchar_t *key;
    int textKey;
};
// Layout places exactly eight boxes, with the first four in the left column.
const OptionBox kOptionBoxes[] = {
    {IDC_OPTION_CONFIRM, L"Confirm", 45},           {IDC_OPTION_ZEROFILES, L"ZeroFiles", 43},
    {IDC_OPTION_EMPTYFOLDERS, L"EmptyFolders", 44}, {IDC_OPTION_LOGFILES, L"Logfiles", 42},
    {IDC_OPTION_STARTMENU, L"StartMenu", 38},       {IDC_OPTION_PROGRAMFILES, L"ProgramFiles", 39},
    {IDC_OPTION_WINSYSTEM, L"WinSystem", 40},       {IDC_OPTION_CLEANDIR, L"CleanDir", 41},
};
// This order matches the stored Remove values 1, 2 and 3 and the top-down order of the layout.
constexpr int kRemoveRadios[] = {IDC_REMOVE_RECYCLE, IDC_REMOVE_DELETE, IDC_REMOVE_MOVE};

// Page controls are children of the main window and are found by id.
HWND Control(int id) {
    return GetDlgItem(Host().mainWindow, id);
}

// Created at zero size; Layout later gives every button its place.
void MakeButton(int id, int textKey, bool enabled) {
    HWND button = CreateButtonEx(LanguageText(L"FILE", textKey).c_str(),
                                 BxTabStop | static_cast<DWORD>(Host().buttonLook) | (enabled ? 0 : WS_DISABLED), 0, 0,
                                 0, 0, Host().mainWindow, id);
    if (button) SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(Host().normalFont), FALSE);
}

void MakeListView(const ListInfo &info) {
    HWND view =
        CreatePageControl(WC_LISTVIEWW, L"", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, info.listId);
    if (!view) return;
    ListView_SetExtendedListViewStyle(view, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    const int size = GetSystemMetrics(SM_CXSMICON);
    // The image list holds one icon, and every row uses image 0.
    HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 1, 1);
    if (HICON icon = static_cast<HICON>(
            LoadImageW(Host().instance, MAKEINTRESOURCEW(info.iconId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR))) {
        ImageList_AddIcon(images, icon);
        DestroyIcon(icon);
    }
    ListView_SetImageList(view, images, LVSIL_SMALL);
    for (size_t i = 0; i < info.columns.size(); ++i) {
        std::wstring header = LanguageText(L"FILE", info.columns[i].textKey);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        // The header string outlives the insert call, which copies the text.
        column.pszText = header.data();
        column.cx = info.columns[i].width;
        column.iSubItem = static_cast<int>(i);
        ListView_InsertColumn(view, static_cast<int>(i), &column);
    }
}

// The whole text of a cell, however long: rule texts pass through the list unchanged.
std::wstring CellText(HWND view, int row, int column) {
    // LVM_GETITEMTEXTW returns the count it copied, and a count that fills the buffer to its last
    // character may be cut short. The buffer then grows fourfold and the read is repeated: a
    // 1500-character text reads 1023 characters into 1024, then all 1500 into 4096. At 4,194,304
    // characters the text is returned as read.
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        const size_t cch = static_cast<size_t>(
            SendMessageW(view, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        if (cch + 1 < buffer.size() || buffer.size() >= (1u << 22)) return std::wstring(buffer.data(), cch);
        buffer.resize(buffer.size() * 4);
    }
}

// lParam holds the row's position when the list was loaded, and deleting rows does not renumber
// it. It is the key the row's settings are stored under, and -1 when the item cannot be read.
int LoadIndexOf(HWND view, int row) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    return ListView_GetItem(view, &item) ? static_cast<int>(item.lParam) : -1;
}

JunkRule RowRule(HWND view, int row, RuleList list) {
    JunkRule rule;
    rule.ticked = ListView_GetCheckState(view, row) != FALSE;
    rule.text = CellText(view, row, 0);
    rule.description = CellText(view, row, 1);
    // Only the folder list has the mark column.
    rule.builtIn = list == RuleList::Folders && CellText(view, row, 2) == kBuiltInMark;
    return rule;
}

void InsertRow(HWND view, int row, const JunkRule &rule, RuleList list) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = row;
    item.iImage = 0;
    // The load position, read back by LoadIndexOf.
    item.lParam = row;
    // Copies, because LVITEMW needs a writable pointer.
    std::wstring text = rule.text;
    item.pszText = text.data();
    const int at = ListView_InsertItem(view, &item);
    if (at < 0) return;
    std::wstring description = rule.description;
    ListView_SetItemText(view, at, 1, description.data());
    if (list == RuleList::Folders && rule.builtIn) {
        std::wstring mark = kBuiltInMark;
        ListView_SetItemText(view, at, 2, mark.data());
    }
    // Set last. It raises LVN_ITEMCHANGED, which StoreTick ignores while the list loads.
    ListView_SetCheckState(view, at, rule.ticked);
}

// ---- the row commands ----

const wchar_t *SectionOf(RuleList list) {
    // Folders never come here; their rows and ticks go through SaveJunkFolders and
    // StoreJunkFolderTick.
    return list == RuleList::Masks ? kMaskSection : kExclusionSection;
}

void RemoveRuleRows(RuleList list) {
    HWND view = RuleListView(list);
    if (ListView_GetSelectedCount(view) == 0) return;
    if (Ask(Host().mainWindow, LanguageText(L"FILE", 85), LanguageText(L"FILE", 86), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    // Deleting a row moves the later rows up, so the search restarts one row earlier. With rows 2
    // and 3 selected, row 2 goes, the old row 3 becomes row 2 and is found by searching from 1.
    for (int row = ListView_GetNextItem(view, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(view, row - 1, LVNI_SELECTED))
        ListView_DeleteItem(view, row);
    // The remaining rows are written whole in load order, so their keys run from 0 again; the
    // reload gives each row the load position that matches its new key.
    WriteRuleSection(SectionOf(list), RuleListRows(list, true));
    LoadRuleList(list);
}

// Built-in folders stay: the first one met among the selected rows ends the removal with nothing saved.
void RemoveJunkFolderRows() {
    HWND view = RuleListView(RuleList::Folders);
    // The question is asked once, at the first row that may be removed; No leaves the list
    // untouched.
    bool asked = false;
    for (int row = ListView_GetNextItem(view, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(view, row - 1, LVNI_SELECTED)) {
        if (CellText(view, row, 2) == kBuiltInMark) {
            Ask(Host().mainWindow, LanguageText(L"FILE", 83), LanguageText(L"FILE", 84), MB_OK | MB_ICONWARNING);
            // Rows taken out before it come back: the list shows what the settings hold.
            if (asked) LoadRuleList(RuleList::Folders);
            return;
        }
        if (!asked) {
            asked = true;
            if (Ask(Host().mainWindow, LanguageText(L"FILE", 85), LanguageText(L"FILE", 86),
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
        }
        ListView_DeleteItem(view, row);
    }
    // No row was selected, so there is nothing to save.
    if (!asked) return;
    // Ticks are saved by position together with the rows, so rows after a removed one keep their
    // own ticks under shifted keys.
    SaveJunkFolders(RuleListRows(RuleList::Folders, true));
    LoadRuleList(RuleList::Folders);
}

void RestoreDefaults(RuleList list) {
    const HWND owner = Host().mainWindow;
    bool ran = false;
    switch (list) {
    case RuleList::Masks: ran = RestoreRuleDefaults(kMaskSection, kMaskDefaults, true, owner); break;
    case RuleList::Exclusions: ran = RestoreRuleDefaults(kExclusionSection, kExclusionDefaults, true, owner); break;
    case RuleList::Folders:
        ran = RestoreRuleDefaults(kJunkFolderSection, kJunkFolderDefaults, true, owner);
        // The folder ticks are restored without a second question, and only when the rows were
        // restored.
        if (ran) RestoreRuleDefaults(kJunkFolderTicks, kJunkFolderTickDefaults, false, owner);
        break;
    }
    // A refused question leaves the list as it was.
    if (ran) LoadRuleList(list);
}

bool ListCommand(const ListInfo &info, WORD id) {
    // Routes by matching the id against this list's own ids; false lets Command try the next list.
    const bool masks = info.list == RuleList::Masks, folders = info.list == RuleList::Folders;
    if (id == info.add) {
        RunRuleEditor(masks ? EditorMode::AddMask : folders ? EditorMode::AddFolder : EditorMode::AddExclusion);
    } else if (id == info.edit) {
        RunRuleEditor(masks ? EditorMode::EditMask : folders ? EditorMode::EditFolder : EditorMode::EditExclusion);
        // Edit, remove and restore leave the edit and remove buttons disabled, even when the
        // editor or the question was cancelled, until a click selects a row again.
        EnableRowButtons(info.list, false);
    } else if (id == info.remove) {
        if (folders)
            RemoveJunkFolderRows();
        else
            RemoveRuleRows(info.list);
        EnableRowButtons(info.list, false);
    } else if (id == info.restore) {
        RestoreDefaults(info.list);
        EnableRowButtons(info.list, false);
    } else if (id == info.reload) {
        // Reload comes only from the context menu.
        LoadRuleList(info.list);
    } else {
        return false;
    }
    return true;
}

// ---- the options tab ----

std::wstring MoveLabel(const std::wstring &folder) {
    std::wstring label = LanguageText(L"FILE", 71);
    if (!folder.empty()) label += L" " + folder;
    return label;
}

void CheckRemoveRadio(int chosen) {
    for (int id : kRemoveRadios)
        Button_SetCheck(Control(id), id == chosen ? BST_CHECKED : BST_UNCHECKED);
}

void ChooseRemoveMode(int id) {
    // Stored as Remove 1, 2 or 3; the mode is written before the folder browser opens.
    const wchar_t *value = id == IDC_REMOVE_RECYCLE ? L"1" : id == IDC_REMOVE_DELETE ? L"2" : L"3";
    WriteSettingText(kJunkOptionSection, L"Remove", value);
    CheckRemoveRadio(id);
    // Only moving asks for a folder. If none was ever chosen, RemovalFolderUsable reports false
    // until one is.
    if (id != IDC_REMOVE_MOVE) return;
    // Cancelling the folder browser keeps the mode and the folder chosen before.
    if (const std::optional<std::wstring> folder = BrowseForFolder(LanguageText(L"FILE", 0))) {
        WriteSettingText(kJunkOptionSection, L"Folder", folder->c_str());
        // The radio text shows the new folder after the FILE/71 text.
        SetWindowTextW(Control(IDC_REMOVE_MOVE), MoveLabel(*folder).c_str());
    }
}

bool OptionCommand(WORD id) {
    // Radio buttons are checked first; a box click flips the box's key.
    if (std::find(std::begin(kRemoveRadios), std::end(kRemoveRadios), id) != std::end(kRemoveRadios)) {
        ChooseRemoveMode(id);
        return true;
    }
    for (const OptionBox &box : kOptionBoxes) {
        if (box.id != id) continue;
        // The box shows what was stored, whatever state its own click left it in.
        Button_SetCheck(Control(id), ToggleJunkOption(box.key) ? BST_CHECKED : BST_UNCHECKED);
        return true;
    }
    return false;
}

void CreateOptions() {
    CreatePageControl(L"BUTTON", LanguageText(L"FILE", 63), BS_GROUPBOX, IDC_OPTIONS_GROUP);
    const JunkFilesOptions options = ReadJunkFilesOptions();
    CreatePageControl(L"BUTTON", LanguageText(L"FILE", 36), BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                      IDC_REMOVE_RECYCLE);
    CreatePageControl(L"BUTTON", LanguageText(L"FILE", 37), BS_AUTORADIOBUTTON, IDC_REMOVE_DELETE);
    CreatePageControl(L"BUTTON", MoveLabel(options.folder), BS_AUTORADIOBUTTON, IDC_REMOVE_MOVE);
    const RemoveMode mode = RemoveModeFromSetting(options.remove);
    // Any stored value that is neither delete nor move checks the Recycle Bin radio.
    CheckRemoveRadio(mode == RemoveMode::DeletePermanently ? IDC_REMOVE_DELETE
                     : mode == RemoveMode::MoveToFolder    ? IDC_REMOVE_MOVE
                                                           : IDC_REMOVE_RECYCLE);
    for (const OptionBox &box : kOptionBoxes) {
        HWND check = CreatePageControl(L"BUTTON", LanguageText(L"FILE", box.textKey),
                                       BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, box.id);
        // A missing key is shown unticked, also for Confirm, whose removal default is to ask.
        Button_SetCheck(check, ReadSettingInt(kJunkOptionSection, box.key, 0) == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    AddTabControls(OptionsTab, {IDC_OPTIONS_GROUP, IDC_REMOVE_RECYCLE, IDC_REMOVE_DELETE, IDC_REMOVE_MOVE});
    for (const OptionBox &box : kOptionBoxes)
        AddTabControls(OptionsTab, {box.id});
}

// ---- the part's operations ----

void Place(int id, int x, int y, int w, int h) {
    // A control that does not exist is skipped.
    if (HWND control = Control(id)) SetWindowPos(control, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Layout() {
    // The three lists and the options share one rectangle, since only one tab shows at a time.
    // extraWidth widens the group and the list and moves the buttons right.
    const int w = Host().extraWidth;
    for (const ListInfo &info : kLists) {
        Place(info.groupId, 116, 34, 703 + w, 228);
        Place(info.listId, 126, 54, 540 + w, 198);
        const int buttons[] = {info.add, info.edit, info.remove, info.restore};
        // Buttons are 38 pixels apart: add at y 54, edit at 92, remove at 130, restore at 168.
        for (int k = 0; k < 4; ++k)
            Place(buttons[k], 678 + w, 54 + k * 38, 131, 30);
    }
    Place(IDC_OPTIONS_GROUP, 116, 34, 703 + w, 228);
    for (int k = 0; k < 3; ++k)
        Place(kRemoveRadios[k], 130, 54 + k * 22, 675 + w, 20);
    for (int k = 0; k < 8; ++k) {
        const bool left = k < 4;
        // Two columns of four at y 130, 156, 182 and 208. The right column starts at 470 plus half
        // the extra width, and each box is 330 plus half of it wide: an extra width of 100 gives x
        // 520 and width 380.
        Place(kOptionBoxes[k].id, left ? 130 : 470 + w / 2, 130 + (k % 4) * 26, 330 + w / 2, 20);
    }
}

void Create() {
    for (const ListInfo &info : kLists) {
        CreatePageControl(L"BUTTON", LanguageText(L"FILE", info.groupTextKey), BS_GROUPBOX, info.groupId);
        MakeListView(info);
        MakeButton(info.add, 19, true);
        // Edit and remove stay disabled until a row is clicked.
        MakeButton(info.edit, 21, false);
        MakeButton(info.remove, 12, false);
        MakeButton(info.restore, 24, true);
        AddTabControls(info.tab, {info.groupId, info.listId, info.add, info.edit, info.remove, info.restore});
        // Lists are not filled here; Status fills each one when its tab is first shown.
        g_loaded[static_cast<int>(info.list)] = false;
    }
    CreateOptions();
    Layout();
}

bool Command(WORD id, WORD code) {
    // Menu commands carry code 0, the value of BN_CLICKED, so the context menu's items pass this
    // check too.
    if (code != BN_CLICKED) return false;
    for (const ListInfo &info : kLists)
        if (ListCommand(info, id)) return true;
    return OptionCommand(id);
}

// A tick change is written at once, and only while the Junk Files page is shown: lists refilled while
// another page is current (or while they load) leave the settings alone.
void StoreTick(const ListInfo &info, const NMLISTVIEW &change) {
    const std::optional<bool> tick = TickChange(change);
    if (!tick || g_loading[static_cast<int>(info.list)] || Host().currentPage != JunkFilesPage) return;
    const bool ticked = *tick;
    // The load position is the settings key; a row whose position cannot be read stores nothing.
    const int index = LoadIndexOf(change.hdr.hwndFrom, change.iItem);
    if (index < 0) return;
    if (info.list == RuleList::Folders)
        StoreJunkFolderTick(index, ticked);
    else
        StoreRuleTick(SectionOf(info.list), index, ticked);
}

bool Notify(NMHDR *header, LRESULT &result) {
    const ListInfo *info = InfoOfControl(static_cast<int>(header->idFrom));
    // The id alone is not enough; the sender must also be that list's own window.
    if (!info || header->hwndFrom != RuleListView(info->list)) return false;
    result = 0;
    if (header->code == LVN_ITEMCHANGED) {
        StoreTick(*info, *reinterpret_cast<const NMLISTVIEW *>(header));
    } else if (header->code == static_cast<UINT>(NM_CLICK)) {
        // Only a click updates the buttons. Selecting a row with the keyboard leaves them as they
        // were.
        EnableRowButtons(info->list, ListView_GetSelectedCount(header->hwndFrom) > 0);
    }
    return true;
}

bool ContextMenu(HWND control, POINT screen) {
    const ListInfo *info = InfoOfControl(GetDlgCtrlID(control));
    // With no row selected there is no menu and the function returns false.
    if (!info || control != RuleListView(info->list) || ListView_GetSelectedCount(control) == 0) return false;
    HMENU menu = CreatePopupMenu();
    if (!menu) return false;
    // The items carry the ids of the list's edit, remove and reload commands, so choosing one runs
    // through Command just as a button click would.
    AppendMenuW(menu, MF_STRING, info->edit, LanguageText(L"FILE", info->editMenuKey).c_str());
    AppendMenuW(menu, MF_STRING, info->remove, LanguageText(L"FILE", info->removeMenuKey).c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, info->reload, LanguageText(L"FILE", 108).c_str());
    TrackListMenu(menu, screen, info->banner);
    return true;
}

} // namespace

HWND RuleListView(RuleList list) {
    return Control(InfoOf(list).listId);
}

// With loadOrder the rows are sorted by load position, stably, with unreadable rows at -1 first;
// this is the order the settings keys follow. Without it they come in display order. Rows loaded
// as 0, 2 and 5 after deletions come back in that order.
std::vector<JunkRule> RuleListRows(RuleList list, bool loadOrder) {
    HWND view = RuleListView(list);
    std::vector<std::pair<int, JunkRule>> rows;
    for (int row = 0, count = ListView_GetItemCount(view); row < count; ++row)
        rows.emplace_back(LoadIndexOf(view, row), RowRule(view, row, list));
    if (loadOrder)
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<JunkRule> rules;
    for (auto &row : rows)
        rules.push_back(std::move(row.second));
    return rules;
}

std::optional<SelectedRule> SelectedRuleRow(RuleList list) {
    HWND view = RuleListView(list);
    // Only the first selected row counts.
    const int row = ListView_GetNextItem(view, -1, LVNI_SELECTED);
    if (row < 0) return std::nullopt;
    return SelectedRule{LoadIndexOf(view, row), RowRule(view, row, list)};
}

void LoadRuleList(RuleList list) {
    HWND view = RuleListView(list);
    if (!view) return;
    bool &loading = g_loading[static_cast<int>(list)];
    // Set before the rows are deleted and inserted, so the notifications from that work store no
    // ticks.
    loading = true;
    // Marked as filled on any load, so Status never fills a list that a command already loaded.
    g_loaded[static_cast<int>(list)] = true;
    // Redraw is held off while the rows are rebuilt.
    SendMessageW(view, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(view);
    const std::vector<JunkRule> rows = list == RuleList::Folders ? LoadJunkFolders() : ReadRuleSection(SectionOf(list));
    // Reserves room for every row before the inserts.
    ListView_SetItemCount(view, static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        InsertRow(view, static_cast<int>(i), rows[i], list);
    SendMessageW(view, WM_SETREDRAW, TRUE, 0);
    loading = false;
    // A reload leaves no row selected.
    EnableRowButtons(list, false);
}

void EnableRowButtons(RuleList list, bool enable) {
    EnableWindow(Control(InfoOf(list).edit), enable);
    EnableWindow(Control(InfoOf(list).remove), enable);
}

namespace {

// For the given tab, fills its list the first time only; after that, the commands reload it.
void Status(int tab) {
    for (const ListInfo &info : kLists)
        if (info.tab == tab && !g_loaded[static_cast<int>(info.list)]) LoadRuleList(info.list);
}

} // namespace

const Part &RulesPart() {
    // One static Part holding the six handlers, built on the first call.
    static const Part part{Create, Command, Notify, ContextMenu, Layout, Status};
    return part;
}

} // namespace nv::junk
