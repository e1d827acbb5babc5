// Console companion benchmark, both halves side by side in the same run, interleaved, medians printed:
//  - `norvane-console.exe junk scan` over the junk benchmark's tree as a ticked junk folder (every file and
//    folder listed, output redirected to a file) against the same stored scan run by the engine in this process;
//  - the companion's start to its first line on a pipe (its usage text, and a junk scan of a folder of one
//    file) against a minimal console program that prints one line.
//   console_bench TREE [RUNS]
#include "bench_support.h"
#include "app/helpers.h"
#include "app/paths.h"
#include "junkfiles/junk_scan.h"
#include "platform/handles.h"
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void WriteUtf16(const std::wstring &path, const std::wstring &text) {
    nv::UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::wstring bytes = L"\xFEFF" + text;
    DWORD written = 0;
    WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size() * sizeof(wchar_t)), &written, nullptr);
}

// A program folder with the companion, the language file and settings whose only scan step is one ticked
// junk folder.
std::wstring ProgramFolder(const std::wstring &folder, const std::wstring &junk) {
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\lang").c_str(), nullptr);
    CopyFileW(L"D:\\dist\\Norvane\\norvane-console.exe", (folder + L"\\norvane-console.exe").c_str(), FALSE);
    CopyFileW(L"D:\\dist\\Norvane\\lang\\default.lng", (folder + L"\\lang\\default.lng").c_str(), FALSE);
    std::wstring ini = L"[SFOPTIONS]\r\nCleanDir=1\r\nLogFiles=0\r\nStartMenu=0\r\nProgramFiles=0\r\nWinSystem=0\r\n"
                       L"[SCANFILESDRIVES]\r\n";
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter)
        ini += std::wstring(1, letter) + L"=0\r\n";
    ini += L"[TRASHFOLDERS]\r\n0=1" + junk + L">bench\r\n[TRASHCHECK]\r\n";
    const size_t builtIn = nv::BuiltInJunkFolders().size();
    for (size_t i = 0; i < builtIn; ++i)
        ini += std::to_wstring(i) + L"=0\r\n";
    ini += std::to_wstring(builtIn) + L"=1\r\n";
    WriteUtf16(folder + L"\\norvane.ini", ini);
    return folder;
}

size_t EngineScan(const std::wstring &folder) {
    nv::InitPaths(folder);
    nv::BuildDriveTable();
    std::vector<nv::ResultRow> rows;
    nv::ScanState state{nv::ScanStates::Running};
    nv::JunkScanSink sink;
    sink.rows = [&](std::vector<nv::ResultRow> &&batch) {
        for (nv::ResultRow &row : batch)
            rows.push_back(std::move(row));
    };
    nv::RunJunkScan(nv::StoredJunkScanRequest(nv::StoredScanDriveRoots()), state, sink);
    return rows.size();
}

// Starts the program with standard output going to `out`; returns the process.
HANDLE Start(const std::wstring &program, const std::wstring &arguments, HANDLE out) {
    std::wstring line = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{sizeof(startup)};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

// The companion's whole junk scan with its output in a file; the exit code goes to `exit`.
double CompanionScan(const std::wstring &folder, DWORD &exit) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    const auto start = Clock::now();
    HANDLE out = CreateFileW((folder + L"\\out.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE process = Start(folder + L"\\norvane-console.exe", L"junk scan", out);
    CloseHandle(out);
    exit = 0xDEAD;
    if (!process) return 0;
    WaitForSingleObject(process, INFINITE);
    const double ms = Ms(start);
    GetExitCodeProcess(process, &exit);
    CloseHandle(process);
    return ms;
}

// From the start of the program to the first byte it prints on a pipe; then the rest is read to its end.
double FirstLine(const std::wstring &program, const std::wstring &arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) return 0;
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    const auto start = Clock::now();
    HANDLE process = Start(program, arguments, write);
    CloseHandle(write);
    double ms = 0;
    char buffer[4096];
    DWORD cb = 0;
    if (process && ReadFile(read, buffer, sizeof(buffer), &cb, nullptr) && cb) ms = Ms(start);
    while (ReadFile(read, buffer, sizeof(buffer), &cb, nullptr) && cb) {
    }
    CloseHandle(read);
    if (process) {
        WaitForSingleObject(process, INFINITE);
        CloseHandle(process);
    }
    return ms;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: console_bench TREE [RUNS]\n");
        return 2;
    }
    const std::wstring tree = argv[1];
    const int runs = argc > 2 ? _wtoi(argv[2]) : 5;
    const std::wstring big = ProgramFolder(L"D:\\bench\\console_tree", tree);
    CreateDirectoryW(L"D:\\bench\\console_small_junk", nullptr);
    WriteUtf16(L"D:\\bench\\console_small_junk\\one.tmp", L"one");
    const std::wstring small = ProgramFolder(L"D:\\bench\\console_small", L"D:\\bench\\console_small_junk");

    std::vector<double> engine, companion, companionFirst, helpFirst, minimalFirst;
    size_t rows = 0;
    DWORD exit = 0;
    for (int run = 0; run <= runs; ++run) { // run 0 warms the file cache and Wine's loader: left out
        size_t found = 0;
        const double e = nvbench::Time([&] { return EngineScan(big); }, found);
        const double c = CompanionScan(big, exit);
        const double cf = FirstLine(small + L"\\norvane-console.exe", L"junk scan");
        const double hf = FirstLine(small + L"\\norvane-console.exe", L"--help");
        const double mf = FirstLine(L"D:\\bin\\minimal_console.exe", L"");
        if (run == 0) continue;
        rows = found;
        engine.push_back(e);
        companion.push_back(c);
        companionFirst.push_back(cf);
        helpFirst.push_back(hf);
        minimalFirst.push_back(mf);
    }
    const double e = nvbench::Median(engine), c = nvbench::Median(companion);
    const double cf = nvbench::Median(companionFirst), mf = nvbench::Median(minimalFirst);
    const double hf = nvbench::Median(helpFirst);
    std::printf("rows %zu, companion exit code %lu, %d runs\n", rows, exit, runs);
    std::printf("engine_ms %.1f\ncompanion_scan_ms %.1f\ncompanion / engine      %.3f  (goal: at most 1.1)\n", e, c,
                c / e);
    std::printf("minimal_first_line_ms %.1f\n", mf);
    std::printf("companion_help_first_line_ms %.1f\ncompanion --help / minimal       %.3f  (goal: at most 1.2)\n", hf,
                hf / mf);
    std::printf("companion_scan_first_line_ms %.1f\ncompanion junk scan / minimal   %.3f\n", cf, cf / mf);
    return 0;
}
