// Small file trees for the walking and removal tests, and the host-made link fixture (junk_links).
#pragma once
#include "support/test_support.h"
#include <windows.h>
#include <initializer_list>
#include <string>

namespace nvtest {

// Lays out entries below `root`: a name ending in "\" is a folder, any other a file holding its own name.
inline void MakeTree(const std::wstring &root, std::initializer_list<const wchar_t *> entries) {
    for (const wchar_t *entry : entries) {
        std::wstring path = root + L"\\" + entry;
        for (size_t at = root.size() + 1; (at = path.find(L'\\', at)) != std::wstring::npos; ++at)
            CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
        if (path.back() != L'\\') WriteBytes(path, std::string(path.begin(), path.end()));
    }
}

// D:\work\junk_links\<name>: made from the host side before the tests (tests/fixtures/junk-links.sh).
// It holds precious\ (keep1.tmp, sub\keep2.tmp, sub\data.bin), junk\ (a.tmp, sub\b.tmp, sub\deeper\c.tmp),
// the directory links junk\tolink -> precious and junk\sub\deeplink -> precious\sub, the loop
// junk\sub\deeper\loop -> junk\sub, the file link junk\filelink.tmp -> precious\keep1.tmp, and moved\.
inline std::wstring LinkFixture(const std::wstring &name) {
    const std::wstring bin = TestBinFolder();
    return bin.substr(0, bin.find_last_of(L'\\')) + L"\\work\\junk_links\\" + name;
}

inline bool Exists(const std::wstring &path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace nvtest
