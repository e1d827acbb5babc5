// The system status dialog: the grades one by one with their icons and texts, the gauge animated to the
// score, the verdict in large red letters and the time the program last ran. A worker of its own computes
// the grades and reports to the dialog through posted messages, for as long as the dialog is there.
#include "shell/shell_state.h"
#include "app/settings.h"
#include "shell/system_monitor.h"
#include "shell/system_status.h"
#include "app/worker_messages.h"
#include "app/workers.h"
#include "platform/registry.h"
#include "res/resource.h"
#include <windowsx.h>
#include <ctime>
#include <cwchar>
#include <utility>

namespace nv {

namespace {

// The worker posts these to the dialog; they take offsets 8 to 10 above
// kSystemMonitorMessageFirst, clear of the meter's offsets 4 and 5 in system_monitor.cpp.
enum : UINT {
    kDialogText = kSystemMonitorMessageFirst + 8, // wParam: control, lParam: MAINPAGE key of its text
    kDialogIcon,                                  // wParam: control, lParam: icon resource
    kDialogLastRun,                               // wParam: 1 when the program's key opened, lParam: LastRun
};

constexpr wchar_t kProgramKey[] = L"SOFTWARE\\Quillmark Software\\Norvane\\";

// Lives on the stack of ShowStatusDialog for the whole modal run and reaches StatusProc through
// DWLP_USER; the verdict font it holds is deleted on WM_DESTROY.
struct DialogState {
    HFONT verdictFont = nullptr;
};

// The last run as the registry holds it: whether the program's key opened, and LastRun (absent: 0).
std::pair<bool, DWORD> ReadLastRun() {
    // A key that cannot be opened yields {false, 0}, which the dialog shows as MAINPAGE/176
    // instead of a time.
    UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, kProgramKey, KEY_READ);
    if (!key) return {false, 0};
    return {true, ReadRegDword(key.get(), L"LastRun").value_or(0)};
}

} // namespace

std::wstring LastRunText(bool keyOpened, DWORD lastRunSeconds) {
    if (!keyOpened) return LanguageText(L"MAINPAGE", 176);
    const time_t lastRun = static_cast<time_t>(lastRunSeconds);
    wchar_t when[128] = L"";
    // If localtime fails the buffer stays empty, and only the MAINPAGE/175 prefix is returned;
    // wcsftime never writes past the 128 characters.
    if (const std::tm *local = std::localtime(&lastRun)) wcsftime(when, 128, L"%a %H:%M - %B %d, %Y", local);
    return LanguageText(L"MAINPAGE", 175) + when;
}

namespace {

// The worker keeps its own copy of the dialog's handle; once the dialog has gone it stops.
void StatusDialogWorker(WorkerScope, HWND dialog) {
    // Any exception ends the worker quietly; the dialog keeps whatever it last received.
    try {
        // Every post first checks that the dialog still exists and no stop was requested, so
        // closing the dialog or ending the program ends the worker at its next step.
        auto alive = [dialog] { return IsWindow(dialog) && StatusStopState().load() != ScanStates::StopRequested; };
        auto text = [&](int control, int key) { return alive() && PostMessageW(dialog, kDialogText, control, key); };
        auto icon = [&](int control, int resource) {
            return alive() && PostMessageW(dialog, kDialogIcon, control, resource);
        };
        // A grade posts its icon first, then its text; a false result from either makes the worker
        // return without computing the rest.
        auto grade = [&](GradeKind kind, int value, int iconControl, int textControl) {
            const GradeLook look = LookOfGrade(kind, value);
            return icon(iconControl, look.icon) && text(textControl, look.textKey);
        };
        const auto [keyOpened, lastRun] = ReadLastRun();
        if (!alive() || !PostMessageW(dialog, kDialogLastRun, keyOpened, lastRun)) return;
        // FirstRunGrade also stores today's day number, so only the very first call returns 1; the
        // meter's worker calling it afterwards sees 0.
        const int firstRun = FirstRunGrade();
        // On a first run a clean result is not trusted fully.
        auto firstRunRule = [firstRun](int value) { return firstRun == 1 && value == 0 ? 1 : value; };
        // Example: on a first run with no countable temporary files TempFileGrade gives 0, and the
        // rule raises it to 1, so grade 1's icon and text are shown and the score drops by one
        // more.
        const int temp = firstRunRule(TempFileGrade());
        if (!grade(GradeKind::TempFiles, temp, IDC_STATUS_TEMP_ICON, IDC_STATUS_TEMP_TEXT)) return;
        const int registry = firstRunRule(RegistryGrade());
        if (!grade(GradeKind::Registry, registry, IDC_STATUS_REG_ICON, IDC_STATUS_REG_TEXT)) return;
        const int startupGrade = StartupGrade();
        if (!grade(GradeKind::Startup, startupGrade, IDC_STATUS_STARTUP_ICON, IDC_STATUS_STARTUP_TEXT)) return;
        // Only the temporary-file and registry grades pass through the first-run rule; the startup
        // grade is used as computed.
        const int score = StatusScore(temp, registry, startupGrade, firstRun);
        const std::vector<int> steps = GaugeSteps(score);
        // Sleeps 30 ms before every step but the last, so the final icon follows the one before it
        // with no pause; score 13 gives 11 steps and 10 sleeps.
        for (size_t i = 0; i < steps.size(); ++i) {
            if (i + 1 < steps.size()) Sleep(30);
            if (!icon(IDC_STATUS_GAUGE, steps[i])) return;
        }
        // The verdict is the last post, so its result needs no check.
        text(IDC_STATUS_VERDICT, VerdictKey(score));
    } catch (...) {
    }
}

// Starts from the host's normal font when there is one, else from a zeroed LOGFONTW, then forces a
// bold upright face; the negative height asks for a character height of 32 rather than a cell
// height.
HFONT MakeVerdictFont() {
    LOGFONTW lf{};
    if (Host().normalFont) GetObjectW(Host().normalFont, sizeof(lf), &lf);
    lf.lfHeight = -32;
    lf.lfWidth = 0;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = FALSE;
    // OPTIONS/ClearFont, default 1, picks ClearType; 0 selects default quality and a fixed face
    // name.
    if (ReadSettingInt(L"OPTIONS", L"ClearFont", 1) != 0) {
        lf.lfQuality = CLEARTYPE_QUALITY;
    } else {
        lf.lfQuality = DEFAULT_QUALITY;
        wcscpy_s(lf.lfFaceName, LF_FACESIZE, L"MS Sans Serif");
    }
    return CreateFontIndirectW(&lf);
}

void SetIcon(HWND dialog, int control, int resource) {
    // The gauge takes 48-pixel icons, every other control 32; icons loaded with LR_SHARED belong
    // to the system, so the handle is never destroyed here.
    const int size = control == IDC_STATUS_GAUGE ? 48 : 32;
    HICON icon =
        static_cast<HICON>(LoadImageW(Host().instance, MAKEINTRESOURCEW(resource), IMAGE_ICON, size, size, LR_SHARED));
    SendDlgItemMessageW(dialog, control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

void OnInit(HWND dialog, DialogState &state) {
    SetWindowTextW(dialog, ReadLanguageText(L"MAINPAGE", 182));
    // Each grade text starts as MAINPAGE/186 and the verdict as 195 until the worker's posts
    // replace them.
    const struct {
        int control, key;
    } texts[] = {{IDC_STATUS_TEMP_HEADING, 183}, {IDC_STATUS_REG_HEADING, 184}, {IDC_STATUS_STARTUP_HEADING, 185},
                 {IDC_STATUS_TEMP_TEXT, 186},    {IDC_STATUS_REG_TEXT, 186},    {IDC_STATUS_STARTUP_TEXT, 186},
                 {IDC_STATUS_VERDICT, 195}};
    for (const auto &t : texts)
        SetDlgItemTextW(dialog, t.control, ReadLanguageText(L"MAINPAGE", t.key));
    for (int heading : {IDC_STATUS_TEMP_HEADING, IDC_STATUS_REG_HEADING, IDC_STATUS_STARTUP_HEADING})
        SendDlgItemMessageW(dialog, heading, WM_SETFONT, reinterpret_cast<WPARAM>(Host().boldFont), FALSE);
    // Kept in DialogState because the control uses the font until the dialog goes; WM_DESTROY
    // deletes it.
    state.verdictFont = MakeVerdictFont();
    SendDlgItemMessageW(dialog, IDC_STATUS_VERDICT, WM_SETFONT, reinterpret_cast<WPARAM>(state.verdictFont), FALSE);
    SetIcon(dialog, IDC_STATUS_GAUGE, kGaugeFirstIcon);
    // The worker gets its own copy of the handle and reports only through posted messages, which
    // this thread handles after WM_INITDIALOG returns.
    StartWorker(StatusDialogWorker, dialog);
}

INT_PTR CALLBACK StatusProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for any message that arrives before WM_INITDIALOG stores the pointer, which is why
    // WM_DESTROY tests it.
    auto *state = reinterpret_cast<DialogState *>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        // lParam is the DialogState pointer passed to DialogBoxParamW.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        OnInit(dialog, *reinterpret_cast<DialogState *>(lParam));
        return TRUE;
    case kDialogText:
        SetDlgItemTextW(dialog, static_cast<int>(wParam), ReadLanguageText(L"MAINPAGE", static_cast<int>(lParam)));
        // SetDlgMsgResult stores the result in DWLP_MSGRESULT and returns TRUE, marking the
        // message handled.
        return SetDlgMsgResult(dialog, message, 0);
    case kDialogLastRun:
        SetDlgItemTextW(dialog, IDC_STATUS_LAST_RUN, LastRunText(wParam != 0, static_cast<DWORD>(lParam)).c_str());
        return SetDlgMsgResult(dialog, message, 0);
    case kDialogIcon:
        SetIcon(dialog, static_cast<int>(wParam), static_cast<int>(lParam));
        return SetDlgMsgResult(dialog, message, 0);
    case WM_CTLCOLORSTATIC:
        // Only the verdict gets red text on a transparent background; the returned button-face
        // system brush must not be deleted. Other statics get FALSE and default colours.
        if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == IDC_STATUS_VERDICT) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, RGB(255, 0, 0));
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        }
        return FALSE;
    case WM_COMMAND:
        // OK and Cancel both end the dialog with their own identifier as its result.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
        return SetDlgMsgResult(dialog, message, 0);
    case WM_DESTROY:
        // The pointer is cleared after deletion so a second pass through here cannot delete the
        // font again.
        if (state && state->verdictFont) {
            DeleteObject(state->verdictFont);
            state->verdictFont = nullptr;
        }
        return FALSE;
    default: return FALSE;
    }
}

} // namespace

void ShowStatusDialog(HWND owner) {
    DialogState state;
    // DialogBoxParamW returns only after EndDialog, so the stack-held state outlives every message
    // the dialog handles; the worker may outlive it but only posts to the handle.
    DialogBoxParamW(Host().instance, L"IDD_STATUS", owner, StatusProc, reinterpret_cast<LPARAM>(&state));
}

} // namespace nv
