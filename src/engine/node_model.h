#pragma once
// The node table's rows and the scan ranges' counters, held apart from any window toolkit. The
// texts of a row are its facts: other parts of the program read and compare them by value.

#include <array>
#include <cstdint>
#include <string>

#include "common/address.h"
#include "engine/node_text.h"

namespace vtx {

enum class NodeState : std::int32_t {
    Unknown = 0,  // loaded from a profile, not refreshed since
    New = 1,      // first seen in the current refresh (only ever held in prevState)
    Online = 2,
    Offline = 3,
};

// Sub-items of a node row, after the caption (the dotted address).
enum Column : int {
    kColStato = 0,
    kColDistanza,
    kColSistOp,
    kColHostName,
    kColNbtName,
    kColNbtUser,
    kColSnmp,
    kColTrap,
    kColMac,  // "MAC / Produttore": the hardware address and its maker, for nodes on the LAN
    kColumnCount
};

// Numbers of the main window's icon list; exports and the trap report reuse them.
namespace icon {
inline constexpr int kNodeNormal = 0;
inline constexpr int kNodeWaiting = 1;   // not yet answered in this refresh
inline constexpr int kNodeChecking = 2;  // IP check running
inline constexpr int kNodeNew = 3;       // new in this refresh
inline constexpr int kValuePresent = 4;
inline constexpr int kValueNone = 5;
inline constexpr int kOfflineStill = 6;     // offline and offline before
inline constexpr int kOnlineAgain = 7;      // online after being offline or new
inline constexpr int kOfflineNow = 8;       // offline but online (or new, or unknown) before
inline constexpr int kOnlineStill = 9;      // online and online (or unknown) before
inline constexpr int kDistanceLan = 10;
inline constexpr int kDistanceHops = 11;
inline constexpr int kOsWindows = 12;
inline constexpr int kOsOther = 13;
inline constexpr int kValueChecking = 14;
}  // namespace icon

// The picture of each icon number, by file name (without extension): "icons/NAME.png" in the
// programs, "icons/NAME.bmp" in the application folder for the exports.
inline constexpr const char* kNodeIconFiles[] = {
    "node-normal",  "node-waiting",  "node-checking",     "node-new",           "value-present",
    "value-none",   "state-offline", "state-back-online", "state-went-offline", "state-online",
    "distance-lan", "distance-hops", "os-windows",        "os-other",           "value-checking"};

// Column texts with a fixed meaning.
namespace text {
inline constexpr char kOnline[] = "ONLINE";
inline constexpr char kOffline[] = "OFFLINE";
inline constexpr char kWindows[] = "WINDOWS";
inline constexpr char kChecking[] = "?";
inline constexpr char kNone[] = "-";
inline constexpr char kOn[] = "ON";
inline constexpr char kNotAvailable[] = "(n/a)";
}  // namespace text

// The record attached to every row; the row owns it.
struct NodeRecord {
    Ipv4 ip = 0;
    std::uint8_t nbtAnswered = 0;
    char nbtName[16] = {};  // NUL-terminated, cut at its first blank
    char nbtUser[16] = {};
    std::uint8_t nbtFileServer = 0;
    // Set while no reply has told the system class yet: the IP check asks once more.
    std::uint8_t osUndecided = 0;
    NodeState prevState = NodeState::Unknown;
    NodeState curState = NodeState::Offline;
};

// Icon numbers and texts are kept small: a /16 profile holds 65,536 rows.
struct NodeRow {
    std::string caption;  // dotted address
    std::array<NodeText, kColumnCount> texts;
    std::uint8_t itemIcon = icon::kNodeNormal;
    std::array<std::uint8_t, kColumnCount> icons{};
    NodeRecord record;
};

// Online / offline / listed counters of one range, or of all ranges together (the totals).
struct Counters {
    std::int32_t listed = 0;
    std::int32_t online = 0;
    std::int32_t offline = 0;

    bool operator==(const Counters&) const = default;
};

struct ScanRange {
    Ipv4 first = 0;
    std::uint32_t total = 0;  // number of addresses, first included
    Counters counters;

    Ipv4 last() const { return total == 0 ? first : first + (total - 1); }
};

}  // namespace vtx
