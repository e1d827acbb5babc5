// The rule tabs of the Junk Files page: the lists of file masks, junk folders and exclusions with their
// buttons, and the options tab. The rule editor (junk_rule_editor.cpp) works on these lists.
//
// Each row of a rule list carries in its item data the number it was loaded with: its key in the settings
// section (masks, exclusions) or its place in the whole junk-folder list (TRASHCHECK). A column click
// reorders the rows on the screen, so every write goes through that number, never through the row's
// place in the list view.
#pragma once
#include "junkfiles/junk_rules.h"
#include <windows.h>
#include <optional>
#include <string>
#include <vector>

namespace nv::junk {

enum class RuleList { Masks, Folders, Exclusions };

HWND RuleListView(RuleList list);
// The rows in the order shown (what the scans use), or in the order they were loaded (what is saved).
std::vector<JunkRule> RuleListRows(RuleList list, bool loadOrder = false);
// The first selected row: its load number and its texts.
struct SelectedRule {
    int loadIndex = -1;
    JunkRule rule;
};
std::optional<SelectedRule> SelectedRuleRow(RuleList list);

// Fills the list view from the settings file. Tick changes made while it loads are not written back.
void LoadRuleList(RuleList list);
// Enables or disables the list's Edit and Remove buttons.
void EnableRowButtons(RuleList list, bool enable);

// The rule editor. Add and edit of each list, as the page's buttons start them.
enum class EditorMode { AddMask, EditMask, AddFolder, EditFolder, AddExclusion, EditExclusion };
void RunRuleEditor(EditorMode mode);

// The dialog itself: shows the title and the two fields and, on OK, gives back what they hold. The text
// field takes at most textLimit characters from the keyboard; a longer text put in it is kept whole.
struct RuleEditorFields {
    std::wstring title;
    std::wstring text;
    std::wstring description;
    size_t textLimit = kRuleTextLimit;
};
bool ShowRuleEditor(HWND owner, RuleEditorFields &fields);

} // namespace nv::junk
