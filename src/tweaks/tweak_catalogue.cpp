/*
 * Builds one constant table of TweakBinding records per tweak view when the program starts, and
 * hands the tables out through ViewSwitches. Dword fills the fields every record shares and sets
 * `on` to 1 by default. Every other builder except WithSecondKey starts from a Dword record,
 * through Kind, and then changes the kind and its own fields. A table lists its switches in
 * on-screen order, so a binding's index is the row that SwitchId and SetSwitch use for it. Where a
 * record needs a field that no builder sets, an immediately invoked lambda builds the record and
 * then changes that field.
 */
#include "tweaks/tweak_catalogue.h"

namespace nv {

namespace {

// Short names for the three registry roots, so the tables below stay on one line per switch.
const HKEY HKLM = HKEY_LOCAL_MACHINE;
const HKEY HKCU = HKEY_CURRENT_USER;
const HKEY HKCR = HKEY_CLASSES_ROOT;

// Key paths used by many switches; keeping them here means a path is spelled only once.
constexpr wchar_t kPolExp[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr wchar_t kPolSys[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr wchar_t kPolNet[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Network";
constexpr wchar_t kMemMgmt[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";
constexpr wchar_t kTcpipParams[] = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
constexpr wchar_t kDesktop[] = L"Control Panel\\Desktop";
constexpr wchar_t kWindowMetrics[] = L"Control Panel\\Desktop\\WindowMetrics";
constexpr wchar_t kLanmanServer[] = L"SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Parameters";
constexpr wchar_t kAdvanced[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
constexpr wchar_t kRecycleBin[] = L"{645FF040-5081-101B-9F08-00AA002F954E}";

// Base builder for a DwordSwitch. The default `on` of 1 is also inherited by every record made
// through Kind, unless the caller overrides it.
TweakBinding Dword(int label, HKEY root, const wchar_t *path, const wchar_t *value, DWORD on = 1) {
    TweakBinding binding;
    binding.label = label;
    binding.kind = TweakKind::DwordSwitch;
    binding.root = root;
    binding.path = path;
    binding.value = value;
    binding.on = on;
    return binding;
}

// Reuses Dword so every kind starts from the same defaults, including `on` = 1, and then replaces
// only the kind.
TweakBinding Kind(TweakKind kind, int label, HKEY root, const wchar_t *path, const wchar_t *value) {
    TweakBinding binding = Dword(label, root, path, value);
    binding.kind = kind;
    return binding;
}

// A TextSwitch keeps two strings: `text` from the `on` argument and `textOff` from the `off`
// argument. For example, InitialKeyboardIndicators gets "2" and "0".
TweakBinding Text(int label, HKEY root, const wchar_t *path, const wchar_t *value, const wchar_t *on,
                  const wchar_t *off) {
    TweakBinding binding = Kind(TweakKind::TextSwitch, label, root, path, value);
    binding.text = on;
    binding.textOff = off;
    return binding;
}

// ValuePresence records carry a registry type, an optional text, flag bits and a TickTest. The
// test defaults to TickTest::Present, so callers name it only when the check differs.
TweakBinding Presence(int label, HKEY root, const wchar_t *path, const wchar_t *value, DWORD type, const wchar_t *text,
                      unsigned flags = 0, TickTest test = TickTest::Present) {
    TweakBinding binding = Kind(TweakKind::ValuePresence, label, root, path, value);
    binding.type = type;
    binding.text = text;
    binding.flags = flags;
    binding.test = test;
    return binding;
}

// Built as a REG_BINARY presence switch with no text. The data pointer and byte count are stored
// in the record. Every caller passes a namespace-scope array with its sizeof, so the bytes exist
// for the whole program.
TweakBinding Binary(int label, HKEY root, const wchar_t *path, const wchar_t *value, const BYTE *data, DWORD cbData) {
    TweakBinding binding = Presence(label, root, path, value, REG_BINARY, nullptr);
    binding.data = data;
    binding.cbData = cbData;
    return binding;
}

// A KeyPresence record has a null value name, because it concerns the key itself and not a value
// under it.
TweakBinding Key(int label, HKEY root, const wchar_t *path, unsigned flags = 0) {
    TweakBinding binding = Kind(TweakKind::KeyPresence, label, root, path, nullptr);
    binding.flags = flags;
    return binding;
}

// For MaskBit the single bit is stored in `on`. For example, Bit(109, ..., 0x02) gives a record
// whose `on` is 2.
TweakBinding Bit(int label, HKEY root, const wchar_t *path, const wchar_t *value, DWORD bit) {
    TweakBinding binding = Kind(TweakKind::MaskBit, label, root, path, value);
    binding.on = bit;
    return binding;
}

// The two DWORDs are swapped into `on` and `off`: the second radio button's number goes to `on`
// and the first's to `off`. The argument order matches the button order on screen.
TweakBinding Radio(int label, HKEY root, const wchar_t *path, const wchar_t *value, DWORD second, DWORD first) {
    TweakBinding binding = Kind(TweakKind::RadioDword, label, root, path, value);
    binding.on = second;
    binding.off = first;
    return binding;
}

// IniSwitch records have no registry root. The path is the boot options file from the header, the
// value is the key name, and every record uses the "Options" section.
TweakBinding Ini(int label, const wchar_t *key) {
    TweakBinding binding = Kind(TweakKind::IniSwitch, label, nullptr, kBootOptionsFile, key);
    binding.section = L"Options";
    return binding;
}

// Takes the record by value and returns the changed copy, so it can wrap any other builder's
// result inside a table initialiser.
TweakBinding WithSecondKey(TweakBinding binding, HKEY root, const wchar_t *path) {
    binding.root2 = root;
    binding.path2 = path;
    return binding;
}

// Every Attributes switch is one bit of the same binary value under the same key. The fixed `off`,
// group and kBaseRequired fields are the same for all of them, so callers give only the label and
// the bit.
TweakBinding Attributes(int label, DWORD bit) {
    TweakBinding binding =
        Bit(label, HKCR, L"CLSID\\{645FF040-5081-101B-9F08-00AA002F954E}\\ShellFolder", L"Attributes", bit);
    binding.type = REG_BINARY;
    binding.off = 0x20000140;
    // 0x30 is the OR of the two bits the desktop-items table passes here (0x10 and 0x20).
    binding.group = 0x30;
    binding.flags = kBaseRequired;
    return binding;
}

// Both Windows keys off: a scancode map of two entries (and its terminator) that maps each to nothing.
const BYTE kNoWindowsKeys[24] = {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0x5B, 0xE0, 0, 0, 0x5C, 0xE0, 0, 0, 0, 0};
// Four zero bytes, used as the binary data of the Link switch below; its size comes from sizeof.
const BYTE kZeroLink[4] = {0, 0, 0, 0};

// Rows of the Shell view, in on-screen order.
const TweakBinding kShell[] = {
    Presence(53, HKLM, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Icons", L"29", REG_SZ, nullptr,
             kTickedWhenAbsent | kBlankIconData),
    Presence(54, HKCR, L"piffile", L"IsShortcut", REG_SZ, L"", kNoTerminator),
    Presence(55, HKCR, L"CLSID\\{20D04FE0-3AEA-1069-A2D8-08002B30309D}", L"LocalizedString", REG_EXPAND_SZ,
             L"%USERNAME% on %COMPUTERNAME%", 0, TickTest::FirstChar),
    Dword(56, HKCU, kDesktop, L"PaintDesktopVersion"),
    Dword(57, HKCU, kPolExp, L"NoDesktop"),
    Dword(58, HKCU, kPolExp, L"NoActiveDesktop"),
    Dword(59, HKCU, kAdvanced, L"ShowInfoTip"),
    Presence(60, HKCU, kWindowMetrics, L"Shell Icon BPP", REG_SZ, L"16"),
    Text(61, HKCU, L"Control Panel\\Keyboard", L"InitialKeyboardIndicators", L"2", L"0"),
    [] {
        // The binary switch is built first and then given a second key under HKCU. Both keys end
        // in the same Explorer path, so one record covers the .Default user under HKEY_USERS and
        // the current user.
        TweakBinding link =
            WithSecondKey(Binary(252, HKEY_USERS, L".Default\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer",
                                 L"Link", kZeroLink, sizeof(kZeroLink)),
                          HKCU, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer");
        // Replaces the TickTest::Present default that Binary inherited from Presence.
        link.test = TickTest::LeadingZeroWord;
        return link;
    }(),
};

// Rows of the Desktop Items view. Rows 67 and 68 are two bits of one binary value, so one record's
// write must leave the other record's bit as it is.
const TweakBinding kDesktopItems[] = {
    Dword(62, HKCU, kPolExp, L"NoNetHood"),
    Dword(63, HKCU, kPolNet, L"NoEntireNetwork"),
    Dword(64, HKLM, L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\NonEnum",
          L"{450D8FBA-AD25-11D0-98A8-0800361B1103}"),
    Key(65, HKLM,
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop\\NameSpace\\{645FF040-5081-101B-9F08-"
        L"00AA002F954E}",
        kTickedWhenAbsent),
    Key(66, HKLM,
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MyComputer\\NameSpace\\{645FF040-5081-101B-9F08-"
        L"00AA002F954E}"),
    Attributes(67, 0x10),
    Attributes(68, 0x20),
    Text(69, HKCU, kWindowMetrics, L"MinAnimate", L"1", L"0"),
    Dword(70, HKCU, kPolExp, L"HideClock"),
};

// Rows of the Start Menu view. The last row writes the 24-byte scancode map, and its size comes
// from sizeof.
const TweakBinding kStartMenu[] = {
    Dword(154, HKCU, kPolExp, L"NoStartMenuPinnedList"),
    Dword(155, HKCU, kPolExp, L"NoStartMenuMFUprogramsList"),
    Dword(156, HKCU, kPolExp, L"NoUserNameInStartMenu"),
    Dword(157, HKCU, kPolExp, L"StartmenuLogoff"),
    Dword(158, HKCU, kPolExp, L"NoStartMenuSubFolders"),
    Dword(159, HKCU, kPolExp, L"NoCommonGroups"),
    Dword(160, HKCU, kPolExp, L"NoRecentDocsMenu"),
    Dword(161, HKCU, kPolExp, L"ClearRecentDocsOnExit"),
    Binary(162, HKLM, L"SYSTEM\\CurrentControlSet\\Control\\Keyboard Layout", L"Scancode Map", kNoWindowsKeys,
           sizeof(kNoWindowsKeys)),
};

// Rows of the System view. DisableMSI is the one row here that passes an `on` other than 1.
const TweakBinding kSystem[] = {
    Dword(84, HKCU, kPolExp, L"NoManageMyComputerVerb"),
    Text(91, HKLM, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"RegDone", L"1", L"0"),
    Dword(92, HKCU, kPolSys, L"DisableRegistryTools"),
    Dword(102, HKLM, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Network", L"DisablePwdCaching"),
    Dword(103, HKCU, kPolExp, L"NoLowDiskSpaceChecks"),
    Dword(104, HKLM, L"Software\\Policies\\Microsoft\\Windows\\Installer", L"DisableMSI", 2),
    Dword(105, HKCU, kDesktop, L"SmoothScroll"),
    Dword(106, HKLM, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer", L"AlwaysUnloadDLL"),
    Dword(107, HKCU, kPolSys, L"DisableTaskMgr"),
};

// Rows of the Autorun view. The first seven rows each own one bit of the same NoDriveTypeAutoRun
// value, 0x01 through 0x40, which together make 0x7F.
const TweakBinding kAutorun[] = {
    Bit(108, HKCU, kPolExp, L"NoDriveTypeAutoRun", 0x01),
    Bit(109, HKCU, kPolExp, L"NoDriveTypeAutoRun", 0x02),
    Bit(110, HKCU, kPolExp, L"NoDriveTypeAutoRun", 0x04),
    Bit(111, HKCU, kPolExp, L"NoDriveTypeAutoRun", 0x08),
    Bit(112, HKCU, kPolExp, L"NoDriveTypeAutoRun", 0x10),
    Bit(113, HKCU, kPolExp, L"NoDriveTypeAutoRun", 0x20),
    Bit(114, HKCU, kPolExp, L"NoDriveTypeAutoRun", 0x40),
    Dword(115, HKLM, L"SYSTEM\\CurrentControlSet\\Services\\Cdrom", L"AutoRun"),
    WithSecondKey(Presence(116, HKLM, L"SYSTEM\\CurrentControlSet\\Services\\Cdrom\\SOFTWARE\\Classes\\AudioCD\\Shell",
                           L"", REG_SZ, L"play", 0, TickTest::TextNoCase),
                  HKCR, L"AudioCD\\shell"),
};

// Column by column, as the file's keys are written.
const TweakBinding kBootOptions[] = {
    Ini(117, L"BootMulti"),  Ini(118, L"BootGUI"),  Ini(119, L"DoubleBuffer"), Ini(120, L"BootWarn"),
    Ini(121, L"DblSpace"),   Ini(122, L"DrvSpace"), Ini(123, L"LoadTop"),      Ini(124, L"NetWork"),
    Ini(125, L"DisableLog"), Ini(126, L"BootKeys"), Ini(127, L"SystemReg"),
};

// Rows of the Hardware view. Rows 139 and 141 are DwordOrDelete records, which need a lambda to
// set `on` and flags.
const TweakBinding kHardware[] = {
    Dword(136, HKLM, L"System\\CurrentControlSet\\Services\\Dmadmin\\Parameters", L"EnableDynamicConversionFor1394"),
    Dword(137, HKLM, L"SYSTEM\\CurrentControlSet\\Services\\Atapi\\Parameters", L"EnableBigLba"),
    Dword(138, HKLM, L"System\\CurrentControlSet\\Control\\Class\\{4D36E96A-E325-11CE-BFC1-08002BE10318}\\0000",
          L"EnableUDMA66"),
    [] {
        // `on` is set to 0 here, replacing the default of 1, and kCompareWhole is added as a flag.
        TweakBinding threshold = Kind(TweakKind::DwordOrDelete, 139, HKLM, kLanmanServer, L"DiskSpaceThreshold");
        threshold.on = 0;
        threshold.flags = kCompareWhole;
        return threshold;
    }(),
    Dword(140, HKCU, kPolExp, L"NoCDBurning"),
    [] {
        // The all-ones DWORD replaces the default `on` of 1.
        TweakBinding large = Kind(TweakKind::DwordOrDelete, 141, HKLM, kMemMgmt, L"LargePageMinimum");
        large.on = 0xFFFFFFFF;
        return large;
    }(),
    Dword(142, HKLM, kMemMgmt, L"DisablePagingExecutive"),
    Dword(143, HKLM, kMemMgmt, L"SecondLevelDataCache", 512),
    Dword(144, HKLM, kTcpipParams, L"DisableTaskOffload"),
};

// Rows of the Start and Shell policy view. Each row is a plain DWORD switch with `on` = 1.
const TweakBinding kStartShellPolicy[] = {
    Dword(165, HKCU, kPolExp, L"NoNetworkConnections"),
    Dword(166, HKCU, kPolExp, L"NoFavoritesMenu"),
    Dword(167, HKCU, kPolExp, L"NoRun"),
    Dword(168, HKCU, kPolExp, L"NoFind"),
    Dword(169, HKCU, kPolExp, L"NoClose"),
    Dword(170, HKCU, kPolExp, L"NoCommonGroups"),
    Dword(171, HKCU, kPolExp, L"NoSetFolders"),
    Dword(172, HKCU, kPolExp, L"NoSMHelp"),
    Dword(173, HKCU, kPolExp, L"NoChangeStartMenu"),
};

const TweakBinding kExplorerPolicy[] = {
    Dword(174, HKCU, kPolExp, L"NoViewContextMenu"),
    Dword(175, HKCU, kPolExp, L"NoFileMenu"),
    [] {
        // A Dword record with a non-default `on`, plus kTickedWhenNonZero, which no builder sets.
        TweakBinding drives = Dword(176, HKCU, kPolExp, L"NoDrives", 0xFFFFFFFB);
        drives.flags = kTickedWhenNonZero;
        return drives;
    }(),
    Dword(177, HKCU, kPolExp, L"NoControlPanel"),
    Dword(178, HKCU, kPolExp, L"NoShellSearchButton"),
    Dword(179, HKCU, kPolExp, L"NoActiveDesktop"),
    Dword(180, HKCU, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\3", L"1803", 3),
    Dword(181, HKCU, kPolExp, L"NoToolbarCustomize"),
    Dword(182, HKCU, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Cache", L"Persistent"),
};

const TweakBinding kNetworkPolicy[] = {
    Dword(183, HKCU, kPolNet, L"NoNetSetup"),
    Dword(184, HKCU, kPolSys, L"NoSecCpl"),
    Dword(185, HKCU, kPolNet, L"NoWorkgroupContents"),
    Dword(186, HKCU, kPolSys, L"DisableChangePassword"),
    Dword(187, HKCU, kPolSys, L"DisableLockWorkstation"),
    Dword(188, HKLM, kLanmanServer, L"Hidden"),
    Dword(189, HKLM, L"SYSTEM\\CurrentControlSet\\Control\\LSA", L"RestrictAnonymous"),
    Dword(190, HKLM, kTcpipParams, L"PerformRouterDiscovery"),
    Dword(191, HKCU, kPolExp, L"NoRecentDocsNetHood"),
};

const TweakBinding kPrintingPolicy[] = {
    Dword(192, HKCU, kPolExp, L"NoPrinterTabs"),
    Dword(193, HKCU, kPolExp, L"NoDeletePrinter"),
    Dword(194, HKCU, kPolExp, L"NoAddPrinter"),
    Dword(195, HKCU, kPolExp, L"NoPrinters"),
    Dword(196, HKLM, L"SOFTWARE\\Policies\\Microsoft\\Windows NT\\Printers", L"DisableWebPrinting"),
    Dword(197, HKLM, L"System\\CurrentControlSet\\Control\\Print", L"DisableServerThread"),
    Dword(198, HKLM, L"SYSTEM\\CurrentControlSet\\Control\\Print", L"BeepEnabled"),
    Dword(199, HKCU, L"Software\\Microsoft\\Office\\10.0\\Word\\Options", L"NoWideTextPrinting"),
    Dword(200, HKLM, L"SYSTEM\\CurrentControlSet\\Control\\Print\\Providers", L"EventLog"),
};

const TweakBinding kDisplayPolicy[] = {
    Dword(201, HKCU, kPolSys, L"NoDispCpl"),
    Dword(202, HKCU, kPolSys, L"NoDispBackgroundPage"),
    Dword(203, HKCU, kPolSys, L"NoDispScrSavPage"),
    Dword(204, HKCU, kPolSys, L"NoDispAppearancePage"),
    Dword(205, HKCU, kPolSys, L"NoDispSettingsPage"),
    Dword(206, HKCU, kPolExp, L"NoChangeAnimation"),
    Dword(207, HKCU, kPolExp, L"NoChangeKeyboardNavigationIndicators"),
    Dword(208, HKCU, kPolExp, L"NoThemesTab"),
    Dword(209, HKCU, kPolSys, L"NoVisualStyleChoice"),
};

constexpr wchar_t kHiddenIcons[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\HideDesktopIcons\\NewStartPanel";
// Rows of the Desktop Icons view. Each row is an InvertedDword value whose name is the item's
// class id. CreateViewExtras reads that same `value` to find each row's icon. LayoutViewExtras
// places exactly six rows, so adding a row here also means changing that loop.
const TweakBinding kDesktopIcons[] = {
    Kind(TweakKind::InvertedDword, 266, HKLM, kHiddenIcons, L"{59031a47-3f72-44a7-89c5-5595fe6b30ee}"),
    Kind(TweakKind::InvertedDword, 267, HKLM, kHiddenIcons, L"{20D04FE0-3AEA-1069-A2D8-08002B30309D}"),
    Kind(TweakKind::InvertedDword, 268, HKLM, kHiddenIcons, L"{031E4825-7B94-4dc3-B131-E946B44C8DD5}"),
    Kind(TweakKind::InvertedDword, 269, HKLM, kHiddenIcons, L"{F02C1A0D-BE21-4350-88B0-7367FC96EF3C}"),
    Kind(TweakKind::InvertedDword, 270, HKLM, kHiddenIcons, L"{B4FB3F98-C1EA-428d-A78A-D1F5659CBA93}"),
    Kind(TweakKind::InvertedDword, 271, HKLM, kHiddenIcons, L"{5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}"),
};

// The radio pair first (ticked: the second button, 280), then the tick box.
const TweakBinding kOneDrive[] = {
    Radio(280, HKLM, L"SOFTWARE\\Policies\\Microsoft\\Windows\\OneDrive", L"DisableFileSyncNGSC", 1, 0),
    Dword(281, HKCR, L"CLSID\\{018D5C66-4533-4307-9B53-224DE2ED1FE6}", L"System.IsPinnedToNameSpaceTree"),
};

// Seconds: 331 (second) writes 1. Date: 333 (first) writes 1 and is chosen when the value is missing, 334
// (second) writes 0 and is chosen for 0.
const TweakBinding kTrayClock[] = {
    Radio(331, HKCU, kAdvanced, L"ShowSecondsInSystemClock", 1, 0),
    Radio(334, HKCU, kAdvanced, L"ShowSystrayDateTimeValueName", 0, 1),
};

// A single radio pair. In the views file the first label is worked out as 335, not 336, for this
// pair.
const TweakBinding kLongPaths[] = {
    Radio(337, HKLM, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem", L"LongPathsEnabled", 1, 0),
};

} // namespace

// The spans refer to static arrays, so they stay valid after the call. None, Count and every view
// without a table fall to `default` and get an empty span.
std::span<const TweakBinding> ViewSwitches(TweakView view) {
    switch (view) {
    case TweakView::DesktopIcons: return kDesktopIcons;
    case TweakView::OneDrive: return kOneDrive;
    case TweakView::TrayClock: return kTrayClock;
    case TweakView::LongPaths: return kLongPaths;
    case TweakView::Shell: return kShell;
    case TweakView::DesktopItems: return kDesktopItems;
    case TweakView::System: return kSystem;
    case TweakView::Autorun: return kAutorun;
    case TweakView::BootOptions: return kBootOptions;
    case TweakView::Hardware: return kHardware;
    case TweakView::StartMenu: return kStartMenu;
    case TweakView::StartShellPolicy: return kStartShellPolicy;
    case TweakView::ExplorerPolicy: return kExplorerPolicy;
    case TweakView::NetworkPolicy: return kNetworkPolicy;
    case TweakView::PrintingPolicy: return kPrintingPolicy;
    case TweakView::DisplayPolicy: return kDisplayPolicy;
    default: return {};
    }
}

} // namespace nv
