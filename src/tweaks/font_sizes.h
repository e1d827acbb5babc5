// The six system fonts of the fonts view: LOGFONTW records under the user's window metrics, shown as a
// point size from 6 to 24 and a bold state, and written back only where the user changed them. No window
// here: the view hands in the chosen positions.
#pragma once
#include <windows.h>
#include "app/tweak_binding.h"
#include <array>
#include <vector>

namespace nv {

inline constexpr wchar_t kWindowMetricsKey[] = L"Control Panel\\Desktop\\WindowMetrics";
constexpr int kFontRows = 6;
constexpr int kFontPositions = 19; // 6 to 24 points
constexpr int kDefaultFontPosition = 3;
constexpr int kFontPointsOffset = 6;

struct FontRowInfo {
    const wchar_t *value;       // the LOGFONTW record
    int label;                  // TWEAK/<label>
    const wchar_t *heightValue; // the metrics written with it (nullptr: none)
    const wchar_t *widthValue;
    const int *metrics; // kFontPositions values in twips
};
const std::array<FontRowInfo, kFontRows> &FontRows();

// The record's height for a slider position: minus points x 4 / 3 at 96 dots per inch.
LONG FontHeightOfPosition(int position);
// The smallest size whose height is at least the stored one (a positive height, which no table entry
// matches, gives the largest).
int FontPositionOfHeight(LONG height);

struct FontState {
    bool present = false; // a LOGFONTW record that can be read and written
    int position = 0;
    bool bold = false;
};
struct FontChoice {
    int position = 0;
    bool bold = false;
};

// Reads the six records of the user's window metrics. A record that is missing, not binary, shorter than
// a LOGFONTW or longer than 260 bytes is not present.
std::array<FontState, kFontRows> ReadFontSizes();

// Writes the rows whose choice differs from `read` (the record read again just before, its whole height
// and weight replaced, every other byte kept; the row's metrics when its size changed), with an undo set
// first. `read` takes the choices that were written.
TweakApplyReport WriteFontSizes(std::array<FontState, kFontRows> &read, const std::array<FontChoice, kFontRows> &chosen,
                                const TweakApplyOptions &options);

} // namespace nv
