#include "common/dns_ptr.h"

#include <arpa/nameser.h>
#include <resolv.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vtx {

namespace {

constexpr std::uint16_t kTypePtr = 12;
constexpr std::uint16_t kClassIn = 1;
constexpr int kRcodeNoError = 0;
constexpr int kRcodeNameError = 3;

void PutShort(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

bool SameName(std::string_view a, std::string_view b) {
    if (!a.empty() && a.back() == '.') a.remove_suffix(1);
    if (!b.empty() && b.back() == '.') b.remove_suffix(1);
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// A host name in presentation form: labels of letters, digits, '-' and '_', none starting with
// '-'. Anything dn_expand had to escape fails here.
bool IsHostName(std::string_view name) {
    if (name.empty() || name.size() > 253) return false;
    bool labelStart = true;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '.') {
            if (labelStart) return false;  // empty label
            labelStart = true;
            continue;
        }
        if (!(std::isalnum(u) || c == '_' || (c == '-' && !labelStart))) return false;
        labelStart = false;
    }
    return true;
}

}  // namespace

std::string ReverseZoneName(Ipv4 address) {
    return std::to_string(address & 0xFF) + '.' + std::to_string((address >> 8) & 0xFF) + '.' +
           std::to_string((address >> 16) & 0xFF) + '.' + std::to_string(address >> 24) +
           ".in-addr.arpa";
}

std::vector<std::uint8_t> PtrQuery(Ipv4 address, std::uint16_t id) {
    std::vector<std::uint8_t> query;
    PutShort(query, id);
    PutShort(query, 0x0100);  // a standard query, recursion desired
    PutShort(query, 1);       // one question
    for (int count = 0; count < 3; ++count) PutShort(query, 0);
    const std::string name = ReverseZoneName(address);
    std::size_t start = 0;
    while (start < name.size()) {
        const std::size_t dot = std::min(name.find('.', start), name.size());
        query.push_back(static_cast<std::uint8_t>(dot - start));
        query.insert(query.end(), name.begin() + static_cast<long>(start),
                     name.begin() + static_cast<long>(dot));
        start = dot + 1;
    }
    query.push_back(0);
    PutShort(query, kTypePtr);
    PutShort(query, kClassIn);
    return query;
}

PtrAnswer ReadPtrAnswer(std::span<const std::uint8_t> reply, Ipv4 address, std::uint16_t id) {
    ns_msg message;
    if (reply.size() < NS_HFIXEDSZ || reply.size() > 0xFFFF) return {};
    if (ns_initparse(reply.data(), static_cast<int>(reply.size()), &message) != 0) {
        // A header we can read but a body we cannot: only a failure if it is ours.
        const bool ours = ((reply[0] << 8) | reply[1]) == id && (reply[2] & 0x80);
        return {ours ? PtrAnswer::Kind::Failed : PtrAnswer::Kind::NotOurs, {}};
    }
    if (ns_msg_id(message) != id || !ns_msg_getflag(message, ns_f_qr) ||
        ns_msg_getflag(message, ns_f_opcode) != 0 || ns_msg_count(message, ns_s_qd) != 1) {
        return {};
    }
    ns_rr question;
    if (ns_parserr(&message, ns_s_qd, 0, &question) != 0 ||
        ns_rr_type(question) != kTypePtr || ns_rr_class(question) != kClassIn ||
        !SameName(ns_rr_name(question), ReverseZoneName(address))) {
        return {};
    }
    if (ns_msg_getflag(message, ns_f_tc)) return {PtrAnswer::Kind::Truncated, {}};
    const int rcode = ns_msg_getflag(message, ns_f_rcode);
    if (rcode == kRcodeNameError) return {PtrAnswer::Kind::NoName, {}};
    if (rcode != kRcodeNoError) return {PtrAnswer::Kind::Failed, {}};
    for (int i = 0; i < ns_msg_count(message, ns_s_an); ++i) {
        ns_rr record;
        if (ns_parserr(&message, ns_s_an, i, &record) != 0) return {PtrAnswer::Kind::Failed, {}};
        if (ns_rr_type(record) != kTypePtr || ns_rr_class(record) != kClassIn) continue;
        char name[NS_MAXDNAME];
        if (dn_expand(ns_msg_base(message), ns_msg_end(message), ns_rr_rdata(record), name,
                      sizeof name) < 0) {
            return {PtrAnswer::Kind::Failed, {}};
        }
        if (IsHostName(name)) return {PtrAnswer::Kind::Name, name};
    }
    return {PtrAnswer::Kind::NoName, {}};
}

}  // namespace vtx
