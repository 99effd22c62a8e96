// The options of the host tools: host, ports, trace, snmp.

#include "command_options.h"

namespace vtx::cli {

namespace {

constexpr char kHostDescription[] =
    "Analyses one host as the host-details window does.\n"
    "\n"
    "Four pings with their times and the operating-system guess, the host's names, its NetBIOS table, a "
    "traceroute with the name of every hop, and the open ports of the services list (vtxservices.dat in the "
    "application folder) with their banners.";

constexpr char kPortsDescription[] =
    "The port scan of the host-details window alone.\n"
    "\n"
    "The open ports of the services list (vtxservices.dat in the application folder) with their banners. "
    "Each connection waits at most the ping time-out (1000 ms), and so does a banner.";

constexpr char kTraceDescription[] =
    "The advanced traceroute.\n"
    "\n"
    "The route to ADDRESS hop by hop, then every hop probed every 5 s for --seconds; per hop the last, "
    "minimum, maximum and average times in ms and the probes lost. SIGINT ends the watch early.";

constexpr char kSnmpDescription[] =
    "The SNMP details of a host, as the SNMP window shows them.\n"
    "\n"
    "The communities are tried in order until the agent answers (SNMPv1, or --snmp-version 2c; SNMPv3 "
    "tries its --user once); then the system group, interfaces, networks, routes, IP/ICMP/TCP/UDP "
    "statistics and connections, and the Host Resources and LAN Manager sections are read, through "
    "SNMPv2c and v3 with GETBULK. A table walk stops after 10000 rows. Exit status 1 when no connection "
    "was made; the status line then says why (through 2c and 3: no answer, communities refused, unknown "
    "user, wrong authentication or privacy passphrase, security level not allowed). SNMPv3 passphrases "
    "are read from files, never from the command line.";

constexpr char kHostArgument[] = "an address or a host name";

}  // namespace

void DescribeHost(CLI::App& command, HostOptions& o, bool portsOnly) {
    command.description(portsOnly ? kPortsDescription : kHostDescription);
    AddTarget(command, "HOST", o.target, kHostArgument);
    AddTextOrJson(command, o.json,
                  portsOnly ? "text: the open ports with their banners; json: {address, ports}"
                            : "text: one section per pane; json: one object {address, pings, os, names, "
                              "netbios, trace, reached, ports}");
    if (!portsOnly) {
        command.add_flag_callback("--no-ports", [&o]() { o.ports = false; }, "leave out the port scan");
        command.add_flag_callback("--no-trace", [&o]() { o.trace = false; }, "leave out the traceroute");
    }
    AddHome(command, o.home);
}

void DescribeTrace(CLI::App& command, TraceOptions& o) {
    command.description(kTraceDescription);
    AddTarget(command, "ADDRESS", o.target, "a dotted address")
        ->check(Checked([](const std::string& text) { return ParseDotted(text) ? "" : "not a dotted address"; }));
    AddWholeNumber(command, "--seconds", o.seconds, 1, 86400, "N", "how long the hops are probed (default 15)");
    AddTextOrJson(command, o.json,
                  "text: a table of the hops; json: {address, reached, hops: [{hop, address, name, last, min, "
                  "max, avg, answered, loss}]}");
}

void DescribeSnmp(CLI::App& command, SnmpOptions& o) {
    command.description(kSnmpDescription);
    AddTarget(command, "HOST", o.target, kHostArgument);
    AddValue(
        command, "--community", "C", "a community to try (repeatable; default \"public\")", nullptr,
        [&o](const std::string& text) { o.communities.push_back(text); }, true);
    AddWholeNumber(command, "--timeout", o.timeoutMs, 1, 60000, "MS",
                   "how long each try of a request waits, in ms (default 1000)");
    AddWholeNumber(command, "--retries", o.retries, 0, 10, "N", "the tries after the first (default 2)");
    AddWholeNumber(command, "--port", o.port, 1, 65535, "N", "the agent's UDP port (default 161)");
    AddTextOrJson(command, o.json,
                  "text: the tree indented by tabs, then the status line; json: {address, outcome, community, "
                  "elapsed_ms, requests, tree: [{text, icon, children}], version, failure} (failure: null, "
                  "no-answer, wrong-community, unknown-user, wrong-authentication, wrong-privacy, "
                  "unsupported-security-level, unsupported-protocol, not-permitted or error-status)");
    command.add_flag("--verbose", o.verbose, "the session's progress on standard error");
    AddSnmpSecurity(command, o.snmpAccess);
}

}  // namespace vtx::cli
