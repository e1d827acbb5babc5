// Install monitor benchmark. Files: the baseline and the comparison of a folder tree (2,000 files added
// after the baseline) against a bare breadth-first FindFirstFileExW walk of the same tree. Registry: the
// baseline and the comparison of the prefix's HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER (1,000 keys added
// after the baseline) against a bare walk of the same keys. Runs interleaved, medians and ratios printed.
//   monitor_bench FOLDER [RUNS]
#include "bench_support.h"
#include "platform/handles.h"
#include "uninstaller/install_monitor.h"
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

// Files created after the file baseline; the exit status is 0 only when the comparison reports
// exactly this many new files.
constexpr size_t kAddedFiles = 2000;
// Keys created under kBenchKey in HKEY_CURRENT_USER after the registry baseline; the printout
// counts them together with their parent key.
constexpr size_t kAddedKeys = 1000;
constexpr wchar_t kBenchKey[] = L"Software\\NorvaneMonitorBench";

// Counts every file and folder below root, breadth-first; a folder that cannot be opened adds
// nothing and is skipped without an error.
size_t BareFileWalk(const std::wstring &root) {
    size_t entries = 0;
    std::deque<std::wstring> queue{root};
    WIN32_FIND_DATAW data;
    while (!queue.empty()) {
        const std::wstring folder = std::move(queue.front());
        queue.pop_front();
        nv::UniqueFind find(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                             nullptr, FIND_FIRST_EX_LARGE_FETCH));
        if (!find) continue;
        do {
            if (!wcscmp(data.cFileName, L".") || !wcscmp(data.cFileName, L"..")) continue;
            ++entries;
            // Folders are both counted and queued, so the total covers entries at every depth.
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) queue.push_back(folder + L"\\" + data.cFileName);
        } while (FindNextFileW(find.get(), &data));
    }
    return entries;
}

// Every key and value name below the root, breadth-first, the WOW6432Node keys left out as the monitor does.
size_t BareKeyWalk(HKEY root) {
    size_t lines = 0;
    // The empty path opens the root key itself; every queued path ends in a backslash so a subkey
    // name can be appended directly.
    std::deque<std::wstring> queue{L""};
    // 32,768 characters hold the longest key or value name, so enumeration does not fail for want
    // of room; cch is reset before each call because the call overwrites it with the name's
    // length.
    std::vector<wchar_t> name(32768);
    while (!queue.empty()) {
        const std::wstring path = std::move(queue.front());
        queue.pop_front();
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) continue;
        DWORD subkeys = 0, values = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                         nullptr);
        // Only value names are enumerated, no data is read; a name that fails to enumerate is
        // simply not counted.
        for (DWORD i = 0; i < values; ++i) {
            DWORD cch = static_cast<DWORD>(name.size());
            if (RegEnumValueW(key, i, name.data(), &cch, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) ++lines;
        }
        for (DWORD i = 0; i < subkeys; ++i) {
            DWORD cch = static_cast<DWORD>(name.size());
            if (RegEnumKeyExW(key, i, name.data(), &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
            const std::wstring sub(name.data(), cch);
            if (_wcsicmp(sub.c_str(), L"Wow6432Node") == 0) continue;
            // Each subkey counts as one line as well as being queued, so the total is all keys
            // below the root plus all their value names.
            ++lines;
            queue.push_back(path + sub + L"\\");
        }
        RegCloseKey(key);
    }
    return lines;
}

// Spreads file n over 20 app folders and 100 part folders: n = 1234 gives
// \app14\part061\added1234.new (1234 % 20 = 14, 1234 / 20 = 61). CreateFileW makes no folders, so
// these must already exist in the tree.
std::wstring AddedFile(const std::wstring &root, size_t n) {
    wchar_t path[64];
    swprintf(path, 64, L"\\app%02zu\\part%03zu\\added%04zu.new", n % 20, (n / 20) % 100, n);
    return root + path;
}

// Creates the files empty or deletes them; failures are ignored, so a missing folder only shows up
// as a lower count of new files.
void SetAddedFiles(const std::wstring &root, bool present) {
    for (size_t n = 0; n < kAddedFiles; ++n) {
        const std::wstring path = AddedFile(root, n);
        if (!present) {
            DeleteFileW(path.c_str());
            continue;
        }
        nv::UniqueFile file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
}

// Always deletes the whole bench key first, so each call starts from nothing; RegCreateKeyExW
// creates the missing parent along with key0 to key999.
void SetAddedKeys(bool present) {
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchKey);
    if (!present) return;
    for (size_t n = 0; n < kAddedKeys; ++n) {
        HKEY key = nullptr;
        const std::wstring path = std::wstring(kBenchKey) + L"\\key" + std::to_wstring(n);
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
            ERROR_SUCCESS)
            RegCloseKey(key);
    }
}

nv::RuleRow Ticked(const std::wstring &text) {
    return {true, text, L"", false};
}

using nvbench::Median;
using nvbench::Time;

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: monitor_bench FOLDER [RUNS]\n");
        return 2;
    }
    const std::wstring root = argv[1];
    const int runs = argc > 2 ? _wtoi(argv[2]) : 5;
    nv::uninst::MonitorRun run;
    // Ends in a backslash because snapshot file names are appended to it directly.
    run.dataFolder = root + L"_data\\";
    CreateDirectoryW(run.dataFolder.c_str(), nullptr);

    // Files: the baseline of the tree as it was, then the 2,000 new files.
    nv::uninst::MonitorScope files;
    files.folders = {Ticked(root)};
    // Leftovers from an earlier run are removed first so that they are not part of the baseline.
    SetAddedFiles(root, false);
    // A baseline that does not end Done stops the benchmark with status 1.
    if (nv::uninst::TakeBaseline(files, run) != nv::uninst::MonitorEnd::Done) return 1;
    SetAddedFiles(root, true);
    std::vector<double> walk, baseline, compare;
    size_t entries = 0, lines = 0, found = 0;
    BareFileWalk(root); // warm the caches once
    for (int i = 0; i < runs; ++i) {
        walk.push_back(Time([&] { return BareFileWalk(root); }, entries));
        baseline.push_back(Time(
            [&] {
                // Times writing one snapshot of the tree to a separate file, beside the baseline;
                // the returned 1 only fills Time's count.
                nv::uninst::WriteFileSnapshot(root, run.dataFolder + L"timed.pnt", run);
                return static_cast<size_t>(1);
            },
            lines));
        // Each run compares against the baseline taken before the files were added, so every run
        // should find all 2,000 of them.
        compare.push_back(Time([&] { return nv::uninst::CompareWithBaseline(files, run).newFiles; }, found));
    }
    SetAddedFiles(root, false);
    std::printf("files: entries %zu new found %zu (of %zu) runs %d\n", entries, found, kAddedFiles, runs);
    std::printf("walk_ms %.1f baseline_ms %.1f compare_ms %.1f\n", Median(walk), Median(baseline), Median(compare));
    std::printf("baseline/walk %.2f  compare/walk %.2f  (goal: at most 1.3 each)\n", Median(baseline) / Median(walk),
                Median(compare) / Median(walk));

    // Registry: the two roots that hold the prefix's keys, then 1,000 new keys.
    nv::uninst::MonitorScope keys;
    // Both whole hives are ticked, so the baseline and comparison cover every key in them, not
    // only the bench key.
    keys.keys = {Ticked(L"HKEY_LOCAL_MACHINE"), Ticked(L"HKEY_CURRENT_USER")};
    SetAddedKeys(false);
    if (nv::uninst::TakeBaseline(keys, run) != nv::uninst::MonitorEnd::Done) return 1;
    SetAddedKeys(true);
    std::vector<double> keyWalk, keyBaseline, keyCompare;
    size_t keyLines = 0, keysFound = 0, ignored = 0;
    for (int i = 0; i < runs; ++i) {
        // One bare walk per hive, matching the one snapshot file per hive written below.
        keyWalk.push_back(
            Time([&] { return BareKeyWalk(HKEY_LOCAL_MACHINE) + BareKeyWalk(HKEY_CURRENT_USER); }, keyLines));
        keyBaseline.push_back(Time(
            [&] {
                nv::uninst::WriteRegistrySnapshot(HKEY_LOCAL_MACHINE, L"", run.dataFolder + L"timed0.pnt", run);
                nv::uninst::WriteRegistrySnapshot(HKEY_CURRENT_USER, L"", run.dataFolder + L"timed1.pnt", run);
                return static_cast<size_t>(1);
            },
            ignored));
        keyCompare.push_back(Time([&] { return nv::uninst::CompareWithBaseline(keys, run).newRegistry; }, keysFound));
    }
    SetAddedKeys(false);
    nv::uninst::DeleteBaseline(run.dataFolder);
    std::printf("registry: lines %zu new found %zu (of %zu keys, with their parent) runs %d\n", keyLines, keysFound,
                kAddedKeys, runs);
    std::printf("walk_ms %.1f baseline_ms %.1f compare_ms %.1f\n", Median(keyWalk), Median(keyBaseline),
                Median(keyCompare));
    std::printf("baseline/walk %.2f  compare/walk %.2f  (goal: at most 1.3 each)\n",
                Median(keyBaseline) / Median(keyWalk), Median(keyCompare) / Median(keyWalk));
    // Only the file comparison decides the exit status (3 when its count differs); the registry
    // figures are printed but not checked.
    return found == kAddedFiles ? 0 : 3;
}
