#include "ui/list_sort.h"
#include <algorithm>
#include <commctrl.h>
#include <array>
#include <vector>

namespace nv {

namespace {

bool g_descending = false; // the next column click sorts in this direction

// The texts of the sorted column, read once before the sort, by the items' original positions.
struct SortContext {
    const std::vector<std::wstring> *texts;
    bool descending;
};

struct Unit {
    const wchar_t *marker;
    size_t places; // a unit counts as 10 to this power: 1 KB as 10000, so a tenth of it as 1000
};

constexpr std::array<Unit, 4> kUnits{{
    {L" bytes", 0},
    {L" KB", 4},
    {L" MB", 7},
    {L" GB", 10},
}};

bool StartsWithDigit(const std::wstring &text) {
    return !text.empty() && text[0] >= L'0' && text[0] <= L'9';
}

std::wstring ItemText(HWND list, int item, int column) {
    wchar_t text[kSortTextChars + 1] = L"";
    ListView_GetItemText(list, item, column, text, kSortTextChars + 1);
    return text;
}

int CALLBACK CompareItems(LPARAM first, LPARAM second, LPARAM contextParam) {
    const auto *context = reinterpret_cast<const SortContext *>(contextParam);
    try {
        const int result = CompareSortTexts((*context->texts)[static_cast<size_t>(first)],
                                            (*context->texts)[static_cast<size_t>(second)]);
        return context->descending ? -result : result;
    } catch (...) {
        return 0; // out of memory: leave the pair as it is
    }
}

// Each item carries its original position as its parameter during the sort, so that the comparison never
// depends on where the list has moved an item meanwhile; the items' own parameters are given back after.
void SortList(HWND list, int column, bool descending) {
    const int count = ListView_GetItemCount(list);
    if (count < 2) return;
    std::vector<std::wstring> texts(static_cast<size_t>(count));
    std::vector<LPARAM> params(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        texts[i] = ItemText(list, i, column);
        LVITEMW item{LVIF_PARAM};
        item.iItem = i;
        ListView_GetItem(list, &item);
        params[i] = item.lParam;
        item.lParam = i;
        ListView_SetItem(list, &item);
    }
    SortContext context{&texts, descending};
    ListView_SortItems(list, CompareItems, reinterpret_cast<LPARAM>(&context));
    for (int i = 0; i < count; ++i) {
        LVITEMW item{LVIF_PARAM};
        item.iItem = i;
        ListView_GetItem(list, &item);
        const size_t original = static_cast<size_t>(item.lParam);
        item.lParam = original < params.size() ? params[original] : 0;
        ListView_SetItem(list, &item);
    }
}

} // namespace

std::wstring SortKey(const std::wstring &text) {
    if (!StartsWithDigit(text)) return text;
    std::wstring key = text;
    for (const Unit &unit : kUnits) {
        const size_t at = text.find(unit.marker);
        if (at == std::wstring::npos) continue;
        key = text.substr(0, at);
        // The digits after the point, however many, are parts of the unit in their own places.
        const size_t point = key.find(L'.');
        std::wstring fraction = point == std::wstring::npos ? std::wstring() : key.substr(point + 1);
        if (point != std::wstring::npos) key.erase(point);
        fraction.resize(unit.places, L'0');
        key += fraction;
        key.erase(0, std::min(key.find_first_not_of(L'0'), key.size()));
        break;
    }
    if (key.size() < kSortKeyWidth) key.insert(0, kSortKeyWidth - key.size(), L'0');
    return key;
}

int CompareSortTexts(const std::wstring &a, const std::wstring &b) {
    return lstrcmpiW(SortKey(a).c_str(), SortKey(b).c_str());
}

void SortListByColumn(HWND list, int column) {
    SortList(list, column, TakeSortDirectionDescending());
}

bool TakeSortDirectionDescending() {
    const bool descending = g_descending;
    g_descending = !g_descending;
    return descending;
}

std::vector<size_t> SortedRowOrder(const std::vector<std::wstring> &texts, bool descending) {
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Each text's key is made once, not at every comparison.
    std::vector<std::wstring> keys;
    keys.reserve(texts.size());
    for (const std::wstring &text : texts)
        keys.push_back(SortKey(text));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int result = lstrcmpiW(keys[a].c_str(), keys[b].c_str());
        return descending ? result > 0 : result < 0;
    });
    return order;
}

void SortListAscending(HWND list, int column) {
    SortList(list, column, false);
}

} // namespace nv
