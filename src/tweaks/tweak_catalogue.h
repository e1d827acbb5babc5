// The switches of the System Tweaks page, view by view, in on-screen order, and the views of its seven
// sub-pages.
#pragma once
#include "app/tweak_binding.h"
#include <span>

namespace nv {

// Which tab of the page is shown; it decides what Apply writes and the status texts.
enum class TweakView {
    None = -1,
    DesktopIcons,
    AssociationFix,
    OneDrive,
    FontSizes,
    Repair,
    TrayClock,
    LongPaths,
    Identity,
    Folders,
    Oem,
    Shell,
    DesktopItems,
    ScreenSavers,
    FileVerbs,
    NewFileTemplates,
    System,
    Autorun,
    BootOptions,
    Drivers,
    Hardware,
    StartMenu,
    StartShellPolicy,
    ExplorerPolicy,
    NetworkPolicy,
    PrintingPolicy,
    DisplayPolicy,
    ControlPanel,
    Count
};

// The switches a view shows and writes (empty for the views without switches).
std::span<const TweakBinding> ViewSwitches(TweakView view);

// The boot options' file.
inline constexpr wchar_t kBootOptionsFile[] = L"c:\\msdos.sys";

} // namespace nv
