#include "snmp/snmp_agent.h"

#include <algorithm>
#include <charconv>

namespace vtx {

std::string OidText(const Oid& oid) {
    std::string text;
    for (std::size_t i = 0; i < oid.size(); ++i) {
        if (i)
            text += '.';
        text += std::to_string(oid[i]);
    }
    return text;
}

std::optional<Oid> ParseOid(const std::string& text) {
    Oid oid;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    if (at != end && *at == '.')
        ++at;
    while (at < end) {
        std::uint32_t part = 0;
        const auto [next, error] = std::from_chars(at, end, part);
        if (error != std::errc() || next == at)
            return std::nullopt;
        oid.push_back(part);
        at = next;
        if (at == end)
            break;
        if (*at != '.' || at + 1 == end)
            return std::nullopt;
        ++at;
    }
    if (oid.empty())
        return std::nullopt;
    return oid;
}

bool OidLess(const Oid& a, const Oid& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

bool OidStartsWith(const Oid& oid, const Oid& prefix, std::size_t count) {
    if (oid.size() < count || prefix.size() < count)
        return false;
    return std::equal(prefix.begin(), prefix.begin() + static_cast<std::ptrdiff_t>(count),
                      oid.begin());
}

std::optional<std::uint32_t> SnmpValue::Address() const {
    if (octets.size() < 4)
        return std::nullopt;
    std::uint32_t address = 0;
    for (int i = 0; i < 4; ++i)
        address = (address << 8) | static_cast<unsigned char>(octets[static_cast<std::size_t>(i)]);
    return address;
}

bool SnmpValue::HasNumber() const {
    return type == Type::Integer || type == Type::Unsigned || type == Type::TimeTicks ||
           type == Type::Counter || type == Type::Gauge;
}

bool SnmpValue::IsException() const {
    return type == Type::NoSuchObject || type == Type::NoSuchInstance ||
           type == Type::EndOfMibView;
}

}  // namespace vtx
