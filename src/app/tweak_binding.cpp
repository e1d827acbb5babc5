/*
 * Reads the switches of the tweak pages and writes the user's changes back with an undo entry
 * saved first. To read, ReadStored fills a fixed-size Stored from the binding's registry key and
 * value, and TickedFrom picks a test by the binding's kind; INI switches are read through the
 * profile API instead. To write, each changed row is planned as one or more PlaceOps, and rows
 * sharing a registry value are merged into one op so that a mask's bits build on each other.
 * WritePlanned then drops places already in their target state, saves the rest into one undo text,
 * and runs registry ops before INI ops. Each op carries the binding indices it serves, so errors
 * flow back per binding with the first error kept, and INI places are never saved for undo.
 */
#include "app/tweak_binding.h"
#include "app/paths.h"
#include "app/registry_undo.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "platform/handles.h"
#include "platform/reg_file.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include <cstring>
#include <optional>

namespace nv {

namespace {

// One value as the page reads it: into a fixed buffer, the type not examined.
struct Stored {
    // The key's open status is kept apart from the value's status so that KeyPresence rows can
    // judge the key alone; both start as not found, which is what a row reads when the key never
    // opens.
    LSTATUS keyStatus = ERROR_FILE_NOT_FOUND;
    LSTATUS status = ERROR_FILE_NOT_FOUND;
    DWORD type = REG_NONE;
    // Bytes read; ReadStored leaves it at 0 unless the whole value fit in `data`.
    DWORD cb = 0;
    BYTE data[kTweakReadBytes];

    // A value larger than the buffer is there all the same.
    bool Present() const { return status == ERROR_SUCCESS || status == ERROR_MORE_DATA; }
    bool Whole() const { return status == ERROR_SUCCESS; }
    // Takes the first four bytes whatever the stored type, so any whole value of at least four
    // bytes reads as a number; a shorter, truncated or missing value gives nullopt.
    std::optional<DWORD> Dword() const {
        if (!Whole() || cb < sizeof(DWORD)) return std::nullopt;
        DWORD number = 0;
        memcpy(&number, data, sizeof(number));
        return number;
    }
    std::optional<wchar_t> FirstChar() const {
        if (!Whole() || cb < sizeof(wchar_t)) return std::nullopt;
        wchar_t c = 0;
        memcpy(&c, data, sizeof(c));
        return c;
    }
};

// A key that does not open changes only keyStatus, and the value stays not found. A null `value`
// queries the key's default value.
void ReadStored(HKEY root, const wchar_t *path, const wchar_t *value, Stored &stored) {
    UniqueKey key = OpenRegKey(root, path, KEY_READ | kView64, stored.keyStatus);
    if (!key) return;
    // The in/out size must be reset to the buffer's capacity; a value over 1024 bytes gives
    // ERROR_MORE_DATA, which Present() still accepts.
    stored.cb = sizeof(stored.data);
    stored.status = RegQueryValueExW(key.get(), value, nullptr, &stored.type, stored.data, &stored.cb);
    if (!stored.Whole()) stored.cb = 0;
}

bool KeyThere(LSTATUS openStatus) {
    // A key that refuses to be read is there all the same.
    return openStatus == ERROR_SUCCESS || openStatus == ERROR_ACCESS_DENIED;
}

bool KeyThere(HKEY root, const wchar_t *path) {
    LSTATUS status = ERROR_SUCCESS;
    OpenRegKey(root, path, KEY_READ | kView64, status);
    return KeyThere(status);
}

// Every test except Present needs the whole value, so a value larger than the buffer counts as set
// only under Present.
bool ValueSet(const TweakBinding &binding, const Stored &stored) {
    switch (binding.test) {
    case TickTest::Present: return stored.Present();
    case TickTest::FirstChar: return binding.text && stored.FirstChar() == binding.text[0];
    case TickTest::LeadingZeroWord:
        // Looks at the raw bytes, not the type: a DWORD 0x00010000 (bytes 00 00 01 00) counts as
        // set, and 0x00000001 does not.
        return stored.Whole() && stored.cb >= 2 && stored.data[0] == 0 && stored.data[1] == 0;
    case TickTest::TextNoCase: {
        if (!stored.Whole() || !binding.text) return false;
        return EqualsNoCase(RegDataToText(stored.data, stored.cb), binding.text);
    }
    }
    return false;
}

// The bits a mask value holds: a number stored as a DWORD or as binary bytes (older systems keep
// "NoDriveTypeAutoRun" so); text holds none. Reading and writing both go by this, so that the boxes show
// the bits that a write keeps.
std::optional<DWORD> MaskNumber(const Stored &stored) {
    // Any other type, REG_SZ among them, yields no bits; every box of the value then shows
    // unticked, and a write starts again from the base.
    if (stored.type != REG_DWORD && stored.type != REG_BINARY) return std::nullopt;
    return stored.Dword();
}

bool MaskTicked(const TweakBinding &binding, std::optional<DWORD> number) {
    if (!number) return false;
    // For example, with off 0x91, group 0x0C and on 0x04, a stored 0x95 gives 0x95 & ~0x0C = 0x91,
    // the base, and 0x95 & 0x04 is set, so the box shows ticked. A stored 0x20 fails the base test
    // and shows unticked.
    if ((binding.flags & kBaseRequired) && (*number & ~binding.group) != binding.off) return false;
    return (*number & binding.on) != 0;
}

// ReadTweak handles IniSwitch before calling this, so that case here only completes the switch.
bool TickedFrom(const TweakBinding &binding, const Stored &stored) {
    const std::optional<DWORD> number = stored.Dword();
    switch (binding.kind) {
    case TweakKind::DwordSwitch:
        if (!number) return false;
        if (binding.flags & kTickedWhenNonZero) return *number != 0;
        // Only the low 16 bits are compared: with on = 1, a stored 0x00010001 reads as ticked and
        // 0x00010000 does not.
        return (*number & 0xFFFF) == (binding.on & 0xFFFF);
    // Without kCompareWhole any value at all ticks the box, whatever its type or size; with it, a
    // missing or short value (nullopt) never equals `on`.
    case TweakKind::DwordOrDelete: return (binding.flags & kCompareWhole) ? number == binding.on : stored.Present();
    // Comparing an empty optional with 0 gives false, so a missing value shows unticked.
    case TweakKind::InvertedDword: return number == 0u;
    case TweakKind::RadioDword: return number == binding.on;
    case TweakKind::TextSwitch: return binding.text && stored.FirstChar() == binding.text[0];
    case TweakKind::ValuePresence: {
        // A row that shows ticked while its value is missing counts a key it cannot read as missing too.
        const bool set = ValueSet(binding, stored);
        return (binding.flags & kTickedWhenAbsent) ? !set : set;
    }
    case TweakKind::KeyPresence: {
        const bool there = KeyThere(stored.keyStatus);
        return (binding.flags & kTickedWhenAbsent) ? !there : there;
    }
    case TweakKind::MaskBit: return MaskTicked(binding, MaskNumber(stored));
    case TweakKind::IniSwitch: return false;
    }
    return false;
}

// Native little-endian order, the layout REG_DWORD expects: 1 becomes 01 00 00 00.
std::vector<BYTE> DwordBytes(DWORD number) {
    std::vector<BYTE> bytes(sizeof(number));
    memcpy(bytes.data(), &number, sizeof(number));
    return bytes;
}

// `text` must not be null. The size is characters times two, plus one unit for the NUL when asked:
// "1" gives 2 bytes without the terminator and 4 with it.
std::vector<BYTE> TextBytes(const wchar_t *text, bool terminator) {
    const size_t cb = (wcslen(text) + (terminator ? 1 : 0)) * sizeof(wchar_t);
    std::vector<BYTE> bytes(cb);
    if (cb) memcpy(bytes.data(), text, cb);
    return bytes;
}

// ---- planning a write ----

enum class Action { SetValue, DeleteValue, CreateKey, DeleteKey, WriteIni };

// One planned change at one place. `bindings` lists every row the op serves: several mask rows can
// share one op, and one ValuePresence row can own two ops.
struct PlaceOp {
    Action action = Action::SetValue;
    HKEY root = nullptr;
    std::wstring path;
    std::wstring value; // value name, or the INI key
    std::wstring section;
    DWORD type = REG_NONE;
    std::vector<BYTE> data; // for WriteIni: the text "1" or "0"
    std::vector<size_t> bindings;
};

// The root is compared by handle; the path and value name are compared case-insensitively, as the
// registry compares names.
bool SamePlace(const PlaceOp &op, HKEY root, const std::wstring &path, const std::wstring &value) {
    return op.root == root && EqualsNoCase(op.path, path) && EqualsNoCase(op.value, value);
}

// The 4-byte number a mask value holds now: what an earlier row of this Apply plans for it, else the
// registry's.
std::optional<DWORD> CurrentMask(const std::vector<PlaceOp> &ops, const TweakBinding &binding) {
    // The search starts from the newest op. Plan merges ops of one place, so at most one matches,
    // and its data is what the earlier rows will leave. For example, rows for bits 0x04 and 0x08
    // on a stored 0x91 see 0x91 and then 0x95, and the value ends as 0x9D.
    for (auto op = ops.rbegin(); op != ops.rend(); ++op)
        if (op->action == Action::SetValue && SamePlace(*op, binding.root, binding.path, binding.value)) {
            DWORD number = 0;
            memcpy(&number, op->data.data(), sizeof(number));
            return number;
        }
    // When no earlier row touched the value, it is read afresh rather than taken from the view's
    // ticks, so bits changed elsewhere in the meantime are kept.
    Stored stored;
    ReadStored(binding.root, binding.path, binding.value, stored);
    return MaskNumber(stored);
}

// When a non-INI op already exists for the same root, path and value, its action, type and data
// are overwritten and this index is added, so the place is written once with the last row's
// result.
void Plan(std::vector<PlaceOp> &ops, size_t index, Action action, HKEY root, const wchar_t *path, const wchar_t *value,
          DWORD type = REG_NONE, std::vector<BYTE> data = {}) {
    const std::wstring name = value ? value : L"";
    for (PlaceOp &op : ops)
        if (op.action != Action::WriteIni && SamePlace(op, root, path, name)) {
            // A later row of the same value (a mask) planned from what the earlier one will have written.
            op.action = action;
            op.type = type;
            op.data = std::move(data);
            op.bindings.push_back(index);
            return;
        }
    PlaceOp op;
    op.action = action;
    op.root = root;
    op.path = path;
    op.value = name;
    op.type = type;
    op.data = std::move(data);
    op.bindings.push_back(index);
    ops.push_back(std::move(op));
}

void PlanBinding(std::vector<PlaceOp> &ops, size_t index, const TweakBinding &binding, bool ticked) {
    const auto dword = [&](DWORD number) {
        Plan(ops, index, Action::SetValue, binding.root, binding.path, binding.value, REG_DWORD, DwordBytes(number));
    };
    switch (binding.kind) {
    case TweakKind::DwordSwitch:
    // For RadioDword, `ticked` means the second button, which writes `on`.
    case TweakKind::RadioDword: dword(ticked ? binding.on : binding.off); return;
    case TweakKind::InvertedDword: dword(ticked ? 0 : 1); return;
    case TweakKind::DwordOrDelete:
        if (ticked)
            dword(binding.on);
        else
            Plan(ops, index, Action::DeleteValue, binding.root, binding.path, binding.value);
        return;
    case TweakKind::TextSwitch:
        Plan(ops, index, Action::SetValue, binding.root, binding.path, binding.value, REG_SZ,
             TextBytes(ticked ? binding.text : binding.textOff, true));
        return;
    case TweakKind::ValuePresence: {
        // With kTickedWhenAbsent a tick means the value should be gone, so ticking deletes it.
        const bool set = (binding.flags & kTickedWhenAbsent) ? !ticked : ticked;
        const Action action = set ? Action::SetValue : Action::DeleteValue;
        const std::vector<BYTE> data = set ? TweakSetData(binding) : std::vector<BYTE>{};
        Plan(ops, index, action, binding.root, binding.path, binding.value, binding.type, data);
        // The second place takes the same action, data and index, so WritePlanned writes neither
        // place unless both could be saved for undo.
        if (binding.root2) Plan(ops, index, action, binding.root2, binding.path2, binding.value, binding.type, data);
        return;
    }
    case TweakKind::KeyPresence: {
        const bool set = (binding.flags & kTickedWhenAbsent) ? !ticked : ticked;
        Plan(ops, index, set ? Action::CreateKey : Action::DeleteKey, binding.root, binding.path, nullptr);
        return;
    }
    case TweakKind::MaskBit: {
        std::optional<DWORD> number = CurrentMask(ops, binding);
        // A value that is none of the forms the boxes know starts again from the base.
        if (!number || ((binding.flags & kBaseRequired) && (*number & ~binding.group) != binding.off))
            number = binding.off;
        // For example, with base 0x91 and on 0x04, a stored 0x20 fails the base test and restarts
        // at 0x91; ticked, it becomes 0x95, and unticked it stays 0x91.
        const DWORD next = ticked ? (*number | binding.on) : (*number & ~binding.on);
        Plan(ops, index, Action::SetValue, binding.root, binding.path, binding.value, binding.type, DwordBytes(next));
        return;
    }
    // INI ops are never merged; each row appends its own op holding "1" or "0" without a
    // terminator.
    case TweakKind::IniSwitch: {
        PlaceOp op;
        op.action = Action::WriteIni;
        op.path = binding.path;
        op.section = binding.section;
        op.value = binding.value;
        op.data = TextBytes(ticked ? L"1" : L"0", false);
        op.bindings.push_back(index);
        ops.push_back(std::move(op));
        return;
    }
    }
}

std::wstring IniText(const PlaceOp &op) {
    return std::wstring(reinterpret_cast<const wchar_t *>(op.data.data()), op.data.size() / sizeof(wchar_t));
}

// The default returned for a missing key differs from both "1" and "0", so a missing key never
// counts as already holding the text.
std::wstring ReadIniText(const std::wstring &file, const std::wstring &section, const std::wstring &key) {
    wchar_t buffer[64] = {};
    GetPrivateProfileStringW(section.c_str(), key.c_str(), L"\x1", buffer, 64, file.c_str());
    return buffer;
}

// Whether the place already holds what the op would write.
bool AlreadyThere(const PlaceOp &op) {
    // CreateKey counts as done when the key opens or refuses with access denied; DeleteKey counts
    // as done when neither happens.
    switch (op.action) {
    case Action::CreateKey: return KeyThere(op.root, op.path.c_str());
    case Action::DeleteKey: return !KeyThere(op.root, op.path.c_str());
    case Action::WriteIni: return ReadIniText(op.path, op.section, op.value) == IniText(op);
    case Action::SetValue:
    case Action::DeleteValue: break;
    }
    LSTATUS opened = ERROR_SUCCESS;
    UniqueKey key = OpenRegKey(op.root, op.path, KEY_QUERY_VALUE | kView64, opened);
    // A key that cannot be opened holds the target state only for a delete whose key is missing;
    // access denied and other errors leave the op to be tried and reported.
    if (!key) return op.action == Action::DeleteValue && opened == ERROR_FILE_NOT_FOUND;
    const std::optional<RegValue> now = ReadRegValue(key.get(), op.value.c_str());
    // A value that ReadRegValue cannot return but the direct query still finds does not count as
    // gone.
    if (op.action == Action::DeleteValue)
        return !now && RegQueryValueExW(key.get(), op.value.c_str(), nullptr, nullptr, nullptr, nullptr) ==
                           ERROR_FILE_NOT_FOUND;
    // The type and bytes must both match, so the same number stored as REG_BINARY is written again
    // as REG_DWORD.
    return now && now->type == op.type && now->data == op.data;
}

// Returns empty for a root that RootFullName does not know, and SaveForUndo refuses such a place.
std::wstring KeyLineName(HKEY root, const std::wstring &path) {
    const wchar_t *rootName = RootFullName(root);
    return rootName ? std::wstring(rootName) + L'\\' + path : std::wstring();
}

// Adds to the undo text what brings the place back as it is now; an error code when it cannot be saved.
DWORD SaveForUndo(const PlaceOp &op, std::wstring &text) {
    const std::wstring name = KeyLineName(op.root, op.path);
    if (name.empty() || !RegFileCanCarryKeyName(name)) return ERROR_INVALID_NAME;
    // Undoing a created key means deleting it, which a "[-key]" section of the .reg text
    // expresses.
    if (op.action == Action::CreateKey) {
        text += L"\r\n[-" + name + L"]\r\n";
        return ERROR_SUCCESS;
    }
    if (op.action == Action::DeleteKey) {
        const RegExport exported = ExportRegKey(op.root, op.path);
        // A key that is already gone needs nothing saved and adds no text.
        if (exported.status == RegExportStatus::Missing) return ERROR_SUCCESS;
        if (exported.status != RegExportStatus::Written)
            return exported.status == RegExportStatus::CannotCarry ? ERROR_INVALID_DATA : ERROR_ACCESS_DENIED;
        // Its sections without the header and the closing blank line.
        const std::wstring_view header = RegFileHeader();
        // Drops the export's header from the front and two characters from the end, so the
        // remaining sections follow the sections of earlier ops.
        text += exported.text.substr(header.size(), exported.text.size() - header.size() - 2);
        return ERROR_SUCCESS;
    }
    LSTATUS opened = ERROR_SUCCESS;
    UniqueKey key = OpenRegKey(op.root, op.path, KEY_QUERY_VALUE | kView64, opened);
    // A missing key can still be saved, as a value removal; any other open error is returned and
    // keeps the op from being written.
    if (!key && opened != ERROR_FILE_NOT_FOUND) return opened;
    std::optional<RegValue> now;
    if (key) {
        now = ReadRegValue(key.get(), op.value.c_str());
        const LSTATUS queried = RegQueryValueExW(key.get(), op.value.c_str(), nullptr, nullptr, nullptr, nullptr);
        // A value that exists but cannot be read back cannot be recorded: the result is
        // ERROR_READ_FAULT when the query succeeds, else the query's own error.
        if (!now && queried != ERROR_FILE_NOT_FOUND) return queried == ERROR_SUCCESS ? ERROR_READ_FAULT : queried;
    }
    if (now && !RegFileCanCarry(op.value, now->type, now->data.data(), static_cast<DWORD>(now->data.size())))
        return ERROR_INVALID_DATA;
    if (!now && op.value.find(L'\0') != std::wstring::npos) return ERROR_INVALID_NAME;
    // A value that was missing is recorded as a removal, so an undo deletes what this Apply
    // creates.
    text += L"\r\n[" + name + L"]\r\n";
    if (now)
        AppendRegFileValue(text, op.value, now->type, now->data.data(), static_cast<DWORD>(now->data.size()));
    else
        AppendRegFileValueRemoval(text, op.value);
    return ERROR_SUCCESS;
}

// Returns one Win32 code per op; a delete whose target is already missing counts as success.
DWORD Execute(const PlaceOp &op) {
    LSTATUS status = ERROR_SUCCESS;
    switch (op.action) {
    case Action::SetValue: {
        // CreateRegKey opens or creates the path, so setting a value under a missing key also
        // creates the key.
        UniqueKey key = CreateRegKey(op.root, op.path, KEY_SET_VALUE | kView64, status);
        if (!key) return status;
        return RegSetValueExW(key.get(), op.value.c_str(), 0, op.type, op.data.data(),
                              static_cast<DWORD>(op.data.size()));
    }
    case Action::DeleteValue: {
        UniqueKey key = OpenRegKey(op.root, op.path, KEY_SET_VALUE | kView64, status);
        if (!key) return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
        status = RegDeleteValueW(key.get(), op.value.c_str());
        return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
    }
    case Action::CreateKey: {
        UniqueKey key = CreateRegKey(op.root, op.path, KEY_READ | kView64, status);
        return status;
    }
    case Action::DeleteKey: {
        // The key alone, as itself: one that has gained subkeys is refused rather than emptied.
        const RegRemoval removed = DeleteCollectedRegKeys(op.root, {op.path});
        // Any outcome other than Removed or Missing is reported as ERROR_ACCESS_DENIED, whatever
        // its cause.
        return removed == RegRemoval::Removed || removed == RegRemoval::Missing ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }
    case Action::WriteIni:
        if (WritePrivateProfileStringW(op.section.c_str(), op.value.c_str(), IniText(op).c_str(), op.path.c_str()))
            return ERROR_SUCCESS;
        // Falls back to ERROR_WRITE_FAULT when the call fails without setting an error, so a
        // failure is never reported as success.
        return GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    }
    return ERROR_INVALID_FUNCTION;
}

// The INI file keeps the attributes of a system file: it is made writable for the writes and given them
// again afterwards.
void WriteIniOps(const std::vector<PlaceOp> &ops, const std::vector<bool> &keep, std::vector<DWORD> &results) {
    // Attributes are cleared and set again only on the file named by the first kept INI op.
    std::wstring file;
    for (size_t i = 0; i < ops.size(); ++i)
        if (keep[i] && ops[i].action == Action::WriteIni) {
            if (file.empty()) {
                file = ops[i].path;
                SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            }
            results[i] = Execute(ops[i]);
        }
    if (file.empty()) return;
    // After a one-second pause the file gets a fixed set of attributes, not the ones it had
    // before.
    Sleep(1000);
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                         FILE_ATTRIBUTE_ARCHIVE);
}

// An INI file a switch may write: there, and text. The system's INI writer rewrites the whole file as an
// INI file, so a file with NUL bytes (not one at all) would lose what it holds.
DWORD IniFileWritable(const TweakBinding &binding) {
    // After confirming that the path is an existing non-directory, the file is read in 4 KB chunks
    // and refused at the first NUL byte; a UTF-16 file is refused too, since its ASCII characters
    // carry zero bytes.
    if (!TweakIniFileThere(binding)) return ERROR_FILE_NOT_FOUND;
    UniqueFile file(CreateFileW(binding.path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
    BYTE buffer[4096];
    DWORD read = 0;
    // The loop ends at end of file (a zero-byte read) or when ReadFile fails.
    while (ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read)
        if (memchr(buffer, 0, read)) return ERROR_BAD_FORMAT;
    return ERROR_SUCCESS;
}

} // namespace

// The key is read as an integer with default 0, so a missing file, section or key shows unticked,
// and only exactly 1 ticks.
bool ReadTweak(const TweakBinding &binding) {
    if (binding.kind == TweakKind::IniSwitch)
        return TweakIniFileThere(binding) &&
               GetPrivateProfileIntW(binding.section, binding.value, 0, binding.path) == 1;
    Stored stored;
    // For KeyPresence the default value is queried only so that keyStatus gets filled; the tick
    // comes from whether the key opened.
    ReadStored(binding.root, binding.path, binding.kind == TweakKind::KeyPresence ? nullptr : binding.value, stored);
    return TickedFrom(binding, stored);
}

std::vector<bool> ReadTweaks(std::span<const TweakBinding> bindings) {
    std::vector<bool> ticks;
    ticks.reserve(bindings.size());
    for (const TweakBinding &binding : bindings)
        ticks.push_back(ReadTweak(binding));
    return ticks;
}

bool TweakIniFileThere(const TweakBinding &binding) {
    const DWORD attributes = GetFileAttributesW(binding.path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The blank-icon path always keeps its terminator, whatever kNoTerminator says; with no text,
// `cbData` bytes are copied from `data`.
std::vector<BYTE> TweakSetData(const TweakBinding &binding) {
    if (binding.flags & kBlankIconData) {
        const std::wstring icon = Paths().ProgramFolder + L"\\regs\\blank.ico,0";
        return TextBytes(icon.c_str(), true);
    }
    if (binding.text) return TextBytes(binding.text, !(binding.flags & kNoTerminator));
    return std::vector<BYTE>(binding.data, binding.data + binding.cbData);
}

TweakViewState ReadTweakView(std::span<const TweakBinding> bindings) {
    return {bindings, ReadTweaks(bindings)};
}

namespace {

// Writes planned places: those already holding what they would get are left alone; the others are saved
// as one undo entry first (a place that cannot be saved is not written, and without the entry nothing
// is), then written. `error` holds one code per binding index; a binding of several places is written only
// when all of them were saved.
void WritePlanned(std::vector<PlaceOp> planned, std::vector<DWORD> &error, const TweakApplyOptions &options,
                  TweakApplyReport &report) {
    // Places already holding their target are dropped first, so they stay out of the undo entry,
    // and their rows keep ERROR_SUCCESS and count as written.
    std::vector<PlaceOp> ops;
    for (PlaceOp &op : planned)
        if (!AlreadyThere(op)) ops.push_back(std::move(op));

    // keep[k] is cleared by a failed save, by a refused undo entry, or by an error on any row that
    // op k serves.
    std::vector<bool> keep(ops.size(), true);
    if (options.withUndo) {
        std::wstring text(RegFileHeader());
        bool any = false;
        for (size_t k = 0; k < ops.size(); ++k) {
            // INI ops are never saved and stay kept even when the undo entry is refused.
            if (ops[k].action == Action::WriteIni) continue;
            std::wstring section;
            const DWORD saved = SaveForUndo(ops[k], section);
            if (saved != ERROR_SUCCESS) {
                keep[k] = false;
                for (size_t i : ops[k].bindings)
                    error[i] = saved;
                continue;
            }
            text += section;
            any = true;
        }
        // No undo entry is made when nothing was saved, for example when every op is an INI write.
        if (any) {
            text += L"\r\n";
            UndoSet set = NewUndoSet(L"Tweak", options.undoFolder);
            // Only the Removed outcome counts as the entry being written; any other outcome stops
            // every registry op.
            if (WriteUndoText(text, kSwitchUndoTag, 1, set) == UndoOutcome::Removed) {
                report.undoWritten = true;
                report.undoSet = set.name;
            } else {
                report.undoRefused = true;
                for (size_t k = 0; k < ops.size(); ++k)
                    if (ops[k].action != Action::WriteIni) {
                        keep[k] = false;
                        for (size_t i : ops[k].bindings)
                            if (error[i] == ERROR_SUCCESS) error[i] = ERROR_CANNOT_MAKE;
                    }
            }
        }
    }
    // If any row an op serves has already failed, the op is dropped, so a row never has only some
    // of its places written because another place could not be saved.
    for (size_t k = 0; k < ops.size(); ++k)
        for (size_t i : ops[k].bindings)
            if (error[i] != ERROR_SUCCESS) keep[k] = false;

    std::vector<DWORD> results(ops.size(), ERROR_SUCCESS);
    // Registry ops run first, in plan order, and WriteIniOps then runs the INI ops.
    for (size_t k = 0; k < ops.size(); ++k)
        if (keep[k] && ops[k].action != Action::WriteIni) results[k] = Execute(ops[k]);
    WriteIniOps(ops, keep, results);
    // An execution error goes to every row the op served unless that row already has an error; ops
    // that did succeed are not reversed.
    for (size_t k = 0; k < ops.size(); ++k)
        if (keep[k] && results[k] != ERROR_SUCCESS)
            for (size_t i : ops[k].bindings)
                if (error[i] == ERROR_SUCCESS) error[i] = results[k];
}

} // namespace

TweakApplyReport ApplyTweakView(TweakViewState &view, const std::vector<bool> &ticks,
                                const TweakApplyOptions &options) {
    TweakApplyReport report;
    // Only indices present in all three sequences are considered; any extra ticks, bindings or
    // stored entries are ignored.
    const size_t count = std::min(view.bindings.size(), std::min(ticks.size(), view.stored.size()));
    std::vector<PlaceOp> planned;
    std::vector<size_t> changed;
    std::vector<DWORD> error(view.bindings.size(), ERROR_SUCCESS);
    for (size_t i = 0; i < count; ++i) {
        // A row whose tick matches the last read or written state is never planned, so switches
        // the user did not touch are never written.
        if (ticks[i] == view.stored[i]) continue;
        changed.push_back(i);
        const TweakBinding &binding = view.bindings[i];
        // An INI switch whose file is missing or holds NUL bytes fails here with that code and
        // gets no op.
        if (binding.kind == TweakKind::IniSwitch && (error[i] = IniFileWritable(binding)) != ERROR_SUCCESS) continue;
        PlanBinding(planned, i, binding, ticks[i]);
    }
    report.changed = static_cast<int>(changed.size());
    // What the user changed may already be stored (another view or program wrote it meanwhile).
    WritePlanned(std::move(planned), error, options, report);
    for (size_t i : changed) {
        if (error[i] != ERROR_SUCCESS) {
            report.failed.push_back({view.bindings[i].label, error[i]});
            continue;
        }
        // Only rows that were written take their new tick, so a failed row differs from `stored`
        // again and is retried on the next Apply.
        view.stored[i] = ticks[i];
        ++report.written;
    }
    return report;
}

// Builds the message in order: the success line, the undo set's name, the failure count with one
// line per failed switch and its numeric code, then the refused-undo note. For example, three
// changes with one failure of code 5 give the some-written text with 2, the count 1, and a line
// naming the switch with (5).
std::wstring TweakApplyMessage(const TweakApplyReport &report, const TweakApplyTexts &texts) {
    const wchar_t *section = texts.section;
    std::wstring text;
    if (report.failed.empty())
        text = LanguageText(section, texts.allWritten);
    else if (report.written > 0)
        text =
            FormatText(LanguageText(section, texts.someWritten), {FormatArg(static_cast<long long>(report.written))});
    if (report.undoWritten)
        text += L"\n\n" + FormatText(LanguageText(section, texts.undoSet), {FormatArg(report.undoSet)});
    if (report.failed.empty()) return text;
    if (!text.empty()) text += L"\n\n";
    text +=
        FormatText(LanguageText(section, texts.failedCount), {FormatArg(static_cast<long long>(report.failed.size()))});
    for (const TweakFailure &failure : report.failed)
        text += L"\n- " + LanguageText(section, failure.label) + L" (" + std::to_wstring(failure.error) + L")";
    if (report.undoRefused) text += L"\n\n" + LanguageText(section, texts.undoRefused);
    return text;
}

TweakApplyReport WriteTweakValues(std::span<const TweakValueWrite> writes, const TweakApplyOptions &options,
                                  std::vector<DWORD> *errors) {
    TweakApplyReport report;
    std::vector<PlaceOp> planned;
    std::vector<DWORD> error(writes.size(), ERROR_SUCCESS);
    // Each write becomes its own op with its own index; unlike switch rows, writes to the same
    // place are not merged.
    for (size_t i = 0; i < writes.size(); ++i) {
        const TweakValueWrite &write = writes[i];
        PlaceOp op;
        op.action = write.remove ? Action::DeleteValue : Action::SetValue;
        op.root = write.root;
        op.path = write.path;
        op.value = write.value;
        op.type = write.type;
        op.data = write.data;
        op.bindings.push_back(i);
        planned.push_back(std::move(op));
    }
    // Every write counts as changed, since no stored state is compared here.
    report.changed = static_cast<int>(writes.size());
    WritePlanned(std::move(planned), error, options, report);
    for (size_t i = 0; i < writes.size(); ++i) {
        if (error[i] != ERROR_SUCCESS)
            report.failed.push_back({writes[i].label, error[i]});
        else
            ++report.written;
    }
    if (errors) *errors = std::move(error);
    return report;
}

} // namespace nv
