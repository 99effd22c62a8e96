#include "cli_options.h"

#include "command_line.h"
#include "command_options.h"
#include "engine/settings.h"
#include "export/list_writers.h"

namespace vtx::cli {

namespace {

constexpr char kDescription[] =
    "Sweeps a profile's scan ranges in refresh cycles, as Vantorix does.\n"
    "\n"
    "Each cycle re-pings the known nodes, pings every other address of every range, asks each host "
    "that answers for its NetBIOS names, SNMP presence, hop distance and host name, then saves the "
    "profile and reports what changed (and mails it, as the profile's trap settings ask).";

constexpr char kNotes[] =
    "Watching: the first cycle after a profile is opened reports no change for the nodes it loaded "
    "and sends no trap mail, so one run per cron call never reports anything. Keep one run going "
    "instead, e.g. as a service: --cycles 100000 --interval 600.";

std::string RangeProblem(const std::string& text) {
    return ParseRange(text) ? "" : "bad range '" + text + "' (FIRST-LAST, dotted, FIRST not above LAST)";
}

// HOURS:MINUTES, each 1 to 999 as the new-report dialog takes them.
std::optional<std::pair<int, int>> ReportLength(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto hours = WholeNumber(text.substr(0, colon), 1, 999);
    const auto minutes = WholeNumber(text.substr(colon + 1), 1, 999);
    if (!hours || !minutes) return std::nullopt;
    return std::pair{*hours, *minutes};
}

std::optional<ExportArg> ExportArgument(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon + 1 == text.size() || !ListFormatNamed(text.substr(0, colon))) {
        return std::nullopt;
    }
    return ExportArg{text.substr(0, colon), text.substr(colon + 1)};
}

void DescribeSweep(CLI::App& command, ScanOptions& o) {
    AddHome(command, o.home);
    AddText(command, "--profile", o.profile, "FILE.vtx",
            "an existing profile is opened (its nodes start OFFLINE); otherwise a new profile is made from the "
            "ranges and saved to FILE.vtx (a relative path is taken from the current folder; a profile that "
            "cannot be written is refused before the sweep)");
    AddValue(
        command, "--range", "FIRST-LAST",
        "a scan range, e.g. 192.168.1.0-192.168.1.255 (repeatable; added to an opened profile unless it "
        "holds that range already)",
        RangeProblem, [&o](const std::string& text) { o.ranges.push_back(*ParseRange(text)); }, true);
    AddValue(
        command, "--template", "NAME",
        "speed settings of a new profile: \"LAN 100Mbit\" (default), \"LAN 10Mbit\", \"ADSL\", \"ISDN\"",
        [](const std::string& text) {
            return ApplySpeedTemplate(text, {}) ? "" : "takes one of: LAN 100Mbit, LAN 10Mbit, ADSL, ISDN";
        },
        [&o](const std::string& text) { o.speedTemplate = text; });
    AddWholeNumber(command, "--cycles", o.cycles, 1, 100000, "N", "cycles to run (default 1)");
    AddWholeNumber(command, "--interval", o.intervalSeconds, 0, 86400, "SECONDS", "pause between cycles (default 0)");
    AddSnmpVersion(command, o.snmp,
                   "the SNMP version of the presence checks: 1 (default), 2c (a GetRequest per community), or 3 "
                   "(an engine discovery, which every SNMPv3 agent answers; no user is needed); kept beside the "
                   "profile in FILE.vtx-snmp");
}

void DescribeAlerts(CLI::App& command, ScanOptions& o) {
    DescribeAlertOptions(command, o.alerts,
                         "the trap mail's: new nodes when notified, trapped nodes back online or gone offline, "
                         "hardware addresses that changed");
}

void DescribeOutputs(CLI::App& command, ScanOptions& o) {
    AddTextOrJson(command, o.json,
                  "text: after each cycle the new, back-online and gone-offline addresses, at the end the node "
                  "list in columns; json: after each cycle one object on one line (JSON Lines) {profile, "
                  "cycle_ms, nodes, new, backOnline, goneOffline, macChanged}; a node: {IPAddress, Status, "
                  "Distance, OS, HostName, NetBIOSName, NetBIOSUser, SNMP, Trap, mac, vendor}; a macChanged "
                  "entry: {address, old, new, vendor}");
    command.add_flag("--log", o.log, "the network log on standard error");
    AddValue(
        command, "--export", "FORMAT:PATTERN",
        "after each cycle, the node list written to the file PATTERN names; its first $profile becomes the "
        "profile's name and its first $date the time as YYYYMMDDhhmm (FORMAT: txt csv xml html mhtml doc xls)",
        [](const std::string& text) {
            return ExportArgument(text) ? "" : "needs FORMAT:PATTERN, FORMAT one of txt csv xml html mhtml doc xls";
        },
        [&o](const std::string& text) { o.exports.push_back(*ExportArgument(text)); }, true);
    command.add_flag("--timing", o.timing,
                     "after each cycle, its duration, first estimate and phases on standard error");
}

void DescribeReportRun(CLI::App& command, ScanOptions& o) {
    AddValue(
        command, "--report", "HOURS:MINUTES",
        "runs a report instead of --cycles, as \"Crea Nuovo Report\" does: the report log FILE.vtx-report is "
        "made anew beside the profile, a refresh runs 1 s later and then every MINUTES, HOURS x 60 / MINUTES "
        "+ 1 in all, each writing a step; at the end the pages are written as \"report\" writes them (and "
        "copied into --report-out DIR)",
        [](const std::string& text) {
            return ReportLength(text) ? "" : "needs HOURS:MINUTES, each from 1 to 999";
        },
        [&o](const std::string& text) { std::tie(o.reportHours, o.reportMinutes) = *ReportLength(text); });
    AddText(command, "--report-out", o.reportOut, "DIR", "the report's pages copied there too");
    AddWholeNumber(command, "--report-tick-ms", o.reportTickMs, 1, 1000, "N",
                   "the report clock's second in ms (default 1000; for tests)");
}

}  // namespace

std::optional<RangeArg> ParseRange(const std::string& text) {
    const auto dash = text.find('-');
    if (dash == std::string::npos) return std::nullopt;
    const auto first = ParseDotted(text.substr(0, dash));
    const auto last = ParseDotted(text.substr(dash + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    const std::uint64_t total = static_cast<std::uint64_t>(*last) - *first + 1;
    if (total > 0x7FFFFFFF) return std::nullopt;  // the profile stores the total as int32
    return RangeArg{*first, static_cast<std::uint32_t>(total)};
}

void DescribeScan(CLI::App& command, ScanOptions& o) {
    command.description(kDescription);
    command.footer(kNotes);
    DescribeSweep(command, o);
    DescribeOutputs(command, o);
    DescribeAlerts(command, o);
    DescribeReportRun(command, o);
    DescribeMetrics(command, o.metrics, "the figures", true);
}

std::string CheckScan(const ScanOptions& o) {
    if (std::string alerts = CheckAlertOptions(o.alerts); !alerts.empty()) return alerts;
    if (o.profile.empty() && o.ranges.empty()) return "give --profile of an existing profile, or at least one --range";
    if (o.reportMinutes > 0 && o.profile.empty()) {
        return "--report needs --profile: the report log is kept beside the profile";
    }
    return "";
}

ParsedScan ParseScanOptions(const std::vector<std::string>& args) {
    std::vector<std::string> line{"scan"};
    line.insert(line.end(), args.begin(), args.end());
    const CommandLine parsed = ParseCommandLine(line);
    if (parsed.command == "scan") return {parsed.scan, ""};
    return {std::nullopt, parsed.err.empty() ? parsed.out : parsed.err};
}

}  // namespace vtx::cli
