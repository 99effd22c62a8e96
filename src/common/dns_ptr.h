#pragma once
// The reverse-lookup exchange with a name server: the PTR question for an address and the
// reading of its answer (RFC 1035). The answer comes from the network: it is checked against the
// question before any of it is believed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/address.h"

namespace vtx {

// "d.c.b.a.in-addr.arpa" for a.b.c.d.
std::string ReverseZoneName(Ipv4 address);

// A recursive query for the PTR record of the address, with the given identifier.
std::vector<std::uint8_t> PtrQuery(Ipv4 address, std::uint16_t id);

struct PtrAnswer {
    enum class Kind {
        NotOurs,    // another identifier or question, or no answer at all: keep waiting
        Name,       // the address's name
        NoName,     // the server says it has none
        Truncated,  // too long for a datagram
        Failed,     // the server could not answer (server failure, refusal, malformed)
    };
    Kind kind = Kind::NotOurs;
    std::string name;
};

// Reads a datagram that came back for PtrQuery(address, id). Only a name a host may carry
// (letters, digits, '-' and '_' in each label) is taken, as the system's resolver does.
PtrAnswer ReadPtrAnswer(std::span<const std::uint8_t> reply, Ipv4 address, std::uint16_t id);

}  // namespace vtx
