// The side banner of pop-up menus: a vertical gradient strip with a turned title at the left edge, drawn
// by making every item of the pop-up owner-drawn.
#pragma once
#include <windows.h>
#include <cstdint>

namespace nv {

inline constexpr std::uint64_t kMenuRecordSignature[2] = {0x4E56424E52454331ull, 0x53494445424E4E52ull};
inline constexpr int kMenuItemTextChars = 64;
inline constexpr COLORREF kBannerTopColour = RGB(100, 185, 255);
inline constexpr COLORREF kBannerBottomColour = RGB(0, 69, 125);
inline constexpr COLORREF kBannerTitleColour = RGB(240, 240, 240);

// One per item of a menu with a side banner, all of a menu in one zero-filled block; the item's data
// points at it.
struct MenuItemRecord {
    std::uint64_t signature[2];
    HBITMAP banner;
    UINT type;  // the item's MFT_ type before it became owner-drawn
    int offset; // where the item's slice starts inside the banner
    int bannerWidth;
    int height;
    int width;
    wchar_t text[kMenuItemTextChars + 1];
};

// Turns every item of the pop-up into an owner-drawn item with its record and builds the banner. Records
// and banners of menus that no longer exist are released on the way.
void AddMenuSideBanner(HMENU popup, const wchar_t *title);
// Releases the records and the banner now (before DestroyMenu); the items are left as they are.
void ReleaseMenuSideBanner(HMENU popup);

// The record behind an owner-drawn menu item's data, or nullptr for any other item. Only records made by
// AddMenuSideBanner are recognised; foreign item data is never read.
const MenuItemRecord *FindMenuItemRecord(ULONG_PTR itemData);

// WM_MEASUREITEM and WM_DRAWITEM of the main window: false for anything that is not a banner item, which
// the window then passes on.
bool MeasureMenuBannerItem(MEASUREITEMSTRUCT *measure);
bool DrawMenuBannerItem(const DRAWITEMSTRUCT *draw);

} // namespace nv
