// The identity, folders and maker views: a label and an edit box per value, folder pickers for the
// folders, and the logo with its preview.
#include "app/ask.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/settings.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "res/resource.h"
#include "tweaks/family_views.h"
#include "tweaks/text_values.h"
#include <array>

namespace nv {

namespace {

constexpr wchar_t kSection[] = L"TWEAK";
// The folders view's browse buttons, one per folder row. The maker view's logo button takes the
// next id after them.
constexpr int kFolderRows = 12;
// Index of "Logo" among the maker view's rows.
constexpr int kLogoRow = 5; // in the maker view

// Each view's rows take the ids from its offset on.
int Offset(TweakView view) {
    switch (view) {
    case TweakView::Identity: return 0;
    // 7 is the identity view's row count, and 19 is 7 plus the folders' 12; any other view shares
    // 19.
    case TweakView::Folders: return 7;
    default: return 19;
    }
}

// One read-state vector per view, kept from reading until apply so WriteTextRows can tell which
// boxes changed.
struct TextViewsState {
    std::array<std::vector<TextState>, 3> read;
};

TextViewsState &State() {
    static TextViewsState state;
    return state;
}

// Slots 0 and 1 go to identity and folders; every other view uses slot 2.
std::vector<TextState> &Read(TweakView view) {
    return State().read[view == TweakView::Identity ? 0 : (view == TweakView::Folders ? 1 : 2)];
}

int Edit(TweakView view, size_t row) {
    return IDC_TWEAK_TEXT_EDIT_FIRST + Offset(view) + static_cast<int>(row);
}

// Iterates over the last read, not over the rows: before ReadTextViews the vector is empty and the
// boxes stay blank.
void FillBoxes(TweakView view) {
    const std::vector<TextState> &read = Read(view);
    for (size_t row = 0; row < read.size(); ++row) {
        SetWindowTextW(MainControl(Edit(view, row)), read[row].shown.c_str());
        EnableWindow(MainControl(Edit(view, row)), read[row].enabled);
    }
}

// The box's current text, whether or not it has been applied.
std::wstring LogoBoxText() {
    return ItemText(Host().mainWindow, Edit(TweakView::Oem, kLogoRow));
}

// Loads the file at 120×120 with redirection off, as LogoPictureFile tested it, and falls back to
// the built-in picture. STM_SETIMAGE returns the previous bitmap, which is deleted unless it is
// the same handle, so repeated switches do not pile up bitmaps.
void ShowLogo(const std::wstring &logo) {
    const std::wstring file = LogoPictureFile(logo);
    HBITMAP picture = nullptr;
    if (!file.empty()) {
        FsRedirectionOff redirection;
        picture = static_cast<HBITMAP>(LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 120, 120, LR_LOADFROMFILE));
    }
    if (!picture) picture = LoadPicture(IDB_TWEAK_OEM_LOGO);
    const HGDIOBJ old = reinterpret_cast<HGDIOBJ>(SendMessageW(MainControl(IDC_TWEAK_OEM_PICTURE), STM_SETIMAGE,
                                                               IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture)));
    if (old && old != picture) DeleteObject(old);
}

// The logo file: a chosen bitmap goes into the box and the preview; Cancel leaves both as they are.
void ChooseLogo() {
    wchar_t file[MAX_PATH] = L"";
    OPENFILENAMEW request{sizeof(request)};
    request.hwndOwner = Host().mainWindow;
    request.lpstrFilter = L"BMP Files (*.bmp)\0*.bmp\0";
    request.lpstrFile = file;
    request.nMaxFile = MAX_PATH;
    request.lpstrTitle = L"Select a logo file:";
    request.lpstrInitialDir = L"c:\\";
    request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // An empty name after success is treated like Cancel.
    if (!ChooseOpenFile(request) || !file[0]) return;
    // Only the box changes; the registry is written on apply.
    SetWindowTextW(MainControl(Edit(TweakView::Oem, kLogoRow)), file);
    ShowLogo(file);
}

// The row comes from the browse button. Cancel leaves the box as it is.
void ChooseFolder(int row) {
    const std::optional<std::wstring> folder = BrowseForFolder(LanguageText(kSection, 2 + row));
    if (folder) SetWindowTextW(MainControl(Edit(TweakView::Folders, static_cast<size_t>(row))), folder->c_str());
}

} // namespace

// Rereads all three views. The boxes are filled from these states when a view is created.
void ReadTextViews() {
    for (TweakView view : {TweakView::Identity, TweakView::Folders, TweakView::Oem})
        Read(view) = ReadTextRows(view);
}

// Adds a label and an edit box per row. EM_LIMITTEXT caps typing at kTextBoxChars, the same length
// WriteTextRows compares. Folders get 12 browse buttons and the maker view one for the logo. The
// boxes are then filled from the last read, and the maker view's preview from its logo box.
void CreateTextView(TweakView view, std::vector<int> &controls) {
    const auto add = [&](const wchar_t *className, const std::wstring &text, DWORD style, int id, DWORD ex = 0) {
        CreatePageControl(className, text, style, id, ex);
        controls.push_back(id);
    };
    const std::span<const TextRow> rows = TextRowsOf(view);
    for (size_t row = 0; row < rows.size(); ++row) {
        add(WC_STATICW, LanguageText(kSection, rows[row].label), SS_LEFT,
            IDC_TWEAK_TEXT_LABEL_FIRST + Offset(view) + static_cast<int>(row));
        add(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, Edit(view, row), WS_EX_CLIENTEDGE);
        SendMessageW(MainControl(Edit(view, row)), EM_LIMITTEXT, kTextBoxChars, 0);
    }
    if (view == TweakView::Identity) {
        CreateGroupBox(IDC_TWEAK_IDENTITY_GROUP2, LanguageText(kSection, 52).c_str());
        controls.push_back(IDC_TWEAK_IDENTITY_GROUP2);
    }
    if (view == TweakView::Folders)
        for (int row = 0; row < kFolderRows; ++row)
            add(WC_BUTTONW, L"...", BS_PUSHBUTTON | WS_TABSTOP, IDC_TWEAK_TEXT_BROWSE_FIRST + row);
    if (view == TweakView::Oem) {
        add(WC_BUTTONW, L"...", BS_PUSHBUTTON | WS_TABSTOP, IDC_TWEAK_TEXT_BROWSE_FIRST + kFolderRows);
        add(WC_STATICW, LanguageText(kSection, 261), SS_LEFT, IDC_TWEAK_OEM_TEXT);
        add(WC_STATICW, L"", SS_BITMAP | SS_SUNKEN, IDC_TWEAK_OEM_PICTURE);
        CreatePageButtons(kSection, {{IDC_TWEAK_OEM_SYSTEM, 262, 263, false}});
        controls.push_back(IDC_TWEAK_OEM_SYSTEM);
    }
    FillBoxes(view);
    if (view == TweakView::Oem) ShowLogo(LogoBoxText());
}

// Rows are 34 apart in folders and 30 elsewhere. Identity rows from index 2 move 40 down into the
// second group: row 2 lands at 80 + 60 + 40 = 180, inside the group that starts at 160. Rows with
// a browse button get a 340-wide box ending at 652, leaving room for the button at 656.
void LayoutTextView(TweakView view) {
    const int w = Host().extraWidth;
    const size_t count = TextRowsOf(view).size();
    const int gap = view == TweakView::Folders ? 34 : 30;
    for (size_t row = 0; row < count; ++row) {
        int y = 80 + static_cast<int>(row) * gap;
        if (view == TweakView::Identity && row >= 2) y += 40; // the second group
        const bool browse = view == TweakView::Folders || (view == TweakView::Oem && row == kLogoRow);
        PlaceControl(IDC_TWEAK_TEXT_LABEL_FIRST + Offset(view) + static_cast<int>(row), 140, y + 3, 170, 20);
        PlaceControl(Edit(view, row), 312, y, (browse ? 340 : 380) + w, 24);
        if (view == TweakView::Folders)
            PlaceControl(IDC_TWEAK_TEXT_BROWSE_FIRST + static_cast<int>(row), 656 + w, y, 36, 24);
    }
    if (view == TweakView::Identity) {
        PlaceControl(IDC_TWEAK_GROUP_FIRST + static_cast<int>(view), 124, 52, 577 + w, 100);
        PlaceControl(IDC_TWEAK_IDENTITY_GROUP2, 124, 160, 577 + w, 190);
    }
    if (view == TweakView::Oem) {
        // The logo row sits at 80 + 5 × 30 = 230, and the picture, its label and the system button
        // go 40 below it.
        const int y = 80 + kLogoRow * 30;
        PlaceControl(IDC_TWEAK_TEXT_BROWSE_FIRST + kFolderRows, 656 + w, y, 36, 24);
        PlaceControl(IDC_TWEAK_OEM_TEXT, 140, y + 40, 170, 20);
        PlaceControl(IDC_TWEAK_OEM_PICTURE, 312, y + 40, 120, 120);
        PlaceControl(IDC_TWEAK_OEM_SYSTEM, 450, y + 40, 160, 32);
    }
}

// Clicks only. A folder browse id maps to its row: BROWSE_FIRST + 3 fills row 3, the
// CommonFilesDir box.
bool TextViewCommand(TweakView view, WORD id, WORD code) {
    if (code != BN_CLICKED) return false;
    if (view == TweakView::Folders && id >= IDC_TWEAK_TEXT_BROWSE_FIRST &&
        id < IDC_TWEAK_TEXT_BROWSE_FIRST + kFolderRows) {
        ChooseFolder(id - IDC_TWEAK_TEXT_BROWSE_FIRST);
        return true;
    }
    if (view != TweakView::Oem) return false;
    if (id == IDC_TWEAK_TEXT_BROWSE_FIRST + kFolderRows) {
        ChooseLogo();
        return true;
    }
    // Opens the System control panel through control.exe from the system folder.
    if (id == IDC_TWEAK_OEM_SYSTEM) {
        LaunchRequest request;
        request.verb = L"open";
        request.file = SystemProgramPath(L"control.exe");
        request.parameters = L"system";
        request.owner = Host().mainWindow;
        Launch(request);
        return true;
    }
    return false;
}

// Collects every box's current text in row order and writes those that changed, then redraws the
// logo preview from the box.
TweakApplyReport ApplyTextView(TweakView view, const TweakApplyOptions &options) {
    std::vector<std::wstring> boxes;
    for (size_t row = 0; row < TextRowsOf(view).size(); ++row)
        boxes.push_back(ItemText(Host().mainWindow, Edit(view, row)));
    TweakApplyReport report = WriteTextRows(view, Read(view), boxes, options);
    if (view == TweakView::Oem) ShowLogo(LogoBoxText());
    return report;
}

} // namespace nv
