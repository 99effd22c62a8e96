#include "common/address.h"

#include <arpa/inet.h>

#include <cstdio>

namespace vtx {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<Ipv4> ParseDotted(std::string_view text) {
    text = Trimmed(text);
    Ipv4 address = 0;
    int parts = 0;
    std::size_t pos = 0;
    while (parts < 4) {
        unsigned value = 0;
        int digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
        address = (address << 8) | value;
        ++parts;
        if (parts < 4) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
    }
    if (pos != text.size()) return std::nullopt;
    return address;
}

std::string FormatDotted(Ipv4 address) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", (address >> 24) & 0xFFu,
                  (address >> 16) & 0xFFu, (address >> 8) & 0xFFu, address & 0xFFu);
    return buffer;
}

Ipv4 FromNetworkOrder(std::uint32_t s_addr) { return ntohl(s_addr); }

std::uint32_t ToNetworkOrder(Ipv4 address) { return htonl(address); }

}  // namespace vtx
