// The main menu's report command: the system report written into the program folder and opened in Notepad.
#pragma once
#include "sysinfo/system_report.h"
#include <string>

namespace nv {

// The report's rows, read from the tools' engines (never from their lists), dated now.
SystemReport CollectSystemReport();
// The report file's path: "sysreport.txt" in the program folder.
std::wstring SystemReportPath();

// Reads the rows from the tools' engines (never from their lists), writes "sysreport.txt" and opens it;
// says so when the file cannot be written.
void WriteSystemReportAndOpen();

} // namespace nv
