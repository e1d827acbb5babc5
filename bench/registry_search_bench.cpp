// Registry-search and software-list benchmark.
// 1. The search over all four hives from their roots (the prefix's registry plus the generated fixture of
//    about 50,000 keys), with a text that never matches and with texts that match many keys, against a plain
//    RegEnumKeyExW / RegEnumValueW walk of the same keys (Wow6432Node left out, as the search does).
// 2. The software list of 3,000 vendor/product pairs (100 vendors of 30 products, made once under
//    HKCU\Software\NorvaneSoftBench\Software) against a bare two-level enumeration of the same keys.
// Several runs each, interleaved; medians and ratios printed.
//   registry_search_bench [RUNS]
#include "bench_support.h"
#include "registry_bench_fixture.h"
#include "registrycleaner/registry_search.h"
#include "registrycleaner/software_keys.h"
#include <cstdio>

namespace {

using nvbench::Median;
using nvbench::Time;
using namespace nv;

constexpr wchar_t kSoftware[] = L"Software\\NorvaneSoftBench\\Software";
constexpr int kSoftVendors = 100, kSoftProducts = 30;

bool MakeSoftwareFixture() {
    UniqueKey root = CreateRegKey(HKEY_CURRENT_USER, kSoftware, KEY_ALL_ACCESS);
    if (!root) return false;
    if (ReadRegDword(root.get(), L"done").value_or(0) == 1) return true;
    for (int v = 0; v < kSoftVendors; ++v)
        for (int p = 0; p < kSoftProducts; ++p) {
            UniqueKey key = CreateRegKey(root.get(), L"Vendor" + std::to_wstring(v) + L"\\Product" + std::to_wstring(p),
                                         KEY_ALL_ACCESS);
            if (!key) return false;
            WriteRegText(key.get(), L"Version", L"1.0");
        }
    WriteRegDword(root.get(), L"done", 1);
    return true;
}

size_t PlainWalkAll() {
    size_t keys = 0;
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS})
        keys += nvbench::PlainWalk(root, L"", {}, true);
    return keys;
}

size_t SearchAll(const wchar_t *text) {
    regclean::RegistrySearchRequest request;
    request.text = text;
    ScanState state{ScanStates::Running};
    regclean::RegistrySearchSink sink;
    size_t hits = 0;
    sink.hits = [&](std::vector<regclean::SearchHit> &&found) { hits += found.size(); };
    regclean::RunRegistrySearch(request, state, sink);
    return hits;
}

regclean::SoftwarePlaces BenchPlaces() {
    // Only the fixture: the other two places do not exist.
    return {{{HKEY_CURRENT_USER, kSoftware, L"SoftHKLM"},
             {HKEY_CURRENT_USER, L"Software\\NorvaneSoftBench\\None1", L"SoftHKCU"},
             {HKEY_CURRENT_USER, L"Software\\NorvaneSoftBench\\None2", L"SoftHKUS"}}};
}

size_t BareTwoLevels() {
    size_t pairs = 0;
    UniqueKey software = OpenRegKey(HKEY_CURRENT_USER, kSoftware, KEY_READ);
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD cch = 256;
        if (RegEnumKeyExW(software.get(), i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        UniqueKey vendor = OpenRegKey(software.get(), name, KEY_READ);
        wchar_t product[256];
        for (DWORD j = 0;; ++j) {
            DWORD cchProduct = 256;
            FILETIME time;
            if (RegEnumKeyExW(vendor.get(), j, product, &cchProduct, nullptr, nullptr, nullptr, &time) != ERROR_SUCCESS)
                break;
            ++pairs;
        }
    }
    for (const wchar_t *missing : {L"Software\\NorvaneSoftBench\\None1", L"Software\\NorvaneSoftBench\\None2"})
        OpenRegKey(HKEY_CURRENT_USER, missing, KEY_READ);
    return pairs;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    const int runs = argc > 1 ? _wtoi(argv[1]) : 5;
    if (!nvbench::MakeFixture() || !MakeSoftwareFixture()) {
        std::fprintf(stderr, "the fixture could not be made\n");
        return 1;
    }
    const regclean::SoftwarePlaces places = BenchPlaces();
    const wchar_t *kNever = L"qz#NeverInTheRegistry#zq";
    const wchar_t *kSome = L"NorvaneBench\\Vendor1"; // Vendor1 and Vendor10 to 19: 11 vendors' keys
    const wchar_t *kMany = L"NorvaneBench\\Vendor";  // every key of the fixture

    std::vector<double> walk, never, some, many, bare, list;
    size_t keys = 0, neverHits = 0, someHits = 0, manyHits = 0, pairs = 0, rows = 0;
    PlainWalkAll(); // warm the caches once
    for (int run = 0; run < runs; ++run) {
        walk.push_back(Time(PlainWalkAll, keys));
        never.push_back(Time([&] { return SearchAll(kNever); }, neverHits));
        some.push_back(Time([&] { return SearchAll(kSome); }, someHits));
        many.push_back(Time([&] { return SearchAll(kMany); }, manyHits));
        bare.push_back(Time(BareTwoLevels, pairs));
        list.push_back(Time([&] { return regclean::ListSoftwareKeys(places).size(); }, rows));
    }
    std::printf("runs %d plain_walk_keys %zu\n", runs, keys);
    std::printf("plain_walk_ms %.1f\nsearch_no_hits_ms %.1f (hits %zu)\n", Median(walk), Median(never), neverHits);
    std::printf("search_some_hits_ms %.1f (hits %zu, %.0f hits/s)\n", Median(some), someHits,
                someHits / (Median(some) / 1000.0));
    std::printf("search_many_hits_ms %.1f (hits %zu, %.0f hits/s)\n", Median(many), manyHits,
                manyHits / (Median(many) / 1000.0));
    std::printf("no_hits/plain %.2f (goal: at most 1.3)\nsome_hits/plain %.2f\nmany_hits/plain %.2f\n",
                Median(never) / Median(walk), Median(some) / Median(walk), Median(many) / Median(walk));
    std::printf("bare_two_levels_ms %.2f (pairs %zu)\nsoftware_list_ms %.2f (rows %zu)\nlist/bare %.2f (goal: at most "
                "1.5)\n",
                Median(bare), pairs, Median(list), rows, Median(list) / Median(bare));
    return neverHits == 0 && rows == pairs ? 0 : 3;
}
