// Services and processes benchmark. Services: the services tab's refresh of 300 test services (created in
// the test prefix's service manager for the run and deleted afterwards) against a bare program making one
// enumeration with a large buffer and the same configuration and description queries per service.
// Processes: the processes tab's refresh with 150 helper processes running (the child program, waiting)
// against a bare Toolhelp walk that opens each process and asks QueryFullProcessImageNameW, and, for
// reference, a walk that takes a module snapshot per process. Several runs each, interleaved; medians and
// ratios printed.
//   services_processes_bench [RUNS]
#include "bench_support.h"
#include "platform/handles.h"
#include "platform/shell_link.h"
#include "startup/process_list.h"
#include "startup/service_control.h"
#include <tlhelp32.h>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Services are named NvBenchService000 to NvBenchService299.
constexpr int kServices = 300;
constexpr int kProcesses = 150;

// This returns the folder of the running executable: for C:\b\bin\x.exe it returns C:\b\bin.
// child_program.exe is looked for there.
std::wstring BinFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring bin(self);
    return bin.substr(0, bin.find_last_of(L'\\'));
}

std::wstring ServiceName(int i) {
    wchar_t name[40];
    // %03d pads the number with zeros, so 7 becomes NvBenchService007.
    swprintf(name, 40, L"NvBenchService%03d", i);
    return name;
}

// Only test services that exist are deleted; a name that OpenServiceW cannot open is skipped.
void RemoveServices(SC_HANDLE manager) {
    for (int i = 0; i < kServices; ++i)
        if (nv::UniqueService service{OpenServiceW(manager, ServiceName(i).c_str(), DELETE)})
            DeleteService(service.get());
}

bool CreateServices(SC_HANDLE manager) {
    // The services are demand-start and the benchmark only reads them, so this command line is
    // stored but never run.
    const std::wstring command = L"\"" + BinFolder() + L"\\child_program.exe\" never-started";
    for (int i = 0; i < kServices; ++i) {
        const std::wstring name = ServiceName(i);
        nv::UniqueService service{CreateServiceW(manager, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                                 SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                                 command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr)};
        // This stops at the first failure. wmain then removes whatever was already made.
        if (!service) return false;
    }
    return true;
}

size_t BareServices() {
    nv::UniqueService manager{OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)};
    // The buffer is 4 << 20 = 4,194,304 bytes for one enumeration call. If the list does not fit,
    // the call fails and 0 is returned.
    std::vector<BYTE> list(4 << 20);
    DWORD needed = 0, returned = 0, resume = 0;
    if (!EnumServicesStatusExW(manager.get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL, list.data(),
                               static_cast<DWORD>(list.size()), &needed, &returned, &resume, nullptr))
        return 0;
    // The entries begin the buffer; their name strings lie later in the same buffer.
    const auto *entries = reinterpret_cast<const ENUM_SERVICE_STATUS_PROCESSW *>(list.data());
    // These two 8,192-byte buffers are reused for every service. Only successful configuration
    // queries are counted; the description query is timed but its result is ignored.
    std::vector<BYTE> config(8192), description(8192);
    size_t filled = 0;
    for (DWORD i = 0; i < returned; ++i) {
        nv::UniqueService service{OpenServiceW(manager.get(), entries[i].lpServiceName, SERVICE_ALL_ACCESS)};
        // Services this access cannot open are skipped without a count.
        if (!service) continue;
        if (QueryServiceConfigW(service.get(), reinterpret_cast<QUERY_SERVICE_CONFIGW *>(config.data()),
                                static_cast<DWORD>(config.size()), &needed))
            ++filled;
        QueryServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION, description.data(),
                             static_cast<DWORD>(description.size()), &needed);
    }
    return filled;
}

size_t BareProcesses(bool modules) {
    nv::UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{sizeof(entry)};
    size_t found = 0;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (modules) {
            // A module snapshot is taken per process. It counts when the first module can be read.
            nv::UniqueKernelHandle moduleSnapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, entry.th32ProcessID));
            MODULEENTRY32W module{sizeof(module)};
            if (moduleSnapshot.get() != INVALID_HANDLE_VALUE && Module32FirstW(moduleSnapshot.get(), &module)) ++found;
            // An invalid handle is released so the wrapper does not close it.
            if (moduleSnapshot.get() == INVALID_HANDLE_VALUE) moduleSnapshot.release();
            continue;
        }
        // Limited query access is requested. A process counts only when its image path fits in the
        // 260 characters of MAX_PATH.
        nv::UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        wchar_t path[MAX_PATH];
        DWORD cch = MAX_PATH;
        if (process && QueryFullProcessImageNameW(process.get(), 0, path, &cch)) ++found;
    }
    return found;
}

void Report(const char *what, const std::vector<double> &ours, const std::vector<double> &bare, size_t rows,
            size_t bareRows) {
    const double a = nvbench::Median(ours), b = nvbench::Median(bare);
    // The ratio is ours over bare, and 0 when the bare median is 0. For example, 12.0 ms and 8.0
    // ms give 1.50.
    std::printf("%-28s %9.1f ms (%zu rows)   bare %9.1f ms (%zu)   ratio %.2f\n", what, a, rows, b, bareRows,
                b > 0 ? a / b : 0);
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    // At least one run is made, so Report always has medians to take.
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
    nv::UniqueService manager{OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)};
    if (!manager) {
        std::fprintf(stderr, "no service manager\n");
        return 1;
    }
    // Leftover test services are cleared first, because CreateServiceW fails for a name that
    // already exists.
    RemoveServices(manager.get());
    if (!CreateServices(manager.get())) {
        std::fprintf(stderr, "the test services could not be created\n");
        RemoveServices(manager.get());
        return 1;
    }
    std::vector<double> ours, bare;
    size_t rows = 0, bareRows = 0;
    // The loop runs runs + 1 times; the first pass is thrown away, so each median covers exactly
    // runs samples.
    for (int run = 0; run < runs + 1; ++run) {
        const double a = nvbench::Time([] { return nv::startup::ReadServiceRows(0).size(); }, rows);
        const double b = nvbench::Time(BareServices, bareRows);
        if (run == 0) continue; // warm-up
        ours.push_back(a);
        bare.push_back(b);
    }
    // The test services are gone before the process part starts.
    RemoveServices(manager.get());
    Report("service refresh", ours, bare, rows, bareRows);

    // 150 helper processes that wait, then the process refresh against the bare walks.
    const std::wstring program = BinFolder() + L"\\child_program.exe";
    std::vector<PROCESS_INFORMATION> helpers;
    for (int i = 0; i < kProcesses; ++i) {
        // The command line is kept in a writable string because CreateProcessW may change its
        // buffer.
        std::wstring line = L"\"" + program + L"\" print-hang";
        STARTUPINFOW si{sizeof(si)};
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                           &si, &pi)) {
            // The thread handle is not needed; the process handle is kept for the cleanup at the
            // end.
            CloseHandle(pi.hThread);
            helpers.push_back(pi);
        }
    }
    // The wait gives the helpers time to start before the process refresh is timed.
    Sleep(2000);
    nv::ShellLinkScope com;
    std::vector<double> list, walk, modules;
    size_t listRows = 0, walkRows = 0, moduleRows = 0;
    for (int run = 0; run < runs + 1; ++run) {
        const double a = nvbench::Time([] { return nv::startup::ReadProcessRows(true).rows.size(); }, listRows);
        const double b = nvbench::Time([] { return BareProcesses(false); }, walkRows);
        const double c = nvbench::Time([] { return BareProcesses(true); }, moduleRows);
        if (run == 0) continue;
        list.push_back(a);
        walk.push_back(b);
        modules.push_back(c);
    }
    // Each helper is killed and waited on for up to five seconds before its handle is closed.
    for (const PROCESS_INFORMATION &pi : helpers) {
        TerminateProcess(pi.hProcess, 0);
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hProcess);
    }
    Report("process refresh", list, walk, listRows, walkRows);
    // The module-snapshot walk is reported against the plain image-name walk.
    Report("process walk, module snapshots", modules, walk, moduleRows, walkRows);
    return 0;
}
