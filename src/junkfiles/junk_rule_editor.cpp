// The rule editor IDD_FILETYPE: one text and its description, for adding or changing a file mask, a junk
// folder or an exclusion. Masks and exclusions are written to their section key by key; the junk-folder
// list is saved whole, since its built-in rows come first and are never stored.
#include "app/page_host.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/settings.h"
#include "junkfiles/junk_rules_page.h"
#include "res/resource.h"
#include <windowsx.h>
#include <commctrl.h>

namespace nv::junk {

namespace {

INT_PTR CALLBACK EditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto *fields = reinterpret_cast<RuleEditorFields *>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetWindowTextW(dialog, fields->title.c_str());
        SetDlgItemTextW(dialog, IDC_RULE_TEXT_LABEL, ReadLanguageText(L"FILE", 72));
        SetDlgItemTextW(dialog, IDC_RULE_DESCRIPTION_LABEL, ReadLanguageText(L"FILE", 33));
        // The limits hold what is typed; a longer stored text shown here stays whole unless it is changed.
        SendDlgItemMessageW(dialog, IDC_RULE_TEXT, EM_SETLIMITTEXT, fields->textLimit, 0);
        SendDlgItemMessageW(dialog, IDC_RULE_DESCRIPTION, EM_SETLIMITTEXT, kRuleTextLimit, 0);
        SetDlgItemTextW(dialog, IDC_RULE_TEXT, fields->text.c_str());
        SetDlgItemTextW(dialog, IDC_RULE_DESCRIPTION, fields->description.c_str());
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            auto *fields = reinterpret_cast<RuleEditorFields *>(GetWindowLongPtrW(dialog, DWLP_USER));
            fields->text = ItemText(dialog, IDC_RULE_TEXT);
            fields->description = ItemText(dialog, IDC_RULE_DESCRIPTION);
            EndDialog(dialog, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return SetDlgMsgResult(dialog, message, 0);
    default: return FALSE;
    }
}

// A mask or exclusion row as the editor writes it: always ticked, under the given key.
void WriteRuleKey(const wchar_t *section, int key, const RuleEditorFields &fields) {
    const std::wstring value = FormatRuleValue({true, fields.text, fields.description, false});
    WriteSettingText(section, std::to_wstring(key).c_str(), value.c_str());
}

void AddRule(RuleList list, const wchar_t *section, int titleKey, std::optional<int> browseTitleKey,
             int descriptionKey) {
    RuleEditorFields fields{LanguageText(L"FILE", titleKey), L"", LanguageText(L"FILE", descriptionKey)};
    if (browseTitleKey) fields.text = BrowseForFolder(LanguageText(L"FILE", *browseTitleKey)).value_or(L"");
    if (!ShowRuleEditor(Host().mainWindow, fields)) return;
    WriteRuleKey(section, ListView_GetItemCount(RuleListView(list)), fields);
    LoadRuleList(list);
}

void EditRule(RuleList list, const wchar_t *section, int titleKey) {
    const std::optional<SelectedRule> selected = SelectedRuleRow(list);
    if (!selected) return;
    RuleEditorFields fields{LanguageText(L"FILE", titleKey), selected->rule.text, selected->rule.description};
    if (!ShowRuleEditor(Host().mainWindow, fields)) return;
    WriteRuleKey(section, selected->loadIndex, fields);
    LoadRuleList(list);
}

void AddJunkFolder() {
    RuleEditorFields fields{LanguageText(L"FILE", 77), BrowseForFolder(LanguageText(L"FILE", 76)).value_or(L""),
                            LanguageText(L"FILE", 78), kJunkFolderTextLimit};
    if (!ShowRuleEditor(Host().mainWindow, fields) || fields.text.empty()) return;
    std::vector<JunkRule> rows = RuleListRows(RuleList::Folders, true);
    rows.push_back({true, fields.text, fields.description, false});
    SaveJunkFolders(rows);
    LoadRuleList(RuleList::Folders);
}

void EditJunkFolder() {
    const std::optional<SelectedRule> selected = SelectedRuleRow(RuleList::Folders);
    if (!selected) return;
    if (selected->rule.builtIn) {
        Ask(Host().mainWindow, LanguageText(L"FILE", 80), LanguageText(L"FILE", 81), MB_OK | MB_ICONWARNING);
        return;
    }
    RuleEditorFields fields{LanguageText(L"FILE", 79), selected->rule.text, selected->rule.description,
                            kJunkFolderTextLimit};
    // An empty path would make the scan list the root of the current drive: the row keeps its folder.
    if (!ShowRuleEditor(Host().mainWindow, fields) || fields.text.empty()) return;
    std::vector<JunkRule> rows = RuleListRows(RuleList::Folders, true);
    if (selected->loadIndex < 0 || selected->loadIndex >= static_cast<int>(rows.size())) return;
    JunkRule &row = rows[static_cast<size_t>(selected->loadIndex)];
    row.text = fields.text;
    row.description = fields.description;
    SaveJunkFolders(rows);
    LoadRuleList(RuleList::Folders);
}

} // namespace

bool ShowRuleEditor(HWND owner, RuleEditorFields &fields) {
    return DialogBoxParamW(Host().instance, L"IDD_FILETYPE", owner, EditorProc, reinterpret_cast<LPARAM>(&fields)) ==
           IDOK;
}

void RunRuleEditor(EditorMode mode) {
    switch (mode) {
    case EditorMode::AddMask: AddRule(RuleList::Masks, kMaskSection, 73, std::nullopt, 74); break;
    case EditorMode::EditMask: EditRule(RuleList::Masks, kMaskSection, 75); break;
    case EditorMode::AddFolder: AddJunkFolder(); break;
    case EditorMode::EditFolder: EditJunkFolder(); break;
    case EditorMode::AddExclusion: AddRule(RuleList::Exclusions, kExclusionSection, 77, 82, 78); break;
    case EditorMode::EditExclusion: EditRule(RuleList::Exclusions, kExclusionSection, 79); break;
    }
}

} // namespace nv::junk
