/*
 * Builds the tab's tree of privacy groups and items, keeps their ticks in the TREEVIEW settings
 * and starts a cleaning run from them. FillTree creates a root node, one node per group and one
 * per item, and records their handles in g so that each handle sits at the same index as its entry
 * in PrivacyGroups() or PrivacyItems(). A click or Space on a tick box only posts
 * kNodeTickedMessage; the subclassed tree handles it later, once the box shows its new state, and
 * copies a group's tick to its items. Clean reads the ticks through PrivacyNode into CleaningRows
 * and hands the rows to the erase dialog.
 */
#include "privacy/privacy_items_tab.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "app/worker_messages.h"
#include "privacy/erase_dialog.h"
#include "res/resource.h"
#include <commctrl.h>

namespace nv::privacy {

namespace {

// Posted to the tree after a click or Space on a tick box: the box has its new state only once the tree
// has handled the click. lParam: the node.
enum : UINT { kNodeTickedMessage = kPrivacyMessageFirst };

// A node's data: an item's index in PrivacyItems(), or a group's index with this flag; the root has none.
constexpr LPARAM kGroupNode = 0x10000;
// Also what NodeData returns when the tree cannot read a node. Because -1 has the group flag set,
// callers must test for it before testing the flag.
constexpr LPARAM kRootNode = -1;

// groupNodes and itemNodes are emptied and refilled by FillTree. The image list is made once and
// kept when the tab is created again.
struct ItemsState {
    std::vector<HTREEITEM> groupNodes; // by group index
    std::vector<HTREEITEM> itemNodes;  // by item index
    HIMAGELIST images = nullptr;
    std::optional<PrivacyPlaces> testPlaces;
    std::optional<DWORD> testPace;
};
ItemsState g;

HWND Tree() {
    return MainControl(IDC_PRIVACY_TREE);
}

// A check state of 1 is a ticked box. A null node reads as unticked, so a key that PrivacyNode
// does not know never produces a cleaning row.
bool Ticked(HTREEITEM node) {
    return node && TreeView_GetCheckState(Tree(), node) == 1;
}
void SetTick(HTREEITEM node, bool ticked) {
    if (node) TreeView_SetCheckState(Tree(), node, ticked);
}

// lParam starts as kRootNode, so a node the tree cannot read is treated like the root and ignored.
LPARAM NodeData(HTREEITEM node) {
    TVITEMW item{TVIF_PARAM};
    item.hItem = node;
    item.lParam = kRootNode;
    TreeView_GetItem(Tree(), &item);
    return item.lParam;
}

// A group's tick goes to every item of the group.
void OnNodeTicked(HTREEITEM node) {
    // Item nodes hold a plain index without the flag and are ignored here. For a group the flag is
    // masked off: data 0x10004 gives group id 4.
    const LPARAM data = NodeData(node);
    if (data == kRootNode || !(data & kGroupNode)) return;
    const auto group = static_cast<PrivacyGroupId>(data & ~kGroupNode);
    const bool ticked = Ticked(node);
    const auto items = PrivacyItems();
    // Bounded by both sizes, so a tree that is not filled yet is never indexed past its end.
    for (size_t i = 0; i < items.size() && i < g.itemNodes.size(); ++i)
        if (items[i].group == group) SetTick(g.itemNodes[i], ticked);
}

// Only the posted tick message is handled here; every other message goes to the tree's own
// procedure.
LRESULT CALLBACK TreeProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message != kNodeTickedMessage) return DefSubclassProc(tree, message, wParam, lParam);
    OnNodeTicked(reinterpret_cast<HTREEITEM>(lParam));
    return 0;
}

HTREEITEM AddNode(HTREEITEM parent, const std::wstring &text, int image, LPARAM data) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t *>(text.c_str());
    // The selected image is the same as the normal one, so a node keeps its icon when it is
    // selected.
    insert.item.iImage = insert.item.iSelectedImage = image;
    insert.item.lParam = data;
    return TreeView_InsertItem(Tree(), &insert);
}

// Rebuilds every node from scratch. Items are placed under g.groupNodes[group id], which needs
// PrivacyGroups() to list the groups in the order of PrivacyGroupId.
void FillTree() {
    HWND tree = Tree();
    TreeView_DeleteAllItems(tree);
    g.groupNodes.clear();
    g.itemNodes.clear();
    HTREEITEM root = AddNode(TVI_ROOT, LanguageText(L"PRVCY", 10), 0, kRootNode);
    for (const PrivacyGroupInfo &group : PrivacyGroups()) {
        const std::wstring caption = group.captionText ? LanguageText(L"PRVCY", group.captionText) : group.fixed;
        const int index = static_cast<int>(group.id);
        // The group id is both the node's image and, together with kGroupNode, its data.
        g.groupNodes.push_back(AddNode(root, caption, index, kGroupNode | index));
    }
    for (size_t i = 0; i < PrivacyItems().size(); ++i) {
        const PrivacyItemInfo &item = PrivacyItems()[i];
        const int index = static_cast<int>(item.group);
        g.itemNodes.push_back(
            AddNode(g.groupNodes[index], LanguageText(L"PRVCY", item.captionText), index, static_cast<LPARAM>(i)));
    }
    // The root only holds the groups: it has no tick of its own to store.
    TreeView_SetItemState(tree, root, INDEXTOSTATEIMAGEMASK(0), TVIS_STATEIMAGEMASK);
    // Ticks are set only after every node exists. A key that has no setting reads as 0, which
    // means unticked.
    for (size_t i = 0; i < PrivacyGroups().size(); ++i)
        SetTick(g.groupNodes[i], ReadSettingInt(L"TREEVIEW", PrivacyGroups()[i].key, 0) != 0);
    for (size_t i = 0; i < PrivacyItems().size(); ++i)
        SetTick(g.itemNodes[i], ReadSettingInt(L"TREEVIEW", PrivacyItems()[i].key, 0) != 0);
    TreeView_Expand(tree, root, TVE_EXPAND);
    for (HTREEITEM node : g.groupNodes)
        TreeView_Expand(tree, node, TVE_EXPAND);
    TreeView_SelectItem(tree, root);
    TreeView_EnsureVisible(tree, root);
}

// Sets groups and items directly; this does not go through OnNodeTicked.
void TickAll(bool ticked) {
    for (HTREEITEM node : g.groupNodes)
        SetTick(node, ticked);
    for (HTREEITEM node : g.itemNodes)
        SetTick(node, ticked);
}

bool BoxTicked(int id) {
    return SendMessageW(MainControl(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Writes "1" or "0" under the same keys that CreateItemsTab and FillTree read back, then tells the
// user with a message box.
void SaveTicks() {
    WriteSettingText(L"PRIVACY", L"Opt1", BoxTicked(IDC_PRIVACY_OPT1) ? L"1" : L"0");
    WriteSettingText(L"PRIVACY", L"Opt2", BoxTicked(IDC_PRIVACY_OPT2) ? L"1" : L"0");
    for (size_t i = 0; i < PrivacyGroups().size(); ++i)
        WriteSettingText(L"TREEVIEW", PrivacyGroups()[i].key, Ticked(g.groupNodes[i]) ? L"1" : L"0");
    for (size_t i = 0; i < PrivacyItems().size(); ++i)
        WriteSettingText(L"TREEVIEW", PrivacyItems()[i].key, Ticked(g.itemNodes[i]) ? L"1" : L"0");
    Ask(Host().mainWindow, LanguageText(L"PRVCY", 111), LanguageText(L"PRVCY", 104), MB_OK | MB_ICONINFORMATION);
}

void Clean() {
    EraseRequest request;
    // The rows come from the tree here, on the window's thread: the worker gets them as a copy.
    request.rows = CleaningRows([](std::wstring_view key) { return Ticked(PrivacyNode(key)); });
    // When no row is ticked, only a message box is shown and the dialog never opens.
    if (request.rows.empty()) {
        Ask(Host().mainWindow, LanguageText(L"PRVCY", 165), LanguageText(L"PRVCY", 104), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The places are worked out again on every run; test places, when they are set, replace the
    // user's folders.
    request.places = g.testPlaces ? *g.testPlaces : ResolvePrivacyPlaces();
    if (g.testPace) request.paceMs = *g.testPace;
    request.closeWhenDone = BoxTicked(IDC_PRIVACY_OPT1);
    const EraseEnd end = RunEraseDialog(Host().mainWindow, request);
    // Only these two endings do anything: a stop writes a status line, and a finished run restarts
    // the shell when the second option box is ticked.
    if (end == EraseEnd::Stopped) SetStatusText(1, LanguageText(L"PRVCY", 166).c_str());
    if (end == EraseEnd::Finished && BoxTicked(IDC_PRIVACY_OPT2)) RestartShell();
}

// A control's rectangle at the page's base size. The flags say which edges follow the host's extra
// size: the tree's width of 670 becomes 670 + extraWidth, and the Clean button's x of 798 becomes
// 798 + extraWidth.
struct Place {
    int id, x, y, width, height;
    bool growsRight, growsDown, movesRight, movesDown;
};
// The tab's area is the tab control (108, 8); the tree takes the window's extra size, the buttons stay at
// its right and the option boxes under it.
constexpr Place kPlaces[] = {
    {IDC_PRIVACY_TREE, 118, 36, 670, 448, true, true, false, false},
    {IDC_PRIVACY_OPT1, 118, 492, 660, 20, true, false, false, true},
    {IDC_PRIVACY_OPT2, 118, 516, 660, 20, true, false, false, true},
    {IDC_PRIVACY_CLEAN, 798, 36, 120, 28, false, false, true, false},
    {IDC_PRIVACY_TICK_ALL, 798, 76, 120, 28, false, false, true, false},
    {IDC_PRIVACY_UNTICK_ALL, 798, 110, 120, 28, false, false, true, false},
    {IDC_PRIVACY_SAVE, 798, 150, 120, 28, false, false, true, false},
    {IDC_PRIVACY_RESTART_SHELL, 798, 190, 120, 28, false, false, true, false},
};

} // namespace

// Groups are searched before items. The loops stop at the node vectors' size, so before FillTree
// has run every key gives nullptr.
HTREEITEM PrivacyNode(std::wstring_view key) {
    for (size_t i = 0; i < PrivacyGroups().size() && i < g.groupNodes.size(); ++i)
        if (key == PrivacyGroups()[i].key) return g.groupNodes[i];
    for (size_t i = 0; i < PrivacyItems().size() && i < g.itemNodes.size(); ++i)
        if (key == PrivacyItems()[i].key) return g.itemNodes[i];
    return nullptr;
}

void SetPrivacyPlacesForTests(std::optional<PrivacyPlaces> places) {
    g.testPlaces = std::move(places);
}

void SetCleaningPaceForTests(std::optional<DWORD> paceMs) {
    g.testPace = paceMs;
}

void CreateItemsTab(std::vector<int> &tabControls) {
    HWND tree = CreatePageControl(
        WC_TREEVIEWW, L"", WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
        IDC_PRIVACY_TREE);
    if (tree) {
        // Tick boxes are given after creation, so that the tree makes their images.
        SetWindowLongPtrW(tree, GWL_STYLE, GetWindowLongPtrW(tree, GWL_STYLE) | TVS_CHECKBOXES);
        if (!g.images) g.images = PrivacyGroupImages();
        TreeView_SetImageList(tree, g.images, TVSIL_NORMAL);
        // Subclassing lets the posted kNodeTickedMessage reach OnNodeTicked.
        SetWindowSubclass(tree, TreeProc, 0, 0);
        FillTree();
    }
    CreatePageButtons(L"PRVCY", {{IDC_PRIVACY_CLEAN, 0, 1, false},
                                 {IDC_PRIVACY_TICK_ALL, 161, 2, false},
                                 {IDC_PRIVACY_UNTICK_ALL, 162, 3, false},
                                 {IDC_PRIVACY_SAVE, 4, 5, false},
                                 {IDC_PRIVACY_RESTART_SHELL, 6, 7, false},
                                 {IDC_PRIVACY_HELP, 8, 9, false}});
    for (const auto &[id, key, setting] :
         {std::tuple{IDC_PRIVACY_OPT1, 37, L"Opt1"}, std::tuple{IDC_PRIVACY_OPT2, 38, L"Opt2"}}) {
        HWND box = CreatePageControl(WC_BUTTONW, LanguageText(L"PRVCY", key), BS_AUTOCHECKBOX | WS_TABSTOP, id);
        // Each option box starts from its PRIVACY setting; a missing setting leaves it unticked.
        if (box) SendMessageW(box, BM_SETCHECK, ReadSettingInt(L"PRIVACY", setting, 0) ? BST_CHECKED : 0, 0);
    }
    // The help button is left out of this list; the page adds it to its tabs.
    tabControls.insert(tabControls.end(),
                       {IDC_PRIVACY_TREE, IDC_PRIVACY_OPT1, IDC_PRIVACY_OPT2, IDC_PRIVACY_CLEAN, IDC_PRIVACY_TICK_ALL,
                        IDC_PRIVACY_UNTICK_ALL, IDC_PRIVACY_SAVE, IDC_PRIVACY_RESTART_SHELL});
    LayoutItemsTab();
}

void LayoutItemsTab() {
    const PageHost &app = Host();
    for (const Place &place : kPlaces)
        PlaceControl(place.id, place.x + (place.movesRight ? app.extraWidth : 0),
                     place.y + (place.movesDown ? app.extraHeight : 0),
                     place.width + (place.growsRight ? app.extraWidth : 0),
                     place.height + (place.growsDown ? app.extraHeight : 0));
}

// True tells the page that the command was handled here, so it does not offer it to the other
// tabs.
bool ItemsCommand(WORD id, WORD) {
    switch (id) {
    case IDC_PRIVACY_CLEAN: Clean(); return true;
    case IDC_PRIVACY_TICK_ALL: TickAll(true); return true;
    case IDC_PRIVACY_UNTICK_ALL: TickAll(false); return true;
    case IDC_PRIVACY_SAVE: SaveTicks(); return true;
    case IDC_PRIVACY_RESTART_SHELL: RestartShell(); return true;
    default: return false;
    }
}

bool ItemsNotify(NMHDR *header) {
    if (header->idFrom != IDC_PRIVACY_TREE) return false;
    HWND tree = header->hwndFrom;
    if (header->code == NM_CLICK) {
        // GetMessagePos gives the click's screen position. The casts to short keep the negative
        // coordinates of screens left of or above the main one.
        const DWORD at = GetMessagePos();
        TVHITTESTINFO hit{};
        hit.pt = {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
        ScreenToClient(tree, &hit.pt);
        // Only a click on the tick box posts the message. Any other click is still reported as
        // handled, so it is not passed to the shredder.
        if (TreeView_HitTest(tree, &hit) && (hit.flags & TVHT_ONITEMSTATEICON))
            PostMessageW(tree, kNodeTickedMessage, 0, reinterpret_cast<LPARAM>(hit.hItem));
        return true;
    }
    // Space toggles the box of the selected node, so that node is the one posted.
    if (header->code == TVN_KEYDOWN && reinterpret_cast<NMTVKEYDOWN *>(header)->wVKey == VK_SPACE) {
        if (HTREEITEM selected = TreeView_GetSelection(tree))
            PostMessageW(tree, kNodeTickedMessage, 0, reinterpret_cast<LPARAM>(selected));
        return true;
    }
    // Any other notification is left for the page to hand to the shredder.
    return false;
}

} // namespace nv::privacy
