// The TCP/IP values of the Network Tuning page: how their stored state shows in the page's controls, how the
// controls compute the values to write (MSS, receive window, time to live), the connection presets and the
// recommended states, and Apply through the switch engine. Plain records and functions, no window.
//
// Apply writes only the values whose controls the user changed since they were read (or last applied), so
// a stored value the controls cannot show (an MTU of 1400, a TTL of 255) stays as it is until the user
// touches its control; the engine reads each place again just before writing and saves it as an undo set
// first.
#pragma once
#include "app/tweak_binding.h"
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace nv {

enum NetValue : int {
    kNetPmtuDiscovery,
    kNetPmtuBhDetect,
    kNetMtu,
    kNetDefaultTtl,
    kNetTcpWindowSize,
    kNetDeadGwDetect,
    kNetIcmpRedirect,
    kNetNameRelease,
    kNetRouterDiscovery, // the TCP/IP tab
    kNetTcp1323Opts,
    kNetMaxDupAcks,
    kNetMaxConn10,
    kNetMaxConn11,
    kNetSackOpts,
    kNetSynAttackProtect,
    kNetRandomAdapter,
    kNetUnimodem,
    kNetTaskOffload,
    kNetRemoteConnect, // the advanced tab
    kNetValueCount
};
constexpr int kNetFirstAdvanced = kNetTcp1323Opts;

// Where a value lives and the language key (section NET) of the control it belongs to.
struct NetValuePlace {
    HKEY root;
    const wchar_t *path;
    const wchar_t *name;
    int label;
};
const NetValuePlace &NetPlace(int value);

// The stored state: a DWORD per value (absent, or of another type or size, reads as nullopt); for
// "EnableRemoteConnect" whether its text holds a "y". `present` tells a value of any type and size.
struct NetStored {
    std::array<std::optional<DWORD>, kNetValueCount> numbers{};
    std::array<bool, kNetValueCount> present{};
    bool remoteConnect = false;
};
NetStored ReadNetStored();

constexpr int kNetMtuCount = 5;
// The MTU of an entry of the MTU list; with no entry (or one out of range) the smallest, so that the MSS
// and the window computed from it stay sane.
DWORD NetMtu(int index);
DWORD NetMss(int index);

// The controls of the two value tabs.
struct NetControls {
    int mode = 0;   // 0 the system-defaults radio, 1 the connection radio, 2 neither
    int config = 0; // connection-type list
    bool pmtuDiscovery = false, bhDetect = false;
    bool mtuOn = false;
    int mtuIndex = 1;
    bool rwinOn = false;
    int rwinPos = 2;   // slider 1-32
    int rwinShown = 2; // multiplier in the text (may lie outside the slider until it moves)
    bool ttlOn = false;
    int ttlPos = 4;   // slider 1-8
    int ttlShown = 4; // position in the text (0 for a stored TTL below 32)
    bool deadGw = false, icmpRedirect = false, nameRelease = false, routerDiscovery = false;
    bool tcp1323On = false;
    int tcp1323Index = 2;
    bool dupAcksOn = false;
    int dupAcks = 3;
    bool connOn = false;
    int conn10 = 7, conn11 = 7;
    bool sack = false, synProtect = false, randomAdapter = false, unimodem = false, taskOffload = false,
         remoteConnect = false;
    bool operator==(const NetControls &) const = default;
};

// The controls shown for a stored state and the settings "MODEM"/"Default" and "Config".
NetControls NetControlsFromStored(const NetStored &stored, int modemDefault, int modemConfig);
// The preset of a connection type (0-3; another index sets only the common switches).
void ApplyConnectionPreset(NetControls &controls, int index);
void RecommendedTcp(NetControls &controls);
void RecommendedAdvanced(NetControls &controls);

// What the controls ask for: a DWORD, or nullopt to delete ("EnableRemoteConnect": 1 for "Y").
using NetWanted = std::array<std::optional<DWORD>, kNetValueCount>;
NetWanted NetWantedValues(const NetControls &controls);

// The values of one tab that Apply writes: those whose wanted state differs between the controls as read
// (`baseline`) and now; with the system-defaults radio chosen also every tuned value still stored.
std::vector<int> NetValuesToWrite(bool advancedTab, const NetControls &baseline, const NetControls &current,
                                  const NetStored &stored);

// Takes the controls of one tab from `from` into `into` (after an Apply of that tab, the applied state
// becomes the baseline of that tab alone; the other tab keeps its pending changes).
void TakeNetTab(NetControls &into, const NetControls &from, bool advancedTab);

struct NetApplyResult {
    TweakApplyReport report;
    std::vector<int> values; // the values handed to the engine
};
// Writes the changed values of a tab through the switch engine (undo set first, each place read again).
NetApplyResult ApplyNetTab(bool advancedTab, const NetControls &baseline, const NetControls &current,
                           const NetStored &stored, const TweakApplyOptions &options);

} // namespace nv
