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

} // namespace nv
