// The font records of the fonts view on a scratch user root: which size and weight each stored record
// shows, that only changed rows are written (the whole height field, the metrics with their NUL, an
// undo set first), and that records of the wrong size or type are neither shown nor written.
#include "app/paths.h"
#include "platform/registry.h"
#include "support/predef_key_scope.h"
#include "support/test_support.h"
#include "tweaks/font_sizes.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>

using namespace nv;

namespace {

// A LOGFONTW that is 92 bytes long on Windows. A smaller size cuts the structure short, and a
// larger one is padded with 0xAB bytes that a write must keep as they are.
std::vector<BYTE> Record(LONG height, LONG weight, size_t size = sizeof(LOGFONTW)) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    wcscpy(font.lfFaceName, L"Tahoma");
    std::vector<BYTE> bytes(size, 0xAB); // bytes past a LOGFONTW stay as they are
    memcpy(bytes.data(), &font, std::min(size, sizeof(font)));
    return bytes;
}

class FontSizesTest : public ::testing::Test {
protected:
    // Each test gets its own redirected user root and a freshly created metrics key, with an undo
    // folder per test.
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::wstring wide(name.begin(), name.end());
        user_ = std::make_unique<nvtest::PredefKeyScope>(HKEY_CURRENT_USER, L"Fonts" + wide);
        ASSERT_TRUE(user_->overridden());
        metrics_ = CreateRegKey(HKEY_CURRENT_USER, kWindowMetricsKey, KEY_ALL_ACCESS);
        ASSERT_TRUE(metrics_);
        undo_ = nvtest::ScratchFolderOfTest(L"fontundo");
        options_.undoFolder = undo_ + L"\\";
    }
    void TearDown() override {
        // Closes the metrics key before the user root it lives under is released.
        metrics_.reset();
        user_.reset();
        nvtest::RemoveTree(undo_);
    }
    // Writes raw data of any type and length, so records that are text or too short can be stored.
    void Set(const wchar_t *value, DWORD type, const std::vector<BYTE> &data) {
        RegSetValueExW(metrics_.get(), value, 0, type, data.data(), static_cast<DWORD>(data.size()));
    }
    std::optional<RegValue> Get(const wchar_t *value) const { return ReadRegValue(metrics_.get(), value); }

    std::unique_ptr<nvtest::PredefKeyScope> user_;
    UniqueKey metrics_;
    std::wstring undo_;
    TweakApplyOptions options_;
};

TEST_F(FontSizesTest, StoredRecordsShowTheirSizeAndWeight) {
    struct Row {
        const char *label;
        DWORD type;
        std::vector<BYTE> data;
        bool present;
        int position;
        bool bold;
    };
    // The expected positions go one per point: 8, 9 and 11 points are positions 2, 3 and 5. Weight
    // 700 reads as bold, and so does 700 with an extra high bit set. A positive height maps to 18.
    // A 40-byte record or a REG_SZ value counts as no font.
    const Row rows[] = {
        {"-12 is 9 points", REG_BINARY, Record(-12, 400), true, 3, false},
        {"-10 rounds up to 8 points", REG_BINARY, Record(-10, 700), true, 2, true},
        {"-14 is 11 points", REG_BINARY, Record(-14, 700 | 0x10000), true, 5, true},
        {"a positive height shows the largest size", REG_BINARY, Record(16, 400), true, 18, false},
        {"a short record is no font", REG_BINARY, Record(-12, 400, 40), false, 0, false},
        {"text is no font", REG_SZ, Record(-12, 400), false, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        Set(L"CaptionFont", row.type, row.data);
        // Row 0 is CaptionFont; the tests also show MenuFont at 1, MessageFont at 2, SmCaptionFont
        // at 3 and IconFont at 4.
        const FontState state = ReadFontSizes()[0];
        EXPECT_EQ(state.present, row.present);
        // Position and bold mean nothing for a record that is not present.
        if (!row.present) continue;
        EXPECT_EQ(state.position, row.position);
        EXPECT_EQ(state.bold, row.bold);
    }
    EXPECT_FALSE(ReadFontSizes()[1].present) << "a missing record";
}

TEST_F(FontSizesTest, OnlyChangedFontsAreWrittenWholeWithTheirMetricsAndAnUndoSet) {
    Set(L"CaptionFont", REG_BINARY, Record(16, 400));
    Set(L"MenuFont", REG_BINARY, Record(-12, 400));
    Set(L"MessageFont", REG_BINARY, Record(-10, 400, 120));
    Set(L"SmCaptionFont", REG_BINARY, Record(-12, 400, 30));
    std::array<FontState, kFontRows> read = ReadFontSizes();
    // The 30-byte SmCaptionFont is too short, so row 3 is not present.
    ASSERT_TRUE(read[0].present && read[1].present && read[2].present && !read[3].present);

    // The choices start equal to what was read, so only the edits below count as changes.
    std::array<FontChoice, kFontRows> chosen{};
    for (size_t row = 0; row < chosen.size(); ++row)
        chosen[row] = {read[row].position, read[row].bold};
    chosen[0].position = 5; // caption from +16 to 11 points
    chosen[2].bold = true;  // message font: bold only
    // Row 3 was not present, so this choice is ignored, and only caption and message are written.
    chosen[3] = {10, true}; // the short record: never written
    const TweakApplyReport report = WriteFontSizes(read, chosen, options_);
    EXPECT_TRUE(report.failed.empty());
    EXPECT_EQ(report.written, 2);
    EXPECT_TRUE(report.undoWritten);

    const std::optional<RegValue> caption = Get(L"CaptionFont");
    ASSERT_TRUE(caption && caption->data.size() == sizeof(LOGFONTW));
    LONG height = 0;
    // lfHeight is the first member of LOGFONTW, so the record's first four bytes are the height.
    memcpy(&height, caption->data.data(), sizeof(height));
    // Writing only the low 16 bits of -15 over the old +16 would leave 0x0000FFF1, which reads
    // back as 65521.
    EXPECT_EQ(height, -15) << "the whole field, not only its low 16 bits";
    for (const wchar_t *metric : {L"CaptionHeight", L"CaptionWidth"}) {
        const std::optional<RegValue> text = Get(metric);
        ASSERT_TRUE(text) << "metric written";
        EXPECT_EQ(text->type, static_cast<DWORD>(REG_SZ));
        const std::wstring expected = L"-330";
        // "-330" has four characters; with its NUL that makes 10 bytes.
        ASSERT_EQ(text->data.size(), (expected.size() + 1) * sizeof(wchar_t)) << "with its terminating NUL";
        EXPECT_EQ(RegDataToText(text->data.data(), static_cast<DWORD>(text->data.size())), expected);
    }
    EXPECT_EQ(Get(L"MenuFont")->data, Record(-12, 400)) << "unchanged: not written";
    EXPECT_FALSE(Get(L"MenuHeight")) << "no metrics for an unchanged font";
    // The 120-byte record keeps its length and its 28 trailing 0xAB bytes; only the weight
    // changes, to 700.
    const std::vector<BYTE> message = Get(L"MessageFont")->data;
    std::vector<BYTE> expected = Record(-10, 700, 120);
    EXPECT_EQ(message, expected) << "bold alone: weight changed, length and trailing bytes kept";
    EXPECT_FALSE(Get(L"SmCaptionHeight"));
    EXPECT_EQ(Get(L"SmCaptionFont")->data, Record(-12, 400, 30));

    // Applying again changes nothing and writes no second undo set.
    const TweakApplyReport again = WriteFontSizes(read, chosen, options_);
    // read still holds the old state, but the stored records now match the choices, so nothing
    // counts as changed and no undo set is written.
    EXPECT_EQ(again.written, 0);
    EXPECT_FALSE(again.undoWritten);
}

TEST_F(FontSizesTest, AFontRemovedSinceReadingIsReportedAndNothingElseLost) {
    Set(L"IconFont", REG_BINARY, Record(-12, 400));
    std::array<FontState, kFontRows> read = ReadFontSizes();
    std::array<FontChoice, kFontRows> chosen{};
    // Only IconFont gets a non-zero choice; the other rows were never stored.
    chosen[4] = {8, false};
    // The record is deleted between reading and writing.
    RegDeleteValueW(metrics_.get(), L"IconFont");
    const TweakApplyReport report = WriteFontSizes(read, chosen, options_);
    ASSERT_EQ(report.failed.size(), 1u);
    // The one failure is identified by the row's label value.
    EXPECT_EQ(report.failed[0].label, 311);
    // The failed row is not recreated from the record held in read.
    EXPECT_FALSE(Get(L"IconFont")) << "not made anew from the old record";
}

} // namespace
