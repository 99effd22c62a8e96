#pragma once
// An agent read through GETBULK, seen as the SNMPv1 agent the browser's sections expect.
//
// Each GETBULK answers a run of names in walk order; the reader keeps them, so the GETNEXT of a
// name in the run and the GET of a name the run passed are answered without asking again. A GET
// of a name not yet seen asks for the run that starts just before it: the run's first name is
// then the asked one, or the object does not exist. What only SNMPv2 can carry is shown as an
// SNMPv1 agent would show it: a Counter64 object is skipped by a walk and absent to a GET (as
// RFC 3584 has a proxy do), and noSuchObject, noSuchInstance and endOfMibView are the
// noSuchName error of version 1.

#include "snmp/snmp_agent.h"

#include <map>

namespace vtx {

class BulkReadingAgent : public SnmpAgent {
public:
    BulkReadingAgent(SnmpAgent& inner, int bulkSize);

    std::optional<SnmpBinding> Get(const Oid& name) override;
    std::optional<SnmpBinding> GetNext(const Oid& name) override;
    SnmpFailure LastFailure() const override { return failure_; }

    // The requests sent so far (GETBULK, and the rare GET of a name too short to run to).
    std::size_t Requests() const { return requests_; }

private:
    struct Order {
        bool operator()(const Oid& a, const Oid& b) const { return OidLess(a, b); }
    };
    // Asks for the run after the last of `waiting` and keeps what it tells: each waiting name's
    // successor is the run's first name SNMPv1 would show. What still waits when the run ends
    // is left in `waiting`. False when nothing came back.
    bool Fetch(std::vector<Oid>& waiting);
    void Forget();

    SnmpAgent& inner_;
    int bulkSize_;
    // The SNMPv1 answer to a GETNEXT of the key: a binding, or nothing at the end of the MIB.
    std::map<Oid, std::optional<SnmpBinding>, Order> successors_;
    std::map<Oid, SnmpValue, Order> values_;
    SnmpFailure failure_ = SnmpFailure::None;
    std::size_t requests_ = 0;
};

// The name a run must start after so that its first name is `name` (nothing stands between
// them); nothing for a name of fewer than two sub-identifiers or too long to be followed.
std::optional<Oid> NameJustBefore(const Oid& name);

}  // namespace vtx
