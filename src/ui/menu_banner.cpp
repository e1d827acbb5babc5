// Pop-up menus with a side banner: building the records and the banner picture, measuring and drawing.
#define OEMRESOURCE // for the system's check-mark bitmap
#include "ui/menu_banner.h"
#include "platform/handles.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace nv {

namespace {

// One menu's share of the banner work: the pop-up it was built for, the zero-filled array of count
// records whose addresses the items carry as item data, and the banner bitmap every record points
// at. Erasing a block frees the records and deletes the bitmap through its own members.
struct BannerBlock {
    HMENU menu = nullptr;
    std::unique_ptr<MenuItemRecord[]> records;
    int count = 0;
    UniqueGdi banner;
};

// Every block made and not yet released; only pointers into these are taken for records.
std::vector<BannerBlock> g_blocks;

// Point size of the banner title; AddBanner turns it into pixels at the screen's vertical
// resolution, and the strip is that height plus 4 pixels wide.
constexpr int kBannerTitlePoints = 16;

using GradientFillProc = BOOL(WINAPI *)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

// Returns GradientFill from msimg32.dll, or nullptr when the library or function cannot be found;
// MakeBanner then fills with one colour.
GradientFillProc LookUpGradientFill() {
    // From the system folder only: the program runs elevated and must not load a planted copy.
    static const HMODULE module = LoadLibraryExW(L"msimg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // The module is looked up once and kept for the program's life, so a failed load makes every
    // later call return nullptr as well.
    if (!module) return nullptr;
    // Through the generic function type, as GetProcAddress cannot know the real one.
    return reinterpret_cast<GradientFillProc>(reinterpret_cast<void (*)()>(GetProcAddress(module, "GradientFill")));
}

void ReleaseBlocks(HMENU menu) {
    // A menu that is gone has left its records behind; so has a menu whose items get new records.
    std::erase_if(g_blocks, [menu](const BannerBlock &block) { return block.menu == menu || !IsMenu(block.menu); });
}

// Owns a memory DC compatible with another DC. The object replaced by the first Select is swapped
// back in before the DC is deleted, so a bitmap selected here is free for its owner to delete
// afterwards.
class MemoryDc {
public:
    explicit MemoryDc(HDC like) : dc_(CreateCompatibleDC(like)) {}
    ~MemoryDc() {
        if (old_) SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc &) = delete;
    MemoryDc &operator=(const MemoryDc &) = delete;
    HDC get() const { return dc_; }
    void Select(HGDIOBJ object) {
        HGDIOBJ previous = SelectObject(dc_, object);
        // Only the object replaced by the first Select is kept, which is the DC's original one;
        // later selects do not overwrite it.
        if (!old_) old_ = previous;
    }

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

// Width in pixels of one line in the DC's current font: DT_CALCRECT only measures, growing the
// empty rectangle to the right, so right is the width. A cch of -1 measures up to the terminator.
int TextWidth(HDC dc, const wchar_t *text, int cch) {
    RECT rect{0, 0, 0, 0};
    DrawTextW(dc, text, cch, &rect, DT_CALCRECT | DT_SINGLELINE);
    return rect.right;
}

// GradientFill takes 16-bit channels, so each 8-bit value moves into the high byte: 255 becomes
// 65280 and 0 stays 0.
TRIVERTEX Vertex(int x, int y, COLORREF colour) {
    TRIVERTEX v{};
    v.x = x;
    v.y = y;
    v.Red = static_cast<COLOR16>(GetRValue(colour) << 8);
    v.Green = static_cast<COLOR16>(GetGValue(colour) << 8);
    v.Blue = static_cast<COLOR16>(GetBValue(colour) << 8);
    return v;
}

// Paints the banner, width by height pixels, fading from the top colour to the bottom colour, with
// the title in the given font. Returns the bitmap for the caller to own, or nullptr when it cannot
// be made; the MemoryDc deselects it on return.
HBITMAP MakeBanner(HDC screen, int width, int height, const LOGFONTW &font, const wchar_t *title) {
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    if (!bitmap) return nullptr;
    MemoryDc dc(screen);
    dc.Select(bitmap);
    RECT all{0, 0, width, height};
    if (const GradientFillProc gradientFill = LookUpGradientFill()) {
        TRIVERTEX corners[2] = {Vertex(0, 0, kBannerTopColour), Vertex(width, height, kBannerBottomColour)};
        // Vertex 0 is the top-left and vertex 1 the bottom-right corner; GRADIENT_FILL_RECT_V
        // blends from the first colour at the top to the second at the bottom.
        GRADIENT_RECT rect{0, 1};
        gradientFill(dc.get(), corners, 2, &rect, 1, GRADIENT_FILL_RECT_V);
    } else {
        UniqueGdi plain(CreateSolidBrush(kBannerBottomColour));
        FillRect(dc.get(), &all, static_cast<HBRUSH>(plain.get()));
    }
    UniqueGdi titleFont(CreateFontIndirectW(&font));
    const HGDIOBJ oldFont = SelectObject(dc.get(), titleFont.get());
    SetTextColor(dc.get(), kBannerTitleColour);
    SetBkMode(dc.get(), TRANSPARENT);
    // The turned title starts 4 pixels above the bottom edge and climbs towards the top; any part
    // running past the strip's top is not drawn.
    if (title) TextOutW(dc.get(), -1, height - 4, title, static_cast<int>(wcslen(title)));
    SelectObject(dc.get(), oldFont);
    return bitmap;
}

// Copies the system's monochrome check bitmap into area, centred. A 13-pixel mark in an area 19
// wide starts 3 pixels in. Nothing is drawn when the bitmap cannot be loaded.
void DrawCheckMark(HDC dc, const RECT &area, COLORREF ink, COLORREF paper) {
    UniqueGdi check(LoadBitmapW(nullptr, MAKEINTRESOURCEW(OBM_CHECK)));
    BITMAP bm{};
    if (!check || !GetObjectW(check.get(), sizeof(bm), &bm)) return;
    MemoryDc source(dc);
    source.Select(check.get());
    // A monochrome source takes the text colour for its black and the background colour for its white.
    SetTextColor(dc, ink);
    SetBkColor(dc, paper);
    BitBlt(dc, area.left + (area.right - area.left - bm.bmWidth) / 2,
           area.top + (area.bottom - area.top - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, source.get(), 0, 0, SRCCOPY);
}

// Builds a new block: it reads each item's type and text into its record, measures the widest
// texts, and paints one banner as tall as all rows together. It then makes each item owner-drawn,
// with its record's address as item data. A menu without items gets nothing. All allocation that
// can throw happens before any item is changed.
void AddBanner(HMENU popup, const wchar_t *title) {
    ReleaseBlocks(popup);
    const int count = GetMenuItemCount(popup);
    if (count <= 0) return;
    g_blocks.reserve(g_blocks.size() + 1); // so that the block is kept once items point at it
    BannerBlock block;
    block.menu = popup;
    block.count = count;
    block.records.reset(new MenuItemRecord[count]()); // zero-filled

    const HDC screen = GetDC(nullptr);
    const HGDIOBJ oldFont = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    // Two pixels taller than a standard menu row; separators get half of this.
    const int rowHeight = GetSystemMetrics(SM_CYMENU) + 2;
    const int checkWidth = GetSystemMetrics(SM_CXMENUCHECK);
    int widestWhole = 0, widestLeft = 0, widestRight = 0, total = 0;
    for (int i = 0; i < count; ++i) {
        MenuItemRecord &record = block.records[i];
        std::memcpy(record.signature, kMenuRecordSignature, sizeof(record.signature));
        MENUITEMINFOW info{sizeof(info)};
        info.fMask = MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = record.text;
        // Room for kMenuItemTextChars characters and the terminator, which is the size of
        // record.text; a longer item text is cut to fit.
        info.cch = kMenuItemTextChars + 1;
        GetMenuItemInfoW(popup, i, TRUE, &info);
        record.type = info.fType;
        record.height = (record.type & MFT_SEPARATOR) ? rowHeight / 2 : rowHeight;
        // The offset is the sum of the heights above the item. Rows of 20, then a separator of 10
        // and a row, give offsets 0, 20 and 30 and a banner 50 high.
        record.offset = total;
        total += record.height;
        if (record.type & MFT_SEPARATOR) continue;
        // Text after a tab is a right-aligned shortcut. Labels and shortcuts are measured
        // separately, so the widest label and the widest shortcut fit side by side.
        if (const wchar_t *tab = wcschr(record.text, L'\t')) {
            widestLeft = std::max(widestLeft, TextWidth(screen, record.text, static_cast<int>(tab - record.text)));
            widestRight = std::max(widestRight, TextWidth(screen, tab + 1, -1));
        } else {
            widestWhole = std::max(widestWhole, TextWidth(screen, record.text, -1));
        }
    }
    SelectObject(screen, oldFont);

    LOGFONTW font{};
    // A negative height asks for the character height in pixels. 16 points at 96 dots per inch
    // gives MulDiv(16, 96, 72) = 21, so the strip is 25 pixels wide.
    font.lfHeight = -MulDiv(kBannerTitlePoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
    font.lfWeight = FW_BOLD;
    font.lfEscapement = font.lfOrientation = 900; // reads upwards
    font.lfQuality = CLEARTYPE_QUALITY;
    wcscpy(font.lfFaceName, L"Tahoma");
    const int bannerWidth = std::abs(font.lfHeight) + 4;
    // The widest label plus the widest shortcut, or the widest plain text, plus one check width on
    // each side, the banner and 9 spare pixels. Texts of 120 + 40, 13-pixel checks and a 25-pixel
    // banner give 220. Every item gets this width.
    const int itemWidth = std::max(widestLeft + widestRight, widestWhole) + 2 * checkWidth + bannerWidth + 9;
    block.banner.reset(MakeBanner(screen, bannerWidth, total, font, title));
    ReleaseDC(nullptr, screen);

    for (int i = 0; i < count; ++i) {
        MenuItemRecord &record = block.records[i];
        // Every record shares the block's one bitmap. It is null when MakeBanner failed, and
        // DrawItem then paints the strip black.
        record.banner = static_cast<HBITMAP>(block.banner.get());
        record.bannerWidth = bannerWidth;
        record.width = itemWidth;
        MENUITEMINFOW info{sizeof(info)};
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        info.fType = record.type | MFT_OWNERDRAW;
        // The item data is the record's address; FindMenuItemRecord checks it against the blocks
        // before anything is read through it.
        info.dwItemData = reinterpret_cast<ULONG_PTR>(&record);
        SetMenuItemInfoW(popup, i, TRUE, &info);
    }
    g_blocks.push_back(std::move(block));
}

// Paints one item: its slice of the banner at the left, then either the separator line or the
// label, shortcut and check mark in the rest. The DC's font and background mode are restored at
// the end.
void DrawItem(const DRAWITEMSTRUCT *draw, const MenuItemRecord *record) {
    const HDC dc = draw->hDC;
    const RECT &item = draw->rcItem;
    const int height = item.bottom - item.top;
    if (record->offset < 0 || !record->banner) {
        PatBlt(dc, item.left, item.top, record->bannerWidth, height, BLACKNESS);
    } else {
        MemoryDc banner(dc);
        banner.Select(record->banner);
        // Each item copies the banner rows starting at its own offset, so the stacked items
        // together show the whole strip.
        BitBlt(dc, item.left, item.top, record->bannerWidth, height, banner.get(), 0, record->offset, SRCCOPY);
    }
    RECT rest{item.left + record->bannerWidth, item.top, item.right, item.bottom};
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    const bool disabled = (draw->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    if (record->type & MFT_SEPARATOR) {
        FillRect(dc, &rest, GetSysColorBrush(COLOR_MENU));
        // A two-pixel band centred in the row; its etched top edge forms the line.
        RECT line{rest.left, item.top + height / 2 - 1, rest.right, item.top + height / 2 + 1};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    // The selected fill is system colour 2, the active caption colour.
    const int fillIndex = selected ? COLOR_ACTIVECAPTION : COLOR_MENU;
    FillRect(dc, &rest, GetSysColorBrush(fillIndex));

    const int checkWidth = GetSystemMetrics(SM_CXMENUCHECK);
    const std::wstring text = record->text;
    const size_t tab = text.find(L'\t');
    const std::wstring left = text.substr(0, tab);
    const std::wstring right = tab == std::wstring::npos ? std::wstring() : text.substr(tab + 1);
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // DT_HIDEPREFIX hides the ampersand underlines when the system asks for no keyboard cues.
    const UINT format = DT_SINGLELINE | DT_VCENTER | ((draw->itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0);
    const auto write = [&](COLORREF colour, int shift) {
        SetTextColor(dc, colour);
        // The text starts 3 pixels past the check column and ends one check width before the right
        // edge; shift moves the whole rectangle diagonally for the embossed copy.
        RECT area{rest.left + checkWidth + 3 + shift, item.top + shift, item.right - checkWidth + shift,
                  item.bottom + shift};
        DrawTextW(dc, left.c_str(), -1, &area, format | DT_LEFT);
        if (!right.empty()) DrawTextW(dc, right.c_str(), -1, &area, format | DT_RIGHT);
    };
    COLORREF ink = GetSysColor(COLOR_MENUTEXT);
    if (selected) {
        // A disabled item under the selection is written in the menu colour over the
        // caption-coloured fill.
        ink = GetSysColor(disabled ? COLOR_MENU : COLOR_HIGHLIGHTTEXT);
        write(ink, 0);
    } else if (disabled) {
        // Disabled text is embossed: first a highlight copy one pixel down and right, then the
        // shadow colour on top.
        write(GetSysColor(COLOR_3DHILIGHT), 1);
        ink = GetSysColor(COLOR_3DSHADOW);
        write(ink, 0);
    } else {
        write(ink, 0);
    }
    if (draw->itemState & ODS_CHECKED) {
        // The mark takes the text colour just chosen and the row's fill colour, so it matches the
        // label's state.
        RECT checkArea{rest.left, item.top, rest.left + checkWidth + 3, item.bottom};
        DrawCheckMark(dc, checkArea, ink, GetSysColor(fillIndex));
    }
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

} // namespace

// Allocation failure inside AddBanner stops here, so the caller never sees an exception.
void AddMenuSideBanner(HMENU popup, const wchar_t *title) {
    try {
        AddBanner(popup, title);
    } catch (const std::bad_alloc &) {
        // Out of memory: the menu keeps its plain items.
    }
}

void ReleaseMenuSideBanner(HMENU popup) {
    std::erase_if(g_blocks, [popup](const BannerBlock &block) { return block.menu == popup; });
}

// Accepts itemData only when it points exactly at the start of a record inside some block's array
// and that record carries the signature. An address 2 * sizeof(MenuItemRecord) past an array's
// start is record 2; one byte off is rejected before any memory is read.
const MenuItemRecord *FindMenuItemRecord(ULONG_PTR itemData) {
    for (const BannerBlock &block : g_blocks) {
        const auto first = reinterpret_cast<ULONG_PTR>(block.records.get());
        const ULONG_PTR end = first + block.count * sizeof(MenuItemRecord);
        if (itemData < first || itemData >= end || (itemData - first) % sizeof(MenuItemRecord)) continue;
        const auto *record = reinterpret_cast<const MenuItemRecord *>(itemData);
        if (std::memcmp(record->signature, kMenuRecordSignature, sizeof(kMenuRecordSignature)) == 0) return record;
    }
    return nullptr;
}

bool MeasureMenuBannerItem(MEASUREITEMSTRUCT *measure) {
    if (!measure || measure->CtlType != ODT_MENU) return false;
    const MenuItemRecord *record = FindMenuItemRecord(measure->itemData);
    if (!record) return false;
    measure->itemWidth = record->width;
    measure->itemHeight = record->height;
    return true;
}

// Returns true for every banner item, even when drawing ran out of memory, so the window does not
// pass the item on.
bool DrawMenuBannerItem(const DRAWITEMSTRUCT *draw) {
    if (!draw || draw->CtlType != ODT_MENU) return false;
    const MenuItemRecord *record = FindMenuItemRecord(draw->itemData);
    if (!record) return false;
    try {
        DrawItem(draw, record);
    } catch (const std::bad_alloc &) {
        // Out of memory for the item's texts: the item stays as the system left it.
    }
    return true;
}

} // namespace nv
