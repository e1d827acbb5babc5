/*
 * Dispatches the main window's commands. HandleCommand first hands every id to the shown page's
 * command hook and ignores what the hook does. It then turns tool-bar ids into page switches and
 * menu ids 30009 to 30015 into simulated tool-bar clicks. The remaining ids go through one table
 * that opens system programs, files in Notepad, help topics, dialogs and option toggles. Most
 * launches go through ShellOpen, whose code 2 (file not found) sets off fallbacks in some entries.
 * Unknown ids return false so the caller passes them on to the default procedure.
 */
#include "shell/commands.h"
#include "shell/system_report_command.h"
#include "shell/update_check.h"
#include "shell/dialogs.h"
#include "app/helpers.h"
#include "shell/shell_state.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "shell/main_window.h"
#include "shell/maker.h"
#include "shell/menu.h"
#include "shell/pages.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "shell/startup.h"
#include "shell/system_monitor.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "ui/button_ex.h"
#include <shlobj.h>

namespace nv {

namespace {

// If the call fails the buffer stays empty, so paths built on it start with a bare backslash.
std::wstring WindowsFolder() {
    wchar_t buffer[MAX_PATH] = L"";
    GetWindowsDirectoryW(buffer, MAX_PATH);
    return buffer;
}

std::wstring SystemFolder() {
    wchar_t buffer[MAX_PATH] = L"";
    GetSystemDirectoryW(buffer, MAX_PATH);
    return buffer;
}

// Quoted so a path with spaces reaches Notepad as one argument.
void OpenInNotepad(const std::wstring &file) {
    ShellOpen(SystemProgramPath(L"notepad.exe"), QuoteArgument(file));
}

// The 260-character buffer matches nMaxFile. The filter ends in a double null as the dialog
// requires, only existing files can be picked, and a cancelled dialog opens nothing.
void OpenFileInNotepad() {
    wchar_t file[260] = L"";
    OPENFILENAMEW ofn{sizeof(ofn)};
    ofn.hwndOwner = Host().mainWindow;
    ofn.lpstrFilter = L"All Files (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = 260;
    ofn.lpstrInitialDir = L"c:\\";
    ofn.lpstrTitle = L"Select a file to open in Notepad";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (ChooseOpenFile(ofn)) OpenInNotepad(file);
}

// With version class 2 one shell folder is opened directly. Otherwise the program is tried under
// the system drive, then under the Program Files folder, and then wf.msc. Each next step runs only
// when the previous launch answered 2 (file not found); any other failure ends the chain.
void OpenDefender() {
    if (Host().versionClass == 2) {
        ShellOpen(L"shell:::{4026492F-2F69-46B8-B9BF-5654FC07E423}");
        return;
    }
    wchar_t systemDrive[64] = L"";
    GetEnvironmentVariableW(L"SystemDrive", systemDrive, 64);
    if (ShellOpen(std::wstring(systemDrive) + L"\\program files\\Windows Defender\\MSASCui.exe") != 2) return;
    wchar_t programFiles[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles);
    if (ShellOpen(std::wstring(programFiles) + L"\\Windows Defender\\MSASCui.exe") != 2) return;
    ShellOpen(L"wf.msc");
}

// Reboots only on Yes.
void AskAndReboot() {
    const std::wstring caption = LanguageText(L"MAINPAGE", 114);
    if (Ask(Host().mainWindow, ReadLanguageText(L"MAINPAGE", 113), caption, MB_ICONQUESTION | MB_YESNO) == IDYES)
        RebootWindows(EWX_REBOOT);
}

void OpenRunDialog() {
    // Nothing is sent when no taskbar window is found.
    if (HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr)) SendMessageW(tray, WM_COMMAND, 401, 0);
}

// The optional companion programs are not part of this distribution. Starting one that is not beside the
// program says so instead of doing nothing.
bool CompanionPresent(const wchar_t *exeName) {
    // The companion is looked for only in the program folder. When it is missing, a message names
    // the exe and the caller launches nothing.
    if (PathExists(Paths().ProgramFolder + L"\\" + exeName)) return true;
    Ask(Host().mainWindow, FormatText(LanguageText(L"MAINPAGE", 209), {std::wstring(exeName)}),
        LanguageText(L"MAINPAGE", 210), MB_OK | MB_ICONINFORMATION);
    return false;
}

void OpenHintbookOrQuestions() {
    if (PathExists(Paths().ProgramFolder + L"\\hintbook.exe"))
        OpenHelp(Host().mainWindow, 1);
    else
        ShellOpen(kMakerQuestionsPage);
    // Blocks the UI thread for a second, then resets the hover look of button 10671, the id whose
    // command calls this.
    Sleep(1000);
    ResetButtonHover(GetDlgItem(Host().mainWindow, 10671));
}

// Page of each tool-bar button.
int PageOfToolButton(WORD id) {
    // Any other id gives -1 and HandleCommand goes on to its table.
    switch (id) {
    case 20025: return UninstallerPage;
    case 20026: return JunkFilesPage;
    case 20027: return RegistryPage;
    case 20028: return StartupPage;
    case 20344: return DuplicatesPage;
    case 20029: return TweaksPage;
    case 20030: return NetworkPage;
    case 20031: return PrivacyPage;
    default: return -1;
    }
}

} // namespace

INT_PTR ShellOpen(const std::wstring &file, const std::wstring &parameters, bool withOwner, bool suspendRedirection,
                  const std::wstring &folder) {
    LaunchRequest request;
    request.verb = L"open";
    request.file = file;
    request.parameters = parameters;
    request.directory = folder;
    // Without an owner the launch is not tied to the main window.
    request.owner = withOwner ? Host().mainWindow : nullptr;
    request.suspendRedirection = suspendRedirection;
    return Launch(request).code;
}

bool HandleCommand(HWND window, WORD id, WORD code, HWND control) {
    (void)control;
    // 1: the page that is shown sees every command first; the shell's table still runs afterwards.
    if (const PageOps &page = PageOf(Host().currentPage); page.command) page.command(id, code);

    // 2: the shell's own commands.
    if (const int page = PageOfToolButton(id); page >= 0) {
        PageSwitch(page);
        return true;
    }
    // Maps onto the tool-bar ids in order: 30009 clicks 20025, and 30011 clicks 20027, the
    // Registry page button.
    if (id >= 30009 && id <= 30015) {
        SimulateClick(20025 + (id - 30009));
        return true;
    }
    switch (id) {
    case 10514:
    case 30044: AskAndReboot(); return true;
    case 30041: WriteSystemReportAndOpen(); return true;
    case 10670:
    case 10701: UpdateCheck(); return true;
    case 10647:
        if (CompanionPresent(L"hintbook.exe")) RunProgram(Paths().ProgramFolder + L"\\hintbook.exe", L"", L"", L"");
        return true;
    case 10671: OpenHintbookOrQuestions(); return true;
    case 20090: SetWindowTextW(window, MainShell().title); return true;
    case 30000: ShellOpen(SystemProgramPath(L"notepad.exe")); return true;
    case 30001: OpenFileInNotepad(); return true;
    case 30002: OpenInNotepad(WindowsFolder() + L"\\win.ini"); return true;
    case 30003: OpenInNotepad(WindowsFolder() + L"\\system.ini"); return true;
    case 30004: OpenInNotepad(L"c:\\autoexec.bat"); return true;
    case 30005: OpenInNotepad(L"c:\\config.sys"); return true;
    case 30006: OpenInNotepad(SystemFolder() + L"\\autoexec.nt"); return true;
    case 30007: OpenInNotepad(SystemFolder() + L"\\config.nt"); return true;
    case 30008: PageSwitch(HomePage); return true;
    case 30028: SimulateClick(20344); return true;
    case 30016: OpenHelp(window, 1); return true;
    case 30045: OpenHelp(window, 19); return true;
    case 30047: OpenHelp(window, 18); return true;
    case 30017:
    case 30054: ShellOpen(SystemProgramPath(L"msinfo32.exe")); return true;
    case 30018: ShellOpen(SystemProgramPath(L"msconfig.exe"), L"", true, true); return true;
    case 30019:
    case 30058: ShellOpen(SystemProgramPath(L"cleanmgr.exe")); return true;
    case 30020:
        // dfrg.msc is tried only when dfrgui.exe was not found.
        if (ShellOpen(SystemProgramPath(L"dfrgui.exe"), L"", false, true) == 2) ShellOpen(L"dfrg.msc");
        return true;
    case 30021: OpenDefender(); return true;
    case 30059: ShellOpen(L"shell:::{4026492F-2F69-46B8-B9BF-5654FC07E423}"); return true;
    case 30022:
    case 30057: ShellOpen(L"compmgmt.msc"); return true;
    case 30023: ShellOpen(SystemProgramPath(L"rstrui.exe"), L"", false, true); return true;
    case 30024: ShellOpen(SystemProgramPath(L"regedit.exe")); return true;
    case 30025: ShellOpen(L"services.msc"); return true;
    case 30026: ShellOpen(L"gpedit.msc"); return true;
    case 30027: ShellOpen(SystemProgramPath(L"WindowsPowerShell\\v1.0\\powershell.exe")); return true;
    case 30043: ShellOpen(SystemProgramPath(L"cmd.exe")); return true;
    case 30053:
    case 30055: ShellOpen(L"shell:::{ED7BA470-8E54-465E-825C-99712043E01C}"); return true;
    case 30056: ShellOpen(L"shell:::{78F3955E-3B90-4184-BD14-5397C15F1EFC}"); return true;
    case 30060: ShellOpen(L"shell:::{9C60DE1E-E5FC-40f4-A487-460851A8D915}"); return true;
    case 30029:
        if (CompanionPresent(L"language.exe"))
            ShellOpen(Paths().ProgramFolder + L"\\language.exe", L"", true, false, Paths().ProgramFolder);
        return true;
    case 30031:
        // The toggle comes first, so ApplyOnTop runs after the setting has changed.
        ToggleOption(MainMenu(), 30031, L"OnTop");
        ApplyOnTop();
        return true;
    case 30032:
        ToggleOption(MainMenu(), 30032, L"Magnet");
        // Read back after the toggle, defaulting to 0, so the in-memory flag follows the setting
        // just written.
        MainShell().magnet = ReadSettingInt(L"OPTIONS", L"Magnet", 0) != 0;
        return true;
    case 30033: ToggleOption(MainMenu(), 30033, L"SaveSize"); return true;
    case 30034: ToggleOption(MainMenu(), 30034, L"Position"); return true;
    case 30035:
        ToggleOption(MainMenu(), 30035, L"NoSaver");
        ApplyNoSaver();
        return true;
    case 30036: ShowTransparencyDialog(window); return true;
    // A block because the case keeps a local caption; the option is flipped and then the warning
    // is shown.
    case 30037: {
        ToggleOption(MainMenu(), 30037, L"ClearFont");
        const std::wstring caption = LanguageText(L"MAINPAGE", 116);
        Ask(window, ReadLanguageText(L"MAINPAGE", 115), caption, MB_ICONWARNING | MB_OK);
        return true;
    }
    case 30038:
        ToggleOption(MainMenu(), 30038, L"SystemTray");
        UpdateTrayIcon();
        return true;
    case 30039: ToggleProtect(window); return true;
    // Posted rather than acted on, so closing takes the window's normal close path after this
    // handler returns.
    case 30040: PostMessageW(window, WM_CLOSE, 0, 0); return true;
    case 30042: OpenRunDialog(); return true;
    case 30048: ShellOpen(kMakerHomePage); return true;
    case 30049: ShellOpen(kMakerSupportMail); return true;
    case 30050: ShowAboutDialog(window); return true;
    case 30052:
        // The option is flipped before StartSystemStatus runs.
        ToggleOption(MainMenu(), 30052, L"ShowSysStat");
        StartSystemStatus();
        return true;
    case 20290: ShowStatusDialog(window); return true;
    default: return false;
    }
}

} // namespace nv
