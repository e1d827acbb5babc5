// The file masks of the rule lists, matched on long names in memory: a short name's wider match (a longer
// extension) never selects, and a mask holding a folder or a drive selects nothing.
#include "app/file_masks.h"
#include <gtest/gtest.h>
#include <cwchar>
#include <string>

using namespace nv;

TEST(MaskRules, WildcardAndExtensionRules) {
    struct Row {
        const wchar_t *mask, *name;
        bool maskMatches, selects;
    } rows[] = {
        {L"*.tmp", L"a.tmp", true, true},
        {L"*.tmp", L"a.tmp1", false, false}, // what a short name lets through: a longer extension
        {L"*.log", L"x.logs", false, false},
        {L"*.tmp", L"noext", false, false},
        {L"*.tmp", L"a.b.tmp", true, true},
        {L"*.TMP", L"A.tmp", true, true},
        {L"~*.*", L"~abc", true, true},
        {L"~*.*", L"~x.doc", true, true},
        {L"~*.*", L"abc.txt", false, false},
        {L"~*.tmp", L"~x.tmp1", false, false},
        {L"*", L"anything.x", true, true},
        {L"*.*", L"noext", true, true},
        {L"thumbs.db", L"Thumbs.DB", true, true},
        {L"thumbs.db", L"thumbs.db.bak", false, false},
        {L"*.?mp", L"a.tmp", true, true},
        {L"*.?mp", L"a.mp", false, false},
        {L"*.b?k", L"x.bak", true, true},
        {L"*.~*", L"report.~doc", true, true},
        {L"*.", L"abc.txt", false, false},
        {L"", L"a", true, false},
        {L"\\", L"a", true, false},
        {L"C:\\*", L"a.txt", true, false},
        {L"..", L"a.b", false, false},
        {L"sub\\*.tmp", L"a.tmp", true, false},
    };
    for (const Row &row : rows) {
        const std::string label = std::string(row.mask, row.mask + wcslen(row.mask)) + " / " +
                                  std::string(row.name, row.name + wcslen(row.name));
        EXPECT_EQ(MaskMatches(row.mask, row.name), row.maskMatches) << label;
        EXPECT_EQ(MaskSelects(row.mask, row.name), row.selects) << label;
    }
}
