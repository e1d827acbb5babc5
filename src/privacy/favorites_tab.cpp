/*
 * Runs the favorites tab. g.rows mirrors the list by key and is reloaded from the folder after
 * each change, so selections map to current paths. Commands delete the selected files or all of
 * them, open a file or show it in Notepad, and export or import by folder copy. Each command
 * reports what stayed or failed in a message box. The folder is the user's Favorites unless
 * SetFavoritesFolderForTests has set another.
 */
#include "privacy/favorites_tab.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/list_rows.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "platform/launch.h"
#include "privacy/favorites.h"
#include "privacy/tab_parts.h"
#include "res/resource.h"

namespace nv::privacy {

namespace {

struct FavoritesState {
    std::vector<FavoriteRow> rows; // by key
    // When set, it stands in for the system Favorites folder everywhere through Folder().
    std::optional<std::wstring> testFolder;
};
FavoritesState g;

HWND List() {
    return MainControl(IDC_FAV_LIST);
}

std::wstring Folder() {
    return g.testFolder ? *g.testFolder : FavoritesFolder();
}

// Row keys follow g.rows order, which PickedRows and SelectedKeyedRow use to map list rows back to
// paths.
void FillList() {
    g.rows = ListFavorites(Folder());
    std::vector<std::vector<std::wstring>> cells;
    cells.reserve(g.rows.size());
    for (const FavoriteRow &row : g.rows)
        cells.push_back({row.name, row.time, row.path});
    FillKeyedList(List(), cells);
}

void ShowCount() {
    SetStatusText(1, FormatText(LanguageText(L"PRVCY", 129), {static_cast<long long>(g.rows.size())}).c_str());
}

// What a deletion kept is said; the list shows what is there now.
void Reload(const std::vector<std::wstring> &kept) {
    FillList();
    ShowCount();
    if (!kept.empty())
        Ask(Host().mainWindow, FormatText(LanguageText(L"PRVCY", 187), {NameLines(kept)}), LanguageText(L"PRVCY", 87),
            MB_OK | MB_ICONWARNING);
}

// The list allows several selected rows; their paths go to DeleteFavorites in one call, checked
// against the current folder.
void DeleteSelected() {
    std::vector<std::wstring> paths;
    for (const FavoriteRow *row : PickedRows(List(), g.rows, RowPick::Selected))
        paths.push_back(row->path);
    if (paths.empty()) {
        Warn(190, 85);
        return;
    }
    Reload(DeleteFavorites(paths, Folder()).kept);
}

void DeleteAll() {
    // An empty list only warns and asks nothing.
    if (g.rows.empty()) {
        Warn(86, 87);
        return;
    }
    if (Ask(Host().mainWindow, LanguageText(L"PRVCY", 88), LanguageText(L"PRVCY", 89), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    // What goes is what the list shows, one file at a time for the progress.
    std::vector<std::wstring> kept;
    {
        // The block ends the progress bar before Reload can show the message about kept paths.
        StatusProgress progress(IDC_FAV_PROGRESS, g.rows.size());
        const std::wstring folder = Folder();
        for (const FavoriteRow &row : g.rows) {
            FavoritesRemoval removal = DeleteFavorites({row.path}, folder);
            kept.insert(kept.end(), removal.kept.begin(), removal.kept.end());
            progress.Step();
        }
    }
    Reload(kept);
}

// The selected row's path; a warning when none is selected.
std::optional<std::wstring> SelectedPath(int warningKey) {
    // The warning key depends on the caller, so each command names what it lacked.
    if (const FavoriteRow *row = SelectedKeyedRow(List(), g.rows)) return row->path;
    Warn(warningKey, 85);
    return std::nullopt;
}

void OpenInNotepad() {
    if (const auto path = SelectedPath(90))
        RunProgram(SystemProgramPath(L"notepad.exe"), QuoteArgument(*path), L"open", L"");
}

void Open() {
    if (const auto path = SelectedPath(91)) {
        const size_t slash = path->find_last_of(L'\\');
        // The file's own folder is the working directory, or none when the path has no backslash.
        RunProgram(*path, L"", L"open", slash == std::wstring::npos ? std::wstring() : path->substr(0, slash));
    }
}

// Export copies the Favorites folder into the chosen folder, import the chosen folder into it; what was not
// copied, or was there already, is said.
void Copy(bool exporting) {
    const std::optional<std::wstring> chosen = BrowseForFolder(LanguageText(L"PRVCY", exporting ? 135 : 137));
    // A cancelled or empty choice does nothing.
    if (!chosen || chosen->empty()) return;
    const FolderCopy copy = exporting ? CopyFolderInto(Folder(), *chosen) : CopyFolderInto(*chosen, Folder());
    // Only import changes the Favorites folder, so only import refreshes the list and count.
    if (!exporting) {
        FillList();
        ShowCount();
    }
    std::wstring text;
    UINT icon = MB_ICONINFORMATION;
    // Skipped links do not count against Complete, so a copy that only skipped links still reports
    // success.
    if (copy.Complete()) {
        text = FormatText(LanguageText(L"PRVCY", exporting ? 136 : 138), {L"\"", *chosen, L"\""});
    } else {
        icon = MB_ICONWARNING;
        if (!copy.failed.empty()) text = FormatText(LanguageText(L"PRVCY", 188), {NameLines(copy.failed)});
        // When both lists have entries, the two texts are joined by a blank line.
        if (!copy.existing.empty())
            text +=
                (text.empty() ? L"" : L"\n\n") + FormatText(LanguageText(L"PRVCY", 189), {NameLines(copy.existing)});
    }
    Ask(Host().mainWindow, text, LanguageText(L"PRVCY", 134), MB_OK | icon);
}

} // namespace

// Takes effect at the next reload; nullopt returns to the system folder.
void SetFavoritesFolderForTests(std::optional<std::wstring> folder) {
    g.testFolder = std::move(folder);
}

void CreateFavoritesTab(std::vector<int> &tabControls) {
    CreateGroupBox(IDC_FAV_GROUP, LanguageText(L"PRVCY", 83).c_str());
    CreatePageButtons(L"PRVCY", {{IDC_FAV_DELETE, 43, 65, false},
                                 {IDC_FAV_DELETE_ALL, 66, 67, false},
                                 {IDC_FAV_NOTEPAD, 68, 69, false},
                                 {IDC_FAV_OPEN, 70, 71, false},
                                 {IDC_FAV_EXPORT, 130, 131, false},
                                 {IDC_FAV_IMPORT, 132, 133, false},
                                 {IDC_FAV_HELP, 8, 9, false}});
    CreateReportList(IDC_FAV_LIST, LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT, L"PRVCY",
                     {{51, 385}, {72, 110}, {73, 900}});
    // The progress control is the one control left out of tabControls.
    CreatePageControl(PROGRESS_CLASSW, L"", 0, IDC_FAV_PROGRESS);
    FillList();
    tabControls.insert(tabControls.end(),
                       {IDC_FAV_GROUP, IDC_FAV_LIST, IDC_FAV_DELETE, IDC_FAV_DELETE_ALL, IDC_FAV_NOTEPAD, IDC_FAV_OPEN,
                        IDC_FAV_EXPORT, IDC_FAV_IMPORT, IDC_FAV_HELP});
    LayoutFavoritesTab();
}

bool FavoritesCommand(WORD id) {
    switch (id) {
    case IDC_FAV_DELETE: DeleteSelected(); return true;
    case IDC_FAV_DELETE_ALL: DeleteAll(); return true;
    case IDC_FAV_NOTEPAD: OpenInNotepad(); return true;
    case IDC_FAV_OPEN: Open(); return true;
    case IDC_FAV_EXPORT: Copy(true); return true;
    case IDC_FAV_IMPORT: Copy(false); return true;
    case IDC_FAV_HELP: OpenHelp(Host().mainWindow, 27); return true;
    default: return false;
    }
}

void FavoritesStatus() {
    ShowCount();
}

void ReloadFavorites() {
    FillList();
}

// The group and list take all the extra width and height.
void LayoutFavoritesTab() {
    const PageHost &app = Host();
    PlaceControl(IDC_FAV_GROUP, 118, 36, 670 + app.extraWidth, 506 + app.extraHeight);
    PlaceControl(IDC_FAV_LIST, 128, 58, 650 + app.extraWidth, 474 + app.extraHeight);
    int y = 36;
    for (int id : {IDC_FAV_DELETE, IDC_FAV_DELETE_ALL, IDC_FAV_NOTEPAD, IDC_FAV_OPEN, IDC_FAV_EXPORT, IDC_FAV_IMPORT,
                   IDC_FAV_HELP}) {
        PlaceControl(id, 798 + app.extraWidth, y, 120, 28);
        // Buttons stand 34 apart, with 46 after Delete all, Open and Import. That puts them at 36,
        // 70, 116, 150, 196, 230 and 276.
        y += id == IDC_FAV_DELETE_ALL || id == IDC_FAV_OPEN || id == IDC_FAV_IMPORT ? 46 : 34;
    }
}

} // namespace nv::privacy
