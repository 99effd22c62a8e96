#include "alerts/host_alerts.h"

#include <unistd.h>

namespace vtx {

AlertNews HostAlertNews(const std::vector<MonitoredHost>& hosts, const std::vector<std::size_t>& changed,
                        std::int64_t cycleTime) {
    AlertNews news;
    news.program = "hostorix";
    news.cycleTime = cycleTime;
    for (std::size_t index : changed) {
        if (index >= hosts.size()) continue;
        const MonitoredHost& host = hosts[index];
        const AlertNode node{FormatDotted(host.record.address), host.record.name, {}};
        if (host.state == HostState::Up) news.backOnline.push_back(node);
        if (host.state == HostState::Down) news.goneOffline.push_back(node);
    }
    for (const MonitoredHost& host : hosts) {
        if (host.state == HostState::Checking) continue;
        news.states.push_back({FormatDotted(host.record.address), host.record.name, host.state == HostState::Up});
    }
    return news;
}

AlertSource HostorixAlertSource() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return {"hostorix", "hostorix"};
    return {"hostorix", name};
}

}  // namespace vtx
