// The options of Hostorix's commands: watch and criteria.

#include "command_options.h"

namespace vtx::cli {

namespace {

constexpr char kWatchDescription[] =
    "Hostorix's refresh cycles.\n"
    "\n"
    "The hosts of hostlist.dat (or those of --host, with the TCP ports to try) are pinged and sent a UDP "
    "datagram to a closed port twice, then the unanswered ones are tried on their TCP ports within one "
    "shared time-out. After each cycle every host's state (up, down) and whether it changed since the "
    "previous cycle (the alert). The UDP probes leave from local port 12037, as Hostorix's do; when another "
    "program holds it (a Hostorix window), from a free port, and this is said.";

constexpr char kCriteriaDescription[] =
    "Hostorix's add-host scan.\n"
    "\n"
    "Whether HOST answers ping (\"Ping Sweep\"), whether a closed UDP port answers \"port unreachable\" "
    "(\"UDP Check\"), and which TCP ports of the services list accept a connection (each tried for at most "
    "2 s).";

// "ADDRESS" or "ADDRESS:PORT,PORT".
std::optional<WatchedHostRecord> HostArgument(const std::string& text) {
    const std::size_t colon = text.find(':');
    const auto address = ParseDotted(text.substr(0, colon));
    if (!address) return std::nullopt;
    WatchedHostRecord host{*address, "", {}};
    if (colon == std::string::npos) return host;
    for (std::size_t at = colon + 1; at <= text.size();) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const auto port = WholeNumber(text.substr(at, comma - at), 1, 65535);
        if (!port) return std::nullopt;
        host.ports.push_back(static_cast<std::uint16_t>(*port));
        at = comma + 1;
    }
    return host;
}

void AddUdpPort(CLI::App& command, int& port, const std::string& description) {
    AddWholeNumber(command, "--udp-port", port, 0, 65535, "N", description);
}

}  // namespace

void DescribeWatch(CLI::App& command, WatchOptions& o) {
    command.description(kWatchDescription);
    AddHome(command, o.home);
    AddValue(
        command, "--host", "ADDRESS[:PORT,...]",
        "a host to watch instead of those of hostlist.dat, with the TCP ports to try (repeatable)",
        [](const std::string& text) { return HostArgument(text) ? "" : "takes ADDRESS or ADDRESS:PORT,PORT..."; },
        [&o](const std::string& text) { o.hosts.push_back(*HostArgument(text)); }, true);
    AddWholeNumber(command, "--cycles", o.cycles, 1, 1000000, "N", "cycles to run (default 1)");
    AddWholeNumber(command, "--interval", o.intervalSeconds, 0, 86400, "SECONDS",
                   "pause between cycles (default 60)");
    AddWholeNumber(command, "--timeout", o.timeoutSeconds, 0, 3600, "SECONDS",
                   "the shared time-out of the TCP checks (default 10)");
    AddUdpPort(command, o.udpPort, "local port of the UDP probes; 0: any free port (default 12037)");
    AddTextOrJson(command, o.json,
                  "text: a line per cycle, then one per host; json: one object per cycle {cycle, ms, "
                  "sweep_ms, tcp_ms, tcp_threads, alert, hosts}");
    DescribeMetrics(command, o.metrics,
                    "each host's hostorix_host_up with the test that found it up (icmp, udp, tcp) and its "
                    "check time",
                    false);
    DescribeAlertOptions(command, o.alerts, "the hosts that came up or went down");
}

void DescribeCriteria(CLI::App& command, CriteriaOptions& o) {
    command.description(kCriteriaDescription);
    AddTarget(command, "HOST", o.target, "an address or a host name");
    AddHome(command, o.home);
    AddUdpPort(command, o.udpPort, "local port of the UDP check; 0: any free port (default 0)");
    AddTextOrJson(command, o.json,
                  "text: the host and the criteria it meets; json: {address, name, tried, criteria, ports}");
}

}  // namespace vtx::cli
