#pragma once
// The commands' options as CLI11 takes them: each command's Describe adds its options (with the
// texts of its help) to its CLI11 command, bound to its options. An option or argument the
// command cannot do without is marked required; a Check says what else is wrong with options
// that are each right on their own ("" when nothing is).

#include <functional>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "cli_metrics.h"
#include "cli_options.h"
#include "export_command.h"
#include "home_command.h"
#include "host_command.h"
#include "report_command.h"
#include "snmp_command.h"
#include "trace_command.h"
#include "tree_command.h"
#include "watch_command.h"

namespace vtx::cli {

void DescribeScan(CLI::App& command, ScanOptions& options);
std::string CheckScan(const ScanOptions& options);
void DescribeExport(CLI::App& command, ExportOptions& options);
void DescribeReport(CLI::App& command, ReportOptions& options);
// "host", or "ports" when `portsOnly`.
void DescribeHost(CLI::App& command, HostOptions& options, bool portsOnly);
void DescribeTrace(CLI::App& command, TraceOptions& options);
void DescribeTree(CLI::App& command, TreeOptions& options);
void DescribeWatch(CLI::App& command, WatchOptions& options);
void DescribeCriteria(CLI::App& command, CriteriaOptions& options);
void DescribeSnmp(CLI::App& command, SnmpOptions& options);
void DescribeHome(CLI::App& command, HomeOptions& options);

// --metrics-file and --metrics-listen (and --metrics-nodes when `nodes`), for scan and watch;
// `what` says which figures the command publishes.
void DescribeMetrics(CLI::App& command, MetricsOptions& options, const std::string& what, bool nodes);

// What the commands share.

// A whole number in decimal digits (a minus sign may lead), from `low` to `high`.
std::optional<int> WholeNumber(const std::string& text, int low, int high);

// A check of an option's value: `why` gives the reason it is wrong, "" when it is right.
CLI::Validator Checked(std::function<std::string(const std::string&)> why);

// An option "NAME VALUE" whose value is taken by `take` once `why` found it right; repeatable
// when `repeat` (each value taken in turn), else the last one given counts.
CLI::Option* AddValue(CLI::App& command, const std::string& name, const std::string& value,
                      const std::string& description, std::function<std::string(const std::string&)> why,
                      std::function<void(const std::string&)> take, bool repeat = false);
// "NAME N": a whole number from `low` to `high`.
CLI::Option* AddWholeNumber(CLI::App& command, const std::string& name, int& out, int low, int high,
                            const std::string& value, const std::string& description);
// "NAME TEXT": any text (a file, a folder).
CLI::Option* AddText(CLI::App& command, const std::string& name, std::string& out, const std::string& value,
                     const std::string& description);
// --format text|json.
CLI::Option* AddTextOrJson(CLI::App& command, bool& json, const std::string& description);
// --home DIR.
CLI::Option* AddHome(CLI::App& command, std::string& home);
// The one argument HOST or ADDRESS.
CLI::Option* AddTarget(CLI::App& command, const std::string& name, std::string& target,
                       const std::string& description);

}  // namespace vtx::cli
