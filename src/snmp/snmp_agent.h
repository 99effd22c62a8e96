#pragma once
// What the SNMP details browser asks of an SNMPv1 agent: one GET or GETNEXT of one object at a
// time. The session code talks to this interface; the program uses net-snmp behind it, the tests
// recorded answers.

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vtx {

using Oid = std::vector<std::uint32_t>;

// "1.3.6.1.2.1.1.1.0" <-> {1,3,6,1,2,1,1,1,0}; an empty optional for text that is no OID.
std::string OidText(const Oid& oid);
std::optional<Oid> ParseOid(const std::string& text);
// Lexicographic order of sub-identifiers, a prefix before its extensions (the order GETNEXT
// walks in).
bool OidLess(const Oid& a, const Oid& b);
bool OidStartsWith(const Oid& oid, const Oid& prefix, std::size_t count);

struct SnmpValue {
    enum class Type {
        Null,
        Integer,
        Unsigned,
        TimeTicks,
        Counter,
        Gauge,
        OctetString,
        IpAddress,
        ObjectId,
        Other
    };
    Type type = Type::Null;
    std::uint32_t number = 0;  // Integer (as its 32 bits), Unsigned, TimeTicks, Counter, Gauge
    std::string octets;        // OctetString; IpAddress (4 octets, network order)
    Oid oid;                   // ObjectId
    bool HasNumber() const;
    // The first 4 octets as an address (an IpAddress value); nothing when there are fewer.
    std::optional<std::uint32_t> Address() const;
};

struct SnmpBinding {
    Oid name;
    SnmpValue value;
};

class SnmpAgent {
public:
    virtual ~SnmpAgent() = default;
    // Nothing on a time-out after the retries, an error status, or a stop.
    virtual std::optional<SnmpBinding> Get(const Oid& name) = 0;
    virtual std::optional<SnmpBinding> GetNext(const Oid& name) = 0;
};

class SnmpConnector {
public:
    virtual ~SnmpConnector() = default;
    // A session with the agent at the dotted address; nothing when none could be made.
    virtual std::unique_ptr<SnmpAgent> Open(const std::string& address,
                                            const std::string& community, std::uint32_t timeoutMs,
                                            int retries, std::stop_token stop) = 0;
};

}  // namespace vtx
