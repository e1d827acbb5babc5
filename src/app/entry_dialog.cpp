/*
 * Runs the modal CUADDREG dialog for one line of text. AskEntryText passes an EntryRequest on its
 * own stack through DialogBoxParamW. EntryProc keeps its address in DWLP_USER and fills the title,
 * label, limit and initial text from it on WM_INITDIALOG. On OK it writes the accepted text back
 * into that request before ending the dialog, so the caller reads the result once the dialog
 * returns.
 */
#include "app/entry_dialog.h"
#include "app/ask.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "res/resource.h"
#include <windowsx.h>
#include <cwctype>

namespace nv {

namespace {

struct EntryRequest {
    const EntryDialogTexts *texts;
    std::wstring text;
};

// Also true for an empty text, since the loop finds no non-space character.
bool Blank(const std::wstring &text) {
    for (wchar_t c : text)
        if (!std::iswspace(c)) return false;
    return true;
}

// An empty or blank text is refused (it would match every key and every path), and the dialog stays open.
INT_PTR CALLBACK EntryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        const auto *request = reinterpret_cast<const EntryRequest *>(lParam);
        SetWindowTextW(dialog, ReadLanguageText(request->texts->section, request->texts->title));
        SetDlgItemTextW(dialog, IDC_ADDREG_LABEL, ReadLanguageText(request->texts->section, request->texts->label));
        SendDlgItemMessageW(dialog, IDC_ADDREG_TEXT, EM_SETLIMITTEXT, request->texts->limit, 0);
        SetDlgItemTextW(dialog, IDC_ADDREG_TEXT, request->text.c_str());
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            auto *request = reinterpret_cast<EntryRequest *>(GetWindowLongPtrW(dialog, DWLP_USER));
            std::wstring text = ItemText(dialog, IDC_ADDREG_TEXT);
            if (Blank(text)) {
                const EntryDialogTexts &texts = *request->texts;
                Ask(dialog, LanguageText(texts.section, texts.blankWarning), LanguageText(texts.section, texts.title),
                    MB_OK | MB_ICONWARNING);
                // Focus goes back to the field and EndDialog is not called, so the user can
                // correct the text.
                SetFocus(GetDlgItem(dialog, IDC_ADDREG_TEXT));
            } else {
                request->text = std::move(text);
                EndDialog(dialog, IDOK);
            }
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        // Marks WM_COMMAND as handled with a result of 0.
        return SetDlgMsgResult(dialog, message, 0);
    default: return FALSE;
    }
}

} // namespace

std::optional<std::wstring> AskEntryText(const EntryDialogTexts &texts, const std::wstring &initial) {
    EntryRequest request{&texts, initial};
    // Any result but IDOK, including -1 from a dialog that could not be created, gives nothing.
    if (DialogBoxParamW(Host().instance, L"CUADDREG", Host().mainWindow, EntryProc,
                        reinterpret_cast<LPARAM>(&request)) != IDOK)
        return std::nullopt;
    return request.text;
}

} // namespace nv
