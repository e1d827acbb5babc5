// Registry-scan benchmark: the whole scan with every family ticked over the prefix's registry plus a
// generated fixture (about 50,000 keys and 150,000 values under HKCU\Software\NorvaneBench), against a plain
// breadth-first RegEnumKeyExW / RegEnumValueW walk of the same hives (the enumeration limit), the three
// walks alone, and the scan through the Registry Cleaner page with its results list filled. Several runs
// each, interleaved, medians printed.
//   registry_scan_bench [RUNS]
//   registry_scan_bench --list     (every finding of a full scan of this registry, one per line; no fixture)
#include "bench_support.h"
#include "registry_bench_fixture.h"
#include "app/page_host.h"
#include "shell/pages.h"
#include "shell/startup.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "registrycleaner/registry_scan.h"
#include "registrycleaner/registry_scan_page.h"
#include "res/resource.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

using nvbench::MakeFixture;
using nvbench::PlainWalk;

size_t PlainWalkAll() {
    const nv::RegistryLocations &loc = nv::SystemRegistryLocations();
    return PlainWalk(HKEY_USERS, L"", loc.walkSkips) + PlainWalk(HKEY_CURRENT_USER, L"Software", {}) +
           PlainWalk(HKEY_LOCAL_MACHINE, L"Software", {}) + PlainWalk(HKEY_CLASSES_ROOT, L"", {});
}

size_t EngineScan(std::initializer_list<int> families) {
    nv::RegistryScanRequest request;
    for (int family : families)
        request.methods[family] = true;
    nv::ScanState state{nv::ScanStates::Running};
    nv::RegistryScanSink sink;
    size_t rows = 0;
    sink.findings = [&](std::vector<nv::RegistryFinding> &&found) { rows += found.size(); };
    nv::RunRegistryScan(request, state, sink);
    return rows;
}

size_t FullScan() {
    return EngineScan({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
}

size_t WalksOnly() {
    return EngineScan({0, 1, 14});
}

std::wstring PrepareProgramFolder() {
    const std::wstring folder = L"D:\\bench\\registry_program";
    CreateDirectoryW(L"D:\\bench", nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\lang").c_str(), nullptr);
    CopyFileW(L"D:\\dist\\Norvane\\lang\\default.lng", (folder + L"\\lang\\default.lng").c_str(), FALSE);
    DeleteFileW((folder + L"\\norvane.ini").c_str()); // every method is ticked by default
    return folder;
}

size_t PageScan() {
    SendMessageW(nv::Host().mainWindow, WM_COMMAND, MAKEWPARAM(IDC_REG_SCAN, BN_CLICKED), 0);
    while (nv::regclean::ScanTabBusy()) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (nv::regclean::ScanTabBusy()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return nv::regclean::Findings().size();
}

using nvbench::Median;
using nvbench::Time;

} // namespace

// Every finding of a full scan, as "family<TAB>key<TAB>value<TAB>data" (UTF-8).
int ListFindings() {
    nv::RegistryScanRequest request;
    for (int i = 0; i < nv::MethodCount; ++i)
        request.methods[i] = true;
    nv::ScanState state{nv::ScanStates::Running};
    nv::RegistryScanSink sink;
    auto utf8 = [](const std::wstring &text) {
        std::string out(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
        out.pop_back();
        return out;
    };
    sink.findings = [&](std::vector<nv::RegistryFinding> &&found) {
        for (const nv::RegistryFinding &f : found)
            std::printf("%d\t%s\t%s\t%s\n", f.family, utf8(f.key).c_str(),
                        f.wholeKey ? "[whole key]" : utf8(f.value).c_str(), utf8(f.data).c_str());
    };
    const nv::RegistryScanTotals totals = nv::RunRegistryScan(request, state, sink);
    std::printf("findings %zu\n", totals.findings);
    return 0;
}

int wmain(int argc, wchar_t **argv) {
    if (argc > 1 && std::wstring(argv[1]) == L"--list") return ListFindings();
    const int runs = argc > 1 ? _wtoi(argv[1]) : 5;
    if (!MakeFixture()) {
        std::fprintf(stderr, "the fixture could not be made\n");
        return 1;
    }
    if (!nvbench::StartProgram(PrepareProgramFolder())) return 1;
    nv::PageSwitch(nv::RegistryPage);

    std::vector<double> walk, full, walks, page;
    size_t keys = 0, rows = 0, walkRows = 0, pageRows = 0;
    FullScan(); // warm the caches once
    for (int run = 0; run < runs; ++run) {
        walk.push_back(Time(PlainWalkAll, keys));
        full.push_back(Time(FullScan, rows));
        walks.push_back(Time(WalksOnly, walkRows));
        page.push_back(Time(PageScan, pageRows));
    }
    std::printf("plain_walk_keys %zu findings %zu walk_findings %zu page_findings %zu runs %d\n", keys, rows, walkRows,
                pageRows, runs);
    std::printf("plain_walk_ms %.1f\nfull_scan_ms %.1f\nwalks_only_ms %.1f\npage_scan_ms %.1f\n", Median(walk),
                Median(full), Median(walks), Median(page));
    std::printf("full/plain %.2f (goal: at most 1.3)\nwalks/plain %.2f\npage/full %.2f\n", Median(full) / Median(walk),
                Median(walks) / Median(walk), Median(page) / Median(full));
    DestroyWindow(nv::Host().mainWindow);
    return pageRows == rows ? 0 : 3;
}
