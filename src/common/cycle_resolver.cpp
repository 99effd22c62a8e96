#include "common/cycle_resolver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <resolv.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <cerrno>

#include "common/dns_ptr.h"
#include "common/file_io.h"
#include "common/resolver_files.h"
#include "common/socket.h"

namespace vtx {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kStopSlice = 100ms;
constexpr int kRoundsWhileAnswering = 2;

// A missing or unreadable file reads as empty, as it does for the C library.
std::string TextOfFile(const std::string& path) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) return {};
    return std::string(bytes.value().begin(), bytes.value().end());
}

void ReadNameServers(ResolverConfig& config) {
    struct __res_state state {};
    if (res_ninit(&state) != 0) return;
    for (int i = 0; i < state.nscount && i < MAXNS; ++i) {
        const sockaddr_in& server = state.nsaddr_list[i];
        if (server.sin_family != AF_INET) continue;
        config.servers.push_back({FromNetworkOrder(server.sin_addr.s_addr), ntohs(server.sin_port)});
    }
    if (state.retrans > 0) config.timeout = std::chrono::seconds(state.retrans);
    if (state.retry > 0) config.attempts = state.retry;
    res_nclose(&state);
}

std::uint16_t RandomId() {
    std::uint16_t id = 0;
    if (getrandom(&id, sizeof id, 0) != sizeof id) id = static_cast<std::uint16_t>(Clock::now().time_since_epoch().count());
    return id;
}

bool MeansNoServer(int error) {
    return error == ECONNREFUSED || error == ENETUNREACH || error == EHOSTUNREACH ||
           error == EACCES || error == EPERM || error == EADDRNOTAVAIL;
}

}  // namespace

ResolverConfig ReadResolverConfig(const std::string& nsswitchPath, const std::string& hostsPath) {
    ResolverConfig config;
    const auto sources = HostsSources(TextOfFile(nsswitchPath));
    const bool filesDns = sources == std::vector<std::string>{"files", "dns"};
    const bool filesOnly = sources == std::vector<std::string>{"files"};
    const bool dnsOnly = sources == std::vector<std::string>{"dns"};
    config.answersItself = filesDns || filesOnly || dnsOnly;
    if (!config.answersItself) return config;
    config.useHostsFile = filesDns || filesOnly;
    config.useDns = filesDns || dnsOnly;
    if (config.useHostsFile) config.hostsNames = ReadHostsNames(TextOfFile(hostsPath));
    if (config.useDns) ReadNameServers(config);
    return config;
}

CycleResolver::CycleResolver(ResolverConfig config, SilenceNotice onSilent)
    : config_(std::move(config)),
      onSilent_(std::move(onSilent)),
      servers_(std::make_unique<ServerState[]>(config_.servers.size())) {}

bool CycleResolver::MayAsk(ServerState& state, bool firstRound, bool& probe) const {
    probe = false;
    if (state.unusable.load(std::memory_order_relaxed)) return false;
    if (!state.silent.load(std::memory_order_acquire)) return true;
    // A silent server gets one question from one lookup at a time, never a second round.
    probe = firstRound && !state.probing.exchange(true, std::memory_order_acq_rel);
    return probe;
}

void CycleResolver::Learn(std::size_t server, Asked asked) const {
    ServerState& state = servers_[server];
    switch (asked) {
        case Asked::Answered:
        case Asked::Failed:
            state.timeoutsInARow.store(0, std::memory_order_relaxed);
            state.silent.store(false, std::memory_order_release);
            break;
        case Asked::Unusable:
            state.unusable.store(true, std::memory_order_relaxed);
            break;
        case Asked::TimedOut:
            if (state.timeoutsInARow.fetch_add(1, std::memory_order_relaxed) + 1 >= kSilentAfter &&
                !state.silent.exchange(true, std::memory_order_acq_rel) && onSilent_ &&
                !state.told.exchange(true)) {
                onSilent_(config_.servers[server]);
            }
            break;
        case Asked::NoAnswer:
            break;
    }
}

CycleResolver::Answer CycleResolver::Lookup(Ipv4 address, std::stop_token stop) const {
    if (config_.useHostsFile) {
        if (const auto found = config_.hostsNames.find(address); found != config_.hostsNames.end()) {
            return {Outcome::Name, found->second};
        }
    }
    if (!config_.useDns) return {};
    // Rounds beyond the configured attempts ask only servers that answer other questions: a
    // server that loses a question now and then still gives every name.
    for (int round = 0; round < config_.attempts + kRoundsWhileAnswering; ++round) {
        bool anyAsked = false;
        for (std::size_t i = 0; i < config_.servers.size(); ++i) {
            if (stop.stop_requested()) return {Outcome::NoAnswer, {}};
            bool probe = false;
            if (!MayAsk(servers_[i], round == 0, probe)) continue;
            anyAsked = true;
            Answer answer;
            const Asked asked = Ask(config_.servers[i], address, stop, answer);
            if (probe) servers_[i].probing.store(false, std::memory_order_release);
            Learn(i, asked);
            if (asked == Asked::Answered) return answer;
        }
        if (!anyAsked) break;
    }
    return {Outcome::NoAnswer, {}};
}

CycleResolver::Asked CycleResolver::Ask(const NameServer& server, Ipv4 address,
                                        std::stop_token stop, Answer& answer) const {
    Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid()) return Asked::NoAnswer;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = ToNetworkOrder(server.address);
    to.sin_port = htons(server.port);
    // Connected, so the system drops datagrams from anyone but the server and reports a refusal.
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        return MeansNoServer(errno) ? Asked::Unusable : Asked::NoAnswer;
    }
    const std::uint16_t id = RandomId();
    const auto query = PtrQuery(address, id);
    if (::send(socket.fd(), query.data(), query.size(), MSG_NOSIGNAL) < 0) {
        return MeansNoServer(errno) ? Asked::Unusable : Asked::NoAnswer;
    }
    const auto deadline = Clock::now() + config_.timeout;
    std::uint8_t reply[NS_PACKETSZ * 4];
    for (;;) {
        const auto left = deadline - Clock::now();
        if (stop.stop_requested()) return Asked::NoAnswer;
        if (left <= 0ms) return Asked::TimedOut;
        const auto slice = std::min<Clock::duration>(left, kStopSlice);
        pollfd ready{socket.fd(), POLLIN, 0};
        const int waited = ::poll(&ready, 1,
                                  static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
        if (waited < 0 && errno != EINTR) return Asked::NoAnswer;
        if (waited <= 0) continue;
        const ssize_t got = ::recv(socket.fd(), reply, sizeof reply, 0);
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return MeansNoServer(errno) ? Asked::Unusable : Asked::NoAnswer;
        }
        const PtrAnswer read = ReadPtrAnswer({reply, static_cast<std::size_t>(got)}, address, id);
        switch (read.kind) {
            case PtrAnswer::Kind::NotOurs: continue;
            case PtrAnswer::Kind::Name: answer = {Outcome::Name, read.name}; return Asked::Answered;
            case PtrAnswer::Kind::NoName: answer = {Outcome::NoName, {}}; return Asked::Answered;
            case PtrAnswer::Kind::Truncated: answer = {Outcome::AskTheSystem, {}}; return Asked::Answered;
            case PtrAnswer::Kind::Failed: return Asked::Failed;  // it answers, but not this question
        }
    }
}

}  // namespace vtx
