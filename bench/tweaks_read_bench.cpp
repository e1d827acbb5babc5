// System Tweaks benchmark: reading every switch of the catalogue as the page's build does (about 120
// readings), against a bare loop making the same RegOpenKeyExW / RegQueryValueExW / RegCloseKey calls (and
// the same file check and INI read for the boot options). The machine, user, users and classes roots of
// this process are turned onto keys of the benchmark's own, where every switch's key holds a value.
// Several runs each, interleaved, each run reading the whole catalogue many times; medians and the ratio.
//   tweaks_read_bench [RUNS]
#include "bench_support.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "tweaks/tweak_catalogue.h"
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRepeats = 200; // whole-catalogue readings per run
const HKEY kRoots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS, HKEY_CLASSES_ROOT};

std::vector<nv::TweakBinding> Catalogue() {
    std::vector<nv::TweakBinding> all;
    for (int view = 0; view < static_cast<int>(nv::TweakView::Count); ++view)
        for (const nv::TweakBinding &binding : nv::ViewSwitches(static_cast<nv::TweakView>(view)))
            all.push_back(binding);
    return all;
}

// Each root onto HKCU\Software\NorvaneBench\Tweaks\<n>, opened before any override.
std::vector<nv::UniqueKey> OverrideRoots() {
    std::vector<nv::UniqueKey> keys;
    for (size_t i = 0; i < std::size(kRoots); ++i) {
        const std::wstring path = L"Software\\NorvaneBench\\Tweaks\\" + std::to_wstring(i);
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
        keys.push_back(nv::CreateRegKey(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS));
    }
    for (size_t i = 0; i < std::size(kRoots); ++i)
        RegOverridePredefKey(kRoots[i], keys[i].get());
    return keys;
}

void RestoreRoots() {
    for (HKEY root : kRoots)
        RegOverridePredefKey(root, nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\NorvaneBench\\Tweaks");
}

void MakeFixture(const std::vector<nv::TweakBinding> &all) {
    for (const nv::TweakBinding &binding : all) {
        if (binding.kind == nv::TweakKind::IniSwitch) continue;
        nv::UniqueKey key = nv::CreateRegKey(binding.root, binding.path, KEY_ALL_ACCESS | nv::kView64);
        if (key && binding.value) nv::WriteRegDword(key.get(), binding.value, 1);
    }
}

size_t Page(const std::vector<nv::TweakBinding> &all) {
    size_t ticked = 0;
    for (int i = 0; i < kRepeats; ++i)
        for (bool tick : nv::ReadTweaks(all))
            ticked += tick;
    return ticked;
}

size_t Bare(const std::vector<nv::TweakBinding> &all) {
    size_t found = 0;
    BYTE data[1024];
    for (int i = 0; i < kRepeats; ++i)
        for (const nv::TweakBinding &binding : all) {
            if (binding.kind == nv::TweakKind::IniSwitch) {
                if (GetFileAttributesW(binding.path) != INVALID_FILE_ATTRIBUTES)
                    found += GetPrivateProfileIntW(binding.section, binding.value, 0, binding.path) == 1;
                continue;
            }
            HKEY key = nullptr;
            if (RegOpenKeyExW(binding.root, binding.path, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
                continue;
            DWORD type = 0, cb = sizeof(data);
            const wchar_t *value = binding.kind == nv::TweakKind::KeyPresence ? nullptr : binding.value;
            found += RegQueryValueExW(key, value, nullptr, &type, data, &cb) == ERROR_SUCCESS;
            RegCloseKey(key);
        }
    return found;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    const int runs = argc > 1 ? _wtoi(argv[1]) : 5;
    const std::vector<nv::TweakBinding> all = Catalogue();
    std::vector<nv::UniqueKey> roots = OverrideRoots();
    MakeFixture(all);
    std::vector<double> page, bare;
    size_t pageResult = 0, bareResult = 0;
    for (int run = 0; run < runs; ++run) {
        bare.push_back(nvbench::Time([&] { return Bare(all); }, bareResult));
        page.push_back(nvbench::Time([&] { return Page(all); }, pageResult));
    }
    roots.clear();
    RestoreRoots();
    const double b = nvbench::Median(bare), p = nvbench::Median(page);
    std::printf("switches read per pass: %zu, passes per run: %d, runs: %d\n", all.size(), kRepeats, runs);
    std::printf("ticked (page) %zu, values found (bare) %zu\n", pageResult / kRepeats, bareResult / kRepeats);
    std::printf("bare calls                %8.1f ms\n", b);
    std::printf("page's readings           %8.1f ms  %.2fx\n", p, p / b);
    return 0;
}
