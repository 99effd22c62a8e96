#include "hostmonitor/host_watch.h"

#include <algorithm>

namespace vtx {

const char* UpCriterionName(UpCriterion criterion) {
    switch (criterion) {
        case UpCriterion::Icmp:
            return "icmp";
        case UpCriterion::Udp:
            return "udp";
        case UpCriterion::Tcp:
            return "tcp";
        case UpCriterion::None:
            break;
    }
    return "none";
}

std::vector<std::size_t> DetectChanges(std::vector<MonitoredHost>& hosts) {
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (hosts[i].previous && *hosts[i].previous != hosts[i].state)
            changed.push_back(i);
        hosts[i].previous = hosts[i].state;
    }
    return changed;
}

std::chrono::milliseconds WaitWithBudget(
    std::size_t checks, std::chrono::milliseconds budget,
    const std::function<bool(std::size_t, std::chrono::milliseconds)>& wait,
    const std::function<void(std::size_t)>& stop,
    const std::function<std::chrono::milliseconds()>& now) {
    const auto started = now();
    std::chrono::milliseconds left = budget;
    for (std::size_t i = 0; i < checks; ++i) {
        const auto before = now();
        if (!wait(i, left))
            stop(i);
        left -= now() - before;
        if (left < std::chrono::milliseconds(0))
            left = std::chrono::milliseconds(0);
    }
    return now() - started;
}

std::size_t MoveHost(std::vector<MonitoredHost>& hosts, std::size_t from, std::size_t to) {
    if (from >= hosts.size() || from == to)
        return std::min(from, hosts.size());
    MonitoredHost moved = std::move(hosts[from]);
    hosts.erase(hosts.begin() + static_cast<std::ptrdiff_t>(from));
    // Dropped on a host after it, the target moved up by one when the host left.
    std::size_t at = to > hosts.size() + 1 ? hosts.size() : (to > from ? to - 1 : to);
    at = std::min(at, hosts.size());
    hosts.insert(hosts.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
    return at;
}

Ipv4 HandOverAddress(const std::string& argument) {
    return ParseDotted(argument).value_or(0xFFFFFFFFu);
}

}  // namespace vtx
