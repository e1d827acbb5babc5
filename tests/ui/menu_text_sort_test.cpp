// The menu side banner (records, measure and draw), the text painters and the shared list sort.
#include "ui/list_sort.h"
#include "ui/menu_banner.h"
#include "ui/text_ctrl.h"
#include "ui/ui_fixture.h"
#include <commctrl.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace nv;
using uitest::Canvas;

namespace {

// Measures a text's single-line width in the stock GUI font on the screen DC, so expected widths
// use the same font metrics as the banner code. DT_CALCRECT only fills in the rectangle and draws
// nothing, and the rectangle starts at 0, so the width is rect.right.
int TextWidth(const std::wstring &text) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    RECT rect{0, 0, 0, 0};
    DrawTextW(screen, text.c_str(), -1, &rect, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return rect.right;
}

// Expected banner width is 16 points converted to pixels at the screen's vertical DPI, plus 4. At
// 96 DPI, MulDiv(16, 96, 72) rounds 21.33 to 21, so the banner is 25 pixels wide.
int BannerWidth() {
    HDC screen = GetDC(nullptr);
    const int width = MulDiv(16, GetDeviceCaps(screen, LOGPIXELSY), 72) + 4;
    ReleaseDC(nullptr, screen);
    return width;
}

// Reads an item's type flags and item data by position, since TRUE selects lookup by position. The
// item data is where the banner leaves the address of its record. The struct is zeroed apart from
// its size, so a failed lookup yields type 0 and data 0.
ULONG_PTR ItemData(HMENU menu, int position, UINT *type = nullptr) {
    MENUITEMINFOW info{sizeof(info)};
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    GetMenuItemInfoW(menu, position, TRUE, &info);
    if (type) *type = info.fType;
    return info.dwItemData;
}

// Covers the item kinds the banner treats differently: a text with a tab-separated accelerator, a
// long plain text, a separator and a checked item.
HMENU MakeMenu() {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 10628, L"&Open\tCtrl+O");
    AppendMenuW(menu, MF_STRING, 10626, L"Open in Notepad with a long text");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 30016, L"Help\tF1");
    return menu;
}

// Each item's record must hold its text, its height, the common width and its running offset into
// one shared banner picture. MeasureMenuBannerItem must then report the same sizes from that
// record.
TEST(MenuSideBanner, EveryItemGetsARecordWithTheSizesOfItsKind) {
    HMENU menu = MakeMenu();
    AddMenuSideBanner(menu, L"View");
    // Text rows are the system menu height plus 2, and a separator gets half of that,
    // integer-divided. For example, a 19-pixel menu height gives rows of 21 and a separator of 10.
    const int row = GetSystemMetrics(SM_CYMENU) + 2;
    const int check = GetSystemMetrics(SM_CXMENUCHECK);
    const int banner = BannerWidth();
    // For a tabbed text the two parts are added, so "&Open" plus "Ctrl+O" competes with the long
    // plain text. The result of that comparison sets the width.
    const int texts =
        std::max(TextWidth(L"&Open") + TextWidth(L"Ctrl+O"), TextWidth(L"Open in Notepad with a long text"));
    // Every item, separator included, shares this one width: the widest text, two check-mark
    // widths, the banner and 9 more pixels.
    const int width = texts + 2 * check + banner + 9;
    const struct {
        const wchar_t *text;
        int height;
        bool separator;
    } expected[] = {{L"&Open\tCtrl+O", row, false},
                    {L"Open in Notepad with a long text", row, false},
                    {L"", row / 2, true},
                    {L"Help\tF1", row, false}};
    int offset = 0;
    HBITMAP picture = nullptr;
    for (int i = 0; i < 4; ++i) {
        UINT type = 0;
        const ULONG_PTR data = ItemData(menu, i, &type);
        EXPECT_TRUE(type & MFT_OWNERDRAW) << "item " << i;
        EXPECT_EQ((type & MFT_SEPARATOR) != 0, expected[i].separator) << "item " << i;
        const MenuItemRecord *record = FindMenuItemRecord(data);
        ASSERT_NE(record, nullptr) << "item " << i;
        EXPECT_EQ(record->signature[0], kMenuRecordSignature[0]);
        EXPECT_EQ(record->signature[1], kMenuRecordSignature[1]);
        // A separator carries no text worth checking, so only its sizes and offset are compared.
        if (!expected[i].separator) {
            EXPECT_STREQ(record->text, expected[i].text);
        }
        EXPECT_EQ(record->height, expected[i].height) << "item " << i;
        EXPECT_EQ(record->width, width) << "item " << i;
        EXPECT_EQ(record->bannerWidth, banner);
        // Offsets start at 0 and grow by each item's height. With rows of 21 and a separator of 10
        // they are 0, 21, 42 and 52.
        EXPECT_EQ(record->offset, offset) << "item " << i;
        offset += record->height;
        // The last item's picture is kept for the checks after the loop, which expect it to match
        // the whole menu's height.
        picture = record->banner;

        // A bare measure request carrying only the control type and the item data, as a menu owner
        // would receive it.
        MEASUREITEMSTRUCT measure{ODT_MENU, 0, 0, 0, 0, data};
        EXPECT_TRUE(MeasureMenuBannerItem(&measure));
        EXPECT_EQ(static_cast<int>(measure.itemWidth), width);
        EXPECT_EQ(static_cast<int>(measure.itemHeight), expected[i].height);
    }
    BITMAP bm{};
    // The bitmap is one banner wide and as tall as the summed item heights, so each item draws its
    // own slice starting at its offset.
    ASSERT_TRUE(GetObjectW(picture, sizeof(bm), &bm));
    EXPECT_EQ(bm.bmWidth, banner);
    EXPECT_EQ(bm.bmHeight, offset) << "the banner is as tall as the items together";

    // A long item text is cut to 64 characters.
    HMENU longMenu = CreatePopupMenu();
    // A 100-character item text checks that the stored copy stops at 64 characters.
    AppendMenuW(longMenu, MF_STRING, 1, std::wstring(100, L'x').c_str());
    AddMenuSideBanner(longMenu, L"Long");
    EXPECT_EQ(wcslen(FindMenuItemRecord(ItemData(longMenu, 0))->text), 64u);

    // A banner built again for the same menu, a released banner and a destroyed menu leave nothing behind
    // (a new block may take the address of a released one, so the pictures tell).
    AddMenuSideBanner(menu, L"Again");
    // GetObjectType returns 0 for a handle that no longer names a GDI object, which shows the
    // earlier picture was freed when the banner was rebuilt.
    EXPECT_EQ(GetObjectType(picture), 0u) << "the old banner picture was released";
    const ULONG_PTR again = ItemData(menu, 0);
    // After release, the record's old address must no longer be recognised, so the lookup returns
    // null.
    ReleaseMenuSideBanner(menu);
    EXPECT_EQ(FindMenuItemRecord(again), nullptr);
    const ULONG_PTR longData = ItemData(longMenu, 0);
    const HBITMAP longPicture = FindMenuItemRecord(longData)->banner;
    // The check comes only after a later AddMenuSideBanner call on a different menu. The test
    // expects that call to release the banner of a menu that no longer exists.
    DestroyMenu(longMenu);
    AddMenuSideBanner(menu, L"Sweep");
    EXPECT_EQ(GetObjectType(longPicture), 0u) << "the destroyed menu's banner was released";
    DestroyMenu(menu);
}

// Item data that did not come from the banner must be refused. Measure and draw then return false
// and leave the structure and the canvas as they were, so the owner can handle the item itself.
TEST(MenuSideBanner, ForeignOwnerDrawnItemsArePassedOn) {
    HMENU menu = MakeMenu();
    AddMenuSideBanner(menu, L"View");
    const ULONG_PTR ours = ItemData(menu, 1);
    // Starts with a two-word signature field of its own values, followed by enough bytes to be
    // read as a record.
    struct Lookalike {
        std::uint64_t signature[2] = {1, 2};
        char rest[200] = {};
    } other;
    const struct {
        const char *label;
        UINT controlType;
        ULONG_PTR data;
    } rows[] = {
        {"other record", ODT_MENU, reinterpret_cast<ULONG_PTR>(&other)},
        {"small number", ODT_MENU, 0x1234},
        {"no data", ODT_MENU, 0},
        {"inside a record, not its start", ODT_MENU, ours + 8},
        {"a button's item", ODT_BUTTON, ours},
    };
    for (const auto &row : rows) {
        // 77 and 88 are preset sizes; finding them unchanged afterwards shows nothing was
        // measured.
        MEASUREITEMSTRUCT measure{row.controlType, 0, 0, 77, 88, row.data};
        EXPECT_FALSE(MeasureMenuBannerItem(&measure)) << row.label;
        EXPECT_EQ(measure.itemWidth, 77u) << row.label;
        EXPECT_EQ(measure.itemHeight, 88u) << row.label;
        Canvas canvas(50, 20);
        DRAWITEMSTRUCT draw{row.controlType, 0, 0, ODA_DRAWENTIRE, 0, nullptr, canvas.dc(), {0, 0, 50, 20}, row.data};
        EXPECT_FALSE(DrawMenuBannerItem(&draw)) << row.label;
        // The canvas starts filled with RGB(255, 0, 255), so a count of all 1000 pixels means not
        // one pixel was drawn.
        EXPECT_EQ(canvas.Count(RGB(255, 0, 255)), 50 * 20) << row.label << ": nothing drawn";
    }
    // A copy of a record carries the signature but was not made by the banner.
    MenuItemRecord copy = *FindMenuItemRecord(ours);
    // The copy holds the right signature, yet the test expects the lookup to reject its address,
    // so a matching signature alone is not enough.
    EXPECT_EQ(FindMenuItemRecord(reinterpret_cast<ULONG_PTR>(&copy)), nullptr);
    DestroyMenu(menu);
}

TEST(MenuSideBanner, DrawsTheBannerSliceTextFillSeparatorAndCheckMark) {
    HMENU menu = MakeMenu();
    AddMenuSideBanner(menu, L"V");
    const int check = GetSystemMetrics(SM_CXMENUCHECK);
    const MenuItemRecord *second = FindMenuItemRecord(ItemData(menu, 1));
    ASSERT_NE(second, nullptr);
    const int w = second->width, h = second->height, banner = second->bannerWidth;

    // Draws one item as a menu would, in a rectangle of the common width and that item's own
    // height, and returns whether the banner claimed the item.
    const auto drawItem = [&](int position, UINT state, Canvas &canvas) {
        const MenuItemRecord *record = FindMenuItemRecord(ItemData(menu, position));
        DRAWITEMSTRUCT draw{ODT_MENU,
                            0,
                            0,
                            ODA_DRAWENTIRE,
                            state,
                            nullptr,
                            canvas.dc(),
                            {0, 0, w, record->height},
                            reinterpret_cast<ULONG_PTR>(record)};
        return DrawMenuBannerItem(&draw);
    };

    // The item's slice of the banner, copied to the left edge.
    Canvas plain(w, h);
    ASSERT_TRUE(drawItem(1, 0, plain));
    HDC bannerDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(bannerDc, second->banner);
    // Row y of the item must match banner row offset + y, so each item shows its own slice rather
    // than the top of the picture.
    for (int y : {0, h / 2, h - 1})
        EXPECT_EQ(plain.At(2, y), GetPixel(bannerDc, 2, second->offset + y)) << y;
    // The pixel is read before the bitmap is deselected from the memory DC.
    const COLORREF top = GetPixel(bannerDc, banner / 2, 0);
    SelectObject(bannerDc, old);
    DeleteDC(bannerDc);
    // The three channel differences from (100, 185, 255), summed, must stay within 12.
    EXPECT_LE(std::abs(GetRValue(top) - 100) + std::abs(GetGValue(top) - 185) + std::abs(GetBValue(top) - 255), 12)
        << "the gradient starts light blue";
    EXPECT_EQ(plain.At(w - 2, 1), GetSysColor(COLOR_MENU));
    // Inked bounds every pixel not in the menu colour, banner included, so only its right edge
    // tells how far the text reaches.
    const RECT ink = plain.Inked(GetSysColor(COLOR_MENU));
    EXPECT_GE(ink.right, banner + check + 3) << "the text is written after the check area";

    Canvas selected(w, h);
    ASSERT_TRUE(drawItem(1, ODS_SELECTED, selected));
    // A selected item's fill switches from the menu colour to the active caption colour.
    EXPECT_EQ(selected.At(w - 2, 1), GetSysColor(COLOR_ACTIVECAPTION));

    // The part after a tab ends one check-mark width from the right edge.
    Canvas tabbed(w, h);
    ASSERT_TRUE(drawItem(0, 0, tabbed));
    // Only the area right of the banner is scanned, so the rightmost non-menu pixel is the end of
    // "Ctrl+O".
    int rightmost = -1;
    for (int y = 0; y < h; ++y)
        for (int x = banner; x < w; ++x)
            if (tabbed.At(x, y) != GetSysColor(COLOR_MENU)) rightmost = std::max(rightmost, x);
    // Together with the next check, this places the accelerator's last pixel within 10 pixels left
    // of w - check.
    EXPECT_LT(rightmost, w - check);
    EXPECT_GT(rightmost, w - check - 10);

    // The separator: an etched line at mid-height.
    const int sepHeight = FindMenuItemRecord(ItemData(menu, 2))->height;
    Canvas separator(w, sepHeight);
    ASSERT_TRUE(drawItem(2, 0, separator));
    // The etched line is a shadow row directly above a highlight row at half height. With a
    // 10-pixel separator these are rows 4 and 5. x = banner + 10 keeps the probe off the banner.
    EXPECT_EQ(separator.At(banner + 10, sepHeight / 2 - 1), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(separator.At(banner + 10, sepHeight / 2), GetSysColor(COLOR_BTNHIGHLIGHT));

    // The check mark sits in the check area only when the item is checked.
    const auto checkInk = [&](UINT state) {
        Canvas canvas(w, h);
        drawItem(3, state, canvas);
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = banner; x < banner + check + 3; ++x)
                n += canvas.At(x, y) != GetSysColor(COLOR_MENU);
        return n;
    };
    EXPECT_EQ(checkInk(0), 0);
    EXPECT_GT(checkInk(ODS_CHECKED), 5);
    DestroyMenu(menu);
}

TEST(TextPainters, ClassesAndWhereTheTextGoes) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterUserTextCtrl(instance);
    RegisterUserTextCtrlVert(instance);
    // Both painter classes must be global, redraw when resized in either direction, and reserve 12
    // bytes of window extra data.
    for (const wchar_t *name : {kUserTextCtrlClassName, kUserTextCtrlVertClassName}) {
        WNDCLASSEXW wc{sizeof(wc)};
        ASSERT_TRUE(GetClassInfoExW(instance, name, &wc));
        EXPECT_EQ(wc.cbWndExtra, 12);
        EXPECT_EQ(wc.style & (CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW),
                  static_cast<UINT>(CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW));
    }
    HWND parent = uitest::MakeRecordingParent();
    const COLORREF paper = RGB(255, 255, 255);
    HWND across = CreateWindowExW(0, kUserTextCtrlClassName, L"Tweaks", WS_CHILD | WS_VISIBLE, 0, 0, 300, 60, parent,
                                  nullptr, instance, nullptr);
    Canvas wide(300, 60, paper);
    // Paints into the canvas DC instead of the window's own, so the result can be read back. The
    // last argument is false for the across class and true for the turned class.
    PaintUserText(across, wide.dc(), false);
    const RECT line = wide.Inked(paper);
    EXPECT_LT(line.left, 6);
    EXPECT_LT(line.top, 12);
    // Ink wider than tall means a single horizontal line.
    EXPECT_GT(line.right - line.left, line.bottom - line.top) << "one line across";
    EXPECT_LT(line.bottom, 30) << "24-pixel text from the top";
    // The darkest ink is the text colour (the edges are blended into the background).
    COLORREF darkest = paper;
    // Finds the pixel with the lowest channel sum inside the inked box.
    for (int y = line.top; y <= line.bottom; ++y)
        for (int x = line.left; x <= line.right; ++x) {
            const COLORREF c = wide.At(x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) <
                GetRValue(darkest) + GetGValue(darkest) + GetBValue(darkest))
                darkest = c;
        }
    // The darkest pixel's channel differences from (82, 91, 163), summed, must stay within 60.
    EXPECT_LE(
        std::abs(GetRValue(darkest) - 82) + std::abs(GetGValue(darkest) - 91) + std::abs(GetBValue(darkest) - 163), 60)
        << std::hex << darkest;

    HWND upwards = CreateWindowExW(0, kUserTextCtrlVertClassName, L"Network", WS_CHILD | WS_VISIBLE, 0, 0, 40, 300,
                                   parent, nullptr, instance, nullptr);
    Canvas tall(40, 300, paper);
    PaintUserText(upwards, tall.dc(), true);
    const RECT column = tall.Inked(paper);
    EXPECT_GT(column.bottom - column.top, column.right - column.left) << "one line, turned";
    // The column is taller than wide and reaches past row 290 of 300, so the turned text runs
    // upward from the bottom, left of x = 30.
    EXPECT_GT(column.bottom, 290) << "it starts at the bottom";
    EXPECT_LT(column.right, 30);
    DestroyWindow(parent);
}

std::wstring Padded(const std::wstring &digits) {
    // Left-pads a digit text with '0' up to kSortKeyWidth, the form SortKey gives number-like
    // texts. For example, "42" gets kSortKeyWidth - 2 leading zeros.
    return std::wstring(kSortKeyWidth - digits.size(), L'0') + digits;
}

// Sizes scale by unit before padding: bytes stay as they are, KB multiplies by 10000, MB by
// 10000000 and GB by 10000000000. So "1.5 KB" becomes 15000 and "1.2 GB" becomes 12000000000.
// Other digit-led texts such as "10 files" are only padded, while texts not starting with a digit,
// including " 5 KB" and the empty text, come back unchanged.
TEST(ListSort, SortKeysOfSizeDigitAndOtherTexts) {
    // A 250-digit text, which the table expects back unchanged rather than padded.
    const std::wstring longDigits = L"7" + std::wstring(249, L'3');
    const struct {
        const wchar_t *text;
        std::wstring key;
    } rows[] = {
        {L"980 bytes", Padded(L"980")},
        {L"0 bytes", std::wstring(kSortKeyWidth, L'0')},
        {L"1.5 KB", Padded(L"15000")},
        {L"2 KB", Padded(L"20000")},
        {L"0.5 KB", Padded(L"5000")},
        {L"1028.0 KB", Padded(L"10280000")},
        {L"1.0 MB", Padded(L"10000000")},
        {L"3 MB", Padded(L"30000000")},
        {L"1.2 GB", Padded(L"12000000000")},
        {L"2 GB", Padded(L"20000000000")},
        {L"10 files", Padded(L"10 files")},
        {L"42", Padded(L"42")},
        {L"Notepad", L"Notepad"},
        {L" 5 KB", L" 5 KB"},
        {L"", L""},
        {longDigits.c_str(), longDigits},
    };
    for (const auto &row : rows)
        EXPECT_EQ(SortKey(row.text), row.key) << testing::PrintToString(std::wstring(row.text));
}

int Sign(int value) {
    // Reduces a comparison to -1, 0 or 1, so only the direction of CompareSortTexts is checked.
    return (value > 0) - (value < 0);
}

TEST(ListSort, ComparisonOrdersSizesAndNumbersByMagnitude) {
    const std::wstring nines(200, L'9');
    const std::wstring longOne = L"1" + std::wstring(200, L'0');
    // By the scaling, "1028.0 KB" (10280000) sorts after "1.0 MB" (10000000). Letters compare
    // without case. The 201-character one-then-zeros text compares as text, so '1' before '9' puts
    // it first, while 200 nines still beat "5" by magnitude.
    const struct {
        const char *label;
        std::wstring a, b;
        int sign;
    } rows[] = {
        {"bytes before KB", L"980 bytes", L"1.5 KB", -1},
        {"KB before MB", L"1.5 KB", L"2.0 MB", -1},
        {"1028.0 KB after 1.0 MB", L"1028.0 KB", L"1.0 MB", 1},
        {"GB after MB", L"1.0 GB", L"999.9 MB", 1},
        {"tenths count", L"1.9 KB", L"2 KB", -1},
        // The shredder's sizes carry up to four significant digits: "1.234 KB", "12.34 KB", "0.9766 KB".
        {"more decimals, smaller", L"1.234 KB", L"12.34 KB", -1},
        {"fewer decimals, larger", L"2.5 KB", L"1.234 KB", 1},
        {"hundreds with a decimal", L"123.4 KB", L"12.34 KB", 1},
        {"bytes before a KB below one", L"999 bytes", L"0.9766 KB", -1},
        {"MB of three decimals after KB", L"1.234 MB", L"976.6 KB", 1},
        {"short digit text first", L"9 files", L"10 files", -1},
        {"plain numbers", L"100", L"99", 1},
        {"equal numbers", L"007", L"7", 0},
        {"case does not count", L"notepad", L"NOTEPAD", 0},
        {"alphabetical", L"apple", L"Banana", -1},
        {"digits before letters", L"123", L"abc", -1},
        {"over 200 characters compared unpadded", longOne, nines, -1},
        {"200 characters compare by magnitude", nines, L"5", 1},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Sign(CompareSortTexts(row.a, row.b)), row.sign) << row.label;
}

// Reads one column top to bottom; the 64-character buffer cuts each text to 63 characters.
std::vector<std::wstring> Column(HWND list, int column) {
    std::vector<std::wstring> texts;
    const int count = ListView_GetItemCount(list);
    for (int i = 0; i < count; ++i) {
        wchar_t text[64];
        ListView_GetItemText(list, i, column, text, 64);
        texts.push_back(text);
    }
    return texts;
}

// The direction flag is shared by every list. Calls to SortListByColumn alternate it, starting
// ascending. The first sort of the other list comes out ascending because it follows the
// descending second sort of the first list.
TEST(ListSort, ColumnClicksAlternateTheSharedDirection) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    HWND parent = uitest::MakeRecordingParent();
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200, parent,
                                nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200, parent,
                                 nullptr, nullptr, nullptr);
    for (HWND view : {list, other}) {
        LVCOLUMNW column{LVCF_WIDTH, 0, 100};
        ListView_InsertColumn(view, 0, &column);
        ListView_InsertColumn(view, 1, &column);
    }
    const wchar_t *rows[][2] = {{L"beta", L"1.5 KB"}, {L"Alpha", L"980 bytes"}, {L"gamma", L"2.0 MB"}};
    for (int i = 0; i < 3; ++i) {
        for (HWND view : {list, other}) {
            // The braces fill mask, row index and column 0 in that order.
            LVITEMW item{LVIF_TEXT, i, 0};
            item.pszText = const_cast<wchar_t *>(rows[i][0]);
            ListView_InsertItem(view, &item);
            ListView_SetItemText(view, i, 1, const_cast<wchar_t *>(rows[i][1]));
        }
    }
    using Texts = std::vector<std::wstring>;
    SortListByColumn(list, 1);
    EXPECT_EQ(Column(list, 1), (Texts{L"980 bytes", L"1.5 KB", L"2.0 MB"})) << "first click ascending";
    EXPECT_EQ(Column(list, 0), (Texts{L"Alpha", L"beta", L"gamma"})) << "rows move whole";
    SortListByColumn(list, 1);
    EXPECT_EQ(Column(list, 1), (Texts{L"2.0 MB", L"1.5 KB", L"980 bytes"})) << "second click descending";
    SortListAscending(list, 0);
    EXPECT_EQ(Column(list, 0), (Texts{L"Alpha", L"beta", L"gamma"}));
    SortListByColumn(other, 0);
    EXPECT_EQ(Column(other, 0), (Texts{L"Alpha", L"beta", L"gamma"})) << "one flag for all lists: ascending again";
    SortListByColumn(other, 0);
    EXPECT_EQ(Column(other, 0), (Texts{L"gamma", L"beta", L"Alpha"}));
    DestroyWindow(parent);
}

TEST(ListSort, LongerListsSortWholeAndKeepEachRowsParameter) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    HWND parent = uitest::MakeRecordingParent();
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200, parent,
                                nullptr, nullptr, nullptr);
    LVCOLUMNW column{LVCF_WIDTH, 0, 100};
    ListView_InsertColumn(list, 0, &column);
    // A shuffled list of names; each row carries a parameter of its own that must stay with it.
    std::vector<std::wstring> names = {L"*.zzz", L"*.aaa", L"*.mmm"};
    for (int i = 0; i < 60; ++i)
        names.push_back(L"row " + std::to_wstring((i * 37) % 61 + 100));
    for (size_t i = 0; i < names.size(); ++i) {
        LVITEMW item{LVIF_TEXT | LVIF_PARAM, static_cast<int>(i), 0};
        item.pszText = const_cast<wchar_t *>(names[i].c_str());
        // Each row's parameter is 1000 plus its insertion index, so it maps back to the original
        // name.
        item.lParam = static_cast<LPARAM>(1000 + i);
        ListView_InsertItem(list, &item);
    }
    SortListAscending(list, 0);
    std::vector<std::wstring> sorted = names;
    // The expected order uses the same comparison, so the list sort must agree with
    // CompareSortTexts over all 63 rows.
    std::sort(sorted.begin(), sorted.end(),
              [](const std::wstring &a, const std::wstring &b) { return CompareSortTexts(a, b) < 0; });
    EXPECT_EQ(Column(list, 0), sorted);
    for (int i = 0; i < ListView_GetItemCount(list); ++i) {
        LVITEMW item{LVIF_PARAM};
        item.iItem = i;
        ListView_GetItem(list, &item);
        // A parameter below 1000 would wrap to a huge size_t and fail the next assert instead of
        // indexing past the names.
        const size_t original = static_cast<size_t>(item.lParam - 1000);
        ASSERT_LT(original, names.size());
        EXPECT_EQ(Column(list, 0)[i], names[original]) << "row " << i << " keeps its parameter";
    }
    DestroyWindow(parent);
}

} // namespace
