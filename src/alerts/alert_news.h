#pragma once
// The news of one cycle that the alert channels send: the addresses that are new, came back
// online or went offline, and the hardware addresses that changed hands, chosen by the trap
// mail's rules (new nodes when "notify new nodes" is on; back online and gone offline only for
// trapped nodes; a hardware change always). One document per cycle with news, never half a
// cycle.
//
// The webhook's JSON (schema "vantorix-alert/1"; a later version only adds keys):
//   {"schema":"vantorix-alert/1","program":"vantorix","profile":"casa","cycle_time":1766040000,
//    "cycle_time_text":"2026-12-18T07:00:00Z",
//    "new":[{"address":"10.0.0.7","name":"nas.lan","maker":"Synology Incorporated"}],
//    "back_online":[...],"gone_offline":[...],
//    "mac_changed":[{"address":"10.0.0.1","old":"00:11:..","new":"00:22:..","maker":".."}]}
// A name or maker that is not known is null.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scan_engine.h"

namespace vtx {

inline constexpr char kAlertSchema[] = "vantorix-alert/1";

struct AlertNode {
    std::string address;
    std::string name;   // empty: not known
    std::string maker;  // empty: not known
    bool operator==(const AlertNode&) const = default;
};

struct AlertMacChange {
    std::string address, before, now, maker;
    bool operator==(const AlertMacChange&) const = default;
};

// A watched node or host at the cycle's end, as MQTT publishes it.
struct AlertState {
    std::string address;
    std::string name;  // empty: not known
    bool online = false;
    bool operator==(const AlertState&) const = default;
};

struct AlertNews {
    std::string program;  // "vantorix" or "hostorix"
    std::string profile;  // Vantorix: the profile's name; Hostorix: empty
    std::int64_t cycleTime = 0;  // seconds since 1970, when the cycle ended
    std::vector<AlertNode> newNodes, backOnline, goneOffline;
    std::vector<AlertMacChange> macChanged;
    // Every watched node (Vantorix: those trapped) or host (Hostorix) with its state; not part
    // of the webhook's document.
    std::vector<AlertState> states;

    bool Empty() const;
};

// The news of the cycle that just ended, from the lists trapping built, and the trapped nodes'
// states. `macsOnly` for the quiet cycles after a profile is opened (its nodes start offline;
// only a hardware change is news then). Takes "VTXdata".
AlertNews CollectAlertNews(ScanEngine& engine, const std::string& profile, std::int64_t cycleTime,
                           bool macsOnly);

std::string AlertNewsJson(const AlertNews& news);
// The same document marked "test":true, for a test message.
std::string AlertNewsTestJson(const AlertNews& news);

}  // namespace vtx
