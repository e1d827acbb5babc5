// The shredder and the free-space wipe against bare loops that do the least the job needs, side by side,
// alternating, several runs each; prints medians and ratios.
//   shred_wipe_bench WORK_FOLDER WIPE_ROOT RUNS
// WORK_FOLDER gets a 1 GB file and 10,000 small files per run; WIPE_ROOT must be a small drive of its own.
#include "bench_support.h"
#include "app/scan_state.h"
#include "platform/handles.h"
#include "privacy/free_space_wipe.h"
#include "privacy/shredder.h"
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace nv;
using nvbench::Median;

namespace {

double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

const std::vector<BYTE> &Block() {
    static const std::vector<BYTE> block(65536, 0x5A);
    return block;
}

void MakeFile(const std::wstring &path, ULONGLONG size) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    for (ULONGLONG done = 0; done < size;) {
        const DWORD chunk = static_cast<DWORD>(std::min<ULONGLONG>(65536, size - done));
        DWORD written = 0;
        WriteFile(file.get(), Block().data(), chunk, &written, nullptr);
        done += chunk;
    }
}

// The least a shred must do: open, write zeros over the length, flush, delete.
void BareShred(const std::wstring &path) {
    static const std::vector<BYTE> zeros(65536, 0);
    UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    GetFileSizeEx(file.get(), &size);
    for (LONGLONG done = 0; done < size.QuadPart;) {
        const DWORD chunk = static_cast<DWORD>(std::min<LONGLONG>(65536, size.QuadPart - done));
        DWORD written = 0;
        WriteFile(file.get(), zeros.data(), chunk, &written, nullptr);
        done += chunk;
    }
    FlushFileBuffers(file.get());
    FILE_DISPOSITION_INFO disposition{TRUE};
    SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof(disposition));
}

// The least a wipe pass must do: write until the disk is full, then let the file go.
ULONGLONG BareFill(const std::wstring &root) {
    UniqueFile file(CreateFileW((root + L"BAREFILL").c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                                FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ULONGLONG total = 0;
    for (;;) {
        DWORD written = 0;
        if (!WriteFile(file.get(), Block().data(), 65536, &written, nullptr) || written == 0) break;
        total += written;
        if (written < 65536) break;
    }
    FlushFileBuffers(file.get());
    return total;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc != 4) {
        fwprintf(stderr, L"usage: shred_wipe_bench WORK_FOLDER WIPE_ROOT RUNS\n");
        return 2;
    }
    const std::wstring work = argv[1], root = argv[2];
    const int runs = std::max(1, _wtoi(argv[3]));
    CreateDirectoryW(work.c_str(), nullptr);
    std::vector<double> bigBare, bigShred, smallBare, smallShred, fillBare, wipe;
    double perFreeByte = 0;
    for (int run = 0; run < runs; ++run) {
        const std::wstring big = work + L"\\big.bin";
        MakeFile(big, 1ull << 30);
        double t = Now();
        BareShred(big);
        bigBare.push_back(Now() - t);
        MakeFile(big, 1ull << 30);
        t = Now();
        ShredFile(big, true);
        bigShred.push_back(Now() - t);

        std::vector<std::wstring> small;
        for (int i = 0; i < 10000; ++i)
            small.push_back(work + L"\\s" + std::to_wstring(i) + L".txt");
        for (const auto &p : small)
            MakeFile(p, 4096);
        t = Now();
        for (const auto &p : small)
            BareShred(p);
        smallBare.push_back(Now() - t);
        for (const auto &p : small)
            MakeFile(p, 4096);
        t = Now();
        for (const auto &p : small)
            ShredFile(p, true);
        smallShred.push_back(Now() - t);

        t = Now();
        const ULONGLONG filled = BareFill(root);
        fillBare.push_back((Now() - t) / static_cast<double>(std::max<ULONGLONG>(1, filled)));
        ScanState state{ScanStates::Running};
        t = Now();
        const WipeTotals totals = RunFreeSpaceWipe(root, state, {});
        // Per pass: the time of the whole wipe over the bytes it wrote, in seconds per byte.
        wipe.push_back((Now() - t) / static_cast<double>(std::max<ULONGLONG>(1, totals.bytesWritten)));
        perFreeByte =
            static_cast<double>(totals.bytesWritten) / static_cast<double>(std::max<ULONGLONG>(1, totals.freeAtStart));
        wprintf(L"run %d: 1 GB %.2f s / bare %.2f s; 10,000 files %.2f s / bare %.2f s; wipe %.1f MB/s / bare fill "
                L"%.1f MB/s\n",
                run + 1, bigShred.back(), bigBare.back(), smallShred.back(), smallBare.back(),
                1 / wipe.back() / 1048576, 1 / fillBare.back() / 1048576);
    }
    wprintf(L"shred 1 GB / bare          %.2f  (goal: at most 1.2)\n", Median(bigShred) / Median(bigBare));
    wprintf(L"shred 10,000 files / bare  %.2f  (goal: at most 1.3)\n", Median(smallShred) / Median(smallBare));
    wprintf(L"wipe per byte / bare fill  %.2f  (goal: at most 1.2 per pass)\n", Median(wipe) / Median(fillBare));
    wprintf(L"wipe bytes written per free byte %.2f\n", perFreeByte);
    return 0;
}
