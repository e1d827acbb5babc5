// The switches of the System Tweaks page (and the values of the Network Tuning page): where each one lives (a registry
// value, a key, an INI key), how its stored state shows as a tick, and how a changed tick is written back. Plain
// records and functions, no window: the page keeps the ticks in its controls and hands them in as a vector of bools,
// one per binding of the view (a radio pair counts as ticked while its second button is chosen).
//
// Writing is careful with what the user did not touch: only switches whose tick differs from the state
// read at build (or at the last Apply) are written; the stored value is read again just before, so a bit of
// a mask changes alone and a value another view changed meanwhile is not written back stale; and every
// place about to change is saved first as one undo entry, from which a restore brings the old state back.
#pragma once
#include <windows.h>
#include <span>
#include <string>
#include <vector>

namespace nv {

enum class TweakKind {
    DwordSwitch,   // REG_DWORD `on` when ticked, `off` when not; ticked when the low 16 bits equal `on`
    DwordOrDelete, // ticked writes REG_DWORD `on`, unticked deletes; ticked when present (and equal to `on`)
    InvertedDword, // ticked writes 0, unticked 1; ticked when the value is 0
    TextSwitch,    // REG_SZ `text` or `textOff`; ticked when the first character is `text`'s
    ValuePresence, // one state writes the fixed data, the other deletes the value
    KeyPresence,   // one state creates the key (empty), the other deletes it
    MaskBit,       // bit `on` of a 4-byte value shared by several boxes; the other bits are kept
    IniSwitch,     // an INI key "1" or "0"; ticked when it reads as 1
    RadioDword,    // a radio pair: the second button writes `on`, the first `off`; second when equal to `on`
};

enum TweakFlag : unsigned {
    kTickedWhenAbsent = 1u << 0,  // presence kinds: ticked removes, unticked sets; shown ticked when missing
    kCompareWhole = 1u << 1,      // DwordOrDelete: ticked only when the value equals `on`
    kTickedWhenNonZero = 1u << 2, // DwordSwitch: ticked when the whole value is not 0
    kBaseRequired = 1u << 3,      // MaskBit: the bits outside `group` must equal `off`, or no box shows ticked
    kBlankIconData = 1u << 4,     // ValuePresence: the data is the blank icon beside the program
    kNoTerminator = 1u << 5,      // ValuePresence of a string: written without its terminating NUL
};

// How a ValuePresence row tells that its value is set.
enum class TickTest {
    Present,         // the value is there (of any size)
    FirstChar,       // its first character is `text`'s first
    LeadingZeroWord, // its first two bytes are zero
    TextNoCase,      // it reads as `text`, case ignored
};

struct TweakBinding {
    int label = 0; // TWEAK/<label>, which also names the switch
    TweakKind kind = TweakKind::DwordSwitch;
    HKEY root = nullptr;
    const wchar_t *path = nullptr;  // key path; for IniSwitch the INI file
    const wchar_t *value = nullptr; // value name (L"" the default value); for IniSwitch the key
    DWORD on = 1;                   // written when ticked; MaskBit: the row's bit
    DWORD off = 0;                  // written when not ticked; MaskBit with kBaseRequired: the base value
    unsigned flags = 0;
    TickTest test = TickTest::Present;
    const wchar_t *text = nullptr;    // TextSwitch: ticked text; ValuePresence: string data
    const wchar_t *textOff = nullptr; // TextSwitch: unticked text
    DWORD type = REG_DWORD;           // ValuePresence and MaskBit: the type written
    const BYTE *data = nullptr;       // ValuePresence: binary data (when `text` is null)
    DWORD cbData = 0;
    DWORD group = 0;                  // MaskBit: every bit the boxes of this value own
    HKEY root2 = nullptr;             // ValuePresence: a second key written alike (never read)
    const wchar_t *path2 = nullptr;   //
    const wchar_t *section = nullptr; // IniSwitch: the INI section
};

// The size of the read buffer: a value larger than this is present, but its data is not looked at.
constexpr DWORD kTweakReadBytes = 1024;

// Reads the stored state of one switch; reading never writes. A value shorter than its kind needs (a
// DWORD of fewer than 4 bytes, a text without a character) shows unticked.
bool ReadTweak(const TweakBinding &binding);
std::vector<bool> ReadTweaks(std::span<const TweakBinding> bindings);
// Whether the INI file of an IniSwitch is there to be read and written.
bool TweakIniFileThere(const TweakBinding &binding);

// The data a ValuePresence row writes when set (the blank icon path built from the program folder).
std::vector<BYTE> TweakSetData(const TweakBinding &binding);

// A view's switches with the ticks last read or written, against which Apply tells what the user changed.
struct TweakViewState {
    std::span<const TweakBinding> bindings;
    std::vector<bool> stored;
};
TweakViewState ReadTweakView(std::span<const TweakBinding> bindings);

struct TweakFailure {
    int label = 0;
    DWORD error = ERROR_SUCCESS; // why: the registry's or file system's error code
};

struct TweakApplyReport {
    int changed = 0; // switches whose tick the user changed
    int written = 0; // of those, switches whose places were written (or already held the new state)
    std::vector<TweakFailure> failed;
    bool undoWritten = false; // an undo entry holds the places written
    std::wstring undoSet;     // the set's name when it was written
    bool undoRefused = false; // the undo entry could not be written, so nothing was changed
};

struct TweakApplyOptions {
    bool withUndo = true;
    std::wstring undoFolder; // empty: the program's
};

// Writes the switches of the view whose tick (in `ticks`, one per binding) differs from `view.stored`, with
// an undo entry first; `view.stored` takes the ticks of the switches written.
TweakApplyReport ApplyTweakView(TweakViewState &view, const std::vector<bool> &ticks, const TweakApplyOptions &options);

// The language texts (of one section, which also holds the switches' labels) of the message after an Apply.
struct TweakApplyTexts {
    const wchar_t *section;
    int allWritten;  // every change written
    int someWritten; // "%d" of the changes written
    int undoSet;     // the undo set "%s" holds the previous values
    int failedCount; // "%d" failed, the list follows
    int undoRefused; // nothing changed: no undo entry
};
// A failure is never told as success: with failures the message counts what was written, if anything, and
// names each failed switch with its error code.
std::wstring TweakApplyMessage(const TweakApplyReport &report, const TweakApplyTexts &texts);

// One value an editor of the page writes (or removes) because the user changed it.
struct TweakValueWrite {
    int label = 0; // TWEAK/<label> names it in the failures
    HKEY root = nullptr;
    std::wstring path;
    std::wstring value;
    DWORD type = REG_SZ;
    std::vector<BYTE> data;
    bool remove = false;
};

// Writes the values with the same care as the switches: values already holding their data are left alone,
// the others are saved as one undo entry first and written only when it was; `errors` (when given) gets one
// code per write, ERROR_SUCCESS for the written.
TweakApplyReport WriteTweakValues(std::span<const TweakValueWrite> writes, const TweakApplyOptions &options,
                                  std::vector<DWORD> *errors = nullptr);

} // namespace nv
