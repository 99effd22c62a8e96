#pragma once
// One run of the SNMP details browser against one host: the communities tried in order until
// the agent answers, then the sections read in a fixed chain (the MIB-II groups, the Host
// Resources and LAN Manager groups), each adding its lines to the tree as values arrive.
//
// Every table walk takes only names strictly greater than the one it asked for and stops after
// kMaxWalkRows rows, so an agent that answers in circles cannot hold the session.

#include "common/snmp_access.h"
#include "snmp/snmp_agent.h"
#include "snmp/snmp_tree.h"

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

namespace vtx {

inline constexpr std::size_t kMaxWalkRows = 10000;

// Status icons.
inline constexpr int kIconConnecting = 71;
inline constexpr int kIconCompleted = 74;
inline constexpr int kIconFailed = 72;
inline constexpr int kIconStopped = 73;

struct SnmpSessionSettings {
    std::string address;                   // dotted
    std::vector<std::string> communities;  // in the order they are tried
    std::uint32_t timeoutMs = 1000;
    int retries = 2;
    // The version (SNMPv3 tries its user once, not the communities) and the bulk size of the
    // table walks through 2c and 3; the connector is made with the same.
    SnmpAccess access;
};

enum class SnmpOutcome { Completed, Failed, Stopped };

// Told of the session's progress, from its thread.
class SnmpSessionObserver : public SnmpTreeObserver {
public:
    virtual void Status(const std::string& text) = 0;
    virtual void StatusIcon(int icon) = 0;
    // Whether an agent answered: "Attivo" or "Inattivo" on the host-details window.
    virtual void AgentAnswered(bool answered) = 0;
};

struct SnmpRun {
    SnmpOutcome outcome = SnmpOutcome::Failed;
    std::string acceptedCommunity;  // empty when none was
    std::uint32_t elapsedMs = 0;    // reading time after the connection
    std::size_t requests = 0;       // sent to the agent, the connection's tries included
    SnmpFailure failure = SnmpFailure::None;  // why no connection was made
};

// The status line of a failed connection: "Connessione SNMP non riuscita", and through SNMPv2c
// and v3 the reason after a colon.
std::string ConnectionFailedText(SnmpVersion version, SnmpFailure failure);

// "SNMP Scan Completato in 3.042 secondi."
std::string CompletedText(std::uint32_t elapsedMs);

SnmpRun RunSnmpSession(const SnmpSessionSettings& settings, SnmpConnector& connector,
                       SnmpTree& tree, SnmpSessionObserver& observer, std::stop_token stop);

}  // namespace vtx
