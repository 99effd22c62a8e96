#include "hosttools/host_names.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <optional>

#include "common/utf8_text.h"

namespace vtx {

namespace {

std::optional<HostEntry> EntryByAddress(Ipv4 address) {
    const in_addr_t raw = ToNetworkOrder(address);
    hostent entry{};
    hostent* result = nullptr;
    std::vector<char> buffer(16384);
    int error = 0;
    if (::gethostbyaddr_r(&raw, sizeof raw, AF_INET, &entry, buffer.data(), buffer.size(), &result, &error) != 0 ||
        !result || !result->h_name) {
        return std::nullopt;
    }
    HostEntry found{result->h_name, {}};
    for (char** alias = result->h_aliases; alias && *alias; ++alias) found.aliases.emplace_back(*alias);
    return found;
}

std::vector<Ipv4> AddressesOf(const std::string& name) {
    std::vector<Ipv4> addresses;
    hostent entry{};
    hostent* result = nullptr;
    std::vector<char> buffer(16384);
    int error = 0;
    if (::gethostbyname_r(name.c_str(), &entry, buffer.data(), buffer.size(), &result, &error) != 0 || !result ||
        result->h_addrtype != AF_INET || result->h_length != 4) {
        return addresses;
    }
    for (char** a = result->h_addr_list; a && *a; ++a) {
        in_addr_t raw;
        std::memcpy(&raw, *a, 4);
        addresses.push_back(FromNetworkOrder(raw));
    }
    return addresses;
}

}  // namespace

std::vector<NameRow> NameRowsFor(Ipv4 address, const std::optional<HostEntry>& byAddress,
                                 const std::vector<Ipv4>& addressesOfName) {
    std::vector<NameRow> rows;
    if (!byAddress) {
        rows.push_back({"Primary Name", kNoValue, false});
        rows.push_back({"Alias Name", kNoValue, false});
        return rows;
    }
    // Names come from outside (a hosts file, a name server): shown as plain text.
    rows.push_back({"Primary Name", PrintableText(byAddress->officialName), true});
    for (const auto& alias : byAddress->aliases) rows.push_back({"Alias Name", PrintableText(alias), true});
    if (byAddress->aliases.empty()) rows.push_back({"Alias Name", kNoValue, false});
    if (addressesOfName.empty()) {
        rows.push_back({"Primary Address", FormatDotted(address), true});
        return rows;
    }
    for (std::size_t i = 0; i < addressesOfName.size(); ++i) {
        rows.push_back({i == 0 ? "Primary Address" : "IP Address", FormatDotted(addressesOfName[i]), true});
    }
    return rows;
}

std::vector<NameRow> LookUpHostNames(Ipv4 address) {
    const auto entry = EntryByAddress(address);
    return NameRowsFor(address, entry, entry ? AddressesOf(entry->officialName) : std::vector<Ipv4>{});
}

}  // namespace vtx
