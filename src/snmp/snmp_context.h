#pragma once
// What every section of the browser reads through and writes to: the agent, the tree, the
// status line, the anchors of the tree, and the table walk.

#include "common/address.h"
#include "snmp/snmp_session.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace vtx {

struct WalkSpec {
    Oid start;                       // the walk identifier before the first GETNEXT
    std::size_t prefix = 0;          // sub-identifiers an answer must share with it
    std::size_t minLength = 0;       // an answer's length at least ...
    std::size_t exactLength = 0;     // ... or exactly this (0: any)
    std::size_t columnPosition = 0;  // 1-based position of the column sub-identifier
    std::uint32_t keyColumn = 1;
    bool setColumnOnFirstPass = false;
    bool keepColumn = false;        // the table has one column: never set, never checked
    std::size_t tablePosition = 0;  // 1-based; 0: no table check
    std::uint32_t tableValue = 0;
};

class SnmpContext {
public:
    SnmpContext(SnmpAgent& agent, SnmpTree& tree, SnmpSessionObserver& view, std::stop_token stop)
        : agent_(agent), tree_(tree), view_(view), stop_(std::move(stop)) {}

    bool Stopped() const { return stop_.stop_requested(); }
    std::size_t Requests() const { return requests_; }

    std::optional<SnmpBinding> Get(const Oid& name);
    std::optional<SnmpBinding> GetNext(const Oid& name);
    std::optional<std::string> Text(const Oid& name);
    std::optional<std::uint32_t> Number(const Oid& name);
    std::optional<Ipv4> Address(const Oid& name);

    // Lines: nothing is added once a stop is requested (kTreeTop is given back then).
    LineId Add(LineId parent, const std::string& text, int icon, std::optional<long long> key = {});
    LineId AddFirst(LineId parent, const std::string& text, int icon);
    void SetIcon(LineId id, int icon);
    void Expand(LineId id, bool expanded = true);
    void ExpandAll();
    SnmpTree& tree() { return tree_; }

    void SetStatus(const std::string& text, int icon);
    void SetStatusText(const std::string& text);
    void Dot();
    const std::string& status() const { return status_; }

    // The table walk: `row(name, value)` gets each row's key binding (its name is the row
    // identifier) and returns false to end the walk.
    void Walk(const WalkSpec& spec, const std::function<bool(const SnmpBinding&)>& row);

    // Anchors.
    LineId system = kTreeTop, interfaces = kTreeTop, protocols = kTreeTop, sysInfo = kTreeTop;
    std::optional<LineId> memoryLine;

private:
    SnmpAgent& agent_;
    SnmpTree& tree_;
    SnmpSessionObserver& view_;
    std::stop_token stop_;
    std::string status_;
    std::size_t requests_ = 0;
};

// A row identifier with its column sub-identifier (1-based position) set.
Oid Column(Oid row, std::size_t position, std::uint32_t column);
// An identifier with sub-identifiers appended.
Oid Append(Oid base, std::initializer_list<std::uint32_t> more);

// The sections: those that can end the chain say whether it goes on.
bool ReadSystemValue(SnmpContext& ctx, int step);
bool ReadInterfacesNetworksRoutes(SnmpContext& ctx);
void ReadIpStatistics(SnmpContext& ctx);
void ReadIcmpStatistics(SnmpContext& ctx);
void ReadTcp(SnmpContext& ctx);
void ReadUdp(SnmpContext& ctx);
void ReadSystemInformation(SnmpContext& ctx);
// The accounts of the LAN Manager MIB: listed; answered with none (the chain ends there); or
// not answered at all, when the agent has no LAN Manager MIB (its sections are left out).
enum class AccountsRead { Listed, NoAccounts, NoLanManager };
AccountsRead ReadAccounts(SnmpContext& ctx);
void ReadShares(SnmpContext& ctx);
void ReadServices(SnmpContext& ctx);
bool ReadDrives(SnmpContext& ctx);
void ReadDevices(SnmpContext& ctx);
void ReadProcesses(SnmpContext& ctx);
void ReadInstalledSoftware(SnmpContext& ctx);
void ReadLanManager(SnmpContext& ctx);

}  // namespace vtx
