// Rows that carry their key in the list item's lParam. The main window sorts any list by a header click,
// which moves items but never their keys: a page finds the data of the row the user sees through its key,
// never through the row's place in the list. Lists whose order carries meaning have LVS_NOSORTHEADER.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <optional>
#include <vector>

namespace nv {

// A virtual list (LVS_OWNERDATA) holds no keys of its own: its page keeps, item by item, the key of the
// row each item shows (a negative key for an item that shows no row, such as a group header) and hands
// that order here once, for as long as the list lives. The helpers below then answer through it.
void SetVirtualRowOrder(HWND list, const std::vector<LPARAM> *keys);

// Appends an item (what `item` sets: text, image, group ...) carrying `key`; its place, or -1.
int AppendKeyedItem(HWND list, LVITEMW item, LPARAM key);
// The key of the item at a place; nothing when there is no such item.
std::optional<LPARAM> ItemKey(HWND list, int item);
// The place of the item carrying the key, or -1.
int ItemOfKey(HWND list, LPARAM key);
// For rows kept in a vector whose index is the key: deletes the item of the row erased at `key` and moves the
// keys above it down by one, as the vector's indexes moved.
void DeleteKeyedItem(HWND list, LPARAM key);

enum class RowPick { Selected, Ticked, All };
// The places of the selected (ticked, all) items, and their keys, in the order the list shows them.
std::vector<int> PickedItems(HWND list, RowPick pick);
std::vector<LPARAM> PickedKeys(HWND list, RowPick pick);

// Rows kept in a vector whose index is the key: the row of an item, the first selected row, and every
// selected (ticked, all) row in the order the list shows them.
template <typename Row> Row *KeyedRow(HWND list, std::vector<Row> &rows, int item) {
    const std::optional<LPARAM> key = ItemKey(list, item);
    return key && *key >= 0 && static_cast<size_t>(*key) < rows.size() ? &rows[static_cast<size_t>(*key)] : nullptr;
}
template <typename Row> Row *SelectedKeyedRow(HWND list, std::vector<Row> &rows) {
    return list ? KeyedRow(list, rows, ListView_GetNextItem(list, -1, LVNI_SELECTED)) : nullptr;
}
template <typename Row> std::vector<Row *> PickedRows(HWND list, std::vector<Row> &rows, RowPick pick) {
    std::vector<Row *> picked;
    for (int item : PickedItems(list, pick))
        if (Row *row = KeyedRow(list, rows, item)) picked.push_back(row);
    return picked;
}

} // namespace nv
