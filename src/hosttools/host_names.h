#pragma once
// The "HostName" pane: the host's official name, its aliases and the addresses of that name,
// from the system's resolver (hosts file, DNS). Blocking: call it from a worker thread.

#include <optional>
#include <string>
#include <vector>

#include "common/address.h"

namespace vtx {

inline constexpr char kNoValue[] = "nessuno";

struct NameRow {
    std::string type;   // "Primary Name", "Alias Name", "Primary Address", "IP Address"
    std::string value;  // shown as plain text; "nessuno" when nothing was found
    bool found = false;
};

struct HostEntry {
    std::string officialName;
    std::vector<std::string> aliases;
};

// The pane's rows from what the lookups gave (a pure function, tested without a resolver).
std::vector<NameRow> NameRowsFor(Ipv4 address, const std::optional<HostEntry>& byAddress,
                                 const std::vector<Ipv4>& addressesOfName);

// The lookups themselves, then NameRowsFor.
std::vector<NameRow> LookUpHostNames(Ipv4 address);

}  // namespace vtx
