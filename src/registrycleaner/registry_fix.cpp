#include "registrycleaner/registry_fix.h"
#include "platform/files.h"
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

namespace {

// The entry read again just before its removal: one that is no longer what the scan saw (a value pointing
// elsewhere now, an empty key that gained a subkey, a missing file that is there again) is left alone. One that cannot
// be read now goes on to the removal, which tells whether it is gone or refused.
bool ChangedSinceScan(HKEY root, std::wstring path, const RegistryFinding &finding) {
    if (!finding.seen) return false;
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    // A finding names a file only because the file was missing: one that is there again is no longer a finding.
    const std::wstring &data = finding.data;
    if (data.size() > 3 && data[1] == L':' && data[2] == L'\\' && PathExists(data)) return true;
    std::optional<unsigned long long> now;
    if (finding.wholeKey) {
        now = RegTreeDigest(root, path);
    } else if (UniqueKey key = OpenRegKey(root, path, KEY_QUERY_VALUE | kView64)) {
        now = RegValueDigest(key.get(), finding.value);
    }
    return now && *now != *finding.seen;
}

} // namespace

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
            if (ChangedSinceScan(root, path, finding))
                outcome = UndoOutcome::Changed;
            else if (finding.wholeKey)
                outcome = RemoveKeyTreeWithUndo(root, path, tag, sequence, withUndo, set);
            else
                outcome = RemoveValueWithUndo(root, path, finding.value, tag, sequence, withUndo, set);
            ++sequence;
        }
        outcomes.push_back(outcome);
        if (step) step();
    }
    return outcomes;
}

} // namespace nv
