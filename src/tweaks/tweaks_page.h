// The System Tweaks page (page 5): its operations for the shell.
#pragma once
#include "app/page_host.h"
#include "tweaks/tweak_catalogue.h"

namespace nv {

const PageOps &TweaksPageOps();

// The view shown (None before the page was first shown) and the state its switches were read or written in.
TweakView CurrentTweakView();
TweakViewState &ViewState(TweakView view);

} // namespace nv
