#pragma once
// What the SNMP details browser asks of an agent: one GET or GETNEXT of one object at a time and,
// through SNMPv2c and SNMPv3, a GETBULK of the names that follow one. The session code talks to
// this interface; the program uses net-snmp behind it, the tests recorded answers.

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
        Counter64,  // SNMPv2c and v3 only; `number` holds its low 32 bits
        // The exceptions an SNMPv2 agent answers with in place of a value.
        NoSuchObject,
        NoSuchInstance,
        EndOfMibView,
        Other
    };
    Type type = Type::Null;
    std::uint32_t number = 0;  // Integer (as its 32 bits), Unsigned, TimeTicks, Counter, Gauge
    std::string octets;        // OctetString; IpAddress (4 octets, network order)
    Oid oid;                   // ObjectId
    bool HasNumber() const;
    bool IsException() const;
    // The first 4 octets as an address (an IpAddress value); nothing when there are fewer.
    std::optional<std::uint32_t> Address() const;
};

struct SnmpBinding {
    Oid name;
    SnmpValue value;
};

// Why an agent gave no value, as far as the protocol tells.
enum class SnmpFailure {
    None,
    NoAnswer,             // nothing came back within the time-out and retries
    WrongCommunity,       // the agent answers SNMP, but not to these communities
    UnknownUser,          // SNMPv3: the agent knows no such user
    WrongAuthentication,  // SNMPv3: the digest does not match (a wrong passphrase or protocol)
    WrongPrivacy,         // SNMPv3: the agent could not decrypt the request
    UnsupportedLevel,     // SNMPv3: the user may not use this security level
    UnsupportedProtocol,  // a protocol this program's SNMP library does not offer
    NotPermitted,         // the agent refused the request (authorizationError, noAccess)
    ErrorStatus,          // any other error status (noSuchName at the end of a walk, ...)
    IncompleteSettings,   // SNMPv3 without a user or a passphrase its level needs: nothing sent
};

class SnmpAgent {
public:
    virtual ~SnmpAgent() = default;
    // Nothing on a time-out after the retries, an error status, or a stop.
    virtual std::optional<SnmpBinding> Get(const Oid& name) = 0;
    virtual std::optional<SnmpBinding> GetNext(const Oid& name) = 0;
    // Up to `maxRepetitions` bindings, each the successor of the one before, the first the
    // successor of `name`; exceptions (endOfMibView) come as values. Nothing on a time-out, an
    // error status, a stop, or from an agent reached through SNMPv1.
    virtual std::optional<std::vector<SnmpBinding>> GetBulk(const Oid& /*name*/,
                                                            int /*maxRepetitions*/) {
        return std::nullopt;
    }
    // Why the last request gave nothing.
    virtual SnmpFailure LastFailure() const { return SnmpFailure::NoAnswer; }
};

class SnmpConnector {
public:
    virtual ~SnmpConnector() = default;
    // A session with the agent at the dotted address; nothing when none could be made.
    virtual std::unique_ptr<SnmpAgent> Open(const std::string& address,
                                            const std::string& community, std::uint32_t timeoutMs,
                                            int retries, std::stop_token stop) = 0;
    // Why the last Open gave nothing, or what its first request met when it was refused at once.
    virtual SnmpFailure LastOpenFailure() const { return SnmpFailure::NoAnswer; }
    // Whether anything at the address answers SNMP at all (an SNMPv3 engine discovery), so that
    // a refused community can be told from an absent agent.
    virtual bool AnswersSnmp(const std::string& /*address*/, std::uint32_t /*timeoutMs*/,
                             std::stop_token /*stop*/) {
        return false;
    }
};

}  // namespace vtx
