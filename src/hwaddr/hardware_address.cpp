#include "hwaddr/hardware_address.h"

#include <cstdio>

namespace vtx {

std::string FormatHardwareAddress(const HardwareAddress& address) {
    char text[18];
    const auto& b = address.bytes;
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4],
                  b[5]);
    return text;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<HardwareAddress> ParseHardwareAddress(std::string_view text) {
    HardwareAddress address;
    std::size_t at = 0;
    char separator = 0;
    for (std::size_t i = 0; i < address.bytes.size(); ++i) {
        if (i > 0) {
            if (at >= text.size() || (text[at] != ':' && text[at] != '-')) return std::nullopt;
            if (separator == 0) separator = text[at];
            if (text[at] != separator) return std::nullopt;
            ++at;
        }
        int value = 0;
        int digits = 0;
        while (at < text.size() && digits < 2 && HexDigitValue(text[at]) >= 0) {
            value = value * 16 + HexDigitValue(text[at++]);
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        address.bytes[i] = static_cast<std::uint8_t>(value);
    }
    if (at != text.size()) return std::nullopt;
    return address;
}

std::uint64_t HardwarePrefix(const HardwareAddress& address, int bits) {
    std::uint64_t whole = 0;
    for (const std::uint8_t b : address.bytes) whole = whole << 8 | b;
    return whole >> (48 - bits);
}

}  // namespace vtx
