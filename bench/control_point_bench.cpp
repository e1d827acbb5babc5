// Creating a control point of the eighteen keys, each given a fixture subkey of 200 values and 10 subkeys
// of 20 values, against the same eighteen exports written by a bare in-process loop (ExportRegKey and
// WriteNewRegFile into one folder, nothing else) and by a bare loop that does not flush its files. The runs
// alternate; medians and the ratio are printed. The fixture subkeys are removed at the end.
//   control_point_bench [RUNS]
#include "bench_support.h"
#include "app/paths.h"
#include "platform/handles.h"
#include "platform/reg_file.h"
#include "platform/registry.h"
#include "privacy/control_points.h"
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Appended to each control point key's path, so the whole fixture of a key sits in one subtree
// that RemoveFixture can drop with a single tree delete.
constexpr wchar_t kSub[] = L"\\NorvaneBench";

bool MakeFixture() {
    // 120 bytes, each the low eight bits of its index times 31; index 9, for example, gives 279 -
    // 256 = 23.
    std::vector<BYTE> blob(120);
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<BYTE>(i * 31);
    for (const nv::ControlPointKey &key : nv::ControlPointKeys()) {
        const std::wstring top = key.path + kSub;
        // Pass 0 is the top subkey with 200 values; passes 1 to 10 are Sub1 to Sub10 with 20
        // values each, so each control point key gains 11 keys and 400 values.
        for (int s = 0; s <= 10; ++s) {
            const std::wstring path = s == 0 ? top : top + L"\\Sub" + std::to_wstring(s);
            nv::UniqueKey k = nv::CreateRegKey(key.root, path, KEY_ALL_ACCESS);
            if (!k) continue; // a root that takes no keys of its own (HKEY_USERS) stays missing
            for (int v = 0; v < (s == 0 ? 200 : 20); ++v) {
                const std::wstring name = L"Item" + std::to_wstring(v);
                // Odd value numbers get a path-like text and even ones the binary blob, so the top
                // subkey holds 100 of each.
                if (v % 2)
                    nv::WriteRegText(k.get(), name.c_str(), L"C:\\Users\\bench\\Documents\\file " + name + L".txt");
                else
                    RegSetValueExW(k.get(), name.c_str(), 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size()));
            }
        }
    }
    return true;
}

void RemoveFixture() {
    for (const nv::ControlPointKey &key : nv::ControlPointKeys())
        RegDeleteTreeW(key.root, (key.path + kSub).c_str());
}

// Exports the keys in ControlPointKeys order into Reg_1.reg, Reg_2.reg and so on. A key whose
// export is not Written is skipped, but its number is not reused. With `flush` the file goes
// through WriteNewRegFile; without it, the UTF-16LE mark and raw text are written and nothing is
// flushed. Returns the count of files written, which wmain compares with the control point's own
// count.
size_t BareExports(const std::wstring &folder, bool flush) {
    CreateDirectoryW(folder.c_str(), nullptr);
    size_t written = 0;
    const std::vector<nv::ControlPointKey> &keys = nv::ControlPointKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const nv::RegExport exported = nv::ExportRegKey(keys[i].root, keys[i].path);
        if (exported.status != nv::RegExportStatus::Written) continue;
        const std::wstring file = folder + L"\\Reg_" + std::to_wstring(i + 1) + L".reg";
        if (flush) {
            written += nv::WriteNewRegFile(file, exported.text);
            continue;
        }
        // CREATE_NEW fails on an existing file, which is why wmain removes the folder after every
        // call.
        nv::UniqueFile handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        std::string bytes("\xFF\xFE", 2);
        bytes.append(reinterpret_cast<const char *>(exported.text.data()), exported.text.size() * sizeof(wchar_t));
        DWORD done = 0;
        // The bool adds 1 only when the file opened and WriteFile succeeded.
        written += handle && WriteFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    }
    return written;
}

// Deletes only plain files and then the folder, so a subfolder left inside would make
// RemoveDirectoryW fail.
void RemoveFolder(const std::wstring &folder) {
    WIN32_FIND_DATAW data;
    nv::UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (find) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((folder + L"\\" + data.cFileName).c_str());
        } while (FindNextFileW(find.get(), &data));
    }
    // Closes the search handle before the folder itself is removed.
    find.reset();
    RemoveDirectoryW(folder.c_str());
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    // A zero or non-numeric argument makes _wtoi return 0, so the count is raised to at least one
    // run.
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
    const std::wstring program = nv::ExecutableFolder() + L"\\..\\work\\control_point_bench";
    CreateDirectoryW((nv::ExecutableFolder() + L"\\..\\work").c_str(), nullptr);
    CreateDirectoryW(program.c_str(), nullptr);
    // The work folder becomes the program folder, so the control points are made under it.
    nv::InitPaths(program);
    if (!MakeFixture()) return 1;
    std::vector<double> ours, bare, unflushed;
    size_t files = 0;
    // Each run times the control point, deletes it, then times the flushing bare writer and the
    // non-flushing one, emptying the folder after each.
    for (int run = 0; run < runs; ++run) {
        nv::CreatedControlPoint created;
        const double ms = nvbench::Time(
            [&] {
                created = nv::CreateControlPoint();
                return created.written;
            },
            files);
        ours.push_back(ms);
        // Deleted before the next run so each run creates its control point from the same state.
        nv::DeleteControlPoint(created.name);
        std::printf("run %d  control point  %8.1f ms  %zu files, %zu missing, %zu failed\n", run + 1, ms, files,
                    created.missing, created.failed.size());
        const std::wstring folder = program + L"\\bare";
        size_t bareFiles = 0;
        const double bareMs = nvbench::Time([&] { return BareExports(folder, true); }, bareFiles);
        bare.push_back(bareMs);
        RemoveFolder(folder);
        const double looseMs = nvbench::Time([&] { return BareExports(folder, false); }, bareFiles);
        unflushed.push_back(looseMs);
        RemoveFolder(folder);
        std::printf("run %d  bare writer    %8.1f ms  (without flushing %.1f ms)  %zu files\n", run + 1, bareMs,
                    looseMs, bareFiles);
        // A mismatch means the two sides did different work, so the timings are not compared and
        // the fixture is removed before exiting with 1.
        if (bareFiles != files) {
            std::fprintf(stderr, "the bare writer wrote %zu files, the control point %zu\n", bareFiles, files);
            RemoveFixture();
            return 1;
        }
    }
    RemoveFixture();
    // A zero median would divide by zero, so both ratios fall back to 0.
    const double a = nvbench::Median(ours), b = nvbench::Median(bare), c = nvbench::Median(unflushed);
    std::printf("median: control point %.1f ms, bare writer %.1f ms, ratio %.2f (limit 1.50); without flushing "
                "%.1f ms, ratio %.2f\n",
                a, b, b > 0 ? a / b : 0.0, c, c > 0 ? a / c : 0.0);
    // Exits with 0 only when the control point's median is at most 1.5 times the flushed bare
    // median, for example 30 ms against 24 ms gives 1.25. Otherwise it exits with 2; the unflushed
    // timing does not affect the exit code.
    return b > 0 && a / b <= 1.5 ? 0 : 2;
}
