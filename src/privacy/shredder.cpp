#include "privacy/shredder.h"
#include "platform/file_removal.h"
#include "platform/handles.h"
#include "platform/tree_walk.h"
#include <algorithm>
#include <mutex>

namespace nv {

namespace {

constexpr DWORD kBlock = 65536;

std::mutex g_inspectorLock;
ShredInspector g_inspector;

ShredOutcome UnopenedOutcome(DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return ShredOutcome::NotFound;
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return ShredOutcome::InUse;
    return ShredOutcome::Refused;
}

// Zeros over [0, length): a write that takes fewer bytes than asked is a failure.
bool WriteZeros(HANDLE file, ULONGLONG length) {
    static const std::vector<BYTE> zeros(kBlock, 0);
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return false;
    for (ULONGLONG done = 0; done < length;) {
        const DWORD chunk = static_cast<DWORD>(std::min<ULONGLONG>(kBlock, length - done));
        DWORD written = 0;
        if (!WriteFile(file, zeros.data(), chunk, &written, nullptr) || written != chunk) return false;
        done += chunk;
    }
    return true;
}

ShredOutcome Shred(const std::wstring &path, bool deleteAfter, const ShredRow *listed);

} // namespace

void FilesBelow(const std::wstring &folder, size_t batchRows,
                const std::function<bool(std::vector<ShredRow> &&rows)> &batch) {
    std::vector<ShredRow> rows;
    bool stopped = false;
    WalkOptions options;
    options.stopRequested = [&stopped] { return stopped; };
    WalkTree(folder, options, [&](const WalkEntry &entry) {
        if (entry.IsFolder() || entry.IsReparsePoint()) return WalkAction::Continue;
        if (ResolvesToItself(entry.path)) rows.push_back({entry.path, entry.size, entry.lastWriteTime});
        if (rows.size() >= batchRows) {
            stopped = !batch(std::move(rows));
            rows.clear();
        }
        return WalkAction::Continue;
    });
    if (!stopped && !rows.empty()) batch(std::move(rows));
}

std::vector<ShredRow> FilesBelow(const std::wstring &folder, const std::function<bool()> &stop) {
    std::vector<ShredRow> all;
    FilesBelow(folder, 1, [&](std::vector<ShredRow> &&rows) {
        for (ShredRow &row : rows)
            all.push_back(std::move(row));
        return !(stop && stop());
    });
    return all;
}

void SetShredInspector(ShredInspector inspector) {
    std::lock_guard<std::mutex> lock(g_inspectorLock);
    g_inspector = std::move(inspector);
}

ShredOutcome ShredFile(const std::wstring &path, bool deleteAfter) {
    return Shred(path, deleteAfter, nullptr);
}

ShredOutcome ShredFile(const ShredRow &listed, bool deleteAfter) {
    return Shred(listed.path, deleteAfter, &listed);
}

namespace {

ShredOutcome Shred(const std::wstring &path, bool deleteAfter, const ShredRow *listed) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return UnopenedOutcome(GetLastError());
    FILE_ATTRIBUTE_TAG_INFO kind{};
    if (!GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &kind, sizeof(kind)) ||
        // A read-only file is the user's protection: it is not overwritten (the platform may let an
        // administrator open it for writing all the same).
        (kind.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) ||
        !HandleResolvesTo(file.get(), path))
        return ShredOutcome::Refused;
    // A file with other names (hard links) shares its bytes with files the user did not choose, perhaps
    // outside the chosen folder: overwriting it would overwrite them too.
    FILE_STANDARD_INFO standard{};
    if (!GetFileInformationByHandleEx(file.get(), FileStandardInfo, &standard, sizeof(standard)) ||
        standard.NumberOfLinks > 1)
        return ShredOutcome::Refused;
    FILE_BASIC_INFO times{};
    LARGE_INTEGER length{};
    if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &times, sizeof(times)) ||
        !GetFileSizeEx(file.get(), &length))
        return ShredOutcome::WriteFailed;
    // A file that changed since it was listed is not what the user chose to overwrite.
    if (listed && (static_cast<ULONGLONG>(length.QuadPart) != listed->size ||
                   static_cast<ULONGLONG>(times.LastWriteTime.QuadPart) !=
                       ((static_cast<ULONGLONG>(listed->lastWriteTime.dwHighDateTime) << 32) |
                        listed->lastWriteTime.dwLowDateTime)))
        return ShredOutcome::Changed;
    // Only what reached the disk counts: the zeros are flushed before the file is closed or deleted.
    if (!WriteZeros(file.get(), static_cast<ULONGLONG>(length.QuadPart)) || !FlushFileBuffers(file.get()))
        return ShredOutcome::WriteFailed;
    // The file keeps its name, length and time stamps.
    times.ChangeTime.QuadPart = 0;
    SetFileInformationByHandle(file.get(), FileBasicInfo, &times, sizeof(times));
    {
        std::lock_guard<std::mutex> lock(g_inspectorLock);
        if (g_inspector) g_inspector(file.get());
    }
    if (!deleteAfter) return ShredOutcome::Shredded;
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof(disposition))
               ? ShredOutcome::Shredded
               : ShredOutcome::WriteFailed;
}

} // namespace

} // namespace nv
