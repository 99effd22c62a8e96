// vantorix-cli: the engine without windows, for servers, scripts and end-to-end tests.

#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli_options.h"
#include "cli_signals.h"
#include "common/app_folder.h"
#include "export_command.h"
#include "host_command.h"
#include "report_command.h"
#include "scan_command.h"
#include "snmp_command.h"
#include "trace_command.h"
#include "watch_command.h"
#include "tree_command.h"

namespace {

using namespace vtx::cli;

constexpr char kUsage[] =
    "Usage:\n"
    "  vantorix-cli scan [--home DIR] [--profile FILE.vtx] [--range FIRST-LAST]...\n"
    "                    [--template NAME] [--cycles N] [--interval SECONDS]\n"
    "                    [--format text|json] [--log] [--export FORMAT:PATTERN]...\n"
    "                    [--report HOURS:MINUTES [--report-out DIR]]\n"
    "                    [--metrics-file FILE] [--metrics-listen ADDRESS:PORT]\n"
    "  vantorix-cli export --profile FILE.vtx --format FORMAT [--out FILE] [--home DIR]\n"
    "  vantorix-cli report --profile FILE.vtx [--out DIR] [--format text|json] [--home DIR]\n"
    "  vantorix-cli host HOST [--format text|json] [--no-ports] [--no-trace] [--home DIR]\n"
    "  vantorix-cli ports HOST [--format text|json] [--home DIR]\n"
    "  vantorix-cli trace ADDRESS [--seconds N] [--format text|json]\n"
    "  vantorix-cli tree --profile FILE.vtx [--format text|json] [--home DIR]\n"
    "  vantorix-cli watch [--home DIR] [--host ADDRESS[:PORT,...]]... [--cycles N]\n"
    "                     [--interval SECONDS] [--timeout SECONDS] [--udp-port N]\n"
    "                     [--format text|json]\n"
    "                     [--metrics-file FILE] [--metrics-listen ADDRESS:PORT]\n"
    "  vantorix-cli criteria HOST [--home DIR] [--udp-port N] [--format text|json]\n"
    "  vantorix-cli snmp HOST [--community C]... [--timeout MS] [--retries N] [--port N]\n"
    "                    [--format text|json] [--verbose]\n"
    "  vantorix-cli home [--home DIR]\n"
    "  vantorix-cli --help\n"
    "\n"
    "scan   Sweeps the profile's scan ranges in refresh cycles, as Vantorix does: re-pings the\n"
    "       known nodes, pings every other address of every range, asks each host that\n"
    "       answers for its NetBIOS names, SNMP presence, hop distance and host name, then\n"
    "       saves the profile and reports what changed (and mails it, as the profile's trap\n"
    "       settings ask).\n"
    "  --home DIR          application folder (default: $VANTORIX_HOME, else\n"
    "                      $XDG_DATA_HOME/Vantorix)\n"
    "  --profile FILE.vtx  an existing profile is opened (its nodes start OFFLINE); otherwise\n"
    "                      a new profile is made from the ranges and saved to FILE.vtx (a\n"
    "                      relative path is taken from the current folder; a profile that\n"
    "                      cannot be written is refused before the sweep)\n"
    "  --range FIRST-LAST  a scan range, e.g. 192.168.1.0-192.168.1.255 (repeatable; added to\n"
    "                      an opened profile unless it holds that range already)\n"
    "  --template NAME     speed settings of a new profile: \"LAN 100Mbit\" (default),\n"
    "                      \"LAN 10Mbit\", \"ADSL\", \"ISDN\"\n"
    "  --cycles N          cycles to run (default 1)\n"
    "  --interval SECONDS  pause between cycles (default 0)\n"
    "  --format text|json  text: after each cycle the new, back-online and gone-offline\n"
    "                      addresses, at the end the node list in columns; json: after each\n"
    "                      cycle one object on one line (JSON Lines) {profile, cycle_ms,\n"
    "                      nodes, new, backOnline, goneOffline, macChanged}; a node:\n"
    "                      {IPAddress, Status, Distance, OS, HostName, NetBIOSName,\n"
    "                      NetBIOSUser, SNMP, Trap, mac, vendor}; a macChanged entry:\n"
    "                      {address, old, new, vendor}\n"
    "  --log               the network log on standard error\n"
    "  --export FORMAT:PATTERN  after each cycle, the node list written to the file PATTERN\n"
    "                      names; its first $profile becomes the profile's name and its first\n"
    "                      $date the time as YYYYMMDDhhmm (FORMAT: txt csv xml html mhtml doc xls)\n"
    "  --timing            after each cycle, its duration, first estimate and phases on\n"
    "                      standard error\n"
    "  --report HOURS:MINUTES  runs a report instead of --cycles, as \"Crea Nuovo Report\" does:\n"
    "                      the report log FILE.vtx-report is made anew beside the profile, a\n"
    "                      refresh runs 1 s later and then every MINUTES, HOURS x 60 / MINUTES + 1\n"
    "                      in all, each writing a step; at the end the pages are written as\n"
    "                      \"report\" writes them (and copied into --report-out DIR)\n"
    "  --report-tick-ms N  the report clock's second in ms (default 1000; for tests)\n"
    "  --metrics-file FILE  after each cycle, the figures in Prometheus's text format (0.0.4)\n"
    "                      written whole to FILE (for the node exporter's textfile collector);\n"
    "                      a FILE that exists and holds no metrics of ours is refused\n"
    "  --metrics-listen ADDRESS:PORT  serves GET /metrics over HTTP on that address only, for\n"
    "                      the whole run, with the last completed cycle's figures (nothing\n"
    "                      before the first); a port that cannot be bound is refused at once.\n"
    "                      After the last cycle the run waits until a scrape has taken its\n"
    "                      figures or --interval seconds have passed, whichever comes first.\n"
    "                      Each request must be whole within 5 s; one client address holds at\n"
    "                      most 4 of the 16 connections\n"
    "  --metrics-nodes all|trapped  which nodes get series of their own (node_up, node_info,\n"
    "                      node_hops, node_trapped, node_last_seen_timestamp_seconds): all\n"
    "                      (default), or only the trapped ones, for a large network whose\n"
    "                      ranges' totals say the rest\n"
    "\n"
    "Watching: the first cycle after a profile is opened reports no change for the nodes it\n"
    "loaded and sends no trap mail, so one run per cron call never reports anything. Keep one\n"
    "run going instead, e.g. as a service: --cycles 100000 --interval 600.\n"
    "\n"
    "host   Analyses one host (an address or a name) as the host-details window does: four\n"
    "       pings with their times and the operating-system guess, the host's names, its\n"
    "       NetBIOS table, a traceroute with the name of every hop, and the open ports of the\n"
    "       services list (vtxservices.dat in the application folder) with their banners.\n"
    "  --no-ports / --no-trace  leave out the port scan / the traceroute\n"
    "  --format text|json       text: one section per pane; json: one object\n"
    "       {address, pings, os, names, netbios, trace, reached, ports}\n"
    "ports  The port scan of the services list alone (json: {address, ports}).\n"
    "       Each connection waits at most the ping time-out (1000 ms), and so does a banner.\n"
    "\n"
    "export Writes a profile's node list: txt (columns), csv, xml, html, mhtml (one file with\n"
    "       its icons), doc (RTF) or xls (XML Spreadsheet 2003); UTF-8, CR LF line ends; to\n"
    "       standard output without --out.\n"
    "\n"
    "report Writes the HTML report of the profile's report log (FILE.vtx-report) into the\n"
    "       application folder's Report: index.html, the grid Report.html, a page per address,\n"
    "       miniature.html and stats.html with its charts (drawn by vantorix-charts, installed\n"
    "       beside this program). --out DIR: copied there too, whole or not at all (DIR is made\n"
    "       when missing; the files a report copied there before are replaced or removed, and\n"
    "       nothing else of DIR: a file of DIR under a name the report writes that no report\n"
    "       wrote stops the copy before anything is written). A damaged log gives the pages\n"
    "       of its whole steps and a warning. json: {profile, steps, stepsPromised, damaged,\n"
    "       nodes, index, exported, charts, stepsPlanned, finished}: stepsPromised the steps\n"
    "       the log says it holds, stepsPlanned the steps of the whole run, finished false\n"
    "       while steps are still to come (a run cut short or still running). Exit status 4\n"
    "       when the profile has no readable report log.\n"
    "\n"
    "trace  The advanced traceroute: the route to ADDRESS hop by hop, then every hop probed\n"
    "       every 5 s for N seconds (default 15); per hop the last, minimum, maximum and\n"
    "       average times in ms and the probes lost. SIGINT ends the watch early.\n"
    "\n"
    "tree   The hierarchical view: the route to every node of the profile, ten at a time,\n"
    "       merged into one tree under localhost, printed as indented text (a tab per level,\n"
    "       as \"Esporta come testo tabulato\" writes it) or as nested JSON.\n"
    "\n"
    "watch  Hostorix's refresh cycles: the hosts of hostlist.dat (or those of --host, with the\n"
    "       TCP ports to try) are pinged and sent a UDP datagram to a closed port twice, then\n"
    "       the unanswered ones are tried on their TCP ports within one shared time-out\n"
    "       (--timeout, default 10 s). After each cycle every host's state (up, down) and\n"
    "       whether it changed since the previous cycle (the alert); json: one object per\n"
    "       cycle {cycle, ms, sweep_ms, tcp_ms, tcp_threads, alert, hosts}. The UDP probes\n"
    "       leave from local port 12037, as Hostorix's do (--udp-port 0: any free port); when\n"
    "       another program holds it (a Hostorix window), from a free port, and this is said.\n"
    "       --metrics-file / --metrics-listen as for scan: each host's hostorix_host_up with\n"
    "       the test that found it up (icmp, udp, tcp), and its check time.\n"
    "criteria  Hostorix's add-host scan: whether HOST answers ping (\"Ping Sweep\"), whether a\n"
    "       closed UDP port answers \"port unreachable\" (\"UDP Check\"), and which TCP ports of\n"
    "       the services list accept a connection (each tried for at most 2 s).\n"
    "\n"
    "snmp   The SNMP details of HOST as the SNMP window shows them: the communities (default\n"
    "       \"public\") tried in order until the agent answers SNMPv1, then the system group,\n"
    "       interfaces, networks, routes, IP/ICMP/TCP/UDP statistics and connections, and the\n"
    "       Host Resources and LAN Manager sections. Each request waits --timeout ms (1000)\n"
    "       for each of 1 + --retries (2) tries; a table walk stops after 10000 rows. text:\n"
    "       the tree indented by tabs, then the status line; json: {address, outcome,\n"
    "       community, elapsed_ms, requests, tree: [{text, icon, children}]}. Exit status 1\n"
    "       when no community was answered.\n"
    "\n"
    "home   Prints the application folder after installing the shipped files into it.\n"
    "\n"
    "Exit status: 0 done; 1 failure (sockets, saving); 2 bad arguments; 3 no right to open raw\n"
    "sockets (the helper vantorix-icmp-helper beside the program lacks it; grant it with:\n"
    "sudo setcap cap_net_raw+ep HELPER); 4 not a profile, or a\n"
    "profile version this program does not read; 130 stopped by SIGINT, SIGTERM or SIGHUP.\n"
    "Every command stops within a second of the first signal, prints what it has and ends\n"
    "with 130: a running cycle stops cleanly and is not saved (cycles completed before it\n"
    "were), a signal between cycles prints the list of the last completed one; watch prints\n"
    "no half cycle. A second signal ends the program at once.\n"
    "\n"
    "Environment: VANTORIX_HOME, VANTORIX_COMMUNITY (SNMP community of new profiles, default\n"
    "vorpek), VANTORIX_MAIL_FROM (sender of trap mail, default vantorix@localhost),\n"
    "VANTORIX_MAIL_TLS (\"verify\": send trap mail only over STARTTLS with a verified\n"
    "certificate; by default a certificate that cannot be verified, or a failed STARTTLS,\n"
    "falls back to TLS without verification, then to plain SMTP, and the log says which).\n";

int BadArguments(const std::string& why) {
    std::fprintf(stderr, "vantorix-cli: %s\n\n%s", why.c_str(), kUsage);
    return kExitBadArguments;
}

int Home(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "--home") {
        ::setenv("VANTORIX_HOME", args[1].c_str(), 1);
    } else if (!args.empty()) {
        return BadArguments("home takes only --home DIR");
    }
    std::vector<std::string> warnings;
    auto folder = vtx::PrepareApplicationFolder(&warnings);
    for (const auto& warning : warnings) std::fprintf(stderr, "vantorix-cli: %s\n", warning.c_str());
    if (!folder) {
        std::fprintf(stderr, "vantorix-cli: %s\n", folder.error().c_str());
        return kExitFailure;
    }
    std::printf("%s\n", folder.value().c_str());
    return kExitDone;
}

// The stop signals are blocked before any library's constructor runs (the libraries of curl and
// net-snmp take some milliseconds to start): a signal that comes then waits, pending, for the
// watcher that main() starts, instead of ending the program without a word.
void BlockStopSignalsEarly(int, char**, char**) { BlockStopSignals(); }
[[gnu::section(".preinit_array"), gnu::used]] constexpr auto kBlockStopSignalsEarly = &BlockStopSignalsEarly;

}  // namespace

int main(int argc, char* argv[]) {
    // First of all: from here on a stop signal is seen by every command, whenever it comes.
    const SignalWatch signalWatch;

    if (argc < 2) return BadArguments("no command");
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return kExitDone;
    }
    if (command == "home") return Home(args);
    if (command == "host") return RunHostCommand(args, false);
    if (command == "export") return RunExportCommand(args);
    if (command == "report") return RunReportCommand(args);
    if (command == "trace") return RunTraceCommand(args);
    if (command == "tree") return RunTreeCommand(args);
    if (command == "watch") return RunWatchCommand(args);
    if (command == "snmp") return RunSnmpCommand(args);
    if (command == "criteria") return RunCriteriaCommand(args);
    if (command == "ports") return RunHostCommand(args, true);
    if (command == "scan") {
        const ParsedScan parsed = ParseScanOptions(args);
        if (!parsed.options) return BadArguments(parsed.error);
        return RunScan(*parsed.options);
    }
    return BadArguments("unknown command '" + command + "'");
}
