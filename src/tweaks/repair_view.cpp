// The repairs view (the system's file checker, component-store servicing, Disk Cleanup and five system
// folders) and the association-fix view (registry files shipped in "regs" beside the program). Neither has a
// writer for Apply: every command acts when its button is clicked.
#include "app/ask.h"
#include "app/helpers.h"
#include "app/page_controls.h"
#include "app/page_host.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/text_format.h"
#include "app/undo_store.h"
#include "res/resource.h"
#include "tweaks/family_views.h"
#include "tweaks/repair.h"
#include <commctrl.h>
#include <iterator>

namespace nv {

namespace {

constexpr wchar_t kSection[] = L"WNFX";
constexpr wchar_t kTweak[] = L"TWEAK";
// These two counts bound the button id ranges that RepairViewCommand accepts.
constexpr int kRepairCount = static_cast<int>(std::size(kRepairCommands));
constexpr int kFixCount = static_cast<int>(std::size(kAssociationFixes));

KeyPlacer &Placer() {
    // The placer starts as PlaceKeyAsNamed. SetAssociationKeyPlacer can replace it, and every
    // later fix uses the replacement.
    static KeyPlacer placer = PlaceKeyAsNamed;
    return placer;
}

bool AskYes(const std::wstring &text, const std::wstring &caption) {
    return Ask(Host().mainWindow, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Tell(const std::wstring &text, const std::wstring &caption, UINT icon) {
    Ask(Host().mainWindow, text, caption, MB_OK | icon);
}

void MeasuredCleanup() {
    const CleanupRun run = RunMeasuredCleanup(Host().mainWindow);
    // A launch that fails is reported with its launch code. A run that started but could not be
    // measured ends silently. Only a measured run reports the freed size.
    if (!run.started) {
        Tell(FormatText(LanguageText(kSection, 51), {FormatArg(static_cast<long long>(run.code))}),
             LanguageText(L"PRVCY", 134), MB_ICONWARNING);
        return;
    }
    if (!run.measured) return;
    Tell(FormatText(LanguageText(kSection, 50), {FormatArg(std::wstring(FormatSize(run.freed)))}),
         LanguageText(L"PRVCY", 134), MB_ICONINFORMATION);
}

void RunRepair(const RepairCommand &command) {
    // A command with a question runs only after Yes. The result of StartRepairCommand is not
    // checked or reported.
    if (command.question && !AskYes(LanguageText(kSection, command.question), LanguageText(L"REG", 1))) return;
    if (command.start == RepairStart::Cleanup) return MeasuredCleanup();
    StartRepairCommand(command, Host().mainWindow);
}

void RunFix(const AssociationFix &fix) {
    if (!AskYes(LanguageText(kTweak, fix.question), LanguageText(kTweak, 234))) return;
    // Fix files are looked up in the "regs" folder beside the program and written with default
    // apply options.
    const std::wstring file = Paths().ProgramFolder + L"\\regs\\" + fix.file;
    TweakApplyOptions options;
    const AssociationImport imported = ImportAssociationFile(file, options, Placer());
    // The undo store is told about new undo sets before any message is shown, even when the file
    // proves unreadable afterwards.
    if (imported.report.undoWritten) regclean::UndoSetsChanged();
    if (!imported.readable) {
        Tell(FormatText(LanguageText(kTweak, 288), {FormatArg(file)}), LanguageText(kTweak, 346), MB_ICONWARNING);
        return;
    }
    std::wstring text;
    if (imported.report.failed.empty()) {
        text = LanguageText(kTweak, 291);
    } else {
        // The first nonzero error in the list is reported. For errors {0, 5, 2} it shows 5; when
        // all are zero it shows ERROR_SUCCESS.
        DWORD first = ERROR_SUCCESS;
        for (DWORD error : imported.errors)
            if (first == ERROR_SUCCESS) first = error;
        text = FormatText(LanguageText(kTweak, 289), {FormatArg(static_cast<long long>(imported.report.failed.size())),
                                                      FormatArg(static_cast<long long>(imported.values)),
                                                      FormatArg(static_cast<long long>(first))});
        // The note about a refused undo set is added only when some values failed.
        if (imported.report.undoRefused) text += L"\n\n" + LanguageText(kTweak, 342);
    }
    if (imported.report.undoWritten)
        text += L"\n\n" + FormatText(LanguageText(kTweak, 343), {FormatArg(imported.report.undoSet)});
    // Success uses caption STRT/3 and failure uses TWEAK/346. Both use the warning icon.
    Tell(text,
         LanguageText(imported.report.failed.empty() ? L"STRT" : kTweak, imported.report.failed.empty() ? 3 : 346),
         MB_ICONWARNING);
}

// Creates a static text and records its id, so the page can later hide or destroy it with the
// rest.
void Text(int id, const wchar_t *section, int key, std::vector<int> &controls) {
    CreatePageControl(WC_STATICW, LanguageText(section, key), SS_LEFT, id);
    controls.push_back(id);
}

} // namespace

void CreateRepairView(TweakView view, std::vector<int> &controls) {
    // Group boxes take keys 1 to 3 and their texts keys 4 to 6. Each command button takes its
    // label key and the next key.
    if (view == TweakView::Repair) {
        const int groups[] = {IDC_TWEAK_REPAIR_GROUP1, IDC_TWEAK_REPAIR_GROUP2, IDC_TWEAK_REPAIR_GROUP3};
        for (int group = 0; group < 3; ++group) {
            CreateGroupBox(groups[group], LanguageText(kSection, group + 1).c_str());
            controls.push_back(groups[group]);
        }
        Text(IDC_TWEAK_REPAIR_TEXT1, kSection, 4, controls);
        Text(IDC_TWEAK_REPAIR_TEXT2, kSection, 5, controls);
        Text(IDC_TWEAK_REPAIR_TEXT3, kSection, 6, controls);
        for (int i = 0; i < kRepairCount; ++i) {
            const RepairCommand &command = kRepairCommands[i];
            CreatePageButtons(kSection, {{IDC_TWEAK_REPAIR_FIRST + i, command.label, command.label + 1, false}});
            controls.push_back(IDC_TWEAK_REPAIR_FIRST + i);
        }
        return;
    }
    for (int i = 0; i < kFixCount; ++i) {
        // Every fix button shares key 290 and uses the fix's own question key as its second text.
        CreatePageButtons(kTweak, {{IDC_TWEAK_ASSOC_FIRST + i, 290, kAssociationFixes[i].question, false}});
        controls.push_back(IDC_TWEAK_ASSOC_FIRST + i);
        Text(IDC_TWEAK_ASSOC_TEXT_FIRST + i, kTweak, kAssociationFixes[i].text, controls);
    }
}

void LayoutRepairView(TweakView view) {
    const int w = Host().extraWidth;
    if (view == TweakView::AssociationFix) {
        for (int i = 0; i < kFixCount; ++i) {
            // Fix rows are 56 pixels apart, with the description 8 pixels lower than its button.
            PlaceControl(IDC_TWEAK_ASSOC_FIRST + i, 140, 76 + i * 56, 48, 48);
            PlaceControl(IDC_TWEAK_ASSOC_TEXT_FIRST + i, 200, 84 + i * 56, 485 + w, 36);
        }
        return;
    }
    // Group boxes: the file check, the component store, Disk Cleanup; the folders' row beneath them.
    struct Box {
        int id, text, top, height;
    };
    const Box boxes[] = {{IDC_TWEAK_REPAIR_GROUP1, IDC_TWEAK_REPAIR_TEXT1, 72, 96},
                         {IDC_TWEAK_REPAIR_GROUP2, IDC_TWEAK_REPAIR_TEXT2, 172, 176},
                         {IDC_TWEAK_REPAIR_GROUP3, 0, 352, 76}};
    for (const Box &box : boxes) {
        PlaceControl(box.id, 132, box.top, 561 + w, box.height);
        if (box.text) PlaceControl(box.text, 144, box.top + 60, 537 + w, 30);
    }
    PlaceControl(IDC_TWEAK_REPAIR_TEXT3, 144, 172 + 140, 537 + w, 30);
    // One slot counter per group value, 0 to 3. The group of every table entry must stay within
    // that range.
    int column[4] = {};
    for (int i = 0; i < kRepairCount; ++i) {
        const int group = kRepairCommands[i].group;
        const int slot = column[group]++;
        // Buttons sit four to a line, 136 pixels apart. For example, group 2 slot 5 lands at x
        // 280, y 228. Group 0 forms one row at y 436, 113 pixels apart.
        int x = 144 + (slot % 4) * 136, y = 0;
        if (group == 0) {
            x = 132 + slot * 113;
            y = 436;
        } else {
            y = (group == 1 ? 90 : group == 2 ? 190 : 370) + (slot / 4) * 38;
        }
        PlaceControl(IDC_TWEAK_REPAIR_FIRST + i, x, y, group == 0 ? 108 : 130, 32);
    }
}

bool RepairViewCommand(WORD id, WORD code) {
    // Only clicks act. Every other notification is passed on as unhandled.
    if (code != BN_CLICKED) return false;
    if (id >= IDC_TWEAK_REPAIR_FIRST && id < IDC_TWEAK_REPAIR_FIRST + kRepairCount) {
        RunRepair(kRepairCommands[id - IDC_TWEAK_REPAIR_FIRST]);
        return true;
    }
    if (id >= IDC_TWEAK_ASSOC_FIRST && id < IDC_TWEAK_ASSOC_FIRST + kFixCount) {
        RunFix(kAssociationFixes[id - IDC_TWEAK_ASSOC_FIRST]);
        return true;
    }
    return false;
}

void SetAssociationKeyPlacer(KeyPlacer placer) {
    // An empty placer restores the default instead of leaving a function that cannot be called.
    Placer() = placer ? std::move(placer) : KeyPlacer(PlaceKeyAsNamed);
}

} // namespace nv
