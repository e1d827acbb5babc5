// The home page's buttons: the status meter, update and help buttons and the column of shortcuts to
// Windows' own tools, whose captions, icons and commands depend on the Windows family.
#include "shell/shell_state.h"
#include "shell/pages.h"
#include "app/page_controls.h"
#include "app/paths.h"
#include "app/settings.h"
#include "platform/files.h"
#include "ui/button_ex.h"

namespace nv {

namespace {

// One shortcut slot: the command its button sends, the MAINPAGE keys of its caption and tooltip,
// and its 16-pixel icon.
struct Shortcut {
    int command, captionKey, icon, tooltipKey;
};

// Slot by slot for Windows 7, Windows XP and every other family.
constexpr Shortcut kWindows7[7] = {{30054, 16, 20009, 17},  {30055, 167, 20304, 168}, {30056, 169, 30056, 170},
                                   {30057, 26, 20014, 27},  {30058, 20, 20011, 21},   {30059, 171, 20013, 172},
                                   {30060, 173, 30060, 174}};
constexpr Shortcut kWindowsXp[7] = {{30017, 16, 20009, 17},  {30018, 18, 20010, 19},   {30019, 20, 20011, 21},
                                    {30020, 22, 20012, 23},  {30025, 141, 20082, 142}, {30022, 26, 20014, 27},
                                    {30026, 143, 20246, 144}};
constexpr Shortcut kOther[7] = {{30053, 167, 20304, 168}, {30018, 18, 20010, 19}, {30019, 20, 20011, 21},
                                {30020, 22, 20012, 23},   {30021, 24, 20013, 25}, {30022, 26, 20014, 27},
                                {30023, 28, 20015, 29}};

// Small icon -> medium and large forms.
struct IconForms {
    int small, medium, large;
};
// LoadShortcutIcons searches this table by the small icon. An icon with no row keeps its small
// form at 16 pixels, even when a larger set is requested.
constexpr IconForms kIconForms[] = {{20009, 20260, 20269}, {20010, 20261, 20270}, {20011, 20262, 20271},
                                    {20012, 20263, 20272}, {20013, 20264, 20273}, {20014, 20265, 20274},
                                    {20015, 20266, 20275}, {20304, 20305, 20306}, {30056, 30061, 30063},
                                    {30060, 30062, 30064}, {20082, 20267, 20276}, {20246, 20268, 20277}};

// None exists only as the starting state, so the first request for any real set always loads
// icons.
enum class IconSet { None, Small, Medium, Large };
IconSet g_shortcutIcons = IconSet::None;
// CreateHomeButtons fills these in slot order; they stay null until then.
HWND g_shortcuts[7] = {};

// versionClass 2 picks kWindows7, 0 picks kWindowsXp, and every other value picks kOther.
const Shortcut *Slots() {
    switch (Host().versionClass) {
    case 2: return kWindows7;
    case 0: return kWindowsXp;
    default: return kOther;
    }
}

// Host().buttonLook is added to every button's style. An icon id of 0 leaves the button without a
// picture.
HWND MakeButton(int id, DWORD style, int icon, int iconSize, const std::wstring &caption, const std::wstring &tip,
                const RECT &at) {
    HWND button = CreateButtonEx(caption.c_str(), style | Host().buttonLook, at.left, at.top, at.right - at.left,
                                 at.bottom - at.top, Host().mainWindow, id);
    if (icon) SetButtonIcon(button, icon, iconSize);
    SetButtonTooltip(button, tip.c_str());
    return button;
}

void LoadShortcutIcons(IconSet set) {
    // No work is done when the set is unchanged, so a relayout that keeps J in the same band
    // reloads nothing.
    if (set == g_shortcutIcons) return;
    g_shortcutIcons = set;
    const Shortcut *slots = Slots();
    for (int k = 0; k < 7; ++k) {
        int icon = slots[k].icon, size = 16;
        for (const IconForms &forms : kIconForms) {
            if (forms.small != slots[k].icon) continue;
            // Example: asking for Medium in the slot with icon 20010 finds that row and loads
            // 20261 at 32 pixels.
            if (set == IconSet::Medium) icon = forms.medium, size = 32;
            if (set == IconSet::Large) icon = forms.large, size = 48;
        }
        SetButtonIcon(g_shortcuts[k], icon, size);
    }
}

} // namespace

// Slots outside 0 to 6 give null instead of reading past the array.
HWND HomeShortcut(int slot) {
    return slot >= 0 && slot < 7 ? g_shortcuts[slot] : nullptr;
}

// Every other button is made visible through make. The blinking update button goes through
// MakeButton without WS_VISIBLE, so it starts hidden at the update button's spot. The shortcuts
// are made without an icon; their icons come from LayoutHomeShortcuts once the home page is laid
// out.
void CreateHomeButtons() {
    // Whether this file exists in the program folder decides the questions button's icon and
    // tooltip, and whether the companion button or the help button is made.
    const bool companion = PathExists(Paths().ProgramFolder + L"\\hintbook.exe");
    const auto make = [](int id, DWORD style, int icon, int iconSize, const std::wstring &caption,
                         const std::wstring &tip) {
        return MakeButton(id, style | WS_VISIBLE, icon, iconSize, caption, tip, HomeControlRect(id));
    };
    make(20290, BxIcon | BxPictureOnly | BxHover, 20290, 48, L"", LanguageText(L"MAINPAGE", 177));
    make(10670, BxIcon | BxPictureOnly | BxHover, 20302, 32, L"", LanguageText(L"MAINPAGE", 157));
    // The blinking form of the update button shows only while an update waits.
    MakeButton(10701, BxIcon | BxPictureOnly | BxHover, 20307, 32, L"", LanguageText(L"MAINPAGE", 157),
               HomeControlRect(10701));
    make(10671, BxIcon | BxPictureOnly | BxHover, companion ? 20303 : 20301, 32, L"",
         LanguageText(L"MAINPAGE", companion ? 31 : 158));
    // Both buttons sit on one spot, so exactly one of them is created.
    if (companion)
        make(10647, BxIcon | BxPictureTop, 20287, 48, LanguageText(L"MAINPAGE", 146), LanguageText(L"MAINPAGE", 147));
    else
        make(30016, BxIcon | BxPictureOnly, 20007, 48, L"", LanguageText(L"MAINPAGE", 31));
    const Shortcut *slots = Slots();
    for (int k = 0; k < 7; ++k)
        g_shortcuts[k] =
            MakeButton(slots[k].command, BxIcon | BxPictureLeft | WS_VISIBLE, 0, 16,
                       LanguageText(L"MAINPAGE", slots[k].captionKey), LanguageText(L"MAINPAGE", slots[k].tooltipKey),
                       HomeShortcutRect(k, Host().extraWidth, Host().extraHeight));
}

// The extra height is shared among the seven slots as J each. Slots are J+40 tall with a gap of 8.
// Example: H=0 puts the last slot at 119+6*48=407 to 447, which is the bottom of the system list.
// H=70 gives J=10, so slot 2 sits at y 235 and is 50 tall.
RECT HomeShortcutRect(int slot, int W, int H) {
    const int J = H / 7;
    const int x = 836 + W, y = 119 + slot * (J + 48);
    return RECT{x, y, x + 100, y + J + 40};
}

void LayoutHomeShortcuts(int W, int H) {
    const int J = H / 7;
    for (int k = 0; k < 7; ++k) {
        const RECT at = HomeShortcutRect(k, W, H);
        PlaceControl(g_shortcuts[k], at.left, at.top, at.right - at.left, at.bottom - at.top);
    }
    // The buttons are moved on every layout, but their look and icons change only while the home
    // page is shown.
    if (Host().currentPage != HomePage) return;
    // The shortcut look follows the room each button has.
    const DWORD layout = J > 20 ? BxPictureTop : BxPictureLeft;
    for (HWND button : g_shortcuts)
        SetButtonStyle(button, BxIcon | layout | static_cast<DWORD>(Host().buttonLook) |
                                   (GetButtonExState(button).style & (BxGroup | BxHover)));
    // A negative J (H of -7 or less) keeps the current icons.
    if (J < 0) return;
    // Example: H=210 gives J=30, which means the picture sits on top and the 32-pixel icons are
    // used.
    LoadShortcutIcons(J < 26 ? IconSet::Small : (J < 40 ? IconSet::Medium : IconSet::Large));
}

} // namespace nv
