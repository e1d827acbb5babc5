// Privacy cleaning benchmark: a fixture cache of 2,000 folders and 10,000 files cleaned by the privacy
// engine (the temporary-internet-files item: every subfolder to the Recycle Bin, walked and removed entry by
// entry, links left alone), against a bare walk-and-delete of the same tree and against one recycling call
// per subfolder, the way a shell delete would do it. The tree is made afresh before each timed piece; the
// order of the three changes from run to run. Several runs each, medians.
//   privacy_clean_bench FOLDER [RUNS]
#include "bench_support.h"
#include "privacy/privacy_clean.h"
#include <shellapi.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTopFolders = 40;
constexpr int kSubfolders = 49;    // below each top folder: 40 + 40 * 49 = 2,000 folders
constexpr int kFilesPerFolder = 5; // 2,000 * 5 = 10,000 files

void WriteSmallFile(const std::wstring &path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    static const std::string bytes(600, 'c');
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void MakeFiles(const std::wstring &folder) {
    CreateDirectoryW(folder.c_str(), nullptr);
    for (int f = 0; f < kFilesPerFolder; ++f)
        WriteSmallFile(folder + L"\\entry" + std::to_wstring(f) + L".cache");
}

void MakeCache(const std::wstring &cache) {
    CreateDirectoryW(cache.c_str(), nullptr);
    for (int t = 0; t < kTopFolders; ++t) {
        const std::wstring top = cache + L"\\T" + std::to_wstring(t);
        MakeFiles(top);
        for (int s = 0; s < kSubfolders; ++s)
            MakeFiles(top + L"\\S" + std::to_wstring(s));
    }
}

// Entries left below the folder (files and folders), the folder itself not counted.
size_t CountBelow(const std::wstring &folder) {
    size_t count = 0;
    WIN32_FIND_DATAW data;
    HANDLE find =
        FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        ++count;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) count += CountBelow(folder + L"\\" + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
}

// The reference: a plain recursive walk that deletes every file and then its folder, for good.
size_t BareWalkDelete(const std::wstring &folder, bool removeSelf) {
    size_t removed = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removed += BareWalkDelete(path, true);
            else if (DeleteFileW(path.c_str()))
                ++removed;
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    if (removeSelf && RemoveDirectoryW(folder.c_str())) ++removed;
    return removed;
}

// The other reference: each subfolder handed whole to one recycling shell delete.
size_t ShellRecycle(const std::wstring &folder) {
    size_t calls = 0;
    for (int t = 0; t < kTopFolders; ++t) {
        std::wstring from = folder + L"\\T" + std::to_wstring(t);
        from.push_back(L'\0');
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
        if (SHFileOperationW(&op) == 0) ++calls;
    }
    return calls;
}

void EmptyBin() {
    SHEmptyRecycleBinW(nullptr, nullptr, SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND);
}

using nvbench::Median;
using nvbench::Time;

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: privacy_clean_bench FOLDER [RUNS]\n");
        return 2;
    }
    const std::wstring root = argv[1];
    const int runs = argc > 2 ? _wtoi(argv[2]) : 3;
    CreateDirectoryW(root.c_str(), nullptr);
    nv::PrivacyPlaces places;
    places.internetCache = root + L"\\cache";
    std::vector<double> engine, bare, shell;
    size_t made = 0, left = 0, removed = 0, result = 0;
    for (int run = 0; run < runs; ++run) {
        for (int piece = 0; piece < 3; ++piece) {
            const int which = (piece + run) % 3;
            BareWalkDelete(places.internetCache, false);
            MakeCache(places.internetCache);
            made = CountBelow(places.internetCache);
            EmptyBin();
            if (which == 0) {
                engine.push_back(Time(
                    [&] {
                        nv::CleanPrivacyItem(L"Int1", places, {});
                        return size_t{0};
                    },
                    result));
                left += CountBelow(places.internetCache);
            } else if (which == 1) {
                bare.push_back(Time([&] { return BareWalkDelete(places.internetCache, false); }, removed));
            } else {
                shell.push_back(Time([&] { return ShellRecycle(places.internetCache); }, result));
            }
        }
    }
    BareWalkDelete(places.internetCache, false);
    EmptyBin();
    std::printf("entries %zu (folders and files) runs %d; left by the engine %zu; removed by the walk %zu\n", made,
                runs, left, removed);
    std::printf("engine_ms %.1f\nbare_walk_delete_ms %.1f\nshell_recycle_ms %.1f\n", Median(engine), Median(bare),
                Median(shell));
    std::printf("engine/bare_walk_delete %.2f (goal: at most 1.5)\nengine/shell_recycle %.2f\n",
                Median(engine) / Median(bare), Median(engine) / Median(shell));
    return left == 0 ? 0 : 3;
}
