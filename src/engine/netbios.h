#pragma once
// NetBIOS node-status (NBSTAT) queries and answers: the query the engine sends to UDP port 137
// and the part of the answer it keeps.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/address.h"
#include "common/socket.h"

namespace vtx {

inline constexpr std::uint16_t kNetbiosPort = 137;
inline constexpr std::size_t kNbstatQueryLength = 50;

// The name field of a query: the length byte 32, the 16-byte name ("*" + 15 NULs, or the name
// blank-padded to 15 characters plus the suffix byte, upper-cased) written as 32 letters, then
// the empty scope's zero byte. 34 bytes.
std::array<std::uint8_t, 34> EncodeNetbiosName(std::string_view name, std::uint8_t suffix);

std::array<std::uint8_t, kNbstatQueryLength> BuildNbstatQuery();

// Sends the query for "*" to port 137 of the address. The caller holds nbtMutex; a failed send
// is ignored.
void SendNbstatQuery(const Socket& socket, Ipv4 address, std::uint16_t port = kNetbiosPort);

struct NbtSummary {
    char name[16] = "(n/a)";  // first unique type-00 name, first 14 characters
    char user[16] = "(n/a)";  // last unique type-03 name, first 14 characters
    std::uint8_t fileServer = 0;  // a unique type-20 name was listed
};

// True when the datagram is an answer to our query: a response header with our transaction id.
bool IsNbstatAnswer(std::span<const std::uint8_t> datagram);

// The summary of an answer. The name table is read only when at least one byte follows it in
// the datagram; otherwise both texts stay "(n/a)". Safe on any bytes.
NbtSummary ParseNbstat(std::span<const std::uint8_t> datagram);

}  // namespace vtx
