// Duplicate-search benchmark: the engine, and the whole search through the Duplicate finder page (the
// program started in this process, Search pressed, the grouped results list filled), against the limit of
// any search under this platform: a bare walk that then opens every file sharing a size once and reads it
// to the end. Several runs each, interleaved, medians printed. The engine's groups are written to a file
// (one path relative to the tree per line, groups apart by an empty line, sorted) for comparison with the
// host's duplicate finders. Last, the page takes 100,000 rows in 25,000 groups from a search that only
// hands them over: the longest the window went without answering, while the real searches and while those
// rows arrived, is printed too.
//   dup_search_bench FOLDER GROUPFILE [RUNS]
#include "bench_support.h"
#include "app/page_host.h"
#include "app/ask.h"
#include "shell/pages.h"
#include "shell/startup.h"
#include "duplicates/duplicates_page_parts.h"
#include "duplicates/duplicates_search.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "res/resource.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The limit: list every folder once, then open each file whose size another file shares and read it whole.
size_t BareOpenAndRead(const std::wstring &root, bool askIdentity = false) {
    struct File {
        std::wstring path;
        ULONGLONG size;
    };
    std::vector<File> files;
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
                files.push_back({folder + L"\\" + data.cFileName,
                                 (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
            }
        } while (FindNextFileW(find.get(), &data));
    }
    std::unordered_map<ULONGLONG, size_t> sizes;
    for (const File &file : files)
        ++sizes[file.size];
    std::vector<char> buffer(1 << 20);
    size_t opened = 0;
    for (const File &file : files) {
        if (file.size == 0 || sizes[file.size] < 2) continue;
        nv::UniqueFile handle(CreateFileW(file.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!handle) continue;
        ++opened;
        nv::OpenFileFacts facts;
        if (askIdentity) nv::FactsOfOpenFile(handle.get(), facts);
        DWORD got = 0;
        while (ReadFile(handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
        }
    }
    return opened;
}

std::vector<nv::dup::DuplicateGroup> g_groups;

size_t EngineSearch(const std::wstring &root) {
    nv::ScanState state{nv::ScanStates::Running};
    return nv::dup::RunDuplicateSearch({{root}, 0}, state, {}, g_groups).groupedFiles;
}

// Search pressed on the page; done when the worker's last message has been handled.
size_t PageSearch(double &longestMessageMs) {
    SendMessageW(nv::Host().mainWindow, WM_COMMAND, MAKEWPARAM(IDC_DUP_SEARCH, BN_CLICKED), 0);
    nvbench::PumpWhile([] { return nv::dup::DupWorkerBusy(); }, longestMessageMs);
    return nv::dup::ResultRowCount();
}

// A search that finds 100,000 rows in 25,000 groups without looking.
nv::dup::DuplicateSearchTotals FixtureSearch(const nv::dup::DuplicateSearchRequest &, nv::ScanState &,
                                             const nv::dup::DuplicateSearchSink &,
                                             std::vector<nv::dup::DuplicateGroup> &groups) {
    nv::dup::DuplicateSearchTotals totals;
    for (int group = 0; group < 25000; ++group) {
        groups.push_back({std::to_wstring(group), {}});
        for (int member = 0; member < 4; ++member)
            groups.back().members.push_back({L"D:\\fixture\\folder" + std::to_wstring(group),
                                             L"file" + std::to_wstring(member) + L".bin", 4096 + 16ull * group});
    }
    totals.groups = groups.size();
    totals.groupedFiles = totals.candidates = totals.items = 100000;
    return totals;
}

// A program folder beside the tree: the distribution's language file and the tree as the one ticked folder.
std::wstring PrepareProgramFolder(const std::wstring &root) {
    const std::wstring folder = root + L"_program";
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\lang").c_str(), nullptr);
    CopyFileW(L"D:\\dist\\Norvane\\lang\\default.lng", (folder + L"\\lang\\default.lng").c_str(), FALSE);
    const std::wstring settings = L"\xFEFF[DUPLICATEFOLDERS]\r\n0=1" + root + L"\r\n[DFOPTIONS]\r\nSize=0\r\n";
    nv::UniqueFile file(CreateFileW((folder + L"\\norvane.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    WriteFile(file.get(), settings.data(), static_cast<DWORD>(settings.size() * sizeof(wchar_t)), &written, nullptr);
    return folder;
}

void WriteGroups(const std::wstring &root, const std::wstring &out) {
    std::vector<std::vector<std::string>> groups;
    for (const nv::dup::DuplicateGroup &group : g_groups) {
        std::vector<std::string> paths;
        for (const nv::dup::DuplicateFile &file : group.members) {
            std::wstring relative = file.Path().substr(root.size() + 1);
            std::replace(relative.begin(), relative.end(), L'\\', L'/');
            paths.emplace_back(relative.begin(), relative.end());
        }
        std::sort(paths.begin(), paths.end());
        groups.push_back(std::move(paths));
    }
    std::sort(groups.begin(), groups.end());
    FILE *file = _wfopen(out.c_str(), L"wb");
    if (!file) return;
    for (const auto &group : groups) {
        for (const std::string &path : group)
            std::fprintf(file, "%s\n", path.c_str());
        std::fprintf(file, "\n");
    }
    std::fclose(file);
}

using nvbench::Median;
using nvbench::Time;

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: dup_search_bench FOLDER GROUPFILE [RUNS]\n");
        return 2;
    }
    const std::wstring root = argv[1];
    const int runs = argc > 3 ? _wtoi(argv[3]) : 5;
    if (!nvbench::StartProgram(PrepareProgramFolder(root))) return 1;
    nv::PageSwitch(nv::DuplicatesPage);
    nv::SetAskHook([](const std::wstring &, const std::wstring &, UINT) { return IDOK; });

    std::vector<double> engine, limit, page, identity;
    size_t grouped = 0, opened = 0, pageRows = 0;
    double longestMessageMs = 0, fixtureLongestMessageMs = 0;
    BareOpenAndRead(root); // warm the caches once
    for (int run = 0; run < runs; ++run) {
        limit.push_back(Time([&] { return BareOpenAndRead(root); }, opened));
        identity.push_back(Time([&] { return BareOpenAndRead(root, true); }, opened));
        engine.push_back(Time([&] { return EngineSearch(root); }, grouped));
        page.push_back(Time([&] { return PageSearch(longestMessageMs); }, pageRows));
    }
    nv::dup::SetSearchRunner(FixtureSearch);
    const size_t fixtureRows = PageSearch(fixtureLongestMessageMs);
    nv::dup::SetSearchRunner({});
    WriteGroups(root, argv[2]);
    std::printf("groups %zu grouped_files %zu page_rows %zu limit_opened %zu runs %d\n", g_groups.size(), grouped,
                pageRows, opened, runs);
    std::printf("limit_with_identity_ms %.1f\n", Median(identity));
    std::printf("limit_ms %.1f\nengine_ms %.1f\npage_ms %.1f\n", Median(limit), Median(engine), Median(page));
    std::printf("page_longest_message_ms %.1f\nfixture_rows %zu fixture_longest_message_ms %.1f\n", longestMessageMs,
                fixtureRows, fixtureLongestMessageMs);
    std::printf("engine/limit %.2f\npage/limit %.2f\n", Median(engine) / Median(limit), Median(page) / Median(limit));
    DestroyWindow(nv::Host().mainWindow);
    return pageRows == grouped ? 0 : 3;
}
