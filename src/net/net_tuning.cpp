/*
 * Maps nineteen registry values to and from the page's controls. ReadNetStored reads each place of
 * kPlaces, NetControlsFromStored turns those readings into control states, and NetWantedValues
 * turns control states back into a DWORD or a deletion per value. NetValuesToWrite compares the
 * wanted values of a baseline and of the current controls to pick what one tab's Apply must write,
 * and ApplyNetTab hands those to the switch engine as bindings. TakeNetTab then folds the applied
 * tab into the baseline. Every array here is indexed by NetValue, so kPlaces must keep the
 * enumeration's order.
 */
#include "net/net_tuning.h"
#include "platform/registry.h"
#include <algorithm>
#include <cwctype>

namespace nv {

namespace {

constexpr const wchar_t *kTcpip = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
constexpr const wchar_t *kInternet = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// One entry per NetValue, in the enumeration's order; the last field is the label key, and both
// connection limits share label 35.
const NetValuePlace kPlaces[kNetValueCount] = {
    {HKEY_LOCAL_MACHINE, kTcpip, L"EnablePMTUDiscovery", 20},
    {HKEY_LOCAL_MACHINE, kTcpip, L"EnablePMTUBHDetect", 24},
    {HKEY_LOCAL_MACHINE, kTcpip, L"MTU", 21},
    {HKEY_LOCAL_MACHINE, kTcpip, L"DefaultTTL", 23},
    {HKEY_LOCAL_MACHINE, kTcpip, L"TcpWindowSize", 22},
    {HKEY_LOCAL_MACHINE, kTcpip, L"EnableDeadGWDetect", 25},
    {HKEY_LOCAL_MACHINE, kTcpip, L"EnableICMPRedirect", 26},
    {HKEY_LOCAL_MACHINE, kTcpip, L"NoNameReleaseOnDemand", 27},
    {HKEY_LOCAL_MACHINE, kTcpip, L"PerformRouterDiscovery", 28},
    {HKEY_LOCAL_MACHINE, kTcpip, L"Tcp1323Opts", 31},
    {HKEY_LOCAL_MACHINE, kTcpip, L"MaxDupAcks", 32},
    {HKEY_CURRENT_USER, kInternet, L"MaxConnectionsPer1_0Server", 35},
    {HKEY_CURRENT_USER, kInternet, L"MaxConnectionsPerServer", 35},
    {HKEY_LOCAL_MACHINE, kTcpip, L"SackOpts", 33},
    {HKEY_LOCAL_MACHINE, kTcpip, L"SynAttackProtect", 34},
    {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\NetBT\\Parameters", L"RandomAdapter", 43},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\RAS\\PROTOCOLS", L"EnableUnimodem", 44},
    {HKEY_LOCAL_MACHINE, kTcpip, L"DisableTaskOffload", 45},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Ole", L"EnableRemoteConnect", 46},
};

// The MTU list in the order of its entries; entry 1 (576) is the fallback shown for a stored MTU
// that is not in it.
constexpr DWORD kMtus[kNetMtuCount] = {552, 576, 1000, 1492, 1500};

// A simple switch shows ticked when its low 16 bits are 1.
bool Switch(const std::optional<DWORD> &number) {
    // For example 0x00010001 ticks, while 2 does not; an absent or non-DWORD value never ticks.
    return number && (*number & 0xFFFF) == 1;
}

// A switch always asks for a number, 1 ticked or 0 not, and never for a deletion.
std::optional<DWORD> OnOff(bool on) {
    return on ? 1u : 0u;
}

// A ticked box asks for its number; an unticked one asks for the value to be deleted.
std::optional<DWORD> Ticked(bool on, DWORD number) {
    return on ? std::optional<DWORD>(number) : std::nullopt;
}

} // namespace

const NetValuePlace &NetPlace(int value) {
    // An index out of range gives the first or the last place rather than reading past the table.
    return kPlaces[std::clamp(value, 0, kNetValueCount - 1)];
}

NetStored ReadNetStored() {
    NetStored stored;
    for (int v = 0; v < kNetValueCount; ++v) {
        const NetValuePlace &place = kPlaces[v];
        // A key that cannot be opened leaves the value both absent and not present.
        UniqueKey key = OpenRegKey(place.root, place.path, KEY_READ | kView64);
        if (!key) continue;
        // Asking with no type and no buffer only tests that the value exists, whatever its type or
        // size.
        stored.present[v] =
            RegQueryValueExW(key.get(), place.name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        if (v == kNetRemoteConnect) {
            const std::optional<std::wstring> text = ReadRegText(key.get(), place.name);
            // Any 'y' or 'Y' anywhere in the text counts, so "Y" and "yes" both tick; the numbers
            // entry of this value stays nullopt.
            stored.remoteConnect =
                text && std::any_of(text->begin(), text->end(), [](wchar_t c) { return std::towlower(c) == L'y'; });
            continue;
        }
        stored.numbers[v] = ReadRegDword(key.get(), place.name);
    }
    return stored;
}

DWORD NetMtu(int index) {
    // For example index 4 gives 1500, while index 7 or -1 gives 552.
    return index >= 0 && index < kNetMtuCount ? kMtus[index] : kMtus[0];
}

DWORD NetMss(int index) {
    // The 40 bytes of IP and TCP headers come off: 1500 gives 1460 and 576 gives 536.
    return NetMtu(index) - 40;
}

NetControls NetControlsFromStored(const NetStored &stored, int modemDefault, int modemConfig) {
    NetControls c;
    const auto &n = stored.numbers;
    // A Default setting other than 0 or 1 shows neither radio.
    c.mode = modemDefault == 0 || modemDefault == 1 ? modemDefault : 2;
    c.config = std::clamp(modemConfig, 0, 3);
    c.pmtuDiscovery = Switch(n[kNetPmtuDiscovery]);
    c.bhDetect = Switch(n[kNetPmtuBhDetect]);
    c.deadGw = Switch(n[kNetDeadGwDetect]);
    c.icmpRedirect = Switch(n[kNetIcmpRedirect]);
    c.nameRelease = Switch(n[kNetNameRelease]);
    c.routerDiscovery = Switch(n[kNetRouterDiscovery]);
    c.sack = Switch(n[kNetSackOpts]);
    c.randomAdapter = Switch(n[kNetRandomAdapter]);
    c.unimodem = Switch(n[kNetUnimodem]);
    c.taskOffload = Switch(n[kNetTaskOffload]);
    if (n[kNetMtu]) {
        c.mtuOn = true;
        // A stored 0 reads as 576; a size not in the list, such as 1400, shows as entry 1 (576)
        // and stays stored until the MTU control is changed.
        const DWORD mtu = *n[kNetMtu] == 0 ? 576 : *n[kNetMtu];
        const auto *found = std::find(std::begin(kMtus), std::end(kMtus), mtu);
        c.mtuIndex = found == std::end(kMtus) ? 1 : static_cast<int>(found - std::begin(kMtus));
    }
    if (n[kNetDefaultTtl]) {
        c.ttlOn = true;
        // The TTL shows in slider steps of 32: 128 gives 4, 255 gives 7, and 288 or more gives 8;
        // below 32 the text shows 0 while the slider sits at 1.
        c.ttlShown = static_cast<int>(std::min<DWORD>(*n[kNetDefaultTtl] / 32, 8));
        c.ttlPos = std::clamp(c.ttlShown, 1, 8);
    }
    if (n[kNetTcpWindowSize]) {
        c.rwinOn = true;
        // The window shows as a multiple of the MSS of the MTU entry set just above, so the MTU
        // block must run first. With no stored MTU, entry 1 gives an MSS of 536: 17520 then shows
        // as 32 (rounded down), and 64240 as 119 with the slider held at 32.
        c.rwinShown = static_cast<int>(std::min<DWORD>(*n[kNetTcpWindowSize] / NetMss(c.mtuIndex), 0xFFFF));
        c.rwinPos = std::clamp(c.rwinShown, 1, 32);
    }
    if (n[kNetTcp1323Opts]) {
        c.tcp1323On = true;
        const DWORD opts = *n[kNetTcp1323Opts];
        // Any value other than 0 or 1, such as 2 or 3, shows as entry 2, which writes 3.
        c.tcp1323Index = opts == 0 ? 0 : opts == 1 ? 1 : 2;
    }
    if (n[kNetMaxDupAcks]) {
        c.dupAcksOn = true;
        // A stored 0 shows as 1, and anything over 10 shows as 10.
        c.dupAcks = static_cast<int>(std::clamp<DWORD>(*n[kNetMaxDupAcks], 1, 10));
    }
    // One box covers both limits; a limit that is absent keeps its default of 7.
    c.connOn = n[kNetMaxConn10] || n[kNetMaxConn11];
    if (n[kNetMaxConn10]) c.conn10 = static_cast<int>(std::clamp<DWORD>(*n[kNetMaxConn10], 1, 10));
    if (n[kNetMaxConn11]) c.conn11 = static_cast<int>(std::clamp<DWORD>(*n[kNetMaxConn11], 1, 10));
    // Only exactly 2 ticks; a stored 1 shows unticked.
    c.synProtect = n[kNetSynAttackProtect] == 2u;
    c.remoteConnect = stored.remoteConnect;
    return c;
}

void ApplyConnectionPreset(NetControls &c, int index) {
    struct Preset {
        bool pmtu, mtu, rwin, ttl;
        int ttlPos;
    };
    // Per connection type: PMTU discovery, MTU box, window box, TTL box, and TTL slider position.
    static constexpr Preset kPresets[4] = {{false, true, true, false, 4},
                                           {true, true, false, false, 4},
                                           {true, false, false, true, 2},
                                           {true, false, false, false, 2}};
    // Every preset clears black-hole detection and sets MTU entry 1 and window position 2, ticked
    // or not, so preset 0 asks for MTU 576 and a window of 2 × 536 = 1072.
    if (index >= 0 && index < 4) {
        const Preset &p = kPresets[index];
        c.pmtuDiscovery = p.pmtu;
        c.bhDetect = false;
        c.mtuOn = p.mtu;
        c.mtuIndex = 1;
        c.rwinOn = p.rwin;
        c.rwinPos = c.rwinShown = 2;
        c.ttlOn = p.ttl;
        c.ttlPos = c.ttlShown = p.ttlPos;
    }
    // These four switches are set for any index, even one outside 0-3.
    c.deadGw = false;
    c.icmpRedirect = true;
    c.nameRelease = false;
    c.routerDiscovery = false;
}

void RecommendedTcp(NetControls &c) {
    c.deadGw = false;
    c.icmpRedirect = true;
    // Every TCP/IP switch and box goes off except ICMP redirects; the radio is left as it is.
    c.nameRelease = c.routerDiscovery = c.bhDetect = c.pmtuDiscovery = c.mtuOn = c.rwinOn = c.ttlOn = false;
    c.mtuIndex = 1;
    c.rwinPos = c.rwinShown = 2;
    c.ttlPos = c.ttlShown = 1;
}

void RecommendedAdvanced(NetControls &c) {
    c.tcp1323On = true;
    c.tcp1323Index = 2;
    c.dupAcksOn = true;
    c.dupAcks = 3;
    c.sack = true;
    c.synProtect = false;
    c.connOn = true;
    c.conn10 = c.conn11 = 7;
    c.randomAdapter = c.unimodem = c.taskOffload = c.remoteConnect = false;
}

NetWanted NetWantedValues(const NetControls &c) {
    NetWanted w{};
    // With the system-defaults radio, every entry of the TCP/IP tab stays nullopt, so each one
    // written is deleted.
    if (c.mode != 0) {
        w[kNetPmtuDiscovery] = OnOff(c.pmtuDiscovery);
        w[kNetPmtuBhDetect] = OnOff(c.bhDetect);
        w[kNetMtu] = Ticked(c.mtuOn, NetMtu(c.mtuIndex));
        w[kNetDefaultTtl] = Ticked(c.ttlOn, static_cast<DWORD>(c.ttlPos) * 32);
        // For example entry 3 (1492, MSS 1452) at position 4 asks for 5808.
        w[kNetTcpWindowSize] = Ticked(c.rwinOn, NetMss(c.mtuIndex) * static_cast<DWORD>(c.rwinPos));
        w[kNetDeadGwDetect] = OnOff(c.deadGw);
        w[kNetIcmpRedirect] = OnOff(c.icmpRedirect);
        w[kNetNameRelease] = OnOff(c.nameRelease);
        w[kNetRouterDiscovery] = OnOff(c.routerDiscovery);
    }
    // Entry 2 stands for 3; NetControlsFromStored shows a stored 2 and a stored 3 alike as entry
    // 2.
    static constexpr DWORD kOpts[3] = {0, 1, 3};
    w[kNetTcp1323Opts] = Ticked(c.tcp1323On, kOpts[std::clamp(c.tcp1323Index, 0, 2)]);
    w[kNetMaxDupAcks] = Ticked(c.dupAcksOn, static_cast<DWORD>(c.dupAcks));
    w[kNetMaxConn10] = Ticked(c.connOn, static_cast<DWORD>(c.conn10));
    w[kNetMaxConn11] = Ticked(c.connOn, static_cast<DWORD>(c.conn11));
    w[kNetSackOpts] = OnOff(c.sack);
    // Unticked asks for 0 rather than deleting the value.
    w[kNetSynAttackProtect] = c.synProtect ? 2u : 0u;
    w[kNetRandomAdapter] = OnOff(c.randomAdapter);
    w[kNetUnimodem] = OnOff(c.unimodem);
    w[kNetTaskOffload] = OnOff(c.taskOffload);
    // 1 stands for the text "Y"; unticked deletes the value.
    w[kNetRemoteConnect] = Ticked(c.remoteConnect, 1);
    return w;
}

std::vector<int> NetValuesToWrite(bool advancedTab, const NetControls &baseline, const NetControls &current,
                                  const NetStored &stored) {
    // Comparing wanted values rather than control states keeps a moved control that asks for
    // nothing new out of the list, such as the window slider while its box is unticked.
    const NetWanted before = NetWantedValues(baseline);
    const NetWanted now = NetWantedValues(current);
    std::vector<int> values;
    // The tab's range of values follows the enumeration's split at kNetFirstAdvanced.
    const int first = advancedTab ? kNetFirstAdvanced : 0;
    const int end = advancedTab ? kNetValueCount : kNetFirstAdvanced;
    for (int v = first; v < end; ++v) {
        // System defaults chosen: the tuned values go, also those the page could not show (of whatever type).
        const bool there = stored.present[v] || stored.numbers[v].has_value();
        const bool defaultsLeft = !advancedTab && current.mode == 0 && there;
        if (before[v] != now[v] || defaultsLeft) values.push_back(v);
    }
    return values;
}

void TakeNetTab(NetControls &into, const NetControls &from, bool advancedTab) {
    // Building the result in a copy of `from` keeps it right even when both arguments are the same
    // object.
    NetControls merged = from;
    const NetControls &other = into;
    // Each field must be listed under the tab it does not belong to; a field named in neither list
    // is taken from `from` for both tabs.
    if (advancedTab) { // the TCP/IP tab's controls stay as they were
        merged.mode = other.mode;
        merged.config = other.config;
        merged.pmtuDiscovery = other.pmtuDiscovery;
        merged.bhDetect = other.bhDetect;
        merged.mtuOn = other.mtuOn;
        merged.mtuIndex = other.mtuIndex;
        merged.rwinOn = other.rwinOn;
        merged.rwinPos = other.rwinPos;
        merged.rwinShown = other.rwinShown;
        merged.ttlOn = other.ttlOn;
        merged.ttlPos = other.ttlPos;
        merged.ttlShown = other.ttlShown;
        merged.deadGw = other.deadGw;
        merged.icmpRedirect = other.icmpRedirect;
        merged.nameRelease = other.nameRelease;
        merged.routerDiscovery = other.routerDiscovery;
    } else { // the advanced tab's controls stay as they were
        merged.tcp1323On = other.tcp1323On;
        merged.tcp1323Index = other.tcp1323Index;
        merged.dupAcksOn = other.dupAcksOn;
        merged.dupAcks = other.dupAcks;
        merged.connOn = other.connOn;
        merged.conn10 = other.conn10;
        merged.conn11 = other.conn11;
        merged.sack = other.sack;
        merged.synProtect = other.synProtect;
        merged.randomAdapter = other.randomAdapter;
        merged.unimodem = other.unimodem;
        merged.taskOffload = other.taskOffload;
        merged.remoteConnect = other.remoteConnect;
    }
    into = merged;
}

NetApplyResult ApplyNetTab(bool advancedTab, const NetControls &baseline, const NetControls &current,
                           const NetStored &stored, const TweakApplyOptions &options) {
    NetApplyResult result;
    result.values = NetValuesToWrite(advancedTab, baseline, current, stored);
    const NetWanted now = NetWantedValues(current);
    std::vector<TweakBinding> bindings;
    std::vector<bool> ticks;
    for (int v : result.values) {
        const NetValuePlace &place = kPlaces[v];
        TweakBinding b;
        b.label = place.label;
        b.root = place.root;
        b.path = place.path;
        b.value = place.name;
        if (v == kNetRemoteConnect) {
            // This value is text: the binding carries "Y" for a tick, and the tick tells whether
            // the value is to exist.
            b.kind = TweakKind::ValuePresence;
            b.type = REG_SZ;
            b.text = L"Y";
        } else {
            b.kind = TweakKind::DwordOrDelete;
            // A deletion carries 0, and its tick is false.
            b.on = now[v].value_or(0);
        }
        bindings.push_back(b);
        ticks.push_back(now[v].has_value());
    }
    // Every value listed is one the user changed: the engine writes each (unless already stored so).
    TweakViewState view{bindings, {}};
    for (bool tick : ticks)
        view.stored.push_back(!tick);
    result.report = ApplyTweakView(view, ticks, options);
    return result;
}

} // namespace nv
