// System-information benchmark, two parts, several runs each, interleaved, medians printed:
// 1. The collection of the home page's system facts (without the clock probe and the page-file query, which
//    run afterwards on the same worker) against a bare program making the same system and registry calls
//    and keeping nothing but the texts.
// 2. The temporary-file grade over a folder of 10,000 files against a bare listing of that folder, and
//    the same count without its early stop (what every home visit cost before).
//   sysinfo_bench [RUNS]
#include "bench_support.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "sysinfo/system_info.h"
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The same calls the collection makes, the plainest way.
size_t BareCalls() {
    // The lengths are added up only so that every call's result is used and Time has a count to
    // hand back. The sum is never compared with the collection's rows.
    size_t chars = 0;
    wchar_t text[1024];
    DWORD cch = 1024;
    if (GetComputerNameW(text, &cch)) chars += cch;
    // cch is in and out: on success it holds the length written, so it is set back to the full
    // buffer before the next call.
    cch = 1024;
    if (GetUserNameW(text, &cch)) chars += cch;
    using RtlGetVersionFn = LONG(WINAPI *)(OSVERSIONINFOEXW *);
    // RtlGetVersion is looked up at run time from ntdll; if it is not found, version stays zeroed
    // and the call is skipped.
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (rtlGetVersion) rtlGetVersion(&version);
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    // GetEnvironmentVariableW returns the characters copied, or 0 when the variable is unset, so a
    // missing one adds nothing.
    for (const wchar_t *name : {L"PROCESSOR_IDENTIFIER", L"PROCESSOR_ARCHITECTURE", L"PROCESSOR_REVISION"})
        chars += GetEnvironmentVariableW(name, text, 1024);
    // dwLength must be set to the structure's size before GlobalMemoryStatusEx; the brace form
    // sets it as the first member.
    MEMORYSTATUSEX memory{sizeof(memory)};
    GlobalMemoryStatusEx(&memory);
    using InstalledFn = BOOL(WINAPI *)(PULONGLONG);
    // This is found at run time like RtlGetVersion; when it is absent, kb stays 0.
    auto installed = reinterpret_cast<InstalledFn>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetPhysicallyInstalledSystemMemory")));
    ULONGLONG kb = 0;
    if (installed) installed(&kb);
    chars += VerLanguageNameW(GetSystemDefaultLangID(), text, 1024);
    chars += GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SNATIVELANGNAME, text, 1024);
    // GetKeyboardType(0) returns a type code, not a length; it is added only so the call counts.
    chars += GetKeyboardType(0);
    const struct {
        const wchar_t *key;
        std::vector<const wchar_t *> values;
    } keys[] = {
        {L"HARDWARE\\DESCRIPTION\\System\\BIOS",
         {L"SystemVersion", L"SystemProductName", L"SystemManufacturer", L"BIOSVendor", L"BIOSVersion",
          L"BIOSReleaseDate", L"BaseBoardManufacturer", L"BaseBoardProduct", L"BaseBoardVersion"}},
        {L"Software\\Microsoft\\Windows NT\\CurrentVersion",
         {L"ProductName", L"CurrentVersion", L"DisplayVersion", L"CompositionEditionID", L"ProductId", L"BuildLab"}},
        {L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", {L"ProcessorNameString", L"VendorIdentifier"}},
        {L"HARDWARE\\DESCRIPTION\\System",
         {L"Identifier", L"SystemBiosDate", L"SystemBiosVersion", L"VideoBiosDate", L"VideoBiosVersion"}},
        {L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management", {L"ExistingPageFiles"}},
    };
    for (const auto &k : keys) {
        HKEY key = nullptr;
        // A key that cannot be opened is skipped without error, so missing hardware entries
        // shorten the work instead of failing the run.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, k.key, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        for (const wchar_t *value : k.values) {
            BYTE data[2048];
            DWORD cb = sizeof(data);
            // A value over 2048 bytes fails with ERROR_MORE_DATA and is not counted. cb / 2 turns
            // bytes into wide characters, so a 40-byte string adds 20.
            if (RegQueryValueExW(key, value, nullptr, nullptr, data, &cb) == ERROR_SUCCESS) chars += cb / 2;
        }
        RegCloseKey(key);
    }
    return chars;
}

size_t Collection() {
    // The result is reduced to its row count, which is what Time hands back.
    const nv::SystemInfo info = nv::CollectSystemInfo(nv::ReadMachineFacts(), nv::SystemInfoPlaces{},
                                                      L"%d.%d, build %d (platform %d)", L"%s available, %s used");
    return info.rows.size();
}

size_t BareListing(const std::wstring &folder) {
    size_t entries = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    // This counts every entry the find returns, "." and ".." included.
    if (find == INVALID_HANDLE_VALUE) return 0;
    do
        ++entries;
    while (FindNextFileW(find, &data));
    FindClose(find);
    return entries;
}

std::wstring MakeTempFolder(int files) {
    const std::wstring folder = L"D:\\work\\bench_temp_grade";
    CreateDirectoryW(L"D:\\work", nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    // The two dot entries explain the + 2: with 10,000 files a listing of 10,002 means the folder
    // from an earlier run is reused and nothing is written.
    if (BareListing(folder) >= static_cast<size_t>(files) + 2) return folder;
    for (int i = 0; i < files; ++i) {
        const std::wstring path = folder + L"\\junk" + std::to_wstring(i) + L".tmp";
        // Each file is closed when UniqueFile leaves scope, leaving 10,000 empty files.
        nv::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    return folder;
}

void Report(const char *what, std::vector<double> &ours, std::vector<double> &reference, const char *against) {
    const double a = nvbench::Median(ours), b = nvbench::Median(reference);
    // The ratio shows 0 instead of dividing when the reference median is 0.
    std::printf("%-44s %9.3f ms   %-28s %9.3f ms   ratio %.2f\n", what, a, against, b, b > 0 ? a / b : 0);
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    // A given count is raised to at least 1; with no argument there are 15 runs.
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 15;
    size_t result = 0;
    BareCalls();
    Collection(); // warm-up of both
    std::vector<double> collected, bare;
    for (int i = 0; i < runs; ++i) {
        // The two measures alternate each run so both see the same machine state. result is
        // overwritten each time and only serves Time's out parameter.
        collected.push_back(nvbench::Time(Collection, result));
        bare.push_back(nvbench::Time(BareCalls, result));
    }
    Report("system facts collection (no probes)", collected, bare, "bare calls");

    const std::wstring folder = MakeTempFolder(10000);
    std::vector<double> grade, listing, full;
    for (int i = 0; i < runs; ++i) {
        // A limit of 100 lets the grade stop early. INT_MAX makes the same count walk the whole
        // folder, the third measure.
        grade.push_back(nvbench::Time([&] { return static_cast<size_t>(nv::CountTempFolder(folder, 100)); }, result));
        listing.push_back(nvbench::Time([&] { return BareListing(folder); }, result));
        full.push_back(
            nvbench::Time([&] { return static_cast<size_t>(nv::CountTempFolder(folder, INT_MAX)); }, result));
    }
    Report("temp grade, 10,000 files", grade, listing, "bare listing");
    Report("temp count without the early stop", full, listing, "bare listing");
    return 0;
}
