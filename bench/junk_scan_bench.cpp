// Junk-scan benchmark: the engine's drive step against a plain breadth-first FindFirstFileExW walk of the
// same tree (the enumeration limit), against the safe walker alone, and the whole scan through the Junk Files
// page (the program started in this process, Scan pressed, the results list filled from the worker's
// messages), several runs each, interleaved, medians printed. Last, the page takes 100,000 rows in the
// engine's batches from a scan that only hands them over: the longest the window went without answering,
// while the real scans and while those rows arrived, is printed too.
//   junk_scan_bench FOLDER [RUNS]
#include "bench_support.h"
#include "app/page_host.h"
#include "shell/pages.h"
#include "shell/startup.h"
#include "junkfiles/junk_scan.h"
#include "junkfiles/junk_scan_page.h"
#include "platform/handles.h"
#include "res/resource.h"
#include <string>
#include <thread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <vector>

namespace {

const wchar_t *const kMasks[] = {L"*.tmp",     L"*.temp", L"*._mp", L"*.$$$", L"*.gid",
                                 L"thumbs.db", L"*.bak",  L"*.old", L"~*.*",  L"*.chk"};

size_t PlainWalk(const std::wstring &root) {
    size_t files = 0;
    std::deque<std::wstring> queue{root};
    WIN32_FIND_DATAW data;
    while (!queue.empty()) {
        const std::wstring folder = std::move(queue.front());
        queue.pop_front();
        nv::UniqueFind find(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                             nullptr, FIND_FIRST_EX_LARGE_FETCH));
        if (!find) continue;
        do {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L".."))
                    queue.push_back(folder + L"\\" + data.cFileName);
            } else {
                ++files;
            }
        } while (FindNextFileW(find.get(), &data));
    }
    return files;
}

size_t SafeWalk(const std::wstring &root) {
    size_t files = 0;
    nv::WalkTree(root, {}, [&](const nv::WalkEntry &entry) {
        if (!entry.IsFolder()) ++files;
        return nv::WalkAction::Continue;
    });
    return files;
}

size_t EngineScan(const std::wstring &root) {
    nv::JunkScanRequest request;
    for (const wchar_t *mask : kMasks)
        request.masks.push_back({true, mask, L"", false});
    request.driveRoots = {root};
    nv::ScanState state{nv::ScanStates::Running};
    nv::JunkScanSink sink;
    size_t statuses = 0;
    sink.status = [&](const std::wstring &) { ++statuses; };
    return nv::RunJunkScan(request, state, sink).rows;
}

// A program folder beside the tree: the distribution's language file and settings that tick the ten masks
// and the sandbox drive alone.
std::wstring PrepareProgramFolder(const std::wstring &root) {
    const std::wstring folder = root + L"_program";
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\lang").c_str(), nullptr);
    CopyFileW(L"D:\\dist\\Norvane\\lang\\default.lng", (folder + L"\\lang\\default.lng").c_str(), FALSE);
    std::wstring settings = L"\xFEFF[TRASHFILES]\r\n";
    for (size_t i = 0; i < std::size(kMasks); ++i)
        settings += std::to_wstring(i) + L"=1" + kMasks[i] + L">bench\r\n";
    settings += L"[SCANFILESDRIVES]\r\n";
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter)
        settings += std::wstring(1, letter) + (letter == L'D' ? L"=1\r\n" : L"=0\r\n");
    nv::UniqueFile file(CreateFileW((folder + L"\\norvane.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    WriteFile(file.get(), settings.data(), static_cast<DWORD>(settings.size() * sizeof(wchar_t)), &written, nullptr);
    return folder;
}

// The engine alone on a second thread, as the page runs it: tells the cost of the thread from that of the page.
size_t EngineOnThread(const std::wstring &root) {
    size_t rows = 0;
    std::thread worker([&] { rows = EngineScan(root); });
    worker.join();
    return rows;
}

// Scan pressed on the page; done when the worker's last message has been handled.
size_t PageScan(double &longestMessageMs) {
    SendMessageW(nv::Host().mainWindow, WM_COMMAND, MAKEWPARAM(IDC_JUNK_SCAN, BN_CLICKED), 0);
    nvbench::PumpWhile([] { return nv::junk::ScanPageBusy(); }, longestMessageMs);
    return nv::junk::ResultRows().size();
}

// A scan that hands over 100,000 rows in batches of 256, with a status text for each batch.
nv::JunkScanTotals FixtureScan(const nv::JunkScanRequest &, nv::ScanState &, const nv::JunkScanSink &sink) {
    nv::JunkScanTotals totals;
    std::vector<nv::ResultRow> batch;
    for (int row = 0; row < 100000; ++row) {
        const std::wstring path =
            L"D:\\fixture\\folder" + std::to_wstring(row / 20) + L"\\file" + std::to_wstring(row) + L".tmp";
        batch.push_back({L"*.tmp", path, false, false, 1000ull + row, {}});
        if (batch.size() == 256 || row == 99999) {
            if (sink.status) sink.status(path);
            sink.rows(std::move(batch));
            batch.clear();
        }
    }
    totals.rows = 100000;
    return totals;
}

using nvbench::Median;
using nvbench::Time;

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: junk_scan_bench FOLDER [RUNS]\n");
        return 2;
    }
    const std::wstring root = argv[1];
    const int runs = argc > 2 ? _wtoi(argv[2]) : 5;
    if (!nvbench::StartProgram(PrepareProgramFolder(root))) return 1;
    nv::PageSwitch(nv::JunkFilesPage);
    // The page asks for the ticked drive D:; the benchmark tree stands in for it.
    nv::junk::SetScanRunner(
        [root](const nv::JunkScanRequest &request, nv::ScanState &state, const nv::JunkScanSink &sink) {
            nv::JunkScanRequest tree = request;
            tree.driveRoots = {root};
            return nv::RunJunkScan(tree, state, sink);
        });

    std::vector<double> engine, walk, safeWalk, page, engineThread;
    size_t rows = 0, files = 0, safeFiles = 0, pageRows = 0, threadRows = 0;
    double longestMessageMs = 0, fixtureLongestMessageMs = 0;
    EngineScan(root); // warm the caches once
    for (int run = 0; run < runs; ++run) {
        walk.push_back(Time([&] { return PlainWalk(root); }, files));
        engine.push_back(Time([&] { return EngineScan(root); }, rows));
        page.push_back(Time([&] { return PageScan(longestMessageMs); }, pageRows));
        engineThread.push_back(Time([&] { return EngineOnThread(root); }, threadRows));
        safeWalk.push_back(Time([&] { return SafeWalk(root); }, safeFiles));
    }
    nv::junk::SetScanRunner(FixtureScan);
    const size_t fixtureRows = PageScan(fixtureLongestMessageMs);
    std::printf("files %zu rows %zu page_rows %zu runs %d\n", files, rows, pageRows, runs);
    std::printf("page_longest_message_ms %.1f\nfixture_rows %zu fixture_longest_message_ms %.1f\n", longestMessageMs,
                fixtureRows, fixtureLongestMessageMs);
    std::printf("engine_thread_ms %.1f\n", Median(engineThread));
    std::printf("walk_ms %.1f\nsafe_walk_ms %.1f\nengine_ms %.1f\npage_ms %.1f\n", Median(walk), Median(safeWalk),
                Median(engine), Median(page));
    std::printf("engine/walk %.2f\npage/walk %.2f\npage/engine %.2f\npage/engine_thread %.2f\n",
                Median(engine) / Median(walk), Median(page) / Median(walk), Median(page) / Median(engine),
                Median(page) / Median(engineThread));
    DestroyWindow(nv::Host().mainWindow);
    return pageRows == rows ? 0 : 3;
}
