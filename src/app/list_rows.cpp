/*
 * Lets pages find a row's data through a key instead of the item's place in the list. Ordinary
 * lists keep the key in each item's lParam. A virtual list instead has a window property that
 * points at the page's vector of keys, indexed by item, and every lookup checks that property
 * first. The property holds only the pointer, so the vector must outlive its registration or be
 * unset by passing null.
 */
#include "app/list_rows.h"

namespace nv {

namespace {

constexpr wchar_t kRowOrderProperty[] = L"NorvaneRowOrder";

const std::vector<LPARAM> *VirtualRowOrder(HWND list) {
    return list ? static_cast<const std::vector<LPARAM> *>(GetPropW(list, kRowOrderProperty)) : nullptr;
}

} // namespace

void SetVirtualRowOrder(HWND list, const std::vector<LPARAM> *keys) {
    if (!list) return;
    if (keys)
        SetPropW(list, kRowOrderProperty, const_cast<std::vector<LPARAM> *>(keys));
    else
        RemovePropW(list, kRowOrderProperty);
}

// The caller's place, subitem and lParam are overridden, and LVIF_PARAM is added to its mask, so
// the item always lands last, at column 0, carrying the key.
int AppendKeyedItem(HWND list, LVITEMW item, LPARAM key) {
    if (!list) return -1;
    item.mask |= LVIF_PARAM;
    item.iItem = ListView_GetItemCount(list);
    item.iSubItem = 0;
    item.lParam = key;
    return ListView_InsertItem(list, &item);
}

std::optional<LPARAM> ItemKey(HWND list, int item) {
    if (!list || item < 0) return std::nullopt;
    if (const std::vector<LPARAM> *order = VirtualRowOrder(list)) {
        // Items past the vector's end have no key, and neither do negative entries (rows such as
        // group headers).
        if (static_cast<size_t>(item) >= order->size() || (*order)[item] < 0) return std::nullopt;
        return (*order)[item];
    }
    LVITEMW query{};
    query.mask = LVIF_PARAM;
    query.iItem = item;
    if (!ListView_GetItem(list, &query)) return std::nullopt;
    return query.lParam;
}

// Example: with keys 0 to 3, deleting key 1 removes its item and turns keys 2 and 3 into 1 and 2,
// matching the vector after the erase. Keys are rewritten item by item, in whatever order the list
// shows them.
void DeleteKeyedItem(HWND list, LPARAM key) {
    if (const int item = ItemOfKey(list, key); item >= 0) ListView_DeleteItem(list, item);
    const int count = list ? ListView_GetItemCount(list) : 0;
    for (int item = 0; item < count; ++item)
        if (const std::optional<LPARAM> at = ItemKey(list, item); at && *at > key) {
            LVITEMW update{};
            update.mask = LVIF_PARAM;
            update.iItem = item;
            update.lParam = *at - 1;
            ListView_SetItem(list, &update);
        }
}

int ItemOfKey(HWND list, LPARAM key) {
    if (!list) return -1;
    if (const std::vector<LPARAM> *order = VirtualRowOrder(list)) {
        if (key < 0) return -1;
        for (size_t item = 0; item < order->size(); ++item)
            if ((*order)[item] == key) return static_cast<int>(item);
        return -1;
    }
    // Searches from the start (-1) for an item whose lParam equals the key exactly.
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = key;
    return ListView_FindItem(list, -1, &find);
}

std::vector<int> PickedItems(HWND list, RowPick pick) {
    std::vector<int> items;
    if (!list) return items;
    if (pick == RowPick::Selected) {
        // Walks the selected items from -1 onward; the list answers -1 after the last one, which
        // ends the loop.
        for (int item = -1; (item = ListView_GetNextItem(list, item, LVNI_SELECTED)) >= 0;)
            items.push_back(item);
        return items;
    }
    for (int item = 0, count = ListView_GetItemCount(list); item < count; ++item)
        if (pick == RowPick::All || ListView_GetCheckState(list, item)) items.push_back(item);
    return items;
}

std::vector<LPARAM> PickedKeys(HWND list, RowPick pick) {
    std::vector<LPARAM> keys;
    for (int item : PickedItems(list, pick))
        if (const std::optional<LPARAM> key = ItemKey(list, item)) keys.push_back(*key);
    return keys;
}

} // namespace nv
