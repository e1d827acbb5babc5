/*
 * Builds, lays out and keeps up to date the extra controls of the tweak views: icons, pictures,
 * texts and buttons that sit next to the switches from the catalogue. Every switch's control id
 * comes from SwitchId(view, row). A radio pair's first button sits kFirstRadioOffset above that
 * id, and SetSwitch keeps the two buttons of a pair opposite. CreateViewExtras makes the controls
 * and LayoutViewExtras places them; ViewTicksShown and ViewCommand then refresh state texts and
 * pictures from the ticks. Views this file has no case for go to the family-view functions.
 */
#include "tweaks/tweak_views.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "platform/launch.h"
#include "platform/processes.h"
#include "platform/strings.h"
#include "res/resource.h"
#include "tweaks/family_views.h"
#include <shlobj.h>
#include <shellapi.h>

namespace nv {

namespace {

// Language section used for every text and question on these views.
constexpr wchar_t kSection[] = L"TWEAK";

// GetWindowsDirectoryW returns 0 on failure, or a length of MAX_PATH or more when the buffer is
// too small. Both cases fall back to the fixed path.
std::wstring WindowsFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT cch = GetWindowsDirectoryW(folder, MAX_PATH);
    return cch && cch < MAX_PATH ? std::wstring(folder, cch) : L"C:\\Windows";
}

// Makes a static text from a language key and records its id in `controls`.
HWND Text(int id, int key, std::vector<int> &controls) {
    HWND text = CreatePageControl(WC_STATICW, LanguageText(kSection, key), SS_LEFT, id);
    controls.push_back(id);
    return text;
}

// Makes the buttons and records their ids in `controls`, in the same order as the list.
void Buttons(std::initializer_list<PageButton> buttons, std::vector<int> &controls) {
    CreatePageButtons(kSection, buttons);
    for (const PageButton &button : buttons)
        controls.push_back(button.id);
}

// The first button goes at y and the second, whose id is the switch id itself, 24 pixels lower.
// Both are 22 pixels high. For example, y = 98 puts the buttons at 98 and 122.
void PlaceRadio(TweakView view, int row, int x, int y, int width) {
    const int id = SwitchId(view, row);
    PlaceControl(id + kFirstRadioOffset, x, y, width, 22);
    PlaceControl(id, x, y + 24, width, 22);
}

// The long-path texts: one for each choice.
void ShowPathsState() {
    // Does nothing unless the LongPaths group is visible. The group's id is IDC_TWEAK_GROUP_FIRST
    // plus the view's number.
    if (!IsWindowVisible(MainControl(IDC_TWEAK_GROUP_FIRST + static_cast<int>(TweakView::LongPaths)))) return;
    const bool on = SwitchTicked(TweakView::LongPaths, 0);
    ShowWindow(MainControl(IDC_TWEAK_PATHS_OFF_STATE), on ? SW_HIDE : SW_SHOW);
    ShowWindow(MainControl(IDC_TWEAK_PATHS_ON_STATE), on ? SW_SHOW : SW_HIDE);
}

// The shell's own small icon of a desktop item named by its class id; nullptr when the shell has none.
HICON DesktopItemIcon(const wchar_t *classId) {
    PIDLIST_ABSOLUTE item = nullptr;
    const std::wstring name = std::wstring(L"::") + classId;
    // "::" followed by a class id names a shell item. If parsing fails or yields no item, there is
    // no icon.
    if (FAILED(SHParseDisplayName(name.c_str(), nullptr, &item, 0, nullptr)) || !item) return nullptr;
    SHFILEINFOW info{};
    // SHGFI_PIDL makes the first argument an item list, not a path. If the call fails, `hIcon`
    // stays null because `info` was zero-initialised.
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(item), 0, &info, sizeof(info), SHGFI_PIDL | SHGFI_ICON | SHGFI_SMALLICON);
    // The item list was allocated by SHParseDisplayName, so CoTaskMemFree releases it once the
    // icon has been read.
    CoTaskMemFree(item);
    return info.hIcon;
}

void SetPicture(int id, int bitmapId) {
    const HBITMAP picture = LoadPicture(bitmapId);
    const HGDIOBJ old = reinterpret_cast<HGDIOBJ>(
        SendMessageW(MainControl(id), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture)));
    // STM_SETIMAGE returns the bitmap the control held before. That bitmap is deleted, unless it
    // is the one just set, so repeated calls do not pile up bitmaps.
    if (old && old != picture) DeleteObject(old);
}

// The previews follow the clock's pairs: seconds shown or not, the date shown or not.
void ShowClockPictures() {
    // Row 0 ticked shows the seconds picture, otherwise the date picture. Row 1 ticked shows the
    // time picture, otherwise the date picture.
    SetPicture(IDC_TWEAK_SECONDS_PICTURE,
               SwitchTicked(TweakView::TrayClock, 0) ? IDB_TWEAK_CLOCK_SECONDS : IDB_TWEAK_CLOCK_DATE);
    SetPicture(IDC_TWEAK_DATE_PICTURE,
               SwitchTicked(TweakView::TrayClock, 1) ? IDB_TWEAK_CLOCK_TIME : IDB_TWEAK_CLOCK_DATE);
}

// Key 234 is the caption of every question asked here.
bool AskYes(int questionKey) {
    return Ask(Host().mainWindow, LanguageText(kSection, questionKey), LanguageText(kSection, 234),
               MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void EndSession(int questionKey, UINT flags) {
    if (AskYes(questionKey)) RebootWindows(flags);
}

// A single yes launches OneDriveSetup.exe /uninstall from each of the two folders in turn. The
// path is built on each pass from the Windows folder.
void UninstallOneDrive() {
    if (!AskYes(292)) return;
    for (const wchar_t *folder : {L"\\System32\\", L"\\SysWOW64\\"}) {
        LaunchRequest request;
        request.verb = L"open";
        request.file = WindowsFolder() + folder + L"OneDriveSetup.exe";
        request.parameters = L"/uninstall";
        request.owner = Host().mainWindow;
        request.show = SW_SHOW;
        Launch(request);
    }
}

} // namespace

// Most pairs put the first button's label just before the second's: 280 gives 279 and 334 gives
// 333. For 337 the first label is 335, because 336 is the short-paths text of the LongPaths view.
int FirstRadioLabel(int secondLabel) {
    return secondLabel == 337 ? 335 : secondLabel - 1;
}

// Each view has a block of 32 ids, so a view must have fewer than 33 rows. For example, TrayClock
// (view 5), row 1, gives IDC_TWEAK_SWITCH_FIRST + 161.
int SwitchId(TweakView view, int row) {
    return IDC_TWEAK_SWITCH_FIRST + static_cast<int>(view) * 32 + row;
}

bool SwitchTicked(TweakView view, int row) {
    return IsDlgButtonChecked(Host().mainWindow, SwitchId(view, row)) == BST_CHECKED;
}

void SetSwitch(TweakView view, int row, bool ticked) {
    const int id = SwitchId(view, row);
    CheckDlgButton(Host().mainWindow, id, ticked ? BST_CHECKED : BST_UNCHECKED);
    // `row` must be within the view's switches. For a RadioDword pair, the first button is set to
    // the opposite of the second, so exactly one of the two stays checked.
    if (ViewSwitches(view)[static_cast<size_t>(row)].kind == TweakKind::RadioDword)
        CheckDlgButton(Host().mainWindow, id + kFirstRadioOffset, ticked ? BST_UNCHECKED : BST_CHECKED);
}

// The four views whose switches LayoutViewExtras places itself and does not hand to
// LayoutFamilyView.
bool IsSpecialView(TweakView view) {
    return view == TweakView::DesktopIcons || view == TweakView::OneDrive || view == TweakView::TrayClock ||
           view == TweakView::LongPaths;
}

void CreateViewExtras(TweakView view, std::vector<int> &controls) {
    switch (view) {
    case TweakView::DesktopIcons: {
        const std::span<const TweakBinding> icons = ViewSwitches(view);
        // One icon control per switch row. Its id is IDC_TWEAK_ICON_FIRST plus the row, so it
        // matches the row of the switch next to it.
        for (size_t row = 0; row < icons.size(); ++row) {
            const int id = IDC_TWEAK_ICON_FIRST + static_cast<int>(row);
            CreatePageControl(WC_STATICW, L"", SS_ICON | SS_CENTERIMAGE, id);
            // When the shell returns no icon, the control is left blank.
            if (HICON icon = DesktopItemIcon(icons[row].value))
                SendMessageW(MainControl(id), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
            controls.push_back(id);
        }
        Text(IDC_TWEAK_ICONS_TEXT, 272, controls);
        return;
    }
    case TweakView::OneDrive:
        Buttons({{IDC_TWEAK_ONEDRIVE_UNINSTALL, 282, 283, false}}, controls);
        Text(IDC_TWEAK_ONEDRIVE_TEXT, 284, controls);
        return;
    case TweakView::FontSizes:
        Buttons({{IDC_TWEAK_FONTS_LOG_OFF, 302, 303, false}, {IDC_TWEAK_FONTS_RESTART, 304, 305, false}}, controls);
        CreateFamilyView(view, controls);
        return;
    case TweakView::TrayClock:
        Text(IDC_TWEAK_SECONDS_CAPTION, 329, controls);
        Text(IDC_TWEAK_DATE_CAPTION, 332, controls);
        for (int id : {IDC_TWEAK_SECONDS_PICTURE, IDC_TWEAK_DATE_PICTURE}) {
            CreatePageControl(WC_STATICW, L"", SS_BITMAP, id);
            controls.push_back(id);
        }
        Buttons({{IDC_TWEAK_CLOCK_RESTART_SHELL, 327, 328, false}, {IDC_TWEAK_CLOCK_RESTART, 304, 305, false}},
                controls);
        return;
    case TweakView::LongPaths:
        Text(IDC_TWEAK_SHORT_PATHS_TEXT, 336, controls);
        Text(IDC_TWEAK_LONG_PATHS_TEXT, 338, controls);
        Text(IDC_TWEAK_PATHS_OFF_STATE, 339, controls);
        Text(IDC_TWEAK_PATHS_ON_STATE, 340, controls);
        Buttons({{IDC_TWEAK_PATHS_RESTART_SHELL, 327, 328, false}, {IDC_TWEAK_PATHS_RESTART, 304, 305, false}},
                controls);
        return;
    case TweakView::BootOptions: {
        // Starts empty; ViewTicksShown fills it only when the boot options file is missing.
        CreatePageControl(WC_STATICW, L"", SS_LEFT, IDC_TWEAK_BOOT_MISSING);
        controls.push_back(IDC_TWEAK_BOOT_MISSING);
        return;
    }
    default: CreateFamilyView(view, controls); return;
    }
}

void LayoutViewExtras(TweakView view) {
    const int w = Host().extraWidth;
    switch (view) {
    case TweakView::DesktopIcons:
        // Rows are 30 pixels apart from y = 76, so row 5 sits at 226, above the text at 264. The
        // count of 6 must stay equal to the size of the desktop icons table.
        for (int row = 0; row < 6; ++row) {
            PlaceControl(IDC_TWEAK_ICON_FIRST + row, 140, 76 + row * 30, 20, 24);
            PlaceControl(SwitchId(view, row), 164, 76 + row * 30, 521 + w, 24);
        }
        PlaceControl(IDC_TWEAK_ICONS_TEXT, 140, 264, 545 + w, 80);
        return;
    case TweakView::OneDrive:
        PlaceRadio(view, 0, 140, 76, 545 + w);
        PlaceControl(SwitchId(view, 1), 140, 136, 545 + w, 22);
        PlaceControl(IDC_TWEAK_ONEDRIVE_UNINSTALL, 140, 172, 200, 32);
        PlaceControl(IDC_TWEAK_ONEDRIVE_TEXT, 140, 216, 545 + w, 80);
        return;
    case TweakView::TrayClock:
        PlaceControl(IDC_TWEAK_SECONDS_CAPTION, 140, 76, 545 + w, 20);
        PlaceRadio(view, 0, 156, 98, 190);
        PlaceControl(IDC_TWEAK_SECONDS_PICTURE, 350, 98, 340, 46);
        PlaceControl(IDC_TWEAK_DATE_CAPTION, 140, 160, 545 + w, 20);
        PlaceRadio(view, 1, 156, 182, 190);
        PlaceControl(IDC_TWEAK_DATE_PICTURE, 350, 182, 340, 46);
        PlaceControl(IDC_TWEAK_CLOCK_RESTART_SHELL, 140, 260, 160, 32);
        PlaceControl(IDC_TWEAK_CLOCK_RESTART, 310, 260, 160, 32);
        return;
    // Unlike PlaceRadio, each button here has its description text underneath it, so the second
    // button drops to 140.
    case TweakView::LongPaths: {
        const int id = SwitchId(view, 0);
        PlaceControl(id + kFirstRadioOffset, 140, 76, 545 + w, 22);
        PlaceControl(IDC_TWEAK_SHORT_PATHS_TEXT, 160, 100, 525 + w, 34);
        PlaceControl(id, 140, 140, 545 + w, 22);
        PlaceControl(IDC_TWEAK_LONG_PATHS_TEXT, 160, 164, 525 + w, 34);
        // Both state texts share one place. ShowPathsState always shows exactly one of them.
        PlaceControl(IDC_TWEAK_PATHS_OFF_STATE, 140, 214, 545 + w, 20);
        PlaceControl(IDC_TWEAK_PATHS_ON_STATE, 140, 214, 545 + w, 20);
        PlaceControl(IDC_TWEAK_PATHS_RESTART_SHELL, 140, 260, 160, 32);
        PlaceControl(IDC_TWEAK_PATHS_RESTART, 310, 260, 160, 32);
        return;
    }
    case TweakView::BootOptions: PlaceControl(IDC_TWEAK_BOOT_MISSING, 140, 372, 545 + w, 40); return;
    default: LayoutFamilyView(view); return;
    }
}

void ViewTicksShown(TweakView view) {
    // Family views get their refresh first, and then the views with their own state texts or
    // pictures are refreshed.
    FamilyViewShown(view);
    if (view == TweakView::LongPaths) ShowPathsState();
    if (view == TweakView::TrayClock) ShowClockPictures();
    if (view != TweakView::BootOptions) return;
    // Without the file there is nothing to switch: the boxes are shown disabled and nothing is written.
    const std::span<const TweakBinding> switches = ViewSwitches(view);
    // All boot switches use the same file, so checking the first record is enough. An empty table
    // counts as no file.
    const bool there = !switches.empty() && TweakIniFileThere(switches.front());
    for (size_t row = 0; row < switches.size(); ++row)
        EnableWindow(MainControl(SwitchId(view, static_cast<int>(row))), there);
    SetWindowTextW(MainControl(IDC_TWEAK_BOOT_MISSING), there ? L"" : LanguageText(kSection, 344).c_str());
}

void ViewWritten(TweakView view) {
    // Only the tray clock and long paths views broadcast a settings change after Apply writes
    // them.
    if (view != TweakView::TrayClock && view != TweakView::LongPaths) return;
    // A window that does not answer does not hold the program up.
    DWORD_PTR result = 0;
    // The wait is capped at 2000 ms.
    SendMessageTimeoutW(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(L"TraySettings"), SMTO_ABORTIFHUNG,
                        2000, &result);
}

void ViewCommand(TweakView view, WORD id, WORD code) {
    // A family view that handles the command stops it here, so none of the buttons below see it.
    if (FamilyCommand(view, id, code)) return;
    switch (id) {
    case IDC_TWEAK_ONEDRIVE_UNINSTALL: UninstallOneDrive(); return;
    case IDC_TWEAK_FONTS_LOG_OFF: EndSession(315, EWX_LOGOFF); return;
    // All three restart buttons ask the same question and reboot.
    case IDC_TWEAK_FONTS_RESTART:
    case IDC_TWEAK_CLOCK_RESTART:
    case IDC_TWEAK_PATHS_RESTART: EndSession(316, EWX_REBOOT); return;
    case IDC_TWEAK_CLOCK_RESTART_SHELL:
    case IDC_TWEAK_PATHS_RESTART_SHELL: RestartShell(); return;
    default: break;
    }
    // Only clicks count for the radio pairs. A click on either button of a pair refreshes its
    // state text or picture.
    if (code != BN_CLICKED) return;
    const int pathsPair = SwitchId(TweakView::LongPaths, 0);
    if (view == TweakView::LongPaths && (id == pathsPair || id == pathsPair + kFirstRadioOffset)) ShowPathsState();
    for (int row = 0; row < 2; ++row) {
        const int pair = SwitchId(TweakView::TrayClock, row);
        if (view == TweakView::TrayClock && (id == pair || id == pair + kFirstRadioOffset)) ShowClockPictures();
    }
}

} // namespace nv
