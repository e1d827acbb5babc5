// Fixing registry findings with undo: fix all of 1,000 findings (half single values, half whole keys with a
// subkey) with Undo on, each removal preceded by its undo entry written into one undo set, against the same
// 1,000 removals with Undo off. The fixture is made afresh before every timed run and is not timed; the runs
// alternate, medians and their ratio printed.
//   registry_fix_bench [RUNS]
#include "bench_support.h"
#include "app/paths.h"
#include "app/settings.h"
#include "platform/reg_file.h"
#include "platform/registry.h"
#include "registrycleaner/registry_fix.h"
#include "app/registry_undo.h"
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kFixture[] = L"Software\\NorvaneBench\\Fix";
constexpr int kFindings = 1000;

// Each finding has a key of its own with four values and a subkey; even findings name one value, odd ones
// the whole key.
bool MakeFixture(std::vector<nv::RegistryFinding> &findings) {
    // Removing the whole tree first lets every timed run start from the same 1,000 keys. The run
    // before has deleted half the keys and one value from each of the others, so without this the
    // next run would find less to remove.
    RegDeleteTreeW(HKEY_CURRENT_USER, kFixture);
    // The list is built afresh on each call, so it never grows past kFindings entries.
    findings.clear();
    // A 64-byte pattern for the REG_BINARY value, so that each undo entry has binary data to
    // carry. Byte i is i * 13 cut to a BYTE; for example, byte 20 is 260, which is stored as 4.
    std::vector<BYTE> blob(64);
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<BYTE>(i * 13);
    for (int i = 0; i < kFindings; ++i) {
        const std::wstring path = std::wstring(kFixture) + L"\\Key" + std::to_wstring(i);
        nv::UniqueKey key = nv::CreateRegKey(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
        // Every key gets a subkey, so a whole-key removal must take a tree and not just one key.
        nv::UniqueKey sub = nv::CreateRegKey(HKEY_CURRENT_USER, path + L"\\Sub", KEY_ALL_ACCESS);
        // Any failure stops the fixture, and wmain then exits with 1.
        if (!key || !sub) return false;
        nv::WriteRegText(key.get(), L"Program", L"D:\\bench\\gone\\app" + std::to_wstring(i) + L".exe /s");
        nv::WriteRegText(key.get(), L"Name", L"Product " + std::to_wstring(i));
        nv::WriteRegDword(key.get(), L"Version", static_cast<DWORD>(i));
        RegSetValueExW(key.get(), L"Data", 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size()));
        // The empty name sets the subkey's default value.
        nv::WriteRegText(sub.get(), L"", L"default of the subkey");
        const bool wholeKey = i % 2 != 0;
        // Odd i gives a whole-key finding with an empty value name, and even i names only
        // "Program". For i = 3 the key text is "HKCU: Software\NorvaneBench\Fix\Key3\" with the
        // whole-key flag set.
        findings.push_back({L"HKCU: " + path + L"\\", wholeKey ? L"" : L"Program", L"", wholeKey ? 7 : 1, wholeKey});
    }
    return true;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    // The default is five runs, and the floor is one, so both median lists always hold a value.
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
    // The work folder is created before its regfix_bench child, because CreateDirectoryW makes
    // only one level. An existing folder is left as it is.
    const std::wstring program = nv::ExecutableFolder() + L"\\..\\work\\regfix_bench";
    CreateDirectoryW((nv::ExecutableFolder() + L"\\..\\work").c_str(), nullptr);
    CreateDirectoryW(program.c_str(), nullptr);
    nv::InitPaths(program);
    std::vector<double> withUndo, without;
    std::vector<nv::RegistryFinding> findings;
    size_t removed = 0;
    for (int run = 0; run < runs; ++run) {
        // Each run times Undo on and then Undo off, each on a fresh fixture, so both modes remove
        // the same 1,000 findings.
        for (bool undo : {true, false}) {
            if (!MakeFixture(findings)) {
                std::fprintf(stderr, "the fixture could not be made\n");
                return 1;
            }
            // The undo set is made outside the timed lambda, so making it is not part of the time.
            // It is passed in with Undo off as well.
            nv::UndoSet set = nv::NewUndoSet(L"Bench");
            const double ms = nvbench::Time(
                [&] {
                    size_t gone = 0;
                    // Only outcomes equal to Removed are counted; each adds 0 or 1.
                    for (nv::UndoOutcome outcome : nv::FixRegistryFindings(findings, undo, set))
                        gone += outcome == nv::UndoOutcome::Removed;
                    return gone;
                },
                removed);
            // A partial fix would time less work, so any finding left unremoved ends the benchmark
            // with 1.
            if (removed != findings.size()) {
                std::fprintf(stderr, "only %zu of %zu findings were removed\n", removed, findings.size());
                return 1;
            }
            (undo ? withUndo : without).push_back(ms);
            // The set name is narrowed one character at a time only for printing. The temporary
            // string lives to the end of the printf call, so its c_str stays valid.
            std::printf("run %d  undo %-3s  %8.1f ms  %zu removed%s\n", run + 1, undo ? "on" : "off", ms, removed,
                        undo ? (" into " + std::string(set.name.begin(), set.name.end())).c_str() : "");
        }
    }
    // The two parts of an undo entry alone: reading the keys into text, and writing the files.
    if (!MakeFixture(findings)) return 1;
    std::vector<std::wstring> texts;
    size_t chars = 0;
    const double exportMs = nvbench::Time(
        [&] {
            for (const nv::RegistryFinding &finding : findings) {
                // The finding's key text is turned into the path that is opened under
                // HKEY_CURRENT_USER.
                const std::wstring path(nv::ShortKeyPath(finding.key));
                nv::UniqueKey key = nv::OpenRegKey(HKEY_CURRENT_USER, path, KEY_READ);
                // Whole-key findings export the open key; the others export only the named value.
                texts.push_back(finding.wholeKey
                                    ? nv::ExportOpenRegKey(key.get(), HKEY_CURRENT_USER, path).text
                                    : nv::ExportRegValue(key.get(), HKEY_CURRENT_USER, path, finding.value).text);
            }
            return texts.size();
        },
        chars);
    nv::UndoSet parts = nv::NewUndoSet(L"BenchParts");
    // Both the undo folder and the set's own folder are created before any file is written into
    // them.
    CreateDirectoryW(parts.undoFolder.c_str(), nullptr);
    CreateDirectoryW((parts.undoFolder + parts.name).c_str(), nullptr);
    size_t files = 0;
    const double writeMs = nvbench::Time(
        [&] {
            size_t written = 0;
            for (size_t i = 0; i < texts.size(); ++i)
                written +=
                    nv::WriteNewRegFile(parts.undoFolder + parts.name + L"\\" + std::to_wstring(i) + L".reg", texts[i]);
            return written;
        },
        files);
    size_t n = 0;
    const double openMs = nvbench::Time(
        [&] {
            for (const nv::RegistryFinding &finding : findings)
                n += static_cast<bool>(
                    nv::OpenRegKey(HKEY_CURRENT_USER, std::wstring(nv::ShortKeyPath(finding.key)), KEY_READ));
            return n;
        },
        n);
    const double valuesMs = nvbench::Time(
        [&] {
            for (const nv::RegistryFinding &finding : findings) {
                nv::UniqueKey k =
                    nv::OpenRegKey(HKEY_CURRENT_USER, std::wstring(nv::ShortKeyPath(finding.key)), KEY_READ);
                // The callback ignores every value, so this time is the open plus the bare value
                // enumeration.
                nv::ForEachRegValue(k.get(), 0xFFFFFFFF, [&](const nv::RegValueView &) { return true; });
            }
            return n;
        },
        n);
    std::printf("parts: 1000 opens %.1f ms, 1000 opens with value enumeration %.1f ms\n", openMs, valuesMs);
    std::printf("parts: %zu exports %.1f ms, %zu files written %.1f ms\n", texts.size(), exportMs, files, writeMs);
    // The same tree as kFixture is removed, so no fix fixture is left behind.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\NorvaneBench\\Fix");
    const double on = nvbench::Median(withUndo), off = nvbench::Median(without);
    std::printf(
        "fix all of %d findings, median of %d runs: undo on %.1f ms, undo off %.1f ms, ratio %.2f (goal 2.00)\n",
        kFindings, runs, on, off, off > 0 ? on / off : 0);
    return 0;
}
