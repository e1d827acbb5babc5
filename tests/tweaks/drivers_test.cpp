// Driver packages and Control Panel applets on fixture INF files, a scratch machine root for the device
// classes, a scratch control.ini and user root: what each INF shows (either encoding, tokens, binary,
// huge and circular files), which rows "older versions" marks, and that the applet list starts from both
// hidden stores and writes only the applets the user changed.
#include "platform/registry.h"
#include "support/predef_key_scope.h"
#include "support/test_support.h"
#include "tweaks/drivers.h"
#include <gtest/gtest.h>
#include <memory>

using namespace nv;

namespace {

// Writes the little-endian UTF-16 byte-order mark FF FE, then the raw two-byte characters with no
// terminating NUL, so the INF reader has to detect the encoding from the mark.
std::string Utf16(const std::wstring &text) {
    std::string bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
}

// Each test redirects HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER to keys named after the test, so
// device classes and applet entries written by one test are not seen by another.
class DriversTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Test names are identifiers, so widening each char one by one is enough.
        const std::wstring wide(name.begin(), name.end());
        machine_ = std::make_unique<nvtest::PredefKeyScope>(HKEY_LOCAL_MACHINE, L"DM" + wide);
        user_ = std::make_unique<nvtest::PredefKeyScope>(HKEY_CURRENT_USER, L"DU" + wide);
        // Without both overrides, the writes below would reach the real machine and user roots, so
        // the test stops here.
        ASSERT_TRUE(machine_->overridden() && user_->overridden());
        // Keeps a trailing backslash so file names can be appended directly; TearDown strips it
        // again before removing the folder.
        folder_ = nvtest::ScratchFolderOfTest(L"inf") + L"\\";
    }
    void TearDown() override {
        // Releases the scopes in the reverse order of their creation.
        user_.reset();
        machine_.reset();
        nvtest::RemoveTree(folder_.substr(0, folder_.size() - 1));
    }
    std::unique_ptr<nvtest::PredefKeyScope> machine_, user_;
    std::wstring folder_;
};

TEST_F(DriversTest, InfFilesShowTheirValuesWhateverTheirForm) {
    const wchar_t kGuid[] = L"{4d36e972-e325-11ce-bfc1-08002be10318}";
    // Three device keys under the network class point at INF files. Only key 0001 points at a file
    // in the folder, and it spells the name in upper case, so the match that gives oem1.inf its
    // "Adapter 1" description ignores case.
    for (int i = 0; i < 3; ++i) {
        UniqueKey device = CreateRegKey(HKEY_LOCAL_MACHINE,
                                        std::wstring(L"SYSTEM\\CurrentControlSet\\Control\\Class\\") + kGuid +
                                            L"\\000" + std::to_wstring(i),
                                        KEY_ALL_ACCESS);
        WriteRegText(device.get(), L"InfPath", i == 1 ? L"OEM1.INF" : L"net" + std::to_wstring(i) + L".inf");
        WriteRegText(device.get(), L"DriverDesc", L"Adapter " + std::to_wstring(i));
    }
    // Covers a comment line, blanks around "=", a trailing comment after the catalog, and a
    // provider token resolved from [Strings] whose quoted value keeps its semicolon. DriverVer is
    // split at the comma into date and version.
    const std::string ansi = "; a comment\r\n[Version]\r\nClass = Net\r\nClassGuid=" +
                             std::string("{4d36e972-e325-11ce-bfc1-08002be10318}") +
                             "\r\nCatalogFile=net.cat ; its catalog\r\nProvider=%Maker%\r\n"
                             "DriverVer=06/21/2006,10.0.2.0\r\n[Strings]\r\nMaker=\"Maker; Inc.\"\r\n";
    nvtest::WriteBytes(folder_ + L"oem1.inf", ansi);
    // Section and key names are in lower case, and "%Ver%" resolves against the key "ver" with a
    // blank before it, so names are matched without regard to case and values are trimmed.
    nvtest::WriteBytes(folder_ + L"oem2.inf",
                       Utf16(L"[version]\r\nclass=Display\r\nprovider=Plain\r\nDriverVer=01/01/2020, %Ver%\r\n"
                             L"[strings]\r\nver=\"31.0.15.1\"\r\nlai=x\r\n"));
    // A points to %B% and B points back to %A%. Only one level is substituted, so the provider
    // shows "%B%". A DriverVer with no comma gives neither a date nor a version.
    nvtest::WriteBytes(folder_ + L"oem3.inf",
                       "[Version]\r\nProvider=%A%\r\nDriverVer=2020\r\n[Strings]\r\nA=%B%\r\nB=%A%\r\n");
    // 70000 bytes of a repeating pattern that includes NULs. The expected row shows the unknown
    // text for every named field.
    std::string binary(70000, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 131) & 0xFF);
    nvtest::WriteBytes(folder_ + L"oem4.inf", binary);
    std::string huge = "[Version]\r\nClass=Huge\r\n[Strings]\r\n";
    // The file runs past kInfReadLimit, yet its Class near the start is still read, so an
    // oversized file is cut short rather than refused.
    huge.append(kInfReadLimit + 1024, 'x');
    nvtest::WriteBytes(folder_ + L"oem5.inf", huge);
    // A 5000-character provider is expected back cut to 259 characters.
    nvtest::WriteBytes(folder_ + L"oem6.inf", "[Version]\r\nProvider=" + std::string(5000, 'p') + "\r\n");

    struct Row {
        const char *label;
        const wchar_t *file;
        std::wstring infClass, catalog, provider, date, version, description;
    };
    const Row rows[] = {
        {"ANSI with a token, a comment and a device", L"oem1.inf", L"Net", L"net.cat", L"Maker; Inc.", L"06/21/2006",
         L"10.0.2.0", L"Adapter 1"},
        {"UTF-16, a version token; a plain provider whose inner text is a key of Strings", L"oem2.inf", L"Display",
         kUnknownInfText, L"x", L"01/01/2020", L"31.0.15.1", L""},
        {"circular tokens: one level", L"oem3.inf", kUnknownInfText, kUnknownInfText, L"%B%", L"", L"", L""},
        {"binary", L"oem4.inf", kUnknownInfText, kUnknownInfText, kUnknownInfText, L"", L"", L""},
        {"huge", L"oem5.inf", L"Huge", kUnknownInfText, kUnknownInfText, L"", L"", L""},
        {"a long value is cut", L"oem6.inf", kUnknownInfText, kUnknownInfText, std::wstring(259, L'p'), L"", L"", L""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const DriverRow read = ReadDriverRow(folder_, row.file, HKEY_LOCAL_MACHINE);
        EXPECT_EQ(read.infClass, row.infClass);
        EXPECT_EQ(read.catalog, row.catalog);
        EXPECT_EQ(read.provider, row.provider);
        EXPECT_EQ(read.date, row.date);
        EXPECT_EQ(read.version, row.version);
        EXPECT_EQ(read.description, row.description);
        // The path is the folder joined with the file name exactly as it was passed.
        EXPECT_EQ(read.path, folder_ + row.file);
    }

    // The folder: only oem*.inf, and every INF of "Other".
    nvtest::WriteBytes(folder_ + L"machine.inf", "[Version]\r\n");
    CreateDirectoryW((folder_ + L"Other").c_str(), nullptr);
    nvtest::WriteBytes(folder_ + L"Other\\extra.inf", "[Version]\r\nCatalogFile=a.cat\r\n");
    // The six oem*.inf files plus Other\extra.inf make seven. machine.inf does not match the
    // oem*.inf pattern, and extra.inf comes first because "a.cat" sorts before "net.cat".
    const std::vector<DriverRow> listed = ListDrivers(folder_, HKEY_LOCAL_MACHINE);
    ASSERT_EQ(listed.size(), 7u);
    EXPECT_EQ(listed[0].name, L"extra.inf") << "sorted by catalog";
    EXPECT_EQ(listed[1].name, L"oem1.inf");
    for (const DriverRow &row : listed)
        EXPECT_NE(row.name, L"machine.inf");
}

TEST_F(DriversTest, OlderVersionsOfTheSameCatalogAreMarked) {
    // Builds a row that has only the two fields OlderDriverRows compares.
    const auto row = [](const wchar_t *catalog, const wchar_t *version) {
        DriverRow made;
        made.catalog = catalog;
        made.version = version;
        return made;
    };
    struct Case {
        const char *label;
        std::vector<DriverRow> rows;
        std::vector<size_t> older;
    };
    const Case cases[] = {
        {"numbers, not text", {row(L"a.cat", L"10.0.2.0"), row(L"A.CAT", L"10.0.10.0")}, {0}},
        {"equal versions", {row(L"a.cat", L"1.2.3.4"), row(L"a.cat", L"1.2.3.4")}, {}},
        {"three of one catalog",
         {row(L"a.cat", L"1.0.0.0"), row(L"a.cat", L"3.0.0.0"), row(L"a.cat", L"2.0.0.0")},
         {0, 2}},
        {"no catalog: never compared",
         {row(kUnknownInfText, L"1.0.0.0"), row(kUnknownInfText, L"2.0.0.0"), row(L"", L"1.0"), row(L"", L"5.0")},
         {}},
        {"other catalogs stay", {row(L"a.cat", L"1.0"), row(L"b.cat", L"9.0")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(OlderDriverRows(c.rows), c.older);
    }
}

TEST_F(DriversTest, AppletsStartFromBothHiddenStoresAndOnlyChangesAreWritten) {
    const std::wstring system = folder_ + L"system";
    CreateDirectoryW(system.c_str(), nullptr);
    // Four applet files in a scratch system folder. Their content is only the two-byte "MZ"
    // header.
    for (const wchar_t *name : {L"desk.cpl", L"mouse.cpl", L"sound.cpl", L"other.cpl"})
        nvtest::WriteBytes(system + L"\\" + name, "MZ");
    AppletStores stores{folder_ + L"control.ini", HKEY_CURRENT_USER};
    // [MMCPL] adds an applet by its full path, and the line with no "=" is skipped. [don't load]
    // hides mouse.cpl and kept.cpl, which has no file in the folder.
    nvtest::WriteBytes(stores.controlIni, "[MMCPL]\r\nextra=C:\\Tools\\extra.cpl\r\nbroken line\r\n"
                                          "[don't load]\r\nmouse.cpl=yes\r\nkept.cpl=yes\r\n");
    {
        // The registry store hides sound.cpl and unlisted.cpl. The block closes the key before the
        // applets are listed.
        UniqueKey key = CreateRegKey(HKEY_CURRENT_USER, L"Control Panel\\don't load", KEY_ALL_ACCESS);
        WriteRegText(key.get(), L"sound.cpl", L"No");
        WriteRegText(key.get(), L"unlisted.cpl", L"No");
    }
    // extra.cpl plus the four files make five rows. kept.cpl and unlisted.cpl are hidden but have
    // no file, so they get no row and must survive the write below untouched.
    std::vector<AppletRow> rows = ListApplets(stores, {system});
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].name, L"extra.cpl");
    EXPECT_EQ(rows[0].path, L"C:\\Tools\\extra.cpl");
    // A copy of the read state; WriteHiddenApplets compares it with rows[i].hidden and writes only
    // the entries that differ.
    std::vector<bool> hidden;
    for (const AppletRow &row : rows) {
        hidden.push_back(row.hidden);
        const bool expected = row.name == L"mouse.cpl" || row.name == L"sound.cpl";
        EXPECT_EQ(row.hidden, expected) << "hidden in either store: " << std::string(row.name.begin(), row.name.end());
    }

    // Show mouse.cpl again, hide desk.cpl; everything else is left as it is.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].name == L"mouse.cpl") hidden[i] = false;
        if (rows[i].name == L"desk.cpl") hidden[i] = true;
    }
    TweakApplyOptions options;
    const std::wstring undo = nvtest::ScratchFolderOfTest(L"appletundo");
    options.undoFolder = undo + L"\\";
    const TweakApplyReport report = WriteHiddenApplets(stores, rows, hidden, options);
    EXPECT_TRUE(report.failed.empty());
    // Only mouse.cpl and desk.cpl changed, so two writes.
    EXPECT_EQ(report.written, 2);
    // Reads an entry from the [don't load] section of control.ini; "-" is the default returned
    // when the entry is absent.
    const auto ini = [&](const wchar_t *name) {
        wchar_t text[16] = L"";
        GetPrivateProfileStringW(L"don't load", name, L"-", text, 16, stores.controlIni.c_str());
        return std::wstring(text);
    };
    EXPECT_EQ(ini(L"mouse.cpl"), L"-");
    EXPECT_EQ(ini(L"desk.cpl"), L"yes");
    // kept.cpl had no row, so it was never compared and its entry stays.
    EXPECT_EQ(ini(L"kept.cpl"), L"yes") << "an applet hidden by other means stays hidden";
    UniqueKey key = OpenRegKey(HKEY_CURRENT_USER, L"Control Panel\\don't load", KEY_READ);
    // The newly hidden applet is written to the registry store as well, with the same "No" value
    // found there.
    EXPECT_EQ(ReadRegText(key.get(), L"desk.cpl"), L"No");
    EXPECT_EQ(ReadRegText(key.get(), L"sound.cpl"), L"No");
    EXPECT_EQ(ReadRegText(key.get(), L"unlisted.cpl"), L"No");
    EXPECT_TRUE(report.undoWritten);
    nvtest::RemoveTree(undo);
}

} // namespace
