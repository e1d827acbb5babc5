// Junk-scan benchmark: the engine's drive step against a plain breadth-first FindFirstFileExW walk of the
// same tree (the enumeration limit) and against the safe walker alone, several runs each, interleaved,
// medians printed.
//   junk_scan_bench FOLDER [RUNS]
#include "junkfiles/junk_scan.h"
#include "platform/handles.h"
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

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Work> double Time(Work &&work, size_t &result) {
    const auto start = std::chrono::steady_clock::now();
    result = work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: junk_scan_bench FOLDER [RUNS]\n");
        return 2;
    }
    const std::wstring root = argv[1];
    const int runs = argc > 2 ? _wtoi(argv[2]) : 5;
    std::vector<double> engine, walk, safeWalk;
    size_t rows = 0, files = 0, safeFiles = 0;
    EngineScan(root); // warm the caches once
    for (int run = 0; run < runs; ++run) {
        walk.push_back(Time([&] { return PlainWalk(root); }, files));
        engine.push_back(Time([&] { return EngineScan(root); }, rows));
        safeWalk.push_back(Time([&] { return SafeWalk(root); }, safeFiles));
    }
    std::printf("files %zu rows %zu runs %d\n", files, rows, runs);
    std::printf("walk_ms %.1f\nsafe_walk_ms %.1f\nengine_ms %.1f\n", Median(walk), Median(safeWalk), Median(engine));
    std::printf("engine/walk %.2f\n", Median(engine) / Median(walk));
    return 0;
}
