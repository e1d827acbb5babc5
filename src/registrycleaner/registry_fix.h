// Fixing scan findings: each finding removed with the undo operations, whole keys as trees and the rest
// value by value, all entries of one run in one undo set numbered 0, 1, 2 ... in the order handled.
#pragma once
#include "registrycleaner/registry_scan.h"
#include "app/text_format.h"
#include "app/registry_undo.h"
#include <functional>
#include <vector>

namespace nv {

// The undo tag of a scan finding's hive: "ScanHKLM", "ScanHKCU", "ScanHKUS", "ScanHKCR"; nullptr for none.
const wchar_t *ScanUndoTag(HKEY root);

// Removes the findings in order; `step` is called after each. A finding whose key text names no hive is
// passed over (Missing) without taking a number. The outcome of each finding, in order.
std::vector<UndoOutcome> FixRegistryFindings(const std::vector<RegistryFinding> &findings, bool withUndo, UndoSet &set,
                                             const std::function<void()> &step = {});

// Why entries of a removal run were kept, one paragraph per reason (the undo entry could not be written, a
// .reg file cannot carry one of the key's values, the registry would not give the key up); `unhandled`
// entries never reached count as refused. Empty when nothing was kept.
std::wstring KeptEntriesText(const std::vector<UndoOutcome> &outcomes, size_t unhandled,
                             const std::wstring &undoFolder);

// Adds one paragraph to such a text: language text REG/key filled with the count (and `more`), nothing when
// the count is 0.
void AddKeptParagraph(std::wstring &text, size_t count, int key, std::vector<FormatArg> more = {});

} // namespace nv
