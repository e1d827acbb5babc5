// Driver list benchmark: the driver worker's listing of an INF folder of 300 packages (oem*.inf files of a
// few kilobytes each, half UTF-16 and half ANSI, with "Strings" tokens, device classes with installed
// devices under a machine root of the benchmark's own), against a bare read of each INF file once
// (opening, reading it whole, closing). Several runs each, interleaved; medians and the ratio.
//   driver_list_bench [RUNS]
#include "bench_support.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "tweaks/drivers.h"
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The fixture files are oem0.inf to oem299.inf, and Bare and the cleanup rebuild the same names.
constexpr int kInfs = 300;
constexpr wchar_t kRoot[] = L"Software\\NorvaneBench\\Drivers";
// Package i takes class i % 3 and kGuids[i % 3]; the device keys use the same index for their
// class.
const wchar_t *const kGuids[] = {L"{4d36e972-e325-11ce-bfc1-08002be10318}", L"{4d36e968-e325-11ce-bfc1-08002be10318}",
                                 L"{4d36e96c-e325-11ce-bfc1-08002be10318}"};

// Builds a Version section, forty install sections of three lines each (the last with a trailing
// comment), and a Strings section. Provider is the %Maker% token, which Strings resolves to "Maker
// Number (i % 7)"; DriverVer carries 1.i.0.0.
std::wstring InfText(int i) {
    std::wstring text = L"; Driver package " + std::to_wstring(i) + L"\r\n[Version]\r\nSignature=\"$WINDOWS NT$\"\r\n";
    text += L"Class=Class" + std::to_wstring(i % 3) + L"\r\nClassGuid=" + kGuids[i % 3] + L"\r\n";
    text += L"Provider=%Maker%\r\nCatalogFile=pkg" + std::to_wstring(i % 100) + L".cat\r\n";
    text += L"DriverVer=01/02/2023,1." + std::to_wstring(i) + L".0.0\r\n";
    for (int section = 0; section < 40; ++section) {
        text += L"\r\n[Install" + std::to_wstring(section) + L".NTamd64]\r\n";
        text += L"CopyFiles=Files" + std::to_wstring(section) + L"\r\nAddReg=Reg" + std::to_wstring(section) + L"\r\n";
        text += L"HKR,,\"Setting\",0x00010001,1 ; a comment\r\n";
    }
    text += L"\r\n[Strings]\r\nMaker=\"Maker Number " + std::to_wstring(i % 7) + L"\"\r\nDisk=\"Disk\"\r\n";
    return text;
}

// This name hides the Win32 WriteFile inside the namespace, hence the call through ::WriteFile;
// CREATE_ALWAYS replaces files left from earlier runs.
void WriteFile(const std::wstring &path, const std::string &bytes) {
    nv::UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring MakeFixture() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"norvane-driver-bench\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (int i = 0; i < kInfs; ++i) {
        const std::wstring text = InfText(i);
        std::string bytes;
        // Odd packages are UTF-16LE after an FF FE mark; even ones are narrowed one character to
        // one byte, which keeps the text intact because it is all ASCII.
        if (i % 2) {
            bytes.assign("\xFF\xFE", 2);
            bytes.append(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
        } else {
            bytes.assign(text.begin(), text.end());
        }
        WriteFile(folder + L"oem" + std::to_wstring(i) + L".inf", bytes);
    }
    // Three classes with 20 device keys each, 0000 to 0019. Device d of class g points at oem(g +
    // 3d).inf; g = 1, d = 4 gives oem13.inf, whose package class 13 % 3 = 1 matches.
    for (int g = 0; g < 3; ++g)
        for (int d = 0; d < 20; ++d) {
            // Eight characters hold the four digits and the terminator.
            wchar_t name[8];
            swprintf(name, 8, L"%04d", d);
            // HKEY_LOCAL_MACHINE is overridden in wmain before this runs, so these keys land under
            // the benchmark's own key.
            nv::UniqueKey key = nv::CreateRegKey(HKEY_LOCAL_MACHINE,
                                                 std::wstring(L"SYSTEM\\CurrentControlSet\\Control\\Class\\") +
                                                     kGuids[g] + L"\\" + name,
                                                 KEY_ALL_ACCESS);
            nv::WriteRegText(key.get(), L"InfPath", L"oem" + std::to_wstring(g + 3 * d) + L".inf");
            nv::WriteRegText(key.get(), L"DriverDesc", L"Device " + std::to_wstring(d));
        }
    // The folder ends in a backslash, so callers append file names to it directly.
    return folder;
}

// Reads each file in 64 KiB chunks until ReadFile returns no bytes, and skips any file that cannot
// be opened. Returns the total byte count.
size_t Bare(const std::wstring &folder) {
    size_t bytes = 0;
    std::vector<char> buffer(1 << 16);
    for (int i = 0; i < kInfs; ++i) {
        HANDLE file = CreateFileW((folder + L"oem" + std::to_wstring(i) + L".inf").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        DWORD read = 0;
        while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read)
            bytes += read;
        CloseHandle(file);
    }
    return bytes;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    const int runs = argc > 1 ? _wtoi(argv[1]) : 7;
    // Removes whatever an earlier run left before the fresh root is made.
    RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
    nv::UniqueKey machine = nv::CreateRegKey(HKEY_CURRENT_USER, kRoot, KEY_ALL_ACCESS);
    // Maps this process's HKEY_LOCAL_MACHINE to the benchmark key. MakeFixture and ListDrivers
    // both address that root, so both see the fixture; the mapping must be in place before
    // MakeFixture.
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine.get());
    const std::wstring folder = MakeFixture();
    std::vector<double> bare, worker;
    size_t bytes = 0, rows = 0;
    // Each run times the bare read and then the worker, so the two alternate.
    for (int run = 0; run < runs; ++run) {
        bare.push_back(nvbench::Time([&] { return Bare(folder); }, bytes));
        worker.push_back(nvbench::Time([&] { return nv::ListDrivers(folder, HKEY_LOCAL_MACHINE).size(); }, rows));
    }
    // The mapping is undone before the key is closed and its tree deleted.
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    machine.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
    for (int i = 0; i < kInfs; ++i)
        DeleteFileW((folder + L"oem" + std::to_wstring(i) + L".inf").c_str());
    RemoveDirectoryW(folder.c_str());
    // The ratio divides by the bare median, and the exit code is always 0.
    const double b = nvbench::Median(bare), w = nvbench::Median(worker);
    std::printf("INF files: %d (%zu bytes), rows listed: %zu, runs: %d\n", kInfs, bytes, rows, runs);
    std::printf("bare read of each INF     %8.1f ms\n", b);
    std::printf("driver worker             %8.1f ms  %.2fx\n", w, w / b);
    return 0;
}
