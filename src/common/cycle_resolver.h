#pragma once
// Reverse lookups for a sweep, with the system's configuration read once: the hosts file, the
// name servers and their time-outs are read when the resolver is made (once per cycle), not for
// every address as the C library does. A name server that cannot be reached or refuses (no route,
// nothing listening) is not asked again by the same resolver. One that lets several questions in
// a row time out is silent: it is set aside for the rest of the cycle, asked again by one lookup
// at a time to see whether it is back, and the lookups meanwhile give NoAnswer at once.
//
// It answers only when nsswitch.conf's "hosts:" line names the hosts file, DNS or both, in that
// order: any other source (mDNS, systemd's own names, LDAP) is the system's business, and then
// answersItself() is false and the caller uses the system's resolver.
//
// Thread-safe: many checks look up through one resolver at once.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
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
    // Told once per resolver when a server is found silent.
    using SilenceNotice = std::function<void(const NameServer& server)>;
    // Time-outs in a row that make a server silent: one lost question in ten stays far from it.
    static constexpr int kSilentAfter = 8;

    explicit CycleResolver(ResolverConfig config, SilenceNotice onSilent = {});

    bool answersItself() const { return config_.answersItself; }

    // NoAnswer: no server answered (or every one is silent): what is known stays as it is.
    enum class Outcome { Name, NoName, AskTheSystem, NoAnswer };
    struct Answer {
        Outcome outcome = Outcome::NoName;
        std::string name;
    };
    // The name of the address. Gives up (no name) at a stop; AskTheSystem when only the system's
    // resolver can answer (an answer too long for a datagram).
    Answer Lookup(Ipv4 address, std::stop_token stop) const;

private:
    // Failed: the server answered that it could not answer (it is there; the next one is asked).
    enum class Asked { Answered, Failed, Unusable, NoAnswer, TimedOut };
    Asked Ask(const NameServer& server, Ipv4 address, std::stop_token stop, Answer& answer) const;

    // What the lookups have learnt of one server.
    struct ServerState {
        std::atomic<bool> unusable{false};
        std::atomic<int> timeoutsInARow{0};
        std::atomic<bool> silent{false};
        std::atomic<bool> probing{false};  // one lookup asks a silent server at a time
        std::atomic<bool> told{false};
    };
    // Whether this lookup may ask the server now; `probe` set when it asks a silent one.
    bool MayAsk(ServerState& state, bool firstRound, bool& probe) const;
    void Learn(std::size_t server, Asked asked) const;

    ResolverConfig config_;
    SilenceNotice onSilent_;
    std::unique_ptr<ServerState[]> servers_;  // one per server
};

}  // namespace vtx
