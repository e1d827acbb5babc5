// The start-up password lock and the dialog that sets the password.
#include "shell/shell_state.h"
#include "shell/dialogs.h"
#include "shell/password.h"
#include "platform/strings.h"
#include "app/settings.h"
#include "res/resource.h"
#include <windowsx.h>

namespace nv {

namespace {

constexpr int kEntryChars = 260;

// The text of a password edit; the dialog's own buffer is wiped once copied.
std::wstring ReadEntry(HWND dialog, int id) {
    wchar_t buffer[kEntryChars] = {};
    GetDlgItemTextW(dialog, id, buffer, kEntryChars);
    std::wstring text(buffer);
    SecureZeroMemory(buffer, sizeof(buffer));
    return text;
}

void WipeEntry(std::wstring &text) {
    SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
    text.clear();
}

void SetProtect(bool on) {
    if (HMENU menu = GetMenu(Host().mainWindow))
        CheckMenuItem(menu, IDM_PROTECT, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    WriteSettingText(L"OPTIONS", L"Protect", on ? L"1" : L"0");
}

void Refuse(HWND dialog, std::initializer_list<int> entries) {
    for (int id : entries)
        SetDlgItemTextW(dialog, id, L"");
    SetWindowTextW(dialog, ReadLanguageText(L"MAINPAGE", 121));
    SetFocus(GetDlgItem(dialog, *entries.begin()));
}

// ---- the lock (PASSWORD) ----

void OnLockInit(HWND dialog) {
    CheckDlgButton(dialog, IDC_PASSWORD_KEEPLOCK, BST_CHECKED);
    SetDlgItemTextW(dialog, IDC_PASSWORD_KEEPLOCK, ReadLanguageText(L"MAINPAGE", 119));
    SetDlgItemTextW(dialog, IDC_PASSWORD_PROMPT, ReadLanguageText(L"MAINPAGE", 118));
    SetWindowTextW(dialog, ReadLanguageText(L"MAINPAGE", 120));
    SendDlgItemMessageW(dialog, IDC_PASSWORD_ENTRY, EM_LIMITTEXT, kEntryChars - 1, 0);
}

void OnLockOk(HWND dialog) {
    std::wstring entry = ReadEntry(dialog, IDC_PASSWORD_ENTRY);
    const bool accepted = LockAcceptsEntry(entry);
    WipeEntry(entry);
    if (!accepted) {
        Refuse(dialog, {IDC_PASSWORD_ENTRY});
        return;
    }
    if (IsDlgButtonChecked(dialog, IDC_PASSWORD_KEEPLOCK) != BST_CHECKED) SetProtect(false);
    EndDialog(dialog, IDOK);
}

// ---- setting the password (PASSWORD_1) ----

void OnNewPasswordInit(HWND dialog) {
    SetWindowTextW(dialog, ReadLanguageText(L"MAINPAGE", 122));
    SetDlgItemTextW(dialog, IDC_NEWPASSWORD_LABEL, ReadLanguageText(L"MAINPAGE", 123));
    SetDlgItemTextW(dialog, IDC_NEWPASSWORD_AGAIN_LABEL, ReadLanguageText(L"MAINPAGE", 124));
    SetDlgItemTextW(dialog, IDCANCEL, ReadLanguageText(L"MAINPAGE", 125));
    for (int id : {IDC_NEWPASSWORD, IDC_NEWPASSWORD_AGAIN})
        SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, kEntryChars - 1, 0);
}

void OnNewPasswordOk(HWND dialog) {
    std::wstring first = ReadEntry(dialog, IDC_NEWPASSWORD);
    std::wstring second = ReadEntry(dialog, IDC_NEWPASSWORD_AGAIN);
    std::wstring record;
    if (!first.empty() && FoldCase(first) == FoldCase(second)) record = HashPassword(first);
    WipeEntry(first);
    WipeEntry(second);
    // Without a record (empty or differing entries, or no hashing on this system) nothing is written:
    // turning the lock on without a password would shut the user out.
    if (record.empty()) {
        Refuse(dialog, {IDC_NEWPASSWORD, IDC_NEWPASSWORD_AGAIN});
        return;
    }
    WriteSettingText(L"OPTIONS", L"Password", record.c_str());
    SetProtect(true);
    EndDialog(dialog, IDOK);
}

// Both password dialogs: their own set-up and OK, and Cancel that closes.
struct PasswordDialog {
    void (*init)(HWND dialog);
    void (*ok)(HWND dialog);
};
constexpr PasswordDialog kLockDialog{OnLockInit, OnLockOk};
constexpr PasswordDialog kNewPasswordDialog{OnNewPasswordInit, OnNewPasswordOk};

INT_PTR CALLBACK PasswordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<const PasswordDialog *>(lParam)->init(dialog);
        return TRUE;
    case WM_COMMAND: {
        const auto *kind = reinterpret_cast<const PasswordDialog *>(GetWindowLongPtrW(dialog, DWLP_USER));
        if (LOWORD(wParam) == IDOK && kind) kind->ok(dialog);
        if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
        return SetDlgMsgResult(dialog, message, 0);
    }
    default: return FALSE;
    }
}

} // namespace

bool LockAcceptsEntry(const std::wstring &entry) {
    // A stored value is a hash record of at most a few hundred characters; anything longer is cut on
    // reading and then fails as a record.
    const std::wstring stored = ReadSettingText(L"OPTIONS", L"Password", L"", kEntryChars);
    if (stored.empty() ? entry.empty() : PasswordMatchesRecord(entry, stored)) return true;
    const std::wstring master = ReadSettingText(L"OPTIONS", L"MasterCode", L"", kEntryChars);
    return !master.empty() && PasswordMatchesRecord(entry, master);
}

void PasswordLock(HWND owner) {
    // A prompt that cannot be shown keeps the program locked as a cancelled one does.
    if (DialogBoxParamW(Host().instance, L"PASSWORD", owner, PasswordProc, reinterpret_cast<LPARAM>(&kLockDialog)) !=
        IDOK)
        PostQuitMessage(0);
}

void SetPassword(HWND owner) {
    DialogBoxParamW(Host().instance, L"PASSWORD_1", owner, PasswordProc, reinterpret_cast<LPARAM>(&kNewPasswordDialog));
}

void ToggleProtect(HWND owner) {
    if (ReadSettingInt(L"OPTIONS", L"Protect", 0) != 0)
        SetProtect(false);
    else
        SetPassword(owner);
}

} // namespace nv
