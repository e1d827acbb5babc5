/*
 * Builds the main window's menu bar from seven popups whose texts come from the language file, and
 * gives each item a picture. Option items are checked from their settings. BuildMainMenu keeps the
 * bar in g_menu, which is what MainMenu returns afterwards. During menu tracking, ShowMenuHelp
 * writes the help text of the hovered item into status part 2. Once the menu closes,
 * ShowPageHelpText puts back the text of the shown page.
 */
#include "shell/menu.h"
#include "shell/shell_state.h"
#include "shell/main_window.h"
#include "shell/pages.h"
#include "app/settings.h"
#include "platform/handles.h"
#include "ui/menu_banner.h"
#include <map>
#include <string>

namespace nv {

namespace {

HMENU g_menu = nullptr;

// Bitmaps of the check-mark option items: without and with the mark.
constexpr int kOptionBitmapOff = 20024;
constexpr int kOptionBitmapOn = 20023;

// The menu pictures, loaded once each: several items show the same one (every option item shows the same
// two), and menu items only borrow the bitmaps they show.
HBITMAP MenuBitmap(int id) {
    static std::map<int, HBITMAP> loaded;
    // Whatever LoadPicture returns is cached, null included, so an id without a picture is looked
    // up only once.
    if (auto found = loaded.find(id); found != loaded.end()) return found->second;
    HBITMAP bitmap = LoadPicture(id);
    loaded.emplace(id, bitmap);
    return bitmap;
}

// Appends items to one popup, with texts taken from the MAINMENU section.
struct Builder {
    HMENU popup;
    void Item(UINT id, int textKey, int bitmap = 0) { Item(id, LanguageText(L"MAINMENU", textKey).c_str(), bitmap); }
    void Item(UINT id, const wchar_t *text, int bitmap = 0) {
        AppendMenuW(popup, MF_STRING, id, text);
        // With no picture given, the command id is used as the picture id; for example, item 30008
        // looks for picture 30008. Items without a picture get no bitmap.
        HBITMAP image = MenuBitmap(bitmap ? bitmap : static_cast<int>(id));
        if (image) SetMenuItemBitmaps(popup, id, MF_BYCOMMAND, image, nullptr);
    }
    void Option(UINT id, int textKey, const wchar_t *key) {
        AppendMenuW(popup, MF_STRING, id, LanguageText(L"MAINMENU", textKey).c_str());
        // The off picture is shown when the item is unchecked and the on picture when it is
        // checked, so CheckMenuItem chooses between them.
        SetMenuItemBitmaps(popup, id, MF_BYCOMMAND, MenuBitmap(kOptionBitmapOff), MenuBitmap(kOptionBitmapOn));
        CheckMenuItem(popup, id, MF_BYCOMMAND | (ReadSettingInt(L"OPTIONS", key, 0) ? MF_CHECKED : MF_UNCHECKED));
    }
    void Separator() { AppendMenuW(popup, MF_SEPARATOR, 0, nullptr); }
};

} // namespace

// Pairs of command id and OPTIONS key for eight option items; 30039 (Protect) is not among them.
const OptionItem kOptionItems[8] = {{30031, L"OnTop"},      {30032, L"Magnet"},     {30033, L"SaveSize"},
                                    {30034, L"Position"},   {30035, L"NoSaver"},    {30037, L"ClearFont"},
                                    {30038, L"SystemTray"}, {30052, L"ShowSysStat"}};

// Null until BuildMainMenu has run.
HMENU MainMenu() {
    return g_menu;
}

HMENU BuildMainMenu(HWND window, int versionClass) {
    HMENU bar = CreateMenu();
    HMENU popups[7];
    for (HMENU &popup : popups)
        popup = CreatePopupMenu();

    Builder file{popups[0]};
    file.Item(30000, 7);
    file.Item(30001, 8);
    file.Separator();
    file.Item(30040, 9);

    Builder system{popups[1]};
    system.Item(30002, L"&Win.ini", 30002);
    system.Item(30003, L"&System.ini", 30002);
    system.Separator();
    system.Item(30004, L"&Autoexec.bat", 30004);
    system.Item(30005, L"&Config.sys", 30004);
    system.Separator();
    system.Item(30006, L"A&utoexec.nt", 30006);
    system.Item(30007, L"C&onfig.nt", 30006);

    Builder pages{popups[2]};
    pages.Item(30008, 10);
    pages.Separator();
    pages.Item(30009, 11);
    pages.Item(30010, 12);
    pages.Item(30011, 13);
    pages.Item(30012, 14);
    pages.Item(30028, 54, 30065);
    pages.Item(30013, 15);
    pages.Item(30014, 16);
    pages.Item(30015, 17);

    Builder tools{popups[3]};
    // Example: with versionClass 2, the tools menu gains 30053 and 30021 and loses 30018, 30020
    // and 30023.
    if (versionClass != 0) {
        tools.Item(30053, 52);
        tools.Separator();
    }
    tools.Item(30017, 18);
    if (versionClass != 2) tools.Item(30018, 19);
    tools.Item(30022, 20);
    tools.Separator();
    tools.Item(30019, 21);
    if (versionClass != 2) tools.Item(30020, 22);
    if (versionClass != 0) tools.Item(30021, 23);
    tools.Separator();
    tools.Item(30024, 24);
    tools.Item(30025, 25);
    tools.Item(30026, 26);
    if (versionClass == 1) {
        tools.Separator();
        tools.Item(30023, 27);
    }

    Builder options{popups[4]};
    options.Item(30029, 28);
    options.Separator();
    options.Option(30031, 30, L"OnTop");
    options.Option(30032, 31, L"Magnet");
    options.Option(30033, 32, L"SaveSize");
    options.Option(30034, 33, L"Position");
    options.Option(30035, 34, L"NoSaver");
    options.Separator();
    options.Item(30036, 35);
    options.Option(30037, 36, L"ClearFont");
    options.Option(30038, 37, L"SystemTray");
    options.Separator();
    options.Option(30052, 51, L"ShowSysStat");
    options.Option(30039, 38, L"Protect");

    Builder actions{popups[5]};
    actions.Item(30041, 39);
    actions.Separator();
    actions.Item(30042, 40);
    actions.Item(30043, 41);
    actions.Item(30027, 55);
    actions.Separator();
    actions.Item(30044, 42);

    Builder help{popups[6]};
    help.Item(30016, 43);
    help.Separator();
    help.Item(30045, 44);
    help.Item(30047, 46);
    help.Separator();
    help.Item(30048, 47);
    help.Item(30049, 48);
    help.Separator();
    help.Item(30050, 49);

    for (int i = 0; i < 7; ++i) {
        // The titles come from MAINMENU keys 0 to 6. Help, the last popup, is pushed to the right
        // end of the bar.
        const UINT flags = MF_POPUP | MF_STRING | (i == 6 ? MF_RIGHTJUSTIFY : 0);
        AppendMenuW(bar, flags, reinterpret_cast<UINT_PTR>(popups[i]), LanguageText(L"MAINMENU", i).c_str());
    }
    // Windows XP menus carry a side banner with the menu's title.
    if (versionClass == 0)
        for (int i = 0; i < 7; ++i)
            AddMenuSideBanner(popups[i], LanguageText(L"MAINPAGE", 150 + i).c_str());
    g_menu = bar;
    SetMenu(window, bar);
    return bar;
}

void ShowPageHelpText() {
    const int page = Host().currentPage;
    // Page 0 uses MENUTEXT 8, and pages 1 to 7 use 8 plus the page, so page 3 shows key 11. Any
    // later page shows MAINPAGE 196.
    if (page == 0)
        SetStatusText(2, ReadLanguageText(L"MENUTEXT", 8));
    else if (page <= 7)
        SetStatusText(2, ReadLanguageText(L"MENUTEXT", 8 + page));
    else
        SetStatusText(2, ReadLanguageText(L"MAINPAGE", 196));
}

void ShowMenuHelp(UINT itemId, UINT flags, HMENU menu) {
    // WM_MENUSELECT reports that the menu has closed with flags 0xFFFF and a null menu.
    const bool closed = flags == 0xFFFF && menu == nullptr;
    // Popups, separators and items with id 0 show the page's help text instead. Every other item
    // uses its id minus 30000 as its MENUTEXT key, so 30029 reads key 29.
    if (closed || (flags & (MF_POPUP | MF_SEPARATOR)) || itemId == 0) {
        ShowPageHelpText();
        return;
    }
    // Context-menu items have ids below 30000: their key is negative and their text empty.
    SetStatusText(2, ReadLanguageText(L"MENUTEXT", static_cast<int>(itemId) - 30000));
}

} // namespace nv
