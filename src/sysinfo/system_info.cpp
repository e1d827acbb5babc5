/*
 * Gathers facts about the machine and turns them into numbered rows. ReadMachineFacts takes values
 * from system calls (names, version, processors, memory, language, keyboard) into MachineFacts.
 * CollectSystemInfo adds registry values read from the keys named in SystemInfoPlaces, cuts each
 * row to kDataChars, and records the indexes of the clock, first memory and page-file rows so they
 * can be filled or redone later. CpuSpeedProbe and PageFileSizeQuery are slow and separate (a 100
 * ms busy wait, a PowerShell child with a timeout); ClockText and PageFileText format their
 * results, and ReadMemoryFacts can be run again alone to refresh the memory fields.
 */
#include "sysinfo/system_info.h"
#include "app/helpers.h"
#include "app/text_format.h"
#include "platform/child_output.h"
#include "platform/launch.h"
#include "platform/registry.h"
#include <intrin.h>
#include <cwchar>

namespace nv {

namespace {

// A row shows at most this much of a value: the list shows no more, and a damaged value may be huge.
constexpr size_t kDataChars = 1023;

std::wstring Fit(std::wstring text) {
    // Cuts the text to kDataChars, e.g. a 5000-character value keeps its first 1023 characters.
    if (text.size() > kDataChars) text.resize(kDataChars);
    return text;
}

std::optional<std::wstring> Env(const wchar_t *name) {
    wchar_t buffer[1024];
    const DWORD cch = GetEnvironmentVariableW(name, buffer, 1024);
    // A result of 1024 or more is the size a larger buffer would need, so an overlong value counts
    // as missing, just like an unset or empty one.
    if (cch == 0 || cch >= 1024) return std::nullopt;
    return std::wstring(buffer, cch);
}

std::optional<std::wstring> Text(HKEY key, const wchar_t *name) {
    // A key that failed to open reads as missing, so callers can pass it without checking.
    if (!key) return std::nullopt;
    return ReadRegText(key, name);
}

// A multi-string (or a plain string) with its strings joined by single spaces.
std::optional<std::wstring> JoinedStrings(HKEY key, const wchar_t *name) {
    if (!key) return std::nullopt;
    const std::optional<RegValue> value = ReadRegValue(key, name);
    if (!value || (value->type != REG_MULTI_SZ && value->type != REG_SZ && value->type != REG_EXPAND_SZ))
        return std::nullopt;
    // The data is taken as UTF-16 units, and an odd last byte is dropped; trailing NULs are
    // stripped, a plain string ends at its first NUL, and each NUL inside a multi-string becomes a
    // space, e.g. "a\0b\0\0" gives "a b".
    std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) memcpy(text.data(), value->data.data(), text.size() * sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    if (value->type != REG_MULTI_SZ) return text.substr(0, text.find(L'\0'));
    for (wchar_t &c : text)
        if (c == L'\0') c = L' ';
    return text;
}

// The first string of a multi-string (or a plain string).
std::optional<std::wstring> FirstString(HKEY key, const wchar_t *name) {
    if (!key) return std::nullopt;
    const std::optional<RegValue> value = ReadRegValue(key, name);
    if (!value || (value->type != REG_MULTI_SZ && value->type != REG_SZ && value->type != REG_EXPAND_SZ))
        return std::nullopt;
    return RegDataToText(value->data.data(), static_cast<DWORD>(value->data.size()));
}

std::wstring Printf(const wchar_t *format, auto... args) {
    wchar_t buffer[256];
    // swprintf returns a negative count when the text does not fit in 256 characters, and the
    // result is then empty.
    const int cch = swprintf(buffer, 256, format, args...);
    return cch > 0 ? std::wstring(buffer, cch) : std::wstring();
}

} // namespace

void ReadMemoryFacts(MachineFacts &facts) {
    // dwLength, the first member, must hold the struct size; on failure the fields keep their
    // earlier values.
    MEMORYSTATUSEX memory{sizeof(memory)};
    if (!GlobalMemoryStatusEx(&memory)) return;
    facts.totalPhys = memory.ullTotalPhys;
    facts.availPhys = memory.ullAvailPhys;
    facts.totalPageFile = memory.ullTotalPageFile;
    facts.availPageFile = memory.ullAvailPageFile;
    facts.totalVirtual = memory.ullTotalVirtual;
    facts.availVirtual = memory.ullAvailVirtual;
}

MachineFacts ReadMachineFacts() {
    MachineFacts facts;
    wchar_t name[260];
    DWORD cch = 260;
    // On success cch holds the name's length without its NUL.
    if (GetComputerNameW(name, &cch)) facts.computerName = std::wstring(name, cch);
    cch = 260;
    // GetUserNameW counts the NUL in cch, so the name is taken up to its NUL; an empty name leaves
    // userName unset.
    if (GetUserNameW(name, &cch) && name[0]) facts.userName = std::wstring(name);

    using RtlGetVersionFn = LONG(WINAPI *)(OSVERSIONINFOEXW *);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // RtlGetVersion is found at run time; it reports the real version, which GetVersionEx may not
    // without a manifest. A return of 0 is success.
    auto rtlGetVersion =
        ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void *>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (rtlGetVersion && rtlGetVersion(&version) == 0) {
        facts.versionKnown = true;
        facts.major = version.dwMajorVersion;
        facts.minor = version.dwMinorVersion;
        facts.build = version.dwBuildNumber;
        facts.platformId = version.dwPlatformId;
        facts.productType = version.wProductType;
    }

    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    facts.processors = system.dwNumberOfProcessors;
    facts.processorLevel = system.wProcessorLevel;
    facts.processorRevision = system.wProcessorRevision;
    facts.processorIdentifier = Env(L"PROCESSOR_IDENTIFIER");
    facts.processorArchitecture = Env(L"PROCESSOR_ARCHITECTURE");
    facts.processorRevisionText = Env(L"PROCESSOR_REVISION");

    ReadMemoryFacts(facts);
    using InstalledMemoryFn = BOOL(WINAPI *)(PULONGLONG);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    // GetPhysicallyInstalledSystemMemory is found at run time and reports kilobytes; installedKb
    // stays unset when it is missing or fails.
    auto installed = kernel ? reinterpret_cast<InstalledMemoryFn>(reinterpret_cast<void *>(
                                  GetProcAddress(kernel, "GetPhysicallyInstalledSystemMemory")))
                            : nullptr;
    ULONGLONG kb = 0;
    if (installed && installed(&kb)) facts.installedKb = kb;

    facts.language = GetSystemDefaultLangID();
    wchar_t text[260] = L"";
    if (VerLanguageNameW(facts.language, text, 260)) facts.languageName = text;
    text[0] = L'\0';
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SNATIVELANGNAME, text, 260)) facts.nativeLanguageName = text;
    facts.keyboardType = GetKeyboardType(0);
    return facts;
}

std::wstring ComposeText(const std::optional<std::wstring> &first, const std::optional<std::wstring> &second,
                         const std::optional<std::wstring> &third) {
    // The first value is always taken, and the second and third only when their text is not
    // already contained in what has been built, e.g. "Dell 1.0" then "Dell" gives "Dell 1.0 ".
    // Each piece ends with a space, and when all three are missing the result is "Not Detected ".
    std::wstring text;
    bool any = false;
    if (first) {
        text = *first + L" ";
        any = true;
    }
    for (const std::optional<std::wstring> *value : {&second, &third}) {
        if (!*value) continue;
        any = true;
        if (text.find(**value) == std::wstring::npos) text += **value + L" ";
    }
    return any ? text : L"Not Detected ";
}

bool IsWindows11(const MachineFacts &facts, const std::wstring &productName) {
    // Windows 11 still calls itself "Windows 10" in ProductName; a workstation whose build, low 16
    // bits, is at least 22000 (e.g. 22631) counts as 11.
    return facts.versionKnown && (facts.build & 0xFFFF) >= 22000 && facts.productType == VER_NT_WORKSTATION &&
           productName.find(L"Windows 10") != std::wstring::npos;
}

std::wstring WindowsProductName(const MachineFacts &facts, const std::wstring &productName) {
    if (!IsWindows11(facts, productName)) return productName;
    std::wstring name = productName;
    // Ten characters is the length of "Windows 10".
    name.replace(name.find(L"Windows 10"), 10, L"Windows 11");
    return name;
}

std::wstring TotalMemoryText(ULONGLONG bytes) {
    // MB is rounded down, GB has two decimals, e.g. 17179869184 gives "17179869184 bytes, 16384
    // MB, 16.00 GB".
    return Printf(L"%llu bytes, %llu MB, %.2f GB", bytes, bytes >> 20, static_cast<double>(bytes) / 1073741824.0);
}

std::wstring MemoryText(const std::wstring &format, ULONGLONG total, ULONGLONG available) {
    // Used is 0 when available exceeds total.
    const ULONGLONG used = total > available ? total - available : 0;
    return FormatText(format, {SizeText(available), SizeText(used)});
}

std::vector<std::wstring> MemoryRowTexts(const MachineFacts &facts, const std::wstring &format) {
    return {MemoryText(format, facts.totalPhys, facts.availPhys),
            MemoryText(format, facts.totalPageFile, facts.availPageFile),
            MemoryText(format, facts.totalVirtual, facts.availVirtual)};
}

std::wstring KeyboardTypeText(int type) {
    switch (type) {
    case 1: return L"IBM PC/XT or compatible (83-key) keyboard";
    case 2: return L"Olivetti \"ICO\" (102-key) keyboard";
    case 3: return L"IBM PC/AT (84-key) or similar keyboard";
    case 4: return L"IBM enhanced (101- or 102-key) keyboard";
    case 5: return L"Nokia 1050 and similar keyboards";
    case 6: return L"Nokia 9140 and similar keyboards";
    case 7: return L"Japanese keyboard";
    default: return L"Unknown";
    }
}

std::wstring ClockText(float mhz) {
    return Printf(L"%.2f MHz", static_cast<double>(mhz));
}

std::wstring PageFileText(const std::wstring &pageFiles, ULONGLONG sizeBytes, const std::wstring &sizeLabel) {
    // A size of 0 means none is known, and only the page files are shown.
    if (sizeBytes == 0) return pageFiles;
    return pageFiles + L" " + sizeLabel + Printf(L": %.2f GB", static_cast<double>(sizeBytes) / 1073741824.0);
}

SystemInfo CollectSystemInfo(const MachineFacts &facts, const SystemInfoPlaces &places,
                             const std::wstring &versionFormat, const std::wstring &memoryFormat) {
    SystemInfo info;
    // Each row is cut by Fit; add returns the row's index so rows can be updated later.
    auto add = [&info](int key, std::wstring data) {
        info.rows.push_back({key, Fit(std::move(data))});
        return static_cast<int>(info.rows.size()) - 1;
    };
    // When the BIOS key fails to open every biosText is missing, so rows 202, 203 and 204 read
    // "Not Detected ".
    const UniqueKey bios = OpenRegKey(places.root, places.bios, KEY_READ);
    auto biosText = [&bios](const wchar_t *name) { return Text(bios.get(), name); };

    add(55, facts.computerName.value_or(L"Not Detected"));
    add(202, ComposeText(biosText(L"SystemVersion"), biosText(L"SystemProductName"), biosText(L"SystemManufacturer")));

    // Rows 34 to 37 are added only when the key opens and ProductName is present.
    if (const UniqueKey windows = OpenRegKey(places.root, places.windows, KEY_READ)) {
        if (const std::optional<std::wstring> product = ReadRegText(windows.get(), L"ProductName")) {
            add(34, WindowsProductName(facts, *product));
            // RtlGetVersion reports major 10 on Windows 11, so 11 is put in its place.
            const long long major = IsWindows11(facts, *product) ? 11 : facts.major;
            add(35, FormatText(versionFormat,
                               {major, static_cast<long long>(facts.minor), static_cast<long long>(facts.build),
                                static_cast<long long>(facts.platformId)}));
            // CurrentVersion, DisplayVersion and CompositionEditionID are each followed by a
            // space, and ProductId ends the text.
            std::wstring details;
            for (const wchar_t *name : {L"CurrentVersion", L"DisplayVersion", L"CompositionEditionID"})
                if (const auto value = ReadRegText(windows.get(), name)) details += *value + L" ";
            if (const auto id = ReadRegText(windows.get(), L"ProductId")) details += *id;
            add(36, details);
            add(37, ReadRegText(windows.get(), L"BuildLab").value_or(L"Unknown"));
        }
    }

    add(38, Printf(L"%lu CPUs", static_cast<unsigned long>(facts.processors)));
    if (facts.processorIdentifier) add(39, *facts.processorIdentifier);
    // The clock row starts empty, and its index is kept for the measured speed.
    info.indexes.clock = add(40, L"");
    {
        const UniqueKey processor = OpenRegKey(places.root, places.processor, KEY_READ);
        // Both rows are added even when the key or its values are missing, as empty text.
        add(41, Text(processor.get(), L"ProcessorNameString").value_or(L""));
        add(42, Text(processor.get(), L"VendorIdentifier").value_or(L""));
    }
    if (facts.processorArchitecture) add(43, *facts.processorArchitecture);
    add(46, (facts.processorRevisionText ? *facts.processorRevisionText + L" " : std::wstring()) +
                Printf(L"%u %u ", static_cast<unsigned>(facts.processorLevel),
                       static_cast<unsigned>(facts.processorRevision)));

    add(47, TotalMemoryText(facts.totalPhys));
    const std::vector<std::wstring> memory = MemoryRowTexts(facts, memoryFormat);
    // The three memory rows are added one after another, so they sit at firstMemory, firstMemory +
    // 1 and firstMemory + 2.
    info.indexes.firstMemory = add(48, memory[0]);
    add(49, memory[1]);
    add(50, memory[2]);
    // installedKb is in kilobytes, hence the factor of 1024.
    if (facts.installedKb) add(149, SizeText(*facts.installedKb * 1024));

    add(54, facts.userName.value_or(L"Unnamed"));
    // The language id is shown in hex before its English and native names.
    add(56, Printf(L"%X is ", static_cast<unsigned>(facts.language)) + facts.languageName + L", Native: " +
                facts.nativeLanguageName);
    add(57, KeyboardTypeText(facts.keyboardType));

    if (const UniqueKey system = OpenRegKey(places.root, places.system, KEY_READ)) {
        if (const auto identifier = ReadRegText(system.get(), L"Identifier")) add(58, *identifier);
        if (const auto date = ReadRegText(system.get(), L"SystemBiosDate")) add(59, *date);
        if (const auto version = JoinedStrings(system.get(), L"SystemBiosVersion")) add(60, *version);
        if (const auto date = ReadRegText(system.get(), L"VideoBiosDate")) add(61, *date);
        if (const auto version = JoinedStrings(system.get(), L"VideoBiosVersion")) add(62, *version);
    }
    add(203, ComposeText(biosText(L"BIOSVendor"), biosText(L"BIOSVersion"), biosText(L"BIOSReleaseDate")));
    add(204,
        ComposeText(biosText(L"BaseBoardManufacturer"), biosText(L"BaseBoardProduct"), biosText(L"BaseBoardVersion")));

    if (const UniqueKey memoryKey = OpenRegKey(places.root, places.memory, KEY_READ)) {
        // Only the first listed page file is taken; its row and index exist only when the value is
        // present.
        if (const auto pageFiles = FirstString(memoryKey.get(), L"ExistingPageFiles")) {
            info.pageFiles = Fit(*pageFiles);
            info.indexes.pageFiles = add(63, info.pageFiles);
        }
    }
    return info;
}

float CpuSpeedProbe() {
    // The time-stamp counter is read around a busy wait of 100 ms (frequency / 1000 * 100 counter
    // ticks). When the frequency cannot be read there is no wait and the result is near 0.
    const unsigned long long before = __rdtsc();
    LARGE_INTEGER frequency{}, start{}, now{};
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
        const long long ticks = frequency.QuadPart / 1000 * 100;
        QueryPerformanceCounter(&start);
        do {
            QueryPerformanceCounter(&now);
        } while (now.QuadPart - start.QuadPart < ticks);
    }
    const unsigned long long after = __rdtsc();
    // The 32-bit difference survives a wrap of the low halves, and it holds 100 ms of counting
    // below about 42.9 GHz.
    const unsigned int difference = static_cast<unsigned int>(after) - static_cast<unsigned int>(before);
    // Ticks in 100 ms divided by 100000 give MHz, e.g. 300000000 ticks give 3000.
    return static_cast<float>(difference) / 100000.0f;
}

ULONGLONG ParsePageFileAnswer(const std::string &text) {
    // Leading blanks and line ends are skipped, then decimal megabytes are read up to the first
    // non-digit and returned as bytes, e.g. "4096\r\n" gives 4294967296; no digits give 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    ULONGLONG megabytes = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        megabytes = megabytes * 10 + static_cast<ULONGLONG>(text[i] - '0');
        if (megabytes > (1ull << 40)) return 0; // no page file is that large: the answer is garbage
    }
    return megabytes << 20;
}

ULONGLONG PageFileSizeQuery(DWORD timeoutMs, const std::function<bool()> &stopRequested) {
    const std::wstring powershell = SystemProgramPath(L"WindowsPowerShell\\v1.0\\powershell.exe");
    const std::wstring commandLine =
        QuoteArgument(powershell) +
        L" -Command \"Get-WmiObject Win32_PageFileUsage | Select-Object -ExpandProperty AllocatedBaseSize\"";
    // The answer is one number: the first 255 bytes hold it with room to spare.
    const ChildOutput out = RunForOutput(powershell, commandLine, 255, timeoutMs, stopRequested);
    // A child that failed to start, timed out or was stopped gives 0, which PageFileText shows as
    // no known size.
    if (!out.started || out.timedOut || out.stopped) return 0;
    return ParsePageFileAnswer(out.bytes);
}

} // namespace nv
