// The About dialog and the credits box it leads to.
#include "shell/shell_state.h"
#include "app/ask.h"
#include "shell/dialogs.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "res/resource.h"
#include <windowsx.h>

namespace nv {

namespace {

constexpr wchar_t kDescription[] =
    L"Norvane keeps Windows tidy: it removes software and its traces, junk files and invalid registry "
    L"entries, controls what starts with Windows, tunes the system and the network, and cleans traces of use.";
constexpr wchar_t kCredits[] =
    L"Norvane is made by Quillmark Software.\n\n"
    L"Thanks to everyone who reported problems, tested early versions and translated the program.";

// Falls back to "Unnamed" when the call fails or gives an empty name.
std::wstring UserName() {
    wchar_t name[260] = {};
    DWORD cch = 260;
    if (!GetUserNameW(name, &cch) || !name[0]) return L"Unnamed";
    return name;
}

void OnInit(HWND dialog) {
    wchar_t banner[256] = {};
    LoadStringW(Host().instance, IDS_VERSION_BANNER, banner, 256);
    // The banner from the string table is a format text that takes two arguments, filled here with
    // the architecture and build kind.
    SetDlgItemTextW(dialog, IDC_ABOUT_VERSION,
                    FormatText(banner, {std::wstring(L"x64"), std::wstring(L"Release")}).c_str());
    SetDlgItemTextW(dialog, IDC_ABOUT_CREDITS, ReadLanguageText(L"MAINPAGE", 148));
    SetDlgItemTextW(dialog, IDC_ABOUT_DESCRIPTION, kDescription);
    SetDlgItemTextW(dialog, IDC_ABOUT_USER, UserName().c_str());
    MEMORYSTATUSEX memory{sizeof(memory)};
    GlobalMemoryStatusEx(&memory);
    // Total physical memory in KB: 8 GiB, 8589934592 bytes, shows as 8388608 KB.
    SetDlgItemTextW(dialog, IDC_ABOUT_MEMORY,
                    FormatText(L"Physical memory available to Windows \u00AE: %lld KB",
                               {static_cast<long long>(memory.ullTotalPhys / 1024)})
                        .c_str());
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: OnInit(dialog); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // OK, Cancel and the credits control each end the dialog with their own id, which
        // ShowAboutDialog then checks.
        if (id == IDOK || id == IDCANCEL || id == IDC_ABOUT_CREDITS) EndDialog(dialog, id);
        return SetDlgMsgResult(dialog, message, 0);
    }
    default: return FALSE;
    }
}

} // namespace

void ShowAboutDialog(HWND owner) {
    // The credits box follows only when the dialog ended through the credits control; any other
    // result, a failed dialog included, shows nothing more.
    if (DialogBoxParamW(Host().instance, MAKEINTRESOURCEW(IDD_ABOUT), owner, AboutProc, 0) != IDC_ABOUT_CREDITS) return;
    Ask(Host().mainWindow, kCredits, LanguageText(L"MAINPAGE", 148), MB_OK | MB_TOPMOST | MB_USERICON, IDI_CREDITS);
}

} // namespace nv
