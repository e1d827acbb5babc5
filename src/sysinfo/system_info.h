// The facts about the machine shown in the home page's system list: computer and model, Windows edition and
// version, processor, memory, user, language, keyboard, firmware, main board and page files. The collection
// is plain data (rows of a label key and a text) made from the system's answers and the registry; it never
// touches a window, so it runs on a worker thread and tests give it their own facts and keys.
#pragma once
#include <windows.h>
#include <optional>
#include <functional>
#include <string>
#include <vector>

namespace nv {

// One row of the list: the label is MAINPAGE/labelKey of the language file, data the text beside it.
struct SystemInfoRow {
    int labelKey = 0;
    std::wstring data;
};

// What the system calls answer (everything but the registry), read by ReadMachineFacts.
struct MachineFacts {
    std::optional<std::wstring> computerName;
    std::optional<std::wstring> userName;
    bool versionKnown = false;
    DWORD major = 0, minor = 0, build = 0, platformId = 0;
    BYTE productType = 0; // VER_NT_WORKSTATION, VER_NT_DOMAIN_CONTROLLER, VER_NT_SERVER; 0 unknown
    DWORD processors = 0;
    WORD processorLevel = 0, processorRevision = 0;
    std::optional<std::wstring> processorIdentifier, processorArchitecture, processorRevisionText; // environment
    ULONGLONG totalPhys = 0, availPhys = 0, totalPageFile = 0, availPageFile = 0, totalVirtual = 0, availVirtual = 0;
    std::optional<ULONGLONG> installedKb; // GetPhysicallyInstalledSystemMemory, when it exists and answers
    LANGID language = 0;
    std::wstring languageName, nativeLanguageName;
    int keyboardType = 0;
};
MachineFacts ReadMachineFacts();

// Where the registry facts live. The default is the system's; tests point it at scratch keys.
struct SystemInfoPlaces {
    HKEY root = HKEY_LOCAL_MACHINE;
    std::wstring system = L"HARDWARE\\DESCRIPTION\\System";
    std::wstring bios = L"HARDWARE\\DESCRIPTION\\System\\BIOS";
    std::wstring windows = L"Software\\Microsoft\\Windows NT\\CurrentVersion";
    std::wstring processor = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
    std::wstring memory = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";
};

// Where some rows landed in the list; -1 when the row was left out.
struct SystemInfoIndexes {
    int clock = -1;       // filled in later by the processor clock probe
    int firstMemory = -1; // physical memory; page file and virtual memory follow
    int pageFiles = -1;   // completed later by the page-file size query
};

struct SystemInfo {
    std::vector<SystemInfoRow> rows;
    SystemInfoIndexes indexes;
    std::wstring pageFiles; // the page-file row's text before the size is known
};

// The rows in their fixed order. The clock row is empty until the probe answers. The language texts the
// data needs come in: the version format (MAINPAGE/32) and the memory format (MAINPAGE/51).
SystemInfo CollectSystemInfo(const MachineFacts &facts, const SystemInfoPlaces &places,
                             const std::wstring &versionFormat, const std::wstring &memoryFormat);

// ---- the composed texts ----
// The first of the three values followed by a space, then each other one followed by a space unless the
// text already holds it; values that cannot be read are left out; "Not Detected " when none can.
std::wstring ComposeText(const std::optional<std::wstring> &first, const std::optional<std::wstring> &second,
                         const std::optional<std::wstring> &third);
// The Windows 11 names: a workstation of build 22000 or later whose product name says "Windows 10" is
// Windows 11 (the registry keeps the older name). Servers keep their names.
bool IsWindows11(const MachineFacts &facts, const std::wstring &productName);
std::wstring WindowsProductName(const MachineFacts &facts, const std::wstring &productName);
// "17179869184 bytes, 16384 MB, 16.00 GB"
std::wstring TotalMemoryText(ULONGLONG bytes);
// The memory format filled with the available and the used size.
std::wstring MemoryText(const std::wstring &format, ULONGLONG total, ULONGLONG available);
std::wstring KeyboardTypeText(int type);
std::wstring ClockText(float mhz);
// The page-file row: the first page file, and " Size: 1.50 GB" when the size is known (not 0).
std::wstring PageFileText(const std::wstring &pageFiles, ULONGLONG sizeBytes, const std::wstring &sizeLabel);
// The three memory rows of the facts: physical, page file, virtual.
std::vector<std::wstring> MemoryRowTexts(const MachineFacts &facts, const std::wstring &format);
void ReadMemoryFacts(MachineFacts &facts);

// ---- the two slow probes (run on a worker thread) ----
// The processor clock, measured over 100 ms of the performance counter.
float CpuSpeedProbe();
// The allocated page-file size in bytes from PowerShell, 0 when it cannot be told. The child's output is
// read up to what the answer needs and the child is ended after timeoutMs, or as soon as `stopRequested`
// answers true (the program is closing).
ULONGLONG PageFileSizeQuery(DWORD timeoutMs = 10000, const std::function<bool()> &stopRequested = {});
// The page-file answer as PowerShell prints it (megabytes): bytes, 0 when it starts with no number.
ULONGLONG ParsePageFileAnswer(const std::string &text);

} // namespace nv
