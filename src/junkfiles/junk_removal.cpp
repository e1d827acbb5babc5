// Removal of the Junk Files results: every row acts on exactly the item it lists.
#include "junkfiles/junk_scan.h"
#include <unordered_map>

namespace nv {

namespace {

// Paths are folded with CharUpperBuffW so that folder lookups ignore case; an empty text is
// returned as it is.
std::wstring Upper(const std::wstring &text) {
    std::wstring upper(text);
    if (!upper.empty()) CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    return upper;
}

// Only a folder row that stands for a junk folder tree, not an empty-folder row, can take rows
// below it.
bool IsJunkFolderRow(const ResultRow &row) {
    return row.isFolder && !row.emptyFolder;
}

} // namespace

static bool RowIsExcluded(const ExclusionSet &exclusions, const ResultRow &row) {
    return row.isFolder ? exclusions.ExcludesFolder(row.path) : exclusions.Excludes(row.path);
}

void RemoveJunkRows(const std::vector<ResultRow> &rows, RemoveMode mode, const std::wstring &moveFolder,
                    const ExclusionSet &exclusions, const RowOutcomeSink &done) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<bool> excluded(rows.size());
    std::unordered_map<std::wstring, size_t> folderRows;
    for (size_t i = 0; i < rows.size(); ++i) {
        excluded[i] = RowIsExcluded(exclusions, rows[i]);
        // Excluded rows never become owners, and only kept folder rows go in the map; a second row
        // with the same path keeps the first index, since emplace does not overwrite.
        if (!excluded[i] && IsJunkFolderRow(rows[i])) folderRows.emplace(Upper(rows[i].path), i);
    }
    // Each row below a junk-folder row goes with the highest such row above it.
    std::vector<size_t> owner(rows.size(), kNone);
    std::vector<std::vector<size_t>> owned(rows.size());
    if (!folderRows.empty()) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (excluded[i]) continue;
            std::wstring above = Upper(rows[i].path);
            // Each cut drops one path level, and cut > 2 stops before the drive root. For
            // C:\T\Cache\x the lookups are C:\T\Cache, then C:\T; the later, shorter match
            // overwrites, so a row under two junk-folder rows goes with C:\T.
            for (size_t cut; (cut = above.find_last_of(L'\\')) != std::wstring::npos && cut > 2;) {
                above.resize(cut);
                if (const auto found = folderRows.find(above); found != folderRows.end()) owner[i] = found->second;
            }
            if (owner[i] != kNone) owned[owner[i]].push_back(i);
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const ResultRow &row = rows[i];
        if (excluded[i]) {
            done(i, RemoveOutcome::StillThere);
            continue;
        }
        // An owned row is not removed on its own: its outcome comes from its owner's tree removal.
        if (owner[i] != kNone) continue;
        if (!row.isFolder) {
            done(i, RemoveListedFile(row.path, mode, moveFolder).outcome);
        } else if (row.emptyFolder) {
            done(i, RemoveListedEmptyFolder(row.path, mode, moveFolder).outcome);
        } else {
            std::vector<ListedEntry> entries;
            for (size_t j : owned[i])
                entries.push_back({rows[j].path, rows[j].isFolder});
            // result.entries is read by position, in the order of owned[i]; owned rows are
            // reported before their folder row.
            const ListedTreeResult result = RemoveListedTree(row.path, entries, mode, moveFolder);
            for (size_t k = 0; k < owned[i].size(); ++k)
                done(owned[i][k], result.entries[k]);
            done(i, result.folder.outcome);
        }
    }
}

} // namespace nv
