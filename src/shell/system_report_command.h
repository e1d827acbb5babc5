// The main menu's report command: the system report written into the program folder and opened in Notepad.
#pragma once

namespace nv {

// Reads the rows from the tools' engines (never from their lists), writes "sysreport.txt" and opens it;
// says so when the file cannot be written.
void WriteSystemReportAndOpen();

} // namespace nv
