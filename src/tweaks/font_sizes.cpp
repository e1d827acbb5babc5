/*
 * Reads and writes the size and boldness of the window-metric fonts, which are stored as LOGFONTW
 * records under the user's registry key. ReadFontSizes maps each record's height to a position on
 * the kHeights scale and its weight to a bold flag. WriteFontSizes re-reads each changed record,
 * patches its height and weight, and for rows with a metric table adds the height and width
 * strings. All of this goes out in one WriteTweakValues batch, and only fully written rows update
 * the read states.
 */
#include "tweaks/font_sizes.h"
#include "platform/registry.h"
#include <cstddef>
#include <cstring>
#include <optional>

namespace nv {

namespace {

// Numbers written as the height and width strings of a row, one per position, taken at the chosen
// position.
constexpr int kCaptionMetrics[kFontPositions] = {-270, -270, -270, -330, -285, -330, -345, -375, -405, -450,
                                                 -480, -495, -510, -555, -585, -600, -630, -660, -705};
constexpr int kMenuMetrics[kFontPositions] = {-270, -270, -270, -285, -285, -330, -345, -375, -405, -450,
                                              -480, -495, -510, -555, -585, -600, -630, -660, -705};
constexpr int kSmallCaptionMetrics[kFontPositions] = {-195, -210, -225, -330, -285, -330, -345, -375, -405, -450,
                                                      -480, -495, -510, -555, -585, -600, -630, -660, -705};
constexpr LONG kHeights[kFontPositions] = {-8,  -9,  -11, -12, -13, -15, -16, -17, -19, -20,
                                           -21, -23, -24, -25, -27, -28, -29, -31, -32};
constexpr DWORD kMaxRecordBytes = 260;
constexpr LONG kBold = 700;
constexpr LONG kNormal = 400;

// Null when the value is missing, is not binary, or is shorter than a LOGFONTW or longer than 260
// bytes. This keeps every Field offset inside the data.
std::optional<std::vector<BYTE>> ReadRecord(HKEY key, const wchar_t *value) {
    const std::optional<RegValue> stored = ReadRegValue(key, value);
    if (!stored || stored->type != REG_BINARY || stored->data.size() < sizeof(LOGFONTW) ||
        stored->data.size() > kMaxRecordBytes)
        return std::nullopt;
    return stored->data;
}

LONG Field(const std::vector<BYTE> &record, size_t offset) {
    LONG number = 0;
    memcpy(&number, record.data() + offset, sizeof(number));
    return number;
}

void SetField(std::vector<BYTE> &record, size_t offset, LONG number) {
    memcpy(record.data() + offset, &number, sizeof(number));
}

// Decimal text as UTF-16 with its terminating NUL. Example: -270 is "-270", 4 units plus NUL, so
// 10 bytes.
std::vector<BYTE> MetricText(int twips) {
    const std::wstring text = std::to_wstring(twips);
    std::vector<BYTE> bytes((text.size() + 1) * sizeof(wchar_t));
    memcpy(bytes.data(), text.c_str(), bytes.size());
    return bytes;
}

int ClampPosition(int position) {
    return position < 0 ? 0 : (position >= kFontPositions ? kFontPositions - 1 : position);
}

} // namespace

const std::array<FontRowInfo, kFontRows> &FontRows() {
    static const std::array<FontRowInfo, kFontRows> rows{{
        {L"CaptionFont", 307, L"CaptionHeight", L"CaptionWidth", kCaptionMetrics},
        {L"MenuFont", 308, L"MenuHeight", L"MenuWidth", kMenuMetrics},
        {L"MessageFont", 309, nullptr, nullptr, nullptr},
        {L"SmCaptionFont", 310, L"SmCaptionHeight", L"SmCaptionWidth", kSmallCaptionMetrics},
        {L"IconFont", 311, nullptr, nullptr, nullptr},
        {L"StatusFont", 312, nullptr, nullptr, nullptr},
    }};
    return rows;
}

LONG FontHeightOfPosition(int position) {
    return kHeights[ClampPosition(position)];
}

// Example: height -12 gives 0xFFF4 = 65524. Positions 0 to 2 give 65528, 65527 and 65525, all
// above that, and position 3 matches, so the result is 3. A height of -10 (65526) stops at
// position 2 (-11).
int FontPositionOfHeight(LONG height) {
    // Compared as the low 16 bits taken unsigned, as the heights have always been matched.
    const unsigned stored = static_cast<unsigned>(height) & 0xFFFF;
    for (int p = 0; p < kFontPositions - 1; ++p)
        if ((static_cast<unsigned>(kHeights[p]) & 0xFFFF) <= stored) return p;
    return kFontPositions - 1;
}

// If the key cannot be opened, every row stays not present, and WriteFontSizes later skips such
// rows.
std::array<FontState, kFontRows> ReadFontSizes() {
    std::array<FontState, kFontRows> states{};
    UniqueKey key = OpenRegKey(HKEY_CURRENT_USER, kWindowMetricsKey, KEY_READ | kView64);
    if (!key) return states;
    for (size_t row = 0; row < states.size(); ++row) {
        const std::optional<std::vector<BYTE>> record = ReadRecord(key.get(), FontRows()[row].value);
        if (!record) continue;
        states[row].present = true;
        states[row].position = FontPositionOfHeight(Field(*record, offsetof(LOGFONTW, lfHeight)));
        states[row].bold = (Field(*record, offsetof(LOGFONTW, lfWeight)) & 0xFFFF) == kBold;
    }
    return states;
}

TweakApplyReport WriteFontSizes(std::array<FontState, kFontRows> &read, const std::array<FontChoice, kFontRows> &chosen,
                                const TweakApplyOptions &options) {
    std::vector<TweakValueWrite> writes;
    std::vector<size_t> rowOfWrite;
    TweakApplyReport gone;
    UniqueKey key = OpenRegKey(HKEY_CURRENT_USER, kWindowMetricsKey, KEY_READ | kView64);
    for (size_t row = 0; row < read.size(); ++row) {
        const FontState &state = read[row];
        const FontChoice choice{ClampPosition(chosen[row].position), chosen[row].bold};
        // A row is written only when it was present and its clamped position or its bold flag
        // differs from what was read.
        if (!state.present || (choice.position == state.position && choice.bold == state.bold)) continue;
        const FontRowInfo &info = FontRows()[row];
        // The record as it is now: whatever else changed in it meanwhile stays.
        std::optional<std::vector<BYTE>> record = key ? ReadRecord(key.get(), info.value) : std::nullopt;
        if (!record) {
            gone.failed.push_back({info.label, ERROR_FILE_NOT_FOUND});
            continue;
        }
        // A font whose size the user left keeps its own height (one between two sizes stays as it is).
        if (choice.position != state.position)
            SetField(*record, offsetof(LOGFONTW, lfHeight), FontHeightOfPosition(choice.position));
        const LONG weight = Field(*record, offsetof(LOGFONTW, lfWeight));
        // The high 16 bits of the stored weight are kept and the low 16 are set to 700 or 400. So
        // a change of size alone still rewrites the weight.
        SetField(*record, offsetof(LOGFONTW, lfWeight), (weight & ~0xFFFF) | (choice.bold ? kBold : kNormal));
        writes.push_back({info.label, HKEY_CURRENT_USER, kWindowMetricsKey, info.value, REG_BINARY, *record});
        rowOfWrite.push_back(row);
        if (info.metrics && choice.position != state.position) {
            const std::vector<BYTE> text = MetricText(info.metrics[choice.position]);
            for (const wchar_t *metric : {info.heightValue, info.widthValue}) {
                writes.push_back({info.label, HKEY_CURRENT_USER, kWindowMetricsKey, metric, REG_SZ, text});
                rowOfWrite.push_back(row);
            }
        }
    }
    std::vector<DWORD> errors;
    TweakApplyReport report = WriteTweakValues(writes, options, &errors);
    // A row counts once, as written only when its record and metrics all were.
    std::array<bool, kFontRows> failed{}, touched{};
    for (size_t i = 0; i < writes.size(); ++i) {
        touched[rowOfWrite[i]] = true;
        if (errors[i] != ERROR_SUCCESS) failed[rowOfWrite[i]] = true;
    }
    // The batch's own counts are replaced by row counts. Rows whose record had gone are both
    // failed and changed, and a failed row reports only its first failing write. Example: a
    // resized caption row makes three writes. If only the width write fails, changed gains one,
    // written gains none, and the row's read state stays, so the next Apply tries again.
    report.failed = std::move(gone.failed);
    report.written = 0;
    report.changed = static_cast<int>(report.failed.size());
    for (size_t row = 0; row < read.size(); ++row) {
        if (!touched[row]) continue;
        ++report.changed;
        if (failed[row]) {
            for (size_t i = 0; i < writes.size(); ++i)
                if (rowOfWrite[i] == row && errors[i] != ERROR_SUCCESS) {
                    report.failed.push_back({writes[i].label, errors[i]});
                    break;
                }
            continue;
        }
        ++report.written;
        read[row].position = ClampPosition(chosen[row].position);
        read[row].bold = chosen[row].bold;
    }
    return report;
}

} // namespace nv
