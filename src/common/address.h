#pragma once
// IPv4 addresses as the engine handles them: a 32-bit number with the first dotted octet in
// the most significant byte, compared unsigned, written "%d.%d.%d.%d".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vtx {

using Ipv4 = std::uint32_t;

// Reads "a.b.c.d" (each part 0..255, decimal, surrounding blanks allowed). Anything else,
// including an empty part, a fifth part or trailing text, gives no value.
std::optional<Ipv4> ParseDotted(std::string_view text);

inline constexpr Ipv4 kLoopbackAddress = 0x7F000001;  // 127.0.0.1

// "a.b.c.d" of the number; never longer than 15 characters, so it stays in the small-string
// buffer and formatting allocates nothing.
std::string FormatDotted(Ipv4 address);

// False for the network-like and broadcast-like addresses (last octet 0 or 255), which the
// discovery sweep skips.
constexpr bool IsHostOctet(Ipv4 address) {
    const auto last = address & 0xFFu;
    return last != 0 && last != 255;
}

// Network-order (as a socket address holds it) to our host-order number and back.
Ipv4 FromNetworkOrder(std::uint32_t s_addr);
std::uint32_t ToNetworkOrder(Ipv4 address);

}  // namespace vtx
