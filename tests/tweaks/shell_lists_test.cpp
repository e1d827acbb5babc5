// The file-type commands, templates and screen savers on fixture classes under a scratch machine root and
// scratch folders: which classes, commands and templates are listed, that every removal is saved as an
// undo set first and takes nothing else, and the extension a template file gives.
#include "app/undo_store.h"
#include "platform/registry.h"
#include "support/predef_key_scope.h"
#include "support/test_support.h"
#include "tweaks/shell_lists.h"
#include <gtest/gtest.h>
#include <memory>

using namespace nv;

namespace {

// Each test gets the machine root turned onto a scratch key named after the test, and an undo
// folder of its own. TearDown undoes both.
class ShellListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::wstring wide(name.begin(), name.end());
        // The "SL" prefix and the test name keep these scratch keys apart from other tests and
        // other fixtures.
        machine_ = std::make_unique<nvtest::PredefKeyScope>(HKEY_LOCAL_MACHINE, L"SL" + wide);
        ASSERT_TRUE(machine_->overridden());
        undo_ = nvtest::ScratchFolderOfTest(L"shellundo");
    }
    void TearDown() override {
        // The real machine root comes back before the undo folder is removed.
        machine_.reset();
        nvtest::RemoveTree(undo_);
    }
    // Writes below the machine root's SOFTWARE\Classes. When value is given, it is set to text; an
    // empty name sets the key's default.
    static void Key(const std::wstring &path, const wchar_t *value = nullptr, const std::wstring &text = L"") {
        UniqueKey key = CreateRegKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\" + path, KEY_ALL_ACCESS);
        if (value) WriteRegText(key.get(), value, text);
    }
    // True if the key exists and, when value is given, the value exists too. The query passes no
    // buffers, so it only tests for presence.
    static bool There(const std::wstring &path, const wchar_t *value = nullptr) {
        UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\" + path, KEY_READ);
        return key &&
               (!value || RegQueryValueExW(key.get(), value, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS);
    }
    UndoSet Set(const wchar_t *kind) const { return NewUndoSet(kind, undo_ + L"\\"); }
    // Counts the .reg files in the set's folder. Returns 0 when the folder is missing or holds
    // none.
    size_t UndoFiles(const UndoSet &set) const {
        size_t count = 0;
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW((set.folder + L"*.reg").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return 0;
        do
            ++count;
        while (FindNextFileW(find, &found));
        FindClose(find);
        return count;
    }

    std::unique_ptr<nvtest::PredefKeyScope> machine_;
    std::wstring undo_;
};

TEST_F(ShellListsTest, FileClassCommandsAreListedAndRemovedWithUndo) {
    Key(L"txtfile\\Shell\\open\\command", L"", L"notepad.exe %1");
    Key(L"txtfile\\Shell\\print");
    Key(L"txtfile\\Shell\\printto");
    Key(L"exefile\\shell\\runas\\command", L"", L"\"%1\" %*");
    Key(L"exefile\\shell\\QuickEDITor");
    Key(L"Zipfile\\shell\\Extract all\\command", L"", L"x");
    Key(L"my.file\\shell\\Scan");
    Key(L"Folder\\shell\\Scan");
    const ClassesPlace classes{HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes"};
    // Of the classes written, only exefile's runas and Zipfile's "Extract all" come back as rows,
    // in that order.
    const std::vector<FileVerbRow> rows = ListFileVerbs(classes);
    ASSERT_EQ(rows.size(), 2u) << "only open/print/printto in txtfile, edit in any case, a dotted class, no 'file'";
    EXPECT_EQ(rows[0].fileClass, L"exefile");
    EXPECT_EQ(rows[0].verb, L"runas");
    EXPECT_EQ(rows[1].fileClass, L"Zipfile");

    UndoSet set = Set(L"Verb");
    // The removal saves the verb's key into the set before deleting it, so the set gains exactly
    // one file.
    EXPECT_EQ(RemoveFileVerb(classes, rows[0], set), UndoOutcome::Removed);
    EXPECT_FALSE(There(L"exefile\\shell\\runas"));
    EXPECT_TRUE(There(L"exefile\\shell\\QuickEDITor")) << "its sibling stays";
    EXPECT_EQ(UndoFiles(set), 1u) << "runas of exefile can be brought back";
    // The lambda finds the first .reg file in the set; its raw bytes are read unconverted.
    const std::string saved = nvtest::ReadBytes(set.folder + [&] {
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW((set.folder + L"*.reg").c_str(), &found);
        FindClose(find);
        return std::wstring(found.cFileName);
    }());
    // The undo file is UTF-16, so "runas" is searched as its five characters, each followed by a
    // zero byte: ten bytes in all.
    EXPECT_NE(saved.find("r\0u\0n\0a\0s\0", 0, 10), std::string::npos);
    EXPECT_EQ(RemoveFileVerb(classes, rows[0], set), UndoOutcome::Missing) << "already gone";
    // A row made by hand for the QuickEDITor verb, which the list left out; its key still exists,
    // yet the outcome is CannotCarry, not Missing.
    EXPECT_EQ(RemoveFileVerb(classes, {L"exefile\\shell", L"QuickEDITor"}, set), UndoOutcome::CannotCarry);
}

TEST_F(ShellListsTest, TemplatesAreListedFromBothShellNewKeysAndRemovedWithUndo) {
    Key(L".nvt", L"", L"nvtfile");
    Key(L"nvtfile", L"", L"Norvane Test Document");
    Key(L".nvt\\ShellNew", L"NullFile", L"");
    Key(L".nvt\\ShellNew", L"FileName-", L"x.nvt");
    Key(L".nvt\\nvtfile\\ShellNew", L"Command", L"make.exe");
    Key(L".none\\ShellNew", L"Data", L"not a template name");
    Key(L".nvt\\ShellNew", L"Other", L"kept");
    // The same classes place serves listing, removing and adding. In this fixture it is the
    // redirected machine root, as the AddTemplate check further down shows.
    const ClassesPlace classes = TemplateClasses();
    std::vector<TemplateRow> rows = ListTemplates(classes);
    // Three rows: NullFile and FileName- under .nvt\ShellNew, and Command under
    // .nvt\nvtfile\ShellNew. .none adds no row even though its ShellNew holds a value.
    ASSERT_EQ(rows.size(), 3u);
    for (const TemplateRow &row : rows)
        EXPECT_EQ(row.name, L".nvt");
    EXPECT_TRUE(rows[0].active);
    // The description is the default text of nvtfile, the class named by .nvt's own default.
    EXPECT_EQ(rows[0].description, L"Norvane Test Document");
    EXPECT_FALSE(rows[1].active) << "NullFile and FileName- give a ticked and an unticked row";
    EXPECT_TRUE(rows[2].active);
    EXPECT_EQ(rows[2].description, L"") << "the subclass's template";

    UndoSet set = Set(L"Template");
    // One outcome per row removed, each saved as its own undo file; three rows give three files.
    const std::vector<UndoOutcome> outcomes = RemoveTemplate(classes, L".nvt", set);
    EXPECT_EQ(outcomes, std::vector<UndoOutcome>(3, UndoOutcome::Removed));
    EXPECT_EQ(UndoFiles(set), 3u);
    EXPECT_TRUE(ListTemplates(classes).empty());
    EXPECT_TRUE(There(L".nvt\\ShellNew", L"Other")) << "values other than the six stay, and the key too";
}

TEST_F(ShellListsTest, TemplateExtensionComesFromTheFileNameOnly) {
    struct Row {
        const char *label;
        const wchar_t *path;
        std::optional<std::wstring> extension;
    };
    // Only the last path component counts. Dots in folder names are ignored, a trailing dot gives
    // no extension, and a name starting with a dot is all extension.
    const Row rows[] = {
        {"docx", L"C:\\Templates\\letter.docx", L".docx"},
        {"dotted folder, no extension", L"C:\\my.docs\\template", std::nullopt},
        {"dotted folder and extension", L"C:\\my.docs\\plan.v2.txt", L".txt"},
        {"ends with a dot", L"C:\\x\\name.", std::nullopt},
        {"hidden-style name", L"C:\\x\\.profile", L".profile"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(TemplateExtension(row.path), row.extension);
    }
    const std::wstring file = L"C:\\my.docs\\letter.docx";
    TweakApplyOptions options;
    options.undoFolder = undo_ + L"\\";
    // The file's folder has a dot in it, yet the value is written under the .docx given here. An
    // undo set is saved before the write.
    const TweakApplyReport report = AddTemplate(TemplateClasses(), L".docx", file, options);
    EXPECT_TRUE(report.failed.empty());
    EXPECT_TRUE(report.undoWritten);
    UniqueKey key = OpenRegKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\.docx\\ShellNew", KEY_READ);
    ASSERT_TRUE(key);
    EXPECT_EQ(ReadRegText(key.get(), L"FileName"), file);
}

TEST_F(ShellListsTest, ScreenSaversOfEveryFolderSortedByName) {
    const std::wstring root = nvtest::ScratchFolderOfTest(L"savers");
    const std::wstring a = root + L"\\a", b = root + L"\\b";
    CreateDirectoryW(a.c_str(), nullptr);
    CreateDirectoryW(b.c_str(), nullptr);
    // Identical names in folders a and b, with different sizes, show that both rows are kept and
    // that each row's size is its own file's.
    nvtest::WriteBytes(a + L"\\ribbons.scr", std::string(2048, 'x'));
    nvtest::WriteBytes(b + L"\\Bubbles.scr", "MZ");
    nvtest::WriteBytes(b + L"\\ribbons.scr", "MZ");
    nvtest::WriteBytes(b + L"\\notes.txt", "x");
    // The missing folder is skipped, and notes.txt is not listed. Sorting by name puts Bubbles.scr
    // first; the two ribbons.scr rows follow in folder order, a before b.
    const std::vector<ScreenSaverRow> rows = ListScreenSavers({a, b, root + L"\\missing"});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, L"Bubbles.scr");
    EXPECT_EQ(rows[1].path, a + L"\\ribbons.scr") << "the same file in two folders is listed twice";
    EXPECT_EQ(rows[1].size, 2048u);
    EXPECT_EQ(rows[2].path, b + L"\\ribbons.scr");
    nvtest::RemoveTree(root);
}

} // namespace
