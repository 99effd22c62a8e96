// The command line of vantorix-cli as ParseCommandLine reads it: the helps and the version on
// standard output, a wrong option or value refused with exit status 2 and the command's usage,
// and the options that parse with their defaults and values.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "scan_command.h"

namespace vtx {
namespace {

using cli::CommandLine;
using cli::ParseCommandLine;

const std::vector<std::string> kCommands = {"scan",  "export", "report",   "host", "ports", "trace",
                                            "tree",  "watch",  "criteria", "snmp", "home"};

std::string LongestLine(const std::string& text) {
    std::istringstream in(text);
    std::string longest;
    for (std::string line; std::getline(in, line);) {
        if (line.size() > longest.size()) longest = line;
    }
    return longest;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(CommandLine, EachCommandsHelpGoesToStandardOutput) {
    for (const std::string& command : kCommands) {
        for (const char* flag : {"--help", "-h"}) {
            const CommandLine line = ParseCommandLine({command, flag});
            EXPECT_TRUE(line.command.empty()) << command;
            EXPECT_EQ(line.status, cli::kExitDone) << command << " " << flag;
            EXPECT_TRUE(line.err.empty()) << command << " " << flag;
            EXPECT_TRUE(line.out.starts_with("Usage: vantorix-cli " + command + " ")) << line.out;
            EXPECT_LE(LongestLine(line.out).size(), 80u) << LongestLine(line.out);
        }
    }
}

TEST(CommandLine, TheWholeHelpHasEveryCommandAndTheClosingNotes) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
        const CommandLine line = ParseCommandLine(args);
        EXPECT_EQ(line.status, cli::kExitDone);
        EXPECT_TRUE(line.err.empty());
        for (const std::string& command : kCommands) {
            EXPECT_NE(line.out.find("\nUsage: vantorix-cli " + command + " "), std::string::npos) << command;
        }
        for (const char* piece : {"Exit status:", "Environment:", "VANTORIX_MAIL_TLS", "Watching:", "--report-tick-ms"}) {
            EXPECT_NE(line.out.find(piece), std::string::npos) << piece;
        }
        EXPECT_LE(LongestLine(line.out).size(), 80u) << LongestLine(line.out);
    }
}

TEST(CommandLine, VersionGoesToStandardOutput) {
    const CommandLine line = ParseCommandLine({"--version"});
    EXPECT_EQ(line.status, cli::kExitDone);
    EXPECT_TRUE(line.err.empty());
    EXPECT_TRUE(std::regex_match(line.out, std::regex("vantorix-cli [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << line.out;
}

// A wrong word is named on the first line of standard error, then the usage follows: the
// command's, or the program's overview when there is no command.
TEST(CommandLine, WrongWordsAreNamedWithTheUsage) {
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
        std::string usage;
    };
    const std::vector<Case> cases = {
        {{"scan", "--range", "10.0.0.1-10.0.0.2", "--foo"}, "vantorix-cli scan: unknown option --foo",
         "Usage: vantorix-cli scan "},
        {{"export", "--profile", "p.vtx", "--format", "csv", "--formt", "txt"},
         "vantorix-cli export: unknown option --formt", "Usage: vantorix-cli export "},
        {{"host", "-x"}, "vantorix-cli host: unknown option -x", "Usage: vantorix-cli host "},
        {{"ports", "10.0.0.1", "--no-trace"}, "vantorix-cli ports: unknown option --no-trace",
         "Usage: vantorix-cli ports "},
        {{"watch", "--metrics-nodes", "all"}, "vantorix-cli watch: unknown option --metrics-nodes",
         "Usage: vantorix-cli watch "},
        {{"snmp", "10.0.0.1", "10.0.0.2"}, "vantorix-cli snmp: unexpected argument '10.0.0.2'",
         "Usage: vantorix-cli snmp "},
        {{"home", "extra"}, "vantorix-cli home: unexpected argument 'extra'", "Usage: vantorix-cli home "},
        {{"scan", "--version"}, "vantorix-cli scan: unknown option --version", "Usage: vantorix-cli scan "},
        {{}, "vantorix-cli: no command given", "Usage: vantorix-cli COMMAND"},
        {{"frobnicate"}, "vantorix-cli: unknown command 'frobnicate'", "Usage: vantorix-cli COMMAND"},
        {{"--frobnicate"}, "vantorix-cli: unknown option --frobnicate", "Usage: vantorix-cli COMMAND"},
        {{"help", "frobnicate"}, "vantorix-cli: unknown command 'frobnicate'", "Usage: vantorix-cli COMMAND"},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_TRUE(line.command.empty()) << c.firstLine;
        EXPECT_EQ(line.status, cli::kExitBadArguments) << c.firstLine;
        EXPECT_TRUE(line.out.empty()) << c.firstLine;
        EXPECT_EQ(FirstLine(line.err), c.firstLine);
        EXPECT_NE(line.err.find("\n\n" + c.usage), std::string::npos) << line.err;
    }
}

// Values refused as the commands always refused them: the reason names the option.
TEST(CommandLine, WrongValuesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string named;  // in the first line
    };
    const std::string range = "10.0.0.1-10.0.0.2";
    const std::vector<Case> cases = {
        {{"scan", "--range", "10.0.0.2-10.0.0.1"}, "--range"},
        {{"scan", "--range", "10.0.0.1"}, "--range"},
        {{"scan", "--range", "0.0.0.0-255.255.255.255"}, "--range"},
        {{"scan", "--range", range, "--export", "pdf:out.pdf"}, "--export"},
        {{"scan", "--range", range, "--export", "csv:"}, "--export"},
        {{"scan", "--range", range, "--export", "csv"}, "--export"},
        {{"scan", "--profile", "p.vtx", "--report", "0:60"}, "--report"},
        {{"scan", "--profile", "p.vtx", "--report", "24"}, "--report"},
        {{"scan", "--profile", "p.vtx", "--report", "1:1000"}, "--report"},
        {{"scan", "--range", range, "--report", "1:7"}, "--report needs --profile"},
        {{"scan", "--range", range, "--metrics-nodes", "some"}, "--metrics-nodes"},
        {{"scan", "--range", range, "--metrics-listen", " 127.0.0.1:9464"}, "--metrics-listen"},
        {{"scan", "--range", range, "--metrics-listen", "127.0.0.1:0"}, "--metrics-listen"},
        {{"scan", "--range", range, "--metrics-file", ""}, "--metrics-file"},
        {{"scan", "--range", range, "--cycles", "0"}, "--cycles"},
        {{"scan", "--range", range, "--cycles", "1x"}, "--cycles"},
        {{"scan", "--range", range, "--cycles"}, "--cycles"},
        {{"scan", "--range", range, "--interval", "86401"}, "--interval"},
        {{"scan", "--range", range, "--template", "LAN 1Gbit"}, "--template"},
        {{"scan", "--range", range, "--format", "xml"}, "--format"},
        {{"scan", "--range", range, "--report-tick-ms", "1001"}, "--report-tick-ms"},
        {{"scan"}, "--profile"},
        {{"export", "--profile", "p.vtx", "--format", "pdf"}, "--format"},
        {{"export", "--format", "csv"}, "missing --profile"},
        {{"export", "--profile", "p.vtx"}, "missing --format"},
        {{"report", "--profile", "p.vtx", "--format", "xml"}, "--format"},
        {{"report"}, "missing --profile"},
        {{"tree"}, "missing --profile"},
        {{"host"}, "missing HOST"},
        {{"host", "10.0.0.1", "--format", "xml"}, "--format"},
        {{"trace", "10.0.0"}, "ADDRESS"},
        {{"trace", "10.0.0.1", "--seconds", "0"}, "--seconds"},
        {{"watch", "--host", "10.0.0.1:70000"}, "--host"},
        {{"watch", "--host", "10.0.0:80"}, "--host"},
        {{"watch", "--host", "10.0.0.1:80,"}, "--host"},
        {{"watch", "--udp-port", "65536"}, "--udp-port"},
        {{"watch", "--timeout", "3601"}, "--timeout"},
        {{"watch", "--metrics-listen", "224.0.0.1:9464"}, "--metrics-listen"},
        {{"criteria", "10.0.0.1", "--udp-port", "-1"}, "--udp-port"},
        {{"snmp", "10.0.0.1", "--timeout", "60001"}, "--timeout"},
        {{"snmp", "10.0.0.1", "--retries", "11"}, "--retries"},
        {{"snmp", "10.0.0.1", "--port", "0"}, "--port"},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        const std::string first = FirstLine(line.err);
        EXPECT_EQ(line.status, cli::kExitBadArguments) << c.args.front() << " " << c.named;
        EXPECT_TRUE(line.command.empty()) << c.named;
        EXPECT_TRUE(first.starts_with("vantorix-cli " + c.args.front() + ": ")) << first;
        EXPECT_NE(first.find(c.named), std::string::npos) << first;
    }
}

TEST(CommandLine, ScanTakesItsDefaultsAndValues) {
    const CommandLine plain = ParseCommandLine({"scan", "--profile", "p.vtx"});
    ASSERT_EQ(plain.command, "scan") << plain.err;
    const cli::ScanOptions& d = plain.scan;
    EXPECT_EQ(d.profile, "p.vtx");
    EXPECT_EQ(d.speedTemplate, "LAN 100Mbit");
    EXPECT_EQ(d.cycles, 1);
    EXPECT_EQ(d.intervalSeconds, 0);
    EXPECT_EQ(d.reportMinutes, 0);
    EXPECT_EQ(d.reportTickMs, 1000);
    EXPECT_FALSE(d.json || d.log || d.timing);
    EXPECT_EQ(d.metrics.nodes, NodeSeries::All);
    EXPECT_FALSE(d.metrics.listen.has_value());

    const CommandLine full = ParseCommandLine(
        {"scan", "--home", "h", "--profile", "p.vtx", "--range", "10.0.0.0-10.0.0.255", "--range=10.0.1.7-10.0.1.7",
         "--template", "ISDN", "--cycles", "5", "--cycles", "7", "--interval", "600", "--format", "json", "--log",
         "--timing", "--export", "csv:$profile-$date.csv", "--export", "txt:list:2.txt", "--report", "24:60",
         "--report-out", "out", "--report-tick-ms", "10", "--metrics-file", "m.prom", "--metrics-listen",
         "127.0.0.1:9464", "--metrics-nodes", "trapped"});
    ASSERT_EQ(full.command, "scan") << full.err;
    const cli::ScanOptions& o = full.scan;
    EXPECT_EQ(o.home, "h");
    ASSERT_EQ(o.ranges.size(), 2u);
    EXPECT_EQ(o.ranges[0].first, *ParseDotted("10.0.0.0"));
    EXPECT_EQ(o.ranges[0].total, 256u);
    EXPECT_EQ(o.ranges[1].total, 1u);
    EXPECT_EQ(o.speedTemplate, "ISDN");
    EXPECT_EQ(o.cycles, 7);  // the last one given
    EXPECT_EQ(o.intervalSeconds, 600);
    EXPECT_TRUE(o.json && o.log && o.timing);
    ASSERT_EQ(o.exports.size(), 2u);
    EXPECT_EQ(o.exports[0].format, "csv");
    EXPECT_EQ(o.exports[0].pattern, "$profile-$date.csv");
    EXPECT_EQ(o.exports[1].pattern, "list:2.txt");
    EXPECT_EQ(o.reportHours, 24);
    EXPECT_EQ(o.reportMinutes, 60);
    EXPECT_EQ(o.reportOut, "out");
    EXPECT_EQ(o.reportTickMs, 10);
    EXPECT_EQ(o.metrics.file, "m.prom");
    ASSERT_TRUE(o.metrics.listen.has_value());
    EXPECT_EQ(o.metrics.nodes, NodeSeries::Trapped);
}

TEST(CommandLine, TheOtherCommandsTakeTheirDefaultsAndValues) {
    const CommandLine watch = ParseCommandLine({"watch"});
    ASSERT_EQ(watch.command, "watch") << watch.err;
    EXPECT_EQ(watch.watch.cycles, 1);
    EXPECT_EQ(watch.watch.intervalSeconds, 60);
    EXPECT_EQ(watch.watch.timeoutSeconds, 10);
    EXPECT_EQ(watch.watch.udpPort, 12037);
    EXPECT_TRUE(watch.watch.hosts.empty());

    const CommandLine hosts =
        ParseCommandLine({"watch", "--host", "10.0.0.1", "--host", "10.0.0.2:22,8080", "--udp-port", "0"});
    ASSERT_EQ(hosts.command, "watch") << hosts.err;
    ASSERT_EQ(hosts.watch.hosts.size(), 2u);
    EXPECT_TRUE(hosts.watch.hosts[0].ports.empty());
    EXPECT_EQ(hosts.watch.hosts[1].ports, (std::vector<std::uint16_t>{22, 8080}));
    EXPECT_EQ(hosts.watch.udpPort, 0);

    const CommandLine snmp = ParseCommandLine({"snmp", "router", "--community", "a", "--community", "b"});
    ASSERT_EQ(snmp.command, "snmp") << snmp.err;
    EXPECT_EQ(snmp.snmp.target, "router");
    EXPECT_EQ(snmp.snmp.communities, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(snmp.snmp.timeoutMs, 1000);
    EXPECT_EQ(snmp.snmp.retries, 2);
    EXPECT_EQ(snmp.snmp.port, 161);

    const CommandLine host = ParseCommandLine({"host", "--no-ports", "server", "--format", "json"});
    ASSERT_EQ(host.command, "host") << host.err;
    EXPECT_EQ(host.host.target, "server");
    EXPECT_FALSE(host.host.ports);
    EXPECT_TRUE(host.host.trace);
    EXPECT_TRUE(host.host.json);

    const CommandLine trace = ParseCommandLine({"trace", "10.0.0.1"});
    ASSERT_EQ(trace.command, "trace") << trace.err;
    EXPECT_EQ(trace.trace.seconds, 15);

    const CommandLine criteria = ParseCommandLine({"criteria", "10.0.0.1"});
    ASSERT_EQ(criteria.command, "criteria") << criteria.err;
    EXPECT_EQ(criteria.criteria.udpPort, 0);

    const CommandLine exported = ParseCommandLine({"export", "--format", "xls", "--profile", "p.vtx"});
    ASSERT_EQ(exported.command, "export") << exported.err;
    EXPECT_EQ(exported.exportList.format, "xls");
    EXPECT_TRUE(exported.exportList.out.empty());
}

}  // namespace
}  // namespace vtx
