// The controls of the System Tweaks views: a switch's control by view and row, and the views that show
// more than a column of tick boxes (desktop icons, OneDrive, tray clock, long paths, boot options and the
// fonts view's session buttons).
#pragma once
#include <windows.h>
#include "tweaks/tweak_catalogue.h"
#include <vector>

namespace nv {

constexpr int kTweaksHelpTopic = 17;
// The first button of a radio pair sits this far above the pair's switch id (its second button).
constexpr int kFirstRadioOffset = 16;

int SwitchId(TweakView view, int row);
// The label of a radio pair's first button from its second's: the label before it, but the long-path pair
// has a description between them.
int FirstRadioLabel(int secondLabel);
// A tick box's tick, or for a radio pair whether its second button is chosen.
bool SwitchTicked(TweakView view, int row);
void SetSwitch(TweakView view, int row, bool ticked);

// Views that lay out their own switches.
bool IsSpecialView(TweakView view);
// The view's controls besides its group box and switches (added to `controls`, shown with its tab).
void CreateViewExtras(TweakView view, std::vector<int> &controls);
void LayoutViewExtras(TweakView view);
// After the switches show their stored state: texts that follow a choice, boxes that cannot be used.
void ViewTicksShown(TweakView view);
// After Apply wrote switches of the view.
void ViewWritten(TweakView view);
// Commands of the views' own buttons.
void ViewCommand(TweakView view, WORD id, WORD code);

} // namespace nv
