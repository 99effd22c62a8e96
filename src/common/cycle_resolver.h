#pragma once
// Reverse lookups for a sweep, with the system's configuration read once: the hosts file, the
// name servers and their time-outs are read when the resolver is made (once per cycle), not for
// every address as the C library does. A name server that cannot be reached or refuses (no route,
// nothing listening) is not asked again by the same resolver.
//
// It answers only when nsswitch.conf's "hosts:" line names the hosts file, DNS or both, in that
// order: any other source (mDNS, systemd's own names, LDAP) is the system's business, and then
// answersItself() is false and the caller uses the system's resolver.
//
// Thread-safe: many checks look up through one resolver at once.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/address.h"

namespace vtx {

struct NameServer {
    Ipv4 address = 0;
    std::uint16_t port = 53;
};

struct ResolverConfig {
    bool answersItself = false;
    bool useHostsFile = false;
    bool useDns = false;
    std::unordered_map<Ipv4, std::string> hostsNames;
    std::vector<NameServer> servers;
    std::chrono::milliseconds timeout{5000};  // for one question to one server
    int attempts = 2;                         // rounds over all servers
};

// Reads the configuration as the C library would now: nsswitch.conf and the hosts file from
// the given paths, the name servers with res_ninit (resolv.conf, RES_OPTIONS, ...).
ResolverConfig ReadResolverConfig(const std::string& nsswitchPath = "/etc/nsswitch.conf",
                                  const std::string& hostsPath = "/etc/hosts");

class CycleResolver {
public:
    explicit CycleResolver(ResolverConfig config);

    bool answersItself() const { return config_.answersItself; }

    enum class Outcome { Name, NoName, AskTheSystem };
    struct Answer {
        Outcome outcome = Outcome::NoName;
        std::string name;
    };
    // The name of the address. Gives up (no name) at a stop; AskTheSystem when only the system's
    // resolver can answer (an answer too long for a datagram).
    Answer Lookup(Ipv4 address, std::stop_token stop) const;

private:
    enum class Asked { Answered, Unusable, NoAnswer };
    Asked Ask(const NameServer& server, Ipv4 address, std::stop_token stop, Answer& answer) const;

    ResolverConfig config_;
    std::unique_ptr<std::atomic<bool>[]> unusable_;  // one per server
};

}  // namespace vtx
