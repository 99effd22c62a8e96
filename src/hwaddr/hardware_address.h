#pragma once
// Hardware (MAC) addresses of Ethernet-like links: six bytes, written "00:1B:21:0A:0B:0C".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vtx {

struct HardwareAddress {
    std::array<std::uint8_t, 6> bytes{};

    bool operator==(const HardwareAddress&) const = default;
    auto operator<=>(const HardwareAddress&) const = default;
};

// Six two-digit hexadecimal bytes in capitals, separated by colons.
std::string FormatHardwareAddress(const HardwareAddress& address);

// The value of a hexadecimal digit (either case), or -1.
int HexDigitValue(char c);

// Reads six hexadecimal bytes separated by ':' or '-' (one or two digits each, either case).
std::optional<HardwareAddress> ParseHardwareAddress(std::string_view text);

// Set by virtual machines, containers and phones that randomise their address for privacy: the
// second-lowest bit of the first byte. Such an address names no maker.
constexpr bool IsLocallyAdministered(const HardwareAddress& address) {
    return (address.bytes[0] & 0x02) != 0;
}

// The first bits of the address as a number: 24 (MA-L), 28 (MA-M) or 36 (MA-S) of them.
std::uint64_t HardwarePrefix(const HardwareAddress& address, int bits);

}  // namespace vtx
