/*
 * Gathers the system report section by section into one SystemReport, straight from each tool's
 * reader: machine facts, program folder, drives, startup entries, processes, services, software
 * keys and installed programs, then dates it. WriteSystemReportAndOpen formats it into
 * sysreport.txt in the program folder and hands the file to Notepad, or warns when the write
 * fails.
 */
#include "shell/system_report_command.h"
#include "app/ask.h"
#include "app/helpers.h"
#include "app/installed_software.h"
#include "app/page_host.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "platform/launch.h"
#include "registrycleaner/software_keys.h"
#include "shell/commands.h"
#include "startup/process_list.h"
#include "startup/service_control.h"
#include "startup/startup_page.h"
#include "sysinfo/system_info.h"
#include "sysinfo/system_report.h"
#include <algorithm>

namespace nv {

namespace {

void AddSystemRows(SystemReport &report) {
    // Each row's label comes from its own MAINPAGE key; the two MAINPAGE texts are handed to
    // CollectSystemInfo as they are.
    const SystemInfo info = CollectSystemInfo(ReadMachineFacts(), SystemInfoPlaces{}, LanguageText(L"MAINPAGE", 32),
                                              LanguageText(L"MAINPAGE", 51));
    for (size_t i = 0; i < info.rows.size(); ++i) {
        std::wstring data = info.rows[i].data;
        // Only the clock row is rewritten, with a fresh CPU speed probe.
        if (static_cast<int>(i) == info.indexes.clock) data = ClockText(CpuSpeedProbe());
        report.systemRows.emplace_back(LanguageText(L"MAINPAGE", info.rows[i].labelKey), data);
    }
}

void AddProcesses(SystemReport &report) {
    const startup::ProcessListing listing = startup::ReadProcessRows(false);
    for (const startup::ProcessRow &row : listing.rows)
        report.processes.push_back(
            {row.process.id, row.process.exeName, startup::ProcessSizeText(row), row.process.imagePath});
    // Processes are listed by ascending process id, whatever order the listing returned.
    std::sort(report.processes.begin(), report.processes.end(),
              [](const ReportProcess &a, const ReportProcess &b) { return a.id < b.id; });
}

void AddServices(SystemReport &report) {
    // OPTIONS/Services, default 0, is passed to the service reader; state and start type become
    // STRT texts.
    for (const startup::ServiceRow &row : startup::ReadServiceRows(ReadSettingInt(L"OPTIONS", L"Services", 0)))
        report.services.push_back({LanguageText(L"STRT", startup::ServiceStateTextKey(row.state)),
                                   LanguageText(L"STRT", startup::ServiceStartTypeTextKey(row.startType)),
                                   row.displayName, row.binaryPath});
}

void AddInstalled(SystemReport &report) {
    // The cancel callback always answers false, so the listing runs to its end; each batch is
    // appended as it arrives.
    uninst::ListUninstallEntries(
        uninst::SystemUninstallSources(), ExclusionSet({}),
        [&report](std::vector<uninst::ListedEntry> &&batch, int, bool) {
            for (uninst::ListedEntry &entry : batch) {
                // Each entry comes with an icon the report never shows, so it is destroyed at once
                // rather than left open.
                if (entry.icon) DestroyIcon(entry.icon);
                report.installed.push_back({entry.row.name, entry.row.keyName});
            }
        },
        [] { return false; }, 256);
    // Names compare ordinally ignoring case; stable_sort keeps equal names in listing order.
    std::stable_sort(report.installed.begin(), report.installed.end(),
                     [](const ReportInstalled &a, const ReportInstalled &b) {
                         return CompareStringOrdinal(a.name.c_str(), -1, b.name.c_str(), -1, TRUE) == CSTR_LESS_THAN;
                     });
}

} // namespace

SystemReport CollectSystemReport() {
    SystemReport report;
    AddSystemRows(report);
    report.programFolder = Paths().ProgramFolder;
    for (const DriveInfo &drive : Drives())
        report.drives.push_back({drive.displayName, drive.typeText, drive.label, drive.totalText, drive.freeText});
    for (const StartupEntry &entry : ListStartupEntries())
        report.startup.push_back({entry.name.c_str(), entry.command.c_str(), entry.enabled});
    AddProcesses(report);
    AddServices(report);
    for (const regclean::SoftwareKeyRow &row : regclean::ListSoftwareKeys(regclean::SystemSoftwarePlaces()))
        report.softwareKeys.push_back({row.vendor, row.product});
    AddInstalled(report);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The date is the local time at the end of collection.
    report.dateText = ReportDateText(now);
    report.footer = L"   Written by Norvane";
    return report;
}

std::wstring SystemReportPath() {
    return Paths().ProgramFolder + L"\\sysreport.txt";
}

void WriteSystemReportAndOpen() {
    // The wait cursor covers collecting and writing; the previous cursor is back before any
    // warning or launch.
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const std::wstring path = SystemReportPath();
    const bool written = WriteReportFile(path, FormatSystemReport(CollectSystemReport()));
    SetCursor(previous);
    if (!written) {
        // The warning names the path that could not be written, filled into MAINPAGE/207.
        Ask(Host().mainWindow, FormatText(LanguageText(L"MAINPAGE", 207), {path}), LanguageText(L"MAINPAGE", 208),
            MB_OK | MB_ICONWARNING);
        return;
    }
    // The path is quoted so a program folder with spaces reaches Notepad as one argument.
    ShellOpen(SystemProgramPath(L"notepad.exe"), QuoteArgument(path));
}

} // namespace nv
