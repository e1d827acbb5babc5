/*
 * Walks folder trees breadth-first. A queue of paths runs beside a queue of their depths. Each
 * folder is listed through ListOnce, which hands every entry to the visitor and queues the folders
 * the visitor lets through, unless they are reparse points. WalkTree checks the root once, then
 * takes one folder at a time, asking the stop test and the listing callback before each listing.
 * ListFolder runs the same lister on one folder with no queue. The skip-name tests and the
 * drive-root test are separate helpers for the callers.
 */
#include "platform/tree_walk.h"
#include "platform/handles.h"
#include <deque>

namespace nv {

namespace {

// Only one backslash is dropped, so "C:\" becomes "C:", and ListOnce still lists the drive's root
// through "C:\*".
std::wstring WithoutTrailingBackslash(const std::wstring &path) {
    if (!path.empty() && path.back() == L'\\') return path.substr(0, path.size() - 1);
    return path;
}

// True only for "." and ".."; names such as ".x" or "..." are ordinary entries and are reported.
bool IsDotName(const wchar_t *name) {
    return name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2]));
}

enum class ListEnd { Done, Unlisted, Stopped };

// Lists `folder` once and hands every entry to `visit`; folder entries the visitor keeps go to `queue`.
ListEnd ListOnce(const std::wstring &folder, size_t depth, bool pathLengthRule, const WalkVisitor &visit,
                 std::deque<std::wstring> *queue) {
    WIN32_FIND_DATAW data;
    // FindExInfoBasic skips the short-name lookup, and the large fetch asks for bigger batches. A
    // folder that cannot be opened gives Unlisted, and its entries are simply absent.
    UniqueFind find(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
    if (!find) return ListEnd::Unlisted;
    std::wstring path;
    // The path is built once, with room for the folder, a separator and the longest name. Each
    // entry then replaces only the part after cchPrefix, so the loop does not allocate for each
    // entry.
    path.reserve(folder.size() + MAX_PATH + 1);
    path = folder;
    path.push_back(L'\\');
    const size_t cchPrefix = path.size();
    do {
        if (IsDotName(data.cFileName)) continue;
        const size_t cchName = wcslen(data.cFileName);
        // With a folder of 200 characters, a name of 55 gives 259 and is kept, while 56 gives 260
        // and is skipped without telling the visitor.
        if (pathLengthRule && !ChildPathAllowed(folder.size(), cchName)) continue;
        path.resize(cchPrefix);
        path.append(data.cFileName, cchName);
        // The entry refers to folder and path, and path is rewritten on the next round, so a
        // visitor must copy whatever it keeps.
        const WalkEntry entry{folder,
                              std::wstring_view(data.cFileName, cchName),
                              path,
                              data.dwFileAttributes,
                              (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                              data.ftCreationTime,
                              data.ftLastAccessTime,
                              data.ftLastWriteTime,
                              depth};
        const WalkAction action = visit(entry);
        if (action == WalkAction::Stop) return ListEnd::Stopped;
        // Only Continue on a real folder queues it. A reparse point is reported but never listed,
        // which keeps the walk inside the chosen tree.
        if (queue && action == WalkAction::Continue && entry.IsFolder() && !entry.IsReparsePoint())
            queue->push_back(path);
    } while (FindNextFileW(find.get(), &data));
    return ListEnd::Done;
}

} // namespace

bool SkippedAlways(std::wstring_view name) {
    const auto is = [&](std::wstring_view word) {
        return CompareStringOrdinal(name.data(), static_cast<int>(name.size()), word.data(),
                                    static_cast<int>(word.size()), TRUE) == CSTR_EQUAL;
    };
    return is(L"LCU") || is(L"winsxs");
}

bool SkippedInDriveWalk(std::wstring_view name) {
    if (SkippedAlways(name)) return true;
    std::wstring upper(name);
    // The name is upper-cased and searched for upper-case parts, so the match ignores letter case;
    // "$Recycle.Bin" holds "RECYCLE".
    if (!upper.empty()) CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    for (const wchar_t *part : {L"RECYCLE", L"NORVANE", L"SYSTEMINDEX", L"PREFETCH"})
        if (upper.find(part) != std::wstring::npos) return true;
    return false;
}

// "C:" and "c:\" pass; "C:\x" and "1:" do not.
bool IsDriveRoot(const std::wstring &path) {
    return (path.size() == 2 || (path.size() == 3 && path[2] == L'\\')) && path[1] == L':' &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

WalkEnd WalkTree(const std::wstring &root, const WalkOptions &options, const WalkVisitor &visit) {
    const std::wstring start = WithoutTrailingBackslash(root);
    if (start.empty()) return WalkEnd::RootRefused;
    if (!IsDriveRoot(root)) {
        // "C:" alone would name the current folder of drive C, so drive roots are not asked for attributes.
        const DWORD attributes = GetFileAttributesW(start.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return WalkEnd::RootRefused;
    }
    // Folders waiting to be listed, with the depth of their entries. A folder is queued only from the
    // listing of its parent, so none is listed twice and no link can bring the walk back to one.
    std::deque<std::wstring> queue{start};
    // depths always has as many items as queue, and the two fronts are popped together.
    std::deque<size_t> depths{0};
    while (!queue.empty()) {
        // The stop test runs only between folders, so a long listing can end early only through
        // the visitor's Stop.
        if (options.stopRequested && options.stopRequested()) return WalkEnd::Stopped;
        const std::wstring folder = std::move(queue.front());
        const size_t depth = depths.front();
        queue.pop_front();
        depths.pop_front();
        if (options.listing) options.listing(folder, depth);
        const size_t before = queue.size();
        if (ListOnce(folder, depth, options.pathLengthRule, visit, &queue) == ListEnd::Stopped) return WalkEnd::Stopped;
        // Every path ListOnce appended is a child of this folder, so the growth of queue tells how
        // many depth + 1 values to add.
        depths.insert(depths.end(), queue.size() - before, depth + 1);
    }
    return WalkEnd::Completed;
}

bool ListFolder(const std::wstring &folder, const WalkVisitor &visit, bool pathLengthRule) {
    // A listing ended by Stop still counts as listed; only a folder that could not be opened gives
    // false. With no queue, folders are reported but never entered.
    return ListOnce(WithoutTrailingBackslash(folder), 0, pathLengthRule, visit, nullptr) != ListEnd::Unlisted;
}

} // namespace nv
