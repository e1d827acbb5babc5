// The system report: a plain-text file of the machine's facts, drives, startup entries, processes,
// services and software, with its columns aligned by dots and spaces. The rows come in as plain records
// (the caller reads them from the tools' engines); this file only lays them out. No window here.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace nv {

struct ReportDrive {
    std::wstring displayName, typeText, label, totalText, freeText;
};
struct ReportStartupEntry {
    std::wstring name, command;
    bool enabled = true;
};
struct ReportProcess {
    DWORD id = 0;
    std::wstring exeName, sizeText, path; // a text starting with "[" (access denied) shows as "[Locked]"
};
struct ReportService {
    std::wstring stateText, startTypeText, displayName, path;
};
struct ReportSoftwareKey {
    std::wstring vendor, product;
};
struct ReportInstalled {
    std::wstring name, keyName;
};

struct SystemReport {
    std::vector<std::pair<std::wstring, std::wstring>> systemRows; // label, data
    std::wstring programFolder;                                    // without a trailing backslash
    std::vector<ReportDrive> drives;
    std::vector<ReportStartupEntry> startup;
    std::vector<ReportProcess> processes; // the idle pseudo-process (id 0) is left out
    std::vector<ReportService> services;
    std::vector<ReportSoftwareKey> softwareKeys;
    std::vector<ReportInstalled> installed;
    std::wstring dateText; // "Mon Dec 14 08:20:00 2026"
    std::wstring footer;
};

// The local time as the report's title shows it: weekday, month, day, time and year in English.
std::wstring ReportDateText(const SYSTEMTIME &time);
// The report's text: UTF-8 with a byte-order mark, lines ended by CR LF.
std::string FormatSystemReport(const SystemReport &report);
// Writes the text to the file (created or emptied); false when it cannot be written whole.
bool WriteReportFile(const std::wstring &path, const std::string &bytes);

} // namespace nv
