#include "privacy/free_space_wipe.h"
#include "app/helpers.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "platform/file_removal.h"
#include "platform/handles.h"
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace nv {

namespace {

constexpr DWORD kBlock = 65536;

// The three pattern blocks, made once per process; page-aligned, as unbuffered writes want them.
struct Patterns {
    BYTE *blocks[3] = {};
    bool ok = false;
};

const Patterns &PatternBlocks() {
    static Patterns patterns;
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < 3; ++i) {
            patterns.blocks[i] =
                static_cast<BYTE *>(VirtualAlloc(nullptr, kBlock, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
            if (!patterns.blocks[i]) return;
        }
        std::fill(patterns.blocks[0], patterns.blocks[0] + kBlock, BYTE{0});
        std::fill(patterns.blocks[1], patterns.blocks[1] + kBlock, BYTE{0xFF});
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        for (DWORD i = 0; i < kBlock; ++i)
            patterns.blocks[2][i] = static_cast<BYTE>(std::rand());
        patterns.ok = true;
    });
    return patterns;
}

std::wstring RootOf(const std::wstring &root) {
    return root.empty() || root.back() == L'\\' ? root : root + L"\\";
}

UniqueFile CreateWipeFile(const std::wstring &path, DWORD disposition, DWORD flags) {
    return UniqueFile(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, disposition,
                                  flags | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_HIDDEN,
                                  nullptr));
}

bool Seek(HANDLE file, ULONGLONG offset) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0;
}

constexpr unsigned kLastWipeFile = 999999;

// The free bytes of the drive now; 0 when it cannot be told.
ULONGLONG FreeBytes(const std::wstring &root) {
    ULARGE_INTEGER freeToCaller{}, total{}, totalFree{};
    return GetDiskFreeSpaceExW(root.c_str(), &freeToCaller, &total, &totalFree) ? totalFree.QuadPart : 0;
}

constexpr wchar_t kWipeFilePrefix[] = L"Norvane free-space wipe ";
constexpr wchar_t kWipeFileSuffix[] = L".tmp";
constexpr size_t kWipeFileDigits = 6;

} // namespace

std::wstring WipeFileName(unsigned number) {
    wchar_t digits[16];
    swprintf(digits, std::size(digits), L"%06u", number);
    return kWipeFilePrefix + std::wstring(digits) + kWipeFileSuffix;
}

bool IsWipeFileName(std::wstring_view name) {
    const std::wstring_view prefix = kWipeFilePrefix, suffix = kWipeFileSuffix;
    if (name.size() != prefix.size() + kWipeFileDigits + suffix.size()) return false;
    const auto same = [](std::wstring_view a, std::wstring_view b) {
        return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
               CSTR_EQUAL;
    };
    const std::wstring_view digits = name.substr(prefix.size(), kWipeFileDigits);
    return same(name.substr(0, prefix.size()), prefix) && same(name.substr(name.size() - suffix.size()), suffix) &&
           std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

size_t RemoveWipeLeftovers(const std::wstring &driveRoot) {
    const std::wstring root = RootOf(driveRoot);
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    if (UniqueFind find(FindFirstFileW((root + L"*").c_str(), &data)); find) {
        do {
            if (!(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                IsWipeFileName(data.cFileName))
                names.push_back(data.cFileName);
        } while (FindNextFileW(find.get(), &data));
    }
    size_t removed = 0;
    for (const std::wstring &name : names) {
        const std::wstring path = root + name;
        BY_HANDLE_FILE_INFORMATION info;
        {
            UniqueFile file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            if (!file || !GetFileInformationByHandle(file.get(), &info) || info.nNumberOfLinks != 1) continue;
        }
        if (RemoveListedFile(path, RemoveMode::DeletePermanently, L"").outcome == RemoveOutcome::Removed) ++removed;
    }
    return removed;
}

void RemoveInterruptedWipes() {
    for (const DriveInfo &drive : Drives())
        if (drive.totalBytes > 0) RemoveWipeLeftovers(drive.root);
}

bool PatternWrite(HANDLE file, ULONGLONG length, ULONGLONG *lastPass, ULONGLONG *total) {
    const Patterns &patterns = PatternBlocks();
    ULONGLONG ignored = 0, sum = 0;
    ULONGLONG &written = lastPass ? *lastPass : ignored;
    if (total) *total = 0;
    written = 0;
    if (!patterns.ok) return false;
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &start, FILE_CURRENT)) return false;
    for (int pass = 0; pass < 3; ++pass) {
        if (pass > 0 && !Seek(file, static_cast<ULONGLONG>(start.QuadPart))) return false;
        ULONGLONG done = 0;
        while (done < length) {
            const DWORD chunk = static_cast<DWORD>(std::min<ULONGLONG>(kBlock, length - done));
            DWORD count = 0;
            const BOOL ok = WriteFile(file, patterns.blocks[pass], chunk, &count, nullptr);
            done += count;
            written = done;
            sum += count;
            if (total) *total = sum;
            // A disk that is full may take part of a write and still answer success. What it took goes to the
            // disk all the same: the file may be cut back or deleted next.
            if (!ok || count != chunk) {
                FlushFileBuffers(file);
                return false;
            }
        }
        // Each pass goes to the disk before the next one overwrites it: written pages that are still in the
        // cache when the file is overwritten, cut or deleted on close never reach the disk at all (the
        // unbuffered and write-through flags do not keep them out of the cache everywhere).
        if (!FlushFileBuffers(file)) return false;
    }
    return true;
}

WipeTotals RunFreeSpaceWipe(const std::wstring &driveRoot, ScanState &state, const std::function<void(int)> &progress) {
    WipeTotals totals;
    const std::wstring root = RootOf(driveRoot);
    // Files left by a wipe that was not allowed to end (delete-on-close covers a killed program; a crash of
    // the whole system does not).
    RemoveWipeLeftovers(root);

    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    ULARGE_INTEGER freeToCaller{}, total{}, totalFree{};
    if (!GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) ||
        !GetDiskFreeSpaceExW(root.c_str(), &freeToCaller, &total, &totalFree))
        return totals;
    totals.freeAtStart = totalFree.QuadPart;
    if (freeToCaller.QuadPart != totalFree.QuadPart) {
        totals.end = WipeEnd::Quota;
        return totals;
    }
    const ULONGLONG cluster = std::max<ULONGLONG>(1, static_cast<ULONGLONG>(sectorsPerCluster) * bytesPerSector);
    auto stopRequested = [&] { return state.load() == ScanStates::StopRequested; };
    // The wipe's files are made new, never over an existing file: a name that is taken (a file that
    // RemoveWipeLeftovers kept) is passed over.
    unsigned number = 1;
    auto nextFile = [&](DWORD flags) {
        for (; number <= kLastWipeFile; ++number) {
            UniqueFile file = CreateWipeFile(root + WipeFileName(number), CREATE_NEW, flags);
            if (file || GetLastError() != ERROR_FILE_EXISTS) {
                ++number;
                return file;
            }
        }
        return UniqueFile();
    };
    // Files that reached the largest size a file may have on the drive stay open (and so keep their space)
    // until the wipe ends; closing them deletes them.
    std::vector<UniqueFile> grown;

    // Phase 1: unbuffered chunks of 128 clusters, shrinking by a cluster whenever the disk cannot take one.
    UniqueFile main = nextFile(FILE_FLAG_NO_BUFFERING);
    if (!main) {
        totals.end = WipeEnd::CreateFailed;
        return totals;
    }
    ULONGLONG chunk = cluster * 128, offset = 0;
    int shown = -1;
    while (chunk > cluster) {
        if (stopRequested()) {
            totals.end = WipeEnd::Stopped;
            return totals;
        }
        ULONGLONG last = 0, sum = 0;
        const bool ok = PatternWrite(main.get(), chunk, &last, &sum);
        totals.bytesWritten += sum;
        if (ok) {
            offset += chunk;
            totals.filled += chunk;
            const int percent = static_cast<int>(
                std::min<ULONGLONG>(100, totals.filled * 100 / std::max<ULONGLONG>(1, totals.freeAtStart)));
            if (percent != shown && progress) progress(shown = percent);
            continue;
        }
        if (offset > 0 && FreeBytes(root) >= chunk) {
            // The file takes no whole chunk more (nothing, or only the part up to a limit that is no whole
            // number of clusters) while the drive has room for one: it has the largest size a file may have
            // there (4 GB less one byte on FAT32). Another file goes on with the rest.
            if (Seek(main.get(), offset)) SetEndOfFile(main.get());
            if (UniqueFile next = nextFile(FILE_FLAG_NO_BUFFERING); next) {
                grown.push_back(std::move(main));
                main = std::move(next);
                offset = 0;
                chunk = cluster * 128;
                continue;
            }
        }
        // A disk may take part of a write before it is full: that part, in whole clusters, is the most the
        // next chunk can be, so the chunk does not shrink cluster by cluster through a full disk.
        chunk = std::min(chunk - cluster, last / cluster * cluster);
        if (!Seek(main.get(), offset)) break;
    }
    // The tail of the phase-1 file may hold a part of a failed chunk: it is cut, so that it holds only
    // what was written in all three passes.
    if (Seek(main.get(), offset)) SetEndOfFile(main.get());

    // Phase 2: the first files stay, so only the space they could not take is filled here, with buffered
    // writes that may be of any length, shrinking after each failure.
    UniqueFile tail = nextFile(FILE_FLAG_WRITE_THROUGH);
    chunk = std::max(chunk, cluster);
    ULONGLONG tailOffset = 0;
    while (tail && chunk > 0) {
        if (stopRequested()) {
            totals.end = WipeEnd::Stopped;
            return totals;
        }
        ULONGLONG last = 0, sum = 0;
        const bool ok = PatternWrite(tail.get(), chunk, &last, &sum);
        totals.bytesWritten += sum;
        if (ok) {
            tailOffset += chunk;
            continue;
        }
        // What the disk took of the failed write tells how much room is left: no need to go byte by byte.
        chunk = std::min(chunk - 1, last);
        if (!Seek(tail.get(), tailOffset)) break;
    }
    if (tail && Seek(tail.get(), tailOffset)) SetEndOfFile(tail.get());
    totals.filled += tailOffset;
    // What the drive still has free while the wipe's files hold their space was never overwritten: a drive
    // whose files cannot grow or be made any more (a file size limit, a full root folder) is not full.
    totals.leftFree = FreeBytes(root);
    totals.end = totals.leftFree > cluster * 2 + kBlock ? WipeEnd::Partial : WipeEnd::Done;
    if (progress) progress(100);
    return totals;
}

int OverwrittenPercent(const WipeTotals &totals) {
    if (totals.freeAtStart == 0) return 100;
    return static_cast<int>(std::min<ULONGLONG>(100, totals.filled * 100 / totals.freeAtStart));
}

std::wstring WipeEndText(const WipeTotals &totals, const std::wstring &drive) {
    switch (totals.end) {
    case WipeEnd::Done: return FormatText(LanguageText(L"PRVCY", 143), {drive});
    case WipeEnd::Partial:
        return FormatText(LanguageText(L"PRVCY", 150), {static_cast<long long>(OverwrittenPercent(totals)), drive});
    case WipeEnd::Stopped: return FormatText(LanguageText(L"PRVCY", 145), {drive});
    default: return FormatText(LanguageText(L"PRVCY", 144), {drive});
    }
}

} // namespace nv
