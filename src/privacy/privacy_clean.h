// The privacy items and what cleaning each one does. No window here: the cleaning dialog runs
// CleanPrivacyItem on its worker, one item after the other, and the tests call it on fixture folders and
// keys. Every action passes over what is missing, walks folders itself without entering links, and removes
// only entries that still resolve to their own listed path.
#pragma once
#include "platform/file_removal.h"
#include <windows.h>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

enum class PrivacyGroupId { Windows, InternetExplorer, Edge, Opera, Chrome, Firefox };

struct PrivacyGroupInfo {
    PrivacyGroupId id;
    const wchar_t *key;   // TREEVIEW key of its tick state
    int captionText;      // PRVCY text of the caption, or 0 for a fixed caption
    const wchar_t *fixed; // the fixed caption (browser names)
};

struct PrivacyItemInfo {
    PrivacyGroupId group;
    const wchar_t *key; // TREEVIEW key of its tick state
    int captionText;    // PRVCY text of the caption
};

// The six groups in tree order.
std::span<const PrivacyGroupInfo> PrivacyGroups();
// Every item in tree order (group by group).
std::span<const PrivacyItemInfo> PrivacyItems();
const PrivacyGroupInfo &GroupOf(const PrivacyItemInfo &item);
// The Recycle Bin item: emptying the bin makes everything the run recycled permanent, so it runs last.
bool IsRecycleBinItem(const PrivacyItemInfo &item);

// Where the items act; ResolvePrivacyPlaces fills it from the user's special folders, tests from scratch
// folders.
struct PrivacyPlaces {
    std::wstring recent, windows, netHood, internetCache, history, cookies;
    std::wstring localAppData, appData;
};
PrivacyPlaces ResolvePrivacyPlaces();

// Asked between entries and folders; true ends the item early (what is done stays done).
using PrivacyStop = std::function<bool()>;

// Runs the cleaning action of the item with the given key. Unknown keys and items without an action do
// nothing. False when something the item should clean is still there (in use, read-only to the user, behind
// a link, unwritable) or the item was stopped; what is missing counts as clean.
bool CleanPrivacyItem(std::wstring_view key, const PrivacyPlaces &places, const PrivacyStop &stop);

// The rows of a cleaning run: every ticked item whose group is ticked too, in tree order, with the Recycle
// Bin item last (emptying the bin makes what the other items recycled permanent). `ticked` answers for
// group and item keys.
std::vector<const PrivacyItemInfo *> CleaningRows(const std::function<bool(std::wstring_view key)> &ticked);

// What a cleaning run tells its dialog: the row it begins and the row it has ended, and whether that row
// cleaned everything it should.
struct CleaningSink {
    std::function<void(size_t row)> begin;
    std::function<void(size_t row, bool complete)> end;
};
// Cleans the rows one after the other. The stop test is asked before each row, after its begin and inside
// the actions between entries and folders; the run never ends in the middle of an entry. False when it was stopped.
bool RunCleaning(const std::vector<const PrivacyItemInfo *> &rows, const PrivacyPlaces &places, const PrivacyStop &stop,
                 const CleaningSink &sink);

// ---- pieces of the actions, tested on their own ----

// Removes every value and every subkey tree of HKEY_CURRENT_USER\path; the key itself stays. With
// keepUserChoice, every "UserChoice" subkey (the default program the user chose for a file type) stays
// with the keys above it. False when a value or subkey stayed, or the key is a link (left whole).
bool WipeUserKey(const std::wstring &path, bool keepUserChoice, const PrivacyStop &stop);
// Removes (recycles or deletes for good) every file directly in the folder whose long name the mask
// selects; subfolders and links stay. False when a selected file stayed.
bool RemoveFilesIn(const std::wstring &folder, std::wstring_view mask, RemoveMode mode, const PrivacyStop &stop);
// Moves every subfolder of the folder to the Recycle Bin, entry by entry through the safe walker; the
// folder itself, the files directly in it and every link (and so what it points at) stay. False when a
// subfolder stayed.
bool RecycleSubfolders(const std::wstring &folder, const PrivacyStop &stop);
// Moves a browser database to the Recycle Bin together with its "-wal", "-shm" and "-journal" companions;
// when any of them is in use the whole set stays. False when any of them stayed.
bool RecycleDatabase(const std::wstring &path);
// The profile folder named by "Path" of [Profile0] in profiles.ini, relative to "...\Mozilla\Firefox\";
// empty when missing, too long, or pointing outside that folder.
std::wstring FirefoxProfilePath(const std::wstring &appData);

} // namespace nv
