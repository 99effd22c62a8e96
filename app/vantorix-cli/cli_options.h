#pragma once
// The command line of "vantorix-cli scan".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "alert_options.h"
#include "cli_metrics.h"
#include "common/address.h"
#include "snmp_access_options.h"

namespace vtx::cli {

struct RangeArg {
    Ipv4 first = 0;
    std::uint32_t total = 0;
};

// "--export FORMAT:PATTERN": the node list written after every cycle.
struct ExportArg {
    std::string format;   // txt, csv, xml, html, mhtml, doc, xls
    std::string pattern;  // may hold $profile and $date
};

struct ScanOptions {
    std::string home;     // application folder; empty: the usual one
    std::string profile;  // .vtx file to open or to create
    std::vector<RangeArg> ranges;
    std::string speedTemplate = "LAN 100Mbit";
    int cycles = 1;
    int intervalSeconds = 0;
    bool json = false;
    bool log = false;
    bool timing = false;
    std::vector<ExportArg> exports;
    // --report HOURS:MINUTES: a report instead of --cycles; its pages are written at its end.
    int reportHours = 0;
    int reportMinutes = 0;
    std::string reportOut;   // --report-out: the pages copied there too
    int reportTickMs = 1000;  // the report clock's second (shorter only in tests)
    MetricsOptions metrics;
    SnmpAccessOptions snmp;  // --snmp-version of the presence checks
    AlertOptions alerts;  // --webhook, --ntfy, --mqtt
};

// The options, or the reason they are wrong.
struct ParsedScan {
    std::optional<ScanOptions> options;
    std::string error;
};
ParsedScan ParseScanOptions(const std::vector<std::string>& args);

// "FIRST-LAST" (both dotted, FIRST not above LAST) as a range.
std::optional<RangeArg> ParseRange(const std::string& text);

}  // namespace vtx::cli
