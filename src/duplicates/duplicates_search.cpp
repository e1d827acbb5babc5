#include "duplicates/duplicates_search.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/strings.h"
#include "platform/tree_walk.h"
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace nv::dup {

namespace {

// Files opened side by side at most; a larger size group is first split by a digest of each file.
constexpr size_t kMaxOpenTogether = 256;
// Bytes read from all members of a subset at each turn.
constexpr size_t kBlockBudget = 8u << 20;
constexpr size_t kMaxBlock = 1u << 20;
constexpr size_t kMinBlock = 16u << 10;

bool Stopping(const ScanState &state) {
    return state.load() == ScanStates::StopRequested;
}

std::wstring WithoutTrailingBackslash(std::wstring path) {
    while (path.size() > 1 && path.back() == L'\\' && !(path.size() == 3 && path[1] == L':'))
        path.pop_back();
    if (path.size() == 3 && path[1] == L':') path.pop_back(); // "C:\" is walked as "C:"
    return path;
}

std::wstring FoldedWithSlash(std::wstring path) {
    if (!path.empty()) CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    if (path.empty() || path.back() != L'\\') path.push_back(L'\\');
    return path;
}

// The folder a row names, without the blanks before it. A drive letter alone ("D:", blanks after it or not) is
// that drive's root, not the folder the drive happens to be in.
std::wstring RowFolder(const std::wstring &text) {
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return {};
    std::wstring folder = text.substr(first);
    const size_t last = folder.find_last_not_of(L" \t");
    if (last == 1 && folder[1] == L':' && IsCharAlphaW(folder[0])) folder = folder.substr(0, 2) + L"\\";
    return folder;
}

bool IsUnder(const std::wstring &folded, const std::wstring &parentFolded) {
    return folded.size() > parentFolded.size() && folded.compare(0, parentFolded.size(), parentFolded) == 0;
}

// One file the walk found.
struct Found {
    uint32_t folder; // index into the walk's folder names
    uint32_t root;   // index into the searched roots
    std::wstring name;
    ULONGLONG size;
    FILETIME lastWriteTime;
};

struct Member {
    size_t found; // index into the found files
    UniqueFile handle;
};

UniqueFile OpenForReading(const std::wstring &path) {
    return UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

bool ReadFully(HANDLE file, char *buffer, size_t cb) {
    size_t done = 0;
    while (done < cb) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(cb - done, 1u << 30));
        if (!ReadFile(file, buffer + done, want, &got, nullptr) || got == 0) return false;
        done += got;
    }
    return true;
}

class Search {
public:
    Search(const DuplicateSearchRequest &request, ScanState &state, const DuplicateSearchSink &sink)
        : request_(request), state_(state), sink_(sink) {}

    DuplicateSearchTotals Run(std::vector<DuplicateGroup> &groups) {
        groups.clear();
        const std::vector<std::wstring> roots = SearchRoots(request_.folders, &totals_.dropped);
        Step(StepSizes, 0);
        for (const std::wstring &root : roots) {
            // The root's volume serves for a file whose final path cannot be told.
            rootSerials_.push_back(VolumeSerialOf(root.size() == 2 ? root + L"\\" : root));
            if (!Walk(root)) return Stopped();
        }

        Step(StepDuplicateSizes, found_.size());
        std::unordered_map<ULONGLONG, std::vector<size_t>> bySize;
        bySize.reserve(found_.size());
        for (size_t i = 0; i < found_.size(); ++i)
            bySize[found_[i].size].push_back(i);
        // Size groups in the order of their first file, so the outcome does not depend on the hash map.
        std::vector<std::vector<size_t> *> sizeGroups;
        for (auto &[size, members] : bySize)
            if (members.size() > 1) sizeGroups.push_back(&members);
        std::sort(sizeGroups.begin(), sizeGroups.end(), [](auto *a, auto *b) { return a->front() < b->front(); });
        totals_.duplicateSizes = sizeGroups.size();

        Step(StepCandidates, sizeGroups.size());
        for (auto *members : sizeGroups)
            totals_.candidates += members->size();
        if (sink_.counted) sink_.counted(totals_);
        if (Stopping(state_)) return Stopped();

        Step(StepContent, totals_.candidates);
        for (auto *members : sizeGroups) {
            CompareSizeGroup(*members);
            if (Stopping(state_)) return Stopped();
            if (sink_.progress) sink_.progress(done_);
        }

        Step(StepGroups, matches_.size());
        if (Stopping(state_)) return Stopped();
        std::sort(matches_.begin(), matches_.end(),
                  [](const Match &a, const Match &b) { return a.members.front() < b.members.front(); });
        for (const Match &match : matches_) {
            DuplicateGroup group;
            group.checksum = Crc32Text(match.crc);
            for (size_t index : match.members) {
                const Found &file = found_[index];
                group.members.push_back({folders_[file.folder], file.name, file.size, file.lastWriteTime});
            }
            totals_.groupedFiles += group.members.size();
            groups.push_back(std::move(group));
        }
        totals_.groups = groups.size();
        Step(StepEnd, 0);
        return totals_;
    }

private:
    struct Match {
        std::vector<size_t> members; // found indices, ascending
        uint32_t crc;
    };

    DuplicateSearchTotals Stopped() {
        totals_.stopped = true;
        return totals_;
    }

    void Step(int step, size_t items) {
        if (sink_.step) sink_.step(step, items);
    }

    bool Walk(const std::wstring &root) {
        WalkOptions options;
        options.stopRequested = [this] { return Stopping(state_); };
        uint32_t folder = 0;
        options.listing = [&](const std::wstring &path, size_t) {
            folder = static_cast<uint32_t>(folders_.size());
            folders_.push_back(path);
        };
        const WalkEnd end = WalkTree(root, options, [&](const WalkEntry &entry) {
            if (entry.IsFolder()) {
                if (SkippedInDriveWalk(entry.name)) return WalkAction::SkipFolder;
                ++totals_.items;
                return WalkAction::Continue;
            }
            if (SkippedAlways(entry.name)) return WalkAction::Continue;
            ++totals_.items;
            if (entry.size > 0 && entry.size >= request_.minimumSize)
                found_.push_back({folder, static_cast<uint32_t>(rootSerials_.size() - 1), std::wstring(entry.name),
                                  entry.size, entry.lastWriteTime});
            if (sink_.progress && (totals_.items & 1023) == 0) sink_.progress(totals_.items);
            return WalkAction::Continue;
        });
        return end != WalkEnd::Stopped;
    }

    std::wstring PathOf(size_t index) const { return folders_[found_[index].folder] + L"\\" + found_[index].name; }

    // Opens a member; false (and counted) when it cannot be read as the walk saw it. A further path of a file
    // already open in this size group is passed over: it is the same file.
    bool Open(size_t index, std::unordered_set<FileIdentity, FileIdentityHash> &seen, UniqueFile &handle) {
        handle = OpenForReading(PathOf(index));
        OpenFileFacts facts;
        if (!handle || !FactsOfOpenFile(handle.get(), facts) || facts.size != found_[index].size) {
            handle.reset();
            ++totals_.unreadable;
            return false;
        }
        // A platform that gives no file index cannot tell links apart; then every path counts as its own.
        const FileIdentity identity{VolumeSerialOfOpenFile(handle.get(), found_[index].root), facts.fileIndex};
        if (facts.fileIndex != 0 && !seen.insert(identity).second) {
            handle.reset();
            ++totals_.sameFile;
            return false;
        }
        return true;
    }

    // The serial of the volume an open file lies on. One folder may be reached through two drive letters (a
    // drive mapped to a folder of another drive), each with a serial of its own: the file's final path names
    // the volume the platform counts it on, whatever path opened it. Asking the file itself for its serial
    // costs far more than opening it, so each volume is asked once.
    ULONGLONG VolumeSerialOfOpenFile(HANDLE handle, uint32_t root) {
        const std::wstring path = ResolvedPath(handle);
        size_t cch = 0;
        if (path.size() >= 2 && path[1] == L':') {
            cch = 2;
        } else if (path.rfind(L"\\\\", 0) == 0) { // \\server\share
            const size_t server = path.find(L'\\', 2);
            cch = server == std::wstring::npos ? 0 : std::min(path.find(L'\\', server + 1), path.size());
        }
        if (cch == 0) return rootSerials_[root];
        std::wstring volume = path.substr(0, cch) + L"\\";
        CharUpperBuffW(volume.data(), static_cast<DWORD>(volume.size()));
        auto [at, added] = volumeSerials_.try_emplace(volume, 0);
        if (added) at->second = VolumeSerialOf(volume);
        return at->second != 0 ? at->second : rootSerials_[root];
    }

    void CompareSizeGroup(const std::vector<size_t> &indices) {
        const ULONGLONG size = found_[indices.front()].size;
        std::unordered_set<FileIdentity, FileIdentityHash> seen;
        if (indices.size() <= kMaxOpenTogether) {
            std::vector<Member> members;
            for (size_t index : indices) {
                if (Stopping(state_)) return;
                ++done_;
                UniqueFile handle;
                if (Open(index, seen, handle)) members.push_back({index, std::move(handle)});
            }
            CompareOpen(std::move(members), size);
            return;
        }
        // Too many to hold open: a digest of each file (one open each) splits the group first, and each part
        // is then compared byte for byte. Only files of equal digest are opened again.
        std::unordered_map<uint64_t, std::vector<size_t>> byDigest;
        std::vector<uint64_t> order;
        std::vector<char> buffer(static_cast<size_t>(std::min<ULONGLONG>(size, kMaxBlock)));
        for (size_t index : indices) {
            if (Stopping(state_)) return;
            ++done_;
            UniqueFile handle;
            if (!Open(index, seen, handle)) continue;
            uint64_t digest = 0;
            bool ok = true;
            for (ULONGLONG left = size; left > 0 && ok;) {
                const size_t cb = static_cast<size_t>(std::min<ULONGLONG>(left, buffer.size()));
                ok = ReadFully(handle.get(), buffer.data(), cb);
                digest = digest * 0x100000001B3ull ^ std::hash<std::string_view>{}(std::string_view(buffer.data(), cb));
                left -= cb;
            }
            if (!ok) {
                ++totals_.unreadable;
                continue;
            }
            auto &part = byDigest[digest];
            if (part.empty()) order.push_back(digest);
            part.push_back(index);
        }
        for (uint64_t digest : order) {
            CompareDigestPart(byDigest[digest], size);
            if (Stopping(state_)) return;
        }
    }

    // The files of one digest are compared in chunks that fit the open-files limit. Each chunk also takes one
    // file of every content met in the chunks before it, so that a content gets one group whatever the number
    // of its files, and a file left alone in its chunk still meets its copies in the next ones.
    void CompareDigestPart(const std::vector<size_t> &part, ULONGLONG size) {
        struct Content {
            size_t file;                            // the file that stands for the content in later chunks
            size_t match = static_cast<size_t>(-1); // its group in matches_, once it has one
        };
        std::vector<Content> contents;
        size_t next = 0;
        while (next < part.size() && (next > 0 || part.size() > 1)) {
            if (Stopping(state_)) return;
            if (contents.size() + 1 >= kMaxOpenTogether) contents.erase(contents.begin()); // never seen in practice
            std::vector<Member> members;
            std::vector<size_t> fresh;
            for (const Content &content : contents)
                if (UniqueFile handle = OpenForReading(PathOf(content.file)))
                    members.push_back({content.file, std::move(handle)});
            while (next < part.size() && members.size() < kMaxOpenTogether) {
                fresh.push_back(part[next]);
                if (UniqueFile handle = OpenForReading(PathOf(part[next])))
                    members.push_back({part[next], std::move(handle)});
                ++next;
            }
            const size_t before = matches_.size();
            CompareOpen(std::move(members), size);
            std::vector<bool> merged(matches_.size() - before, false);
            std::unordered_set<size_t> grouped;
            for (size_t m = before; m < matches_.size(); ++m) {
                grouped.insert(matches_[m].members.begin(), matches_[m].members.end());
                auto known = std::find_if(contents.begin(), contents.end(), [&](const Content &content) {
                    return std::binary_search(matches_[m].members.begin(), matches_[m].members.end(), content.file);
                });
                if (known == contents.end()) {
                    contents.push_back({matches_[m].members.front(), m});
                } else if (known->match == static_cast<size_t>(-1)) {
                    known->match = m;
                } else {
                    // A content met before: its group takes the chunk's new files.
                    Match &group = matches_[known->match];
                    for (size_t file : matches_[m].members)
                        if (file != known->file) group.members.push_back(file);
                    std::sort(group.members.begin(), group.members.end());
                    merged[m - before] = true;
                }
            }
            for (size_t file : fresh)
                if (!grouped.count(file)) contents.push_back({file});
            // Groups merged into earlier ones leave; the indexes kept in `contents` move with the rest.
            size_t kept = before;
            for (size_t m = before; m < matches_.size(); ++m) {
                if (merged[m - before]) continue;
                for (Content &content : contents)
                    if (content.match == m) content.match = kept;
                if (kept != m) matches_[kept] = std::move(matches_[m]);
                ++kept;
            }
            matches_.resize(kept);
        }
    }

    // Reads the open members side by side and splits them wherever their bytes differ; what stays together
    // to the last byte is a group.
    void CompareOpen(std::vector<Member> members, ULONGLONG size) {
        struct Subset {
            std::vector<Member> members;
            ULONGLONG offset;
            uint32_t crc;
        };
        std::vector<Subset> work;
        if (members.size() > 1) work.push_back({std::move(members), 0, 0});
        std::vector<std::vector<char>> &blocks = blocks_;
        while (!work.empty()) {
            Subset subset = std::move(work.back());
            work.pop_back();
            // Buffers are kept from group to group and never larger than the files: fresh memory costs a page
            // fault per page, more than reading the bytes.
            const size_t block = static_cast<size_t>(
                std::min<ULONGLONG>(size, std::clamp(kBlockBudget / subset.members.size(), kMinBlock, kMaxBlock)));
            if (blocks.size() < subset.members.size()) blocks.resize(subset.members.size());
            for (size_t i = 0; i < subset.members.size(); ++i)
                if (blocks[i].size() < block) blocks[i].resize(block);
            bool split = false;
            while (!split && subset.members.size() > 1 && subset.offset < size) {
                if (Stopping(state_)) return;
                const size_t cb = static_cast<size_t>(std::min<ULONGLONG>(size - subset.offset, block));
                // Members that cannot be read to the end drop out.
                std::vector<Member> readable;
                for (Member &member : subset.members) {
                    if (ReadFully(member.handle.get(), blocks[readable.size()].data(), cb))
                        readable.push_back(std::move(member));
                    else
                        ++totals_.unreadable;
                }
                subset.members = std::move(readable);
                if (subset.members.size() < 2) break;
                // Buckets of equal blocks: a hash finds the bucket, the bytes decide.
                std::vector<std::vector<size_t>> buckets;
                std::unordered_multimap<size_t, size_t> byHash;
                for (size_t i = 0; i < subset.members.size(); ++i) {
                    const std::string_view bytes(blocks[i].data(), cb);
                    const size_t hash = subset.members.size() > 2 ? std::hash<std::string_view>{}(bytes) : 0;
                    size_t bucket = buckets.size();
                    for (auto [at, end] = byHash.equal_range(hash); at != end; ++at)
                        if (std::memcmp(blocks[buckets[at->second].front()].data(), bytes.data(), cb) == 0) {
                            bucket = at->second;
                            break;
                        }
                    if (bucket == buckets.size()) {
                        buckets.emplace_back();
                        byHash.emplace(hash, bucket);
                    }
                    buckets[bucket].push_back(i);
                }
                subset.offset += cb;
                if (buckets.size() == 1) {
                    subset.crc = Crc32(subset.crc, blocks[0].data(), cb);
                    continue;
                }
                split = true;
                for (const std::vector<size_t> &bucket : buckets) {
                    if (bucket.size() < 2) continue;
                    Subset part{{}, subset.offset, Crc32(subset.crc, blocks[bucket.front()].data(), cb)};
                    for (size_t i : bucket)
                        part.members.push_back(std::move(subset.members[i]));
                    work.push_back(std::move(part));
                }
            }
            if (!split && subset.members.size() > 1 && subset.offset == size) {
                Match match{{}, subset.crc};
                for (const Member &member : subset.members)
                    match.members.push_back(member.found);
                std::sort(match.members.begin(), match.members.end());
                matches_.push_back(std::move(match));
            }
        }
    }

    const DuplicateSearchRequest &request_;
    ScanState &state_;
    const DuplicateSearchSink &sink_;
    DuplicateSearchTotals totals_;
    std::vector<std::wstring> folders_;
    std::vector<Found> found_;
    std::vector<Match> matches_;
    std::vector<ULONGLONG> rootSerials_;
    std::unordered_map<std::wstring, ULONGLONG> volumeSerials_; // by volume root, upper case
    std::vector<std::vector<char>> blocks_;                     // read buffers, one per member read side by side
    size_t done_ = 0;
};

std::array<std::array<uint32_t, 256>, 8> MakeCrcTables() {
    std::array<std::array<uint32_t, 256>, 8> tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t t = 1; t < 8; ++t)
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
    return tables;
}

} // namespace

uint32_t Crc32(uint32_t crc, const void *data, size_t cb) {
    static const auto tables = MakeCrcTables();
    const auto *p = static_cast<const unsigned char *>(data);
    crc = ~crc;
    // Eight bytes at a time through eight tables, the rest one by one.
    while (cb >= 8) {
        uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + 4, 4);
        low ^= crc;
        crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
              tables[4][low >> 24] ^ tables[3][high & 0xFF] ^ tables[2][(high >> 8) & 0xFF] ^
              tables[1][(high >> 16) & 0xFF] ^ tables[0][high >> 24];
        p += 8;
        cb -= 8;
    }
    while (cb--)
        crc = tables[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::wstring Crc32Text(uint32_t crc) {
    wchar_t text[16];
    swprintf(text, std::size(text), L"%X", crc);
    return text;
}

ULONGLONG ParseMinimumSize(const std::wstring &text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == L' ' || text[at] == L'\t'))
        ++at;
    ULONGLONG value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        const ULONGLONG digit = text[at] - L'0';
        if (value > (~0ull - digit) / 10) return ~0ull;
        value = value * 10 + digit;
    }
    return value;
}

std::vector<std::wstring> SearchRoots(const std::vector<std::wstring> &folders, std::vector<DroppedFolder> *dropped) {
    struct Root {
        std::wstring walk;   // the path walked
        std::wstring folded; // where it really is, upper case, with a trailing backslash
        size_t row;
    };
    std::vector<Root> roots;
    const auto drop = [&](const std::wstring &folder, DroppedReason reason) {
        if (dropped) dropped->push_back({folder, reason});
    };
    for (size_t row = 0; row < folders.size(); ++row) {
        const std::wstring &text = folders[row];
        const std::wstring typed = text.size() > kRemovePathLimit ? std::wstring() : RowFolder(text);
        const std::wstring full = typed.empty() ? std::wstring() : FullLongPath(typed);
        const std::wstring walk = WithoutTrailingBackslash(full);
        if (walk.empty() || !IsDirectoryPath(walk.size() == 2 ? walk + L"\\" : walk)) {
            drop(text, DroppedReason::Missing);
            continue;
        }
        // A listed link, or a folder below one, is searched where it really is: the walk enters no link,
        // and the files it finds are then removable by the paths it shows.
        std::wstring resolved = WithoutTrailingBackslash(ResolvedPath(walk.size() == 2 ? walk + L"\\" : walk));
        if (resolved.empty()) resolved = walk;
        const bool same = CompareStringOrdinal(resolved.c_str(), -1, walk.c_str(), -1, TRUE) == CSTR_EQUAL;
        roots.push_back({same ? walk : resolved, FoldedWithSlash(resolved), row});
    }
    std::vector<std::wstring> kept;
    for (size_t i = 0; i < roots.size(); ++i) {
        DroppedReason reason = DroppedReason::Missing;
        bool keep = true;
        for (size_t j = 0; j < roots.size() && keep; ++j) {
            if (i == j) continue;
            if (roots[i].folded == roots[j].folded && j < i) {
                keep = false;
                reason = DroppedReason::Repeated;
            } else if (IsUnder(roots[i].folded, roots[j].folded)) {
                keep = false;
                reason = DroppedReason::Nested;
            }
        }
        if (keep)
            kept.push_back(roots[i].walk);
        else
            drop(folders[roots[i].row], reason);
    }
    return kept;
}

DuplicateSearchTotals RunDuplicateSearch(const DuplicateSearchRequest &request, ScanState &state,
                                         const DuplicateSearchSink &sink, std::vector<DuplicateGroup> &groups) {
    Search search(request, state, sink);
    DuplicateSearchTotals totals = search.Run(groups);
    if (totals.stopped) groups.clear();
    return totals;
}

namespace {

// The last-write time and size of an open file, as the search recorded them.
bool SeenAsSearched(HANDLE handle, const DuplicateFile &file) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(handle, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           ((static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) == file.size &&
           CompareFileTime(&info.ftLastWriteTime, &file.lastWriteTime) == 0;
}

// True when two open files are one file: the same index on the same volume, or the same final path (one
// folder reached through two drive letters shows two volume serials).
bool OneFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION infoA, infoB;
    if (GetFileInformationByHandle(a, &infoA) && GetFileInformationByHandle(b, &infoB) &&
        infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber && infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
        infoA.nFileIndexLow == infoB.nFileIndexLow)
        return true;
    auto finalPath = [](HANDLE handle) {
        std::wstring path(MAX_PATH, L'\0');
        DWORD cch = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (cch >= path.size()) {
            path.resize(cch + 1);
            cch = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        }
        path.resize(cch < path.size() ? cch : 0);
        return path;
    };
    const std::wstring pathA = finalPath(a);
    return !pathA.empty() && EqualsNoCase(pathA, finalPath(b));
}

bool SameBytes(HANDLE a, HANDLE b, ULONGLONG size) {
    std::vector<char> blockA(static_cast<size_t>(std::min<ULONGLONG>(size, kMaxBlock)));
    std::vector<char> blockB(blockA.size());
    for (ULONGLONG left = size; left > 0;) {
        const size_t cb = static_cast<size_t>(std::min<ULONGLONG>(left, blockA.size()));
        if (!ReadFully(a, blockA.data(), cb) || !ReadFully(b, blockB.data(), cb) ||
            std::memcmp(blockA.data(), blockB.data(), cb) != 0)
            return false;
        left -= cb;
    }
    return true;
}

// One of the copies to keep is there as the search saw it, is not the file itself and holds its bytes.
bool KeptCopyStands(const DuplicateFile &file, const std::vector<DuplicateFile> &keptCopies) {
    UniqueFile removed = OpenForReading(file.Path());
    if (!removed || !SeenAsSearched(removed.get(), file)) return false;
    for (const DuplicateFile &copy : keptCopies) {
        UniqueFile kept = OpenForReading(copy.Path());
        if (!kept || copy.size != file.size || !SeenAsSearched(kept.get(), copy) || OneFile(removed.get(), kept.get()))
            continue;
        LARGE_INTEGER start{};
        if (!SetFilePointerEx(removed.get(), start, nullptr, FILE_BEGIN)) return false;
        if (SameBytes(removed.get(), kept.get(), file.size)) return true;
    }
    return false;
}

} // namespace

DuplicateRemoval RemoveDuplicateFile(const DuplicateFile &file, RemoveMode mode, const std::wstring &moveFolder,
                                     const std::vector<DuplicateFile> &keptCopies) {
    const std::wstring path = file.Path();
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? DuplicateRemoval::AlreadyGone
                                                                              : DuplicateRemoval::Failed;
    }
    const ULONGLONG size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || size != file.size ||
        CompareFileTime(&data.ftLastWriteTime, &file.lastWriteTime) != 0)
        return DuplicateRemoval::Changed;
    if (!keptCopies.empty() && !KeptCopyStands(file, keptCopies)) return DuplicateRemoval::NoCopyKept;
    switch (RemoveListedFile(path, mode, moveFolder).outcome) {
    case RemoveOutcome::Removed: return DuplicateRemoval::Removed;
    case RemoveOutcome::NotFound: return DuplicateRemoval::AlreadyGone;
    default: return DuplicateRemoval::Failed;
    }
}

bool TakesWholeGroup(const std::vector<size_t> &rowGroups, const std::vector<bool> &chosen) {
    std::unordered_map<size_t, bool> allChosen; // group: every row of it seen so far is chosen
    for (size_t row = 0; row < rowGroups.size(); ++row) {
        const bool taken = row < chosen.size() && chosen[row];
        auto [at, added] = allChosen.emplace(rowGroups[row], taken);
        if (!added) at->second = at->second && taken;
    }
    for (const auto &[group, all] : allChosen)
        if (all) return true;
    return false;
}

} // namespace nv::dup
