/*
 * Checks for a newer release and announces it. UpdateCheck disables the update button, subclasses
 * it with ButtonProc and starts CheckWorker, which downloads the description file and parses it
 * with ReadUpdateDescription. The result is posted back to the button as kUpdateCheckedMessage, so
 * OnUpdateChecked runs on the interface thread and shows an error, an up-to-date notice or the
 * update dialog. A newer version starts the blinker, a timer on the same subclassed button that
 * flashes a second control on the home page. g_checking, g_blinking and g_blinkShown carry the
 * state between these steps.
 */
#include "shell/update_check.h"
#include "app/ask.h"
#include "app/page_host.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include "platform/download.h"
#include "platform/handles.h"
#include "res/resource.h"
#include "shell/commands.h"
#include "shell/maker.h"
#include "ui/button_ex.h"
#include <commctrl.h>
#include <array>

namespace nv {

namespace {

constexpr int kUpdateButton = 10670, kUpdateBlink = 10701;
// The program's own version in both forms AnnouncesNewerVersion accepts: dotted parts, and the
// same numbers written together.
constexpr std::array<unsigned, 3> kOwnVersion{25, 11, 1};
constexpr unsigned long long kOwnVersionNumber = 25111;
constexpr DWORD kLargestDescription = 64 * 1024; // a description is a few lines; anything larger is not one
constexpr size_t kNotesChars = 1024;
constexpr UINT_PTR kBlinkTimer = 1;
enum : UINT { kUpdateCheckedMessage = WM_APP + 0x2F0 };

bool g_blinking = false;
bool g_blinkShown = false;
bool g_checking = false;

// Strips spaces, tabs and carriage returns from both ends, and an all-blank string gives empty;
// line feeds are kept because lines are already split on them.
std::wstring Trim(std::wstring text) {
    const size_t first = text.find_first_not_of(L" \t\r");
    if (first == std::wstring::npos) return L"";
    const size_t last = text.find_last_not_of(L" \t\r");
    return text.substr(first, last - first + 1);
}

// The file's text: UTF-16 with its byte-order mark, or UTF-8 (a byte-order mark dropped); nothing for a file
// too large or holding NUL bytes (not a description).
bool ReadDescriptionText(const std::wstring &file, std::wstring &text) {
    UniqueFile handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    if (!handle || !GetFileSizeEx(handle.get(), &size) || size.QuadPart > kLargestDescription) return false;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file skips the read and converts to empty text, which still counts as read.
    if (!bytes.empty() && (!ReadFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
        return false;
    // A little-endian UTF-16 mark: the rest is taken as wide characters with an odd last byte
    // dropped, and an embedded NUL rejects the file.
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        text.assign(reinterpret_cast<const wchar_t *>(bytes.data() + 2), (bytes.size() - 2) / 2);
        return text.find(L'\0') == std::wstring::npos;
    }
    if (bytes.find('\0') != std::string::npos) return false;
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    const int cch = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    text.assign(static_cast<size_t>(cch), L'\0');
    if (cch > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), cch);
    return true;
}

bool IsHttps(const std::wstring &url) {
    return url.size() > 8 && CompareStringOrdinal(url.c_str(), 8, L"https://", 8, TRUE) == CSTR_EQUAL &&
           url.find_first_of(L" \t\r\n\"") == std::wstring::npos;
}

// ---- the user-interface side ----

HWND UpdateButton() {
    return GetDlgItem(Host().mainWindow, kUpdateButton);
}

void StopBlinker() {
    if (!g_blinking) return;
    g_blinking = false;
    if (HWND button = UpdateButton()) KillTimer(button, kBlinkTimer);
    if (HWND blink = GetDlgItem(Host().mainWindow, kUpdateBlink)) ShowWindow(blink, SW_HIDE);
}

// Each tick flips the blink state and re-arms the same timer id with the next interval; off the
// home page the blink control is not touched.
void OnBlinkTimer(HWND button) {
    // Shown for half a second, hidden for one and a half; only on the home page.
    g_blinkShown = !g_blinkShown;
    if (Host().currentPage == HomePage)
        if (HWND blink = GetDlgItem(Host().mainWindow, kUpdateBlink)) ShowWindow(blink, g_blinkShown ? SW_SHOW : SW_HIDE);
    SetTimer(button, kBlinkTimer, g_blinkShown ? 500 : 1500, nullptr);
}

LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);

// g_blinkShown starts false, so the first tick shows the blink control for 500 ms.
void StartBlinker() {
    HWND button = UpdateButton();
    if (g_blinking || !button) return;
    SetWindowSubclass(button, ButtonProc, 0, 0);
    g_blinking = true;
    g_blinkShown = false;
    OnBlinkTimer(button);
}

// The UpdateDescription pointer arrives in lParam and is kept in DWLP_USER for the download
// button. It stays valid because OnUpdateChecked holds it across the modal DialogBoxParamW call.
INT_PTR CALLBACK UpdateBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const auto *description = reinterpret_cast<const UpdateDescription *>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetWindowTextW(dialog, ReadLanguageText(L"MAINPAGE", 163));
        SetDlgItemTextW(dialog, IDC_UPDATE_DOWNLOAD, ReadLanguageText(L"MAINPAGE", 164));
        SetDlgItemTextW(dialog, IDC_UPDATE_GROUP, ReadLanguageText(L"MAINPAGE", 165));
        SetDlgItemTextW(dialog, IDC_UPDATE_NOTES_GROUP, ReadLanguageText(L"MAINPAGE", 166));
        wchar_t banner[256] = {};
        LoadStringW(Host().instance, IDS_VERSION_BANNER, banner, 256);
        SetDlgItemTextW(dialog, IDC_UPDATE_VERSION,
                        FormatText(banner, {std::wstring(L"x64"), std::wstring(L"Release")}).c_str());
        SetDlgItemTextW(dialog, IDC_UPDATE_NOTES, description->notes.c_str());
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_UPDATE_DOWNLOAD: {
            const auto *description = reinterpret_cast<const UpdateDescription *>(GetWindowLongPtrW(dialog, DWLP_USER));
            ShellOpen(description->downloadUrl);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDOK:
        case IDCANCEL: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        }
        break;
    }
    return FALSE;
}

void OnUpdateChecked(HWND button, std::unique_ptr<UpdateDescription> description) {
    g_checking = false;
    // A missing payload counts as a failed check. Only a newer version opens the dialog and then
    // starts the blinker, and in every case the button is enabled again.
    const UpdateVerdict verdict = description ? description->verdict : UpdateVerdict::Failed;
    if (verdict == UpdateVerdict::Failed) {
        Ask(Host().mainWindow, LanguageText(L"MAINPAGE", 161), LanguageText(L"MAINPAGE", 162), MB_OK | MB_ICONERROR);
    } else if (verdict == UpdateVerdict::UpToDate) {
        Ask(Host().mainWindow, LanguageText(L"MAINPAGE", 159), LanguageText(L"MAINPAGE", 160),
            MB_OK | MB_ICONINFORMATION);
    } else {
        DialogBoxParamW(Host().instance, L"IDD_UPDATEBOX", Host().mainWindow, UpdateBoxProc,
                        reinterpret_cast<LPARAM>(description.get()));
        StartBlinker();
    }
    EnableWindow(button, TRUE);
}

// Subclass of the update button that serves both the blink timer and the worker's answer; a timer
// tick that arrives after the blinker stopped is swallowed.
LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_TIMER && wParam == kBlinkTimer) {
        if (g_blinking) OnBlinkTimer(button);
        return 0;
    }
    if (message == kUpdateCheckedMessage) {
        OnUpdateChecked(button, TakePayload<UpdateDescription>(lParam));
        return 0;
    }
    if (message == WM_NCDESTROY) {
        // The blinker and a check's answer end with the window.
        g_blinking = false;
        g_checking = false;
        RemoveWindowSubclass(button, ButtonProc, 0);
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

// Runs on a worker thread. The previous description file is deleted first, so a failed download
// leaves no older description for the start-up check. Any exception drops the payload, which
// OnUpdateChecked treats as a failure.
void CheckWorker(WorkerScope, HWND button, std::wstring file) {
    std::unique_ptr<UpdateDescription> description;
    try {
        DeleteFileW(file.c_str());
        description = std::make_unique<UpdateDescription>();
        if (DownloadToFile(kMakerUpdateAddress, file)) *description = ReadUpdateDescription(file);
    } catch (...) {
        description.reset();
    }
    // When the payload cannot be posted a bare message is posted instead, so the button still
    // learns that the check ended.
    if (!PostPayload(button, kUpdateCheckedMessage, 0, std::move(description)))
        PostMessageW(button, kUpdateCheckedMessage, 0, 0);
}

} // namespace

bool AnnouncesNewerVersion(const std::wstring &appVersion, bool &valid) {
    const std::wstring text = Trim(appVersion);
    valid = false;
    if (text.empty() || text.size() > 40) return false;
    if (text.find(L'.') == std::wstring::npos) {
        // Eighteen digits always fit an unsigned long long, so stoull cannot go out of range here.
        if (text.find_first_not_of(L"0123456789") != std::wstring::npos || text.size() > 18) return false;
        valid = true;
        return std::stoull(text) > kOwnVersionNumber;
    }
    std::array<unsigned long long, 3> parts{};
    size_t part = 0, at = 0;
    for (;;) {
        const size_t dot = text.find(L'.', at);
        const std::wstring piece = text.substr(at, dot == std::wstring::npos ? std::wstring::npos : dot - at);
        if (piece.empty() || piece.size() > 9 || piece.find_first_not_of(L"0123456789") != std::wstring::npos ||
            part >= parts.size())
            return false;
        parts[part++] = std::stoull(piece);
        if (dot == std::wstring::npos) break;
        at = dot + 1;
    }
    valid = true;
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i] != kOwnVersion[i]) return parts[i] > kOwnVersion[i];
    return false;
}

// Each tilde becomes CRLF and swallows the next character: "A~nB" gives "A", a line break, then
// "B".
std::wstring UpdateNotesText(const std::wstring &whatIsNew) {
    std::wstring notes;
    for (size_t i = 0; i < whatIsNew.size(); ++i) {
        if (whatIsNew[i] != L'~') {
            notes += whatIsNew[i];
            continue;
        }
        notes += L"\r\n";
        ++i; // the character after the tilde goes with it (none after a final tilde)
    }
    return notes;
}

// Returns Failed unless the file reads as text and names a valid AppVersion. Lines are split on
// line feeds and trimmed, and a bracketed line opens a section. Only key=value lines under the
// section compared below count. Section and key names are compared without case, and a later key
// replaces an earlier one.
UpdateDescription ReadUpdateDescription(const std::wstring &file) {
    UpdateDescription description;
    std::wstring text;
    if (!ReadDescriptionText(file, text)) return description;
    std::wstring section, appVersion, url, whatIsNew;
    bool haveVersion = false;
    size_t start = 0;
    // The <= bound lets a last line without a trailing line feed, or an empty file, be read as one
    // line.
    while (start <= text.size()) {
        const size_t end = text.find(L'\n', start);
        const std::wstring line = Trim(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        start = end == std::wstring::npos ? text.size() + 1 : end + 1;
        if (line.size() >= 2 && line.front() == L'[' && line.back() == L']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        if (CompareStringOrdinal(section.c_str(), -1, L"NORVANE", -1, TRUE) != CSTR_EQUAL) continue;
        const size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) continue;
        const std::wstring key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
        auto is = [&key](const wchar_t *name) {
            return CompareStringOrdinal(key.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL;
        };
        if (is(L"AppVersion")) {
            appVersion = value;
            haveVersion = true;
        } else if (is(L"DownloadUrl")) {
            url = value;
        } else if (is(L"WhatIsNew")) {
            // Notes are cut to kNotesChars before tildes are turned into line breaks.
            whatIsNew = value.substr(0, kNotesChars);
        }
    }
    // A server's error page is downloaded like any file: without the version it is no description.
    if (!haveVersion) return description;
    bool valid = false;
    const bool newer = AnnouncesNewerVersion(appVersion, valid);
    if (!valid) return description;
    description.verdict = newer ? UpdateVerdict::Newer : UpdateVerdict::UpToDate;
    description.downloadUrl = IsHttps(url) ? url : kMakerDownloadPage;
    description.notes = UpdateNotesText(whatIsNew);
    return description;
}

// Does nothing while a check runs. The blinker stops and hover states reset first. The subclass
// goes on before the worker starts so that its posted answer is caught, and a worker that fails to
// start undoes the disabling.
void UpdateCheck() {
    HWND button = UpdateButton();
    if (!button || g_checking) return;
    ResetButtonHover(GetDlgItem(Host().mainWindow, kUpdateBlink));
    ResetButtonHover(button);
    StopBlinker();
    SetWindowSubclass(button, ButtonProc, 0, 0);
    EnableWindow(button, FALSE);
    g_checking = true;
    if (!StartWorker(CheckWorker, button, Paths().UpdateFile)) {
        g_checking = false;
        EnableWindow(button, TRUE);
    }
}

// Reads the kept description on the calling thread; nothing is downloaded.
void StartUpdateBlinkerIfNewer() {
    if (ReadUpdateDescription(Paths().UpdateFile).verdict == UpdateVerdict::Newer) StartBlinker();
}

bool UpdateBlinking() {
    return g_blinking;
}

bool UpdateCheckRunning() {
    return g_checking;
}

} // namespace nv
