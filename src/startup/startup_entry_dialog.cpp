// The dialog that adds a startup entry or edits one: name, command (with a file picker), location and
// whether it is enabled. OK makes the change at once; when it cannot be made as asked (a name already taken
// at the new place, a new command for a plain file) the user is told and the dialog stays open.
#include "app/page_host.h"
#include "app/ask.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "res/resource.h"
#include "startup/startup_page_parts.h"
#include <windowsx.h>
#include <algorithm>

namespace nv::startup {

namespace {

constexpr int kFieldChars = 1024;

struct DialogData {
    const StartupEntry *editing = nullptr;
    bool changed = false;
    // The fields as the dialog filled them: a field the user left as it was stands for the entry's own
    // name or command, whatever the edit control made of it (a value may hold a line break or a NUL).
    std::wstring shownName, shownCommand;
};

// The whole text of an edit field, however long: a field filled from an entry may hold more than a user
// can type into it.
std::wstring FieldText(HWND dialog, int id) {
    HWND field = GetDlgItem(dialog, id);
    const int cch = GetWindowTextLengthW(field);
    if (cch <= 0) return {};
    std::wstring text(static_cast<size_t>(cch) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(field, text.data(), cch + 1)));
    return text;
}

void Browse(HWND dialog) {
    wchar_t file[kFieldChars] = L"";
    const std::wstring title = LanguageText(L"STRT", 157);
    OPENFILENAMEW request{sizeof(request)};
    request.hwndOwner = dialog;
    request.lpstrFilter = L"All Files (*.*)\0*.*\0";
    request.lpstrFile = file;
    request.nMaxFile = kFieldChars;
    request.lpstrTitle = title.c_str();
    request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (ChooseOpenFile(request)) SetDlgItemTextW(dialog, IDC_SUENTRY_COMMAND, file);
}

void OnInit(HWND dialog, DialogData &data) {
    SetWindowTextW(dialog, ReadLanguageText(L"STRT", data.editing ? 155 : 156));
    SetDlgItemTextW(dialog, IDC_SUENTRY_NAME_LABEL, ReadLanguageText(L"STRT", 151));
    SetDlgItemTextW(dialog, IDC_SUENTRY_COMMAND_LABEL, ReadLanguageText(L"STRT", 152));
    SetDlgItemTextW(dialog, IDC_SUENTRY_LOCATION_LABEL, ReadLanguageText(L"STRT", 153));
    SetDlgItemTextW(dialog, IDC_SUENTRY_ENABLED, ReadLanguageText(L"STRT", 154));
    const StartupEntry *entry = data.editing;
    // A field holds at least the entry's whole text.
    const size_t nameChars = entry ? std::max<size_t>(kFieldChars, entry->name.size()) : kFieldChars;
    const size_t commandChars = entry ? std::max<size_t>(kFieldChars, entry->command.size()) : kFieldChars;
    SendDlgItemMessageW(dialog, IDC_SUENTRY_NAME, EM_SETLIMITTEXT, nameChars, 0);
    SendDlgItemMessageW(dialog, IDC_SUENTRY_COMMAND, EM_SETLIMITTEXT, commandChars, 0);
    HWND locations = GetDlgItem(dialog, IDC_SUENTRY_LOCATION);
    for (int i = 0; i < kStartupLocationCount; ++i)
        ComboBox_AddString(locations, LocationName(i).c_str());
    ComboBox_SetCurSel(locations, entry ? entry->location : 0);
    Button_SetCheck(GetDlgItem(dialog, IDC_SUENTRY_ENABLED), !entry || entry->enabled ? BST_CHECKED : BST_UNCHECKED);
    if (entry) {
        SetDlgItemTextW(dialog, IDC_SUENTRY_NAME, entry->name.c_str());
        SetDlgItemTextW(dialog, IDC_SUENTRY_COMMAND, entry->command.c_str());
        data.shownName = FieldText(dialog, IDC_SUENTRY_NAME);
        data.shownCommand = FieldText(dialog, IDC_SUENTRY_COMMAND);
    }
}

void OnOk(HWND dialog, DialogData &data) {
    NewEntry edited;
    edited.name = FieldText(dialog, IDC_SUENTRY_NAME);
    edited.command = FieldText(dialog, IDC_SUENTRY_COMMAND);
    if (data.editing) {
        // Only what the user changed is written: an untouched command keeps its value's bytes.
        if (edited.name == data.shownName) edited.name = data.editing->name;
        if (edited.command == data.shownCommand) edited.command = data.editing->command;
    }
    edited.enabled = Button_GetCheck(GetDlgItem(dialog, IDC_SUENTRY_ENABLED)) == BST_CHECKED;
    if (edited.name.empty() || edited.command.empty()) {
        Ask(dialog, LanguageText(L"STRT", 158), LanguageText(L"STRT", 159), MB_OK | MB_ICONWARNING);
        return;
    }
    int location = ComboBox_GetCurSel(GetDlgItem(dialog, IDC_SUENTRY_LOCATION));
    if (location < 0 || location >= kStartupLocationCount) location = 0;
    const StartupPlace to = PlaceOf(location);
    const EntryChange change =
        data.editing ? EditEntry(PlaceOf(data.editing->location), *data.editing, to, edited) : CreateEntry(to, edited);
    if (change != EntryChange::Done && change != EntryChange::Unchanged && change != EntryChange::Failed &&
        change != EntryChange::Missing) {
        // A command with a blank is refused by the win.ini line it was to go to; another refusal concerns
        // the entry's own kind.
        const LocationKind kind = to.kind == LocationKind::WinIniLine || !data.editing
                                      ? to.kind
                                      : StartupLocations()[data.editing->location].kind;
        TellEntryChange(change, kind, edited.name);
        return;
    }
    TellEntryChange(change, to.kind, edited.name);
    data.changed = change != EntryChange::Unchanged;
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK EntryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        OnInit(dialog, *reinterpret_cast<DialogData *>(lParam));
        return TRUE;
    case WM_COMMAND: {
        auto *data = reinterpret_cast<DialogData *>(GetWindowLongPtrW(dialog, DWLP_USER));
        try {
            switch (LOWORD(wParam)) {
            case IDOK: OnOk(dialog, *data); break;
            case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
            case IDC_SUENTRY_BROWSE: Browse(dialog); break;
            default: break;
            }
        } catch (...) {
            EndDialog(dialog, IDCANCEL);
        }
        return SetDlgMsgResult(dialog, message, 0);
    }
    default: return FALSE;
    }
}

} // namespace

bool RunEntryDialog(const StartupEntry *editing) {
    DialogData data;
    data.editing = editing;
    DialogBoxParamW(Host().instance, L"SUREGEDIT", Host().mainWindow, EntryDialogProc, reinterpret_cast<LPARAM>(&data));
    return data.changed;
}

void TellEntryChange(EntryChange change, LocationKind kind, const std::wstring &name) {
    int key = 0;
    switch (change) {
    case EntryChange::NameTaken: key = 191; break;
    case EntryChange::Refused: key = kind == LocationKind::WinIniLine ? 193 : 192; break;
    case EntryChange::Failed: key = 194; break;
    case EntryChange::CannotCarry: key = 195; break;
    case EntryChange::TwinIsLink: key = 196; break;
    default: return;
    }
    Ask(Host().mainWindow, FormatText(LanguageText(L"STRT", key), {name}), LanguageText(L"STRT", 95),
        MB_OK | MB_ICONWARNING);
}

} // namespace nv::startup
