#include "registrycleaner/registry_fix.h"
#include "platform/registry.h"
#include "app/settings.h"
#include "app/text_format.h"

namespace nv {

const wchar_t *ScanUndoTag(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return L"ScanHKLM";
    if (root == HKEY_CURRENT_USER) return L"ScanHKCU";
    if (root == HKEY_USERS) return L"ScanHKUS";
    if (root == HKEY_CLASSES_ROOT) return L"ScanHKCR";
    return nullptr;
}

std::vector<UndoOutcome> FixRegistryFindings(const std::vector<RegistryFinding> &findings, bool withUndo, UndoSet &set,
                                             const std::function<void()> &step) {
    std::vector<UndoOutcome> outcomes;
    outcomes.reserve(findings.size());
    int sequence = 0;
    for (const RegistryFinding &finding : findings) {
        const HKEY root = ShortKeyRoot(finding.key);
        const wchar_t *tag = ScanUndoTag(root);
        UndoOutcome outcome = UndoOutcome::Missing;
        if (tag) {
            const std::wstring path(ShortKeyPath(finding.key));
            outcome = finding.wholeKey ? RemoveKeyTreeWithUndo(root, path, tag, sequence, withUndo, set)
                                       : RemoveValueWithUndo(root, path, finding.value, tag, sequence, withUndo, set);
            ++sequence;
        }
        outcomes.push_back(outcome);
        if (step) step();
    }
    return outcomes;
}

std::wstring KeptEntriesText(const std::vector<UndoOutcome> &outcomes, size_t unhandled,
                             const std::wstring &undoFolder) {
    size_t notWritten = 0, cannotCarry = 0, refused = unhandled;
    for (UndoOutcome outcome : outcomes) {
        if (outcome == UndoOutcome::NotWritten)
            ++notWritten;
        else if (outcome == UndoOutcome::CannotCarry)
            ++cannotCarry;
        else if (outcome == UndoOutcome::Unreadable || outcome == UndoOutcome::Failed)
            ++refused;
    }
    std::wstring text;
    AddKeptParagraph(text, notWritten, 206, {undoFolder});
    AddKeptParagraph(text, cannotCarry, 207);
    AddKeptParagraph(text, refused, 208);
    return text;
}

void AddKeptParagraph(std::wstring &text, size_t count, int key, std::vector<FormatArg> more) {
    if (!count) return;
    if (!text.empty()) text += L"\n\n";
    more.insert(more.begin(), FormatArg(std::to_wstring(count)));
    text += FormatText(LanguageText(L"REG", key), more);
}

} // namespace nv
