#pragma once
// The command line of vantorix-cli as a whole: the command it names with that command's
// options, or the answer it gets without running anything (a help, the version, what is wrong).

#include <string>
#include <vector>

#include "cli_options.h"
#include "export_command.h"
#include "alert_test_command.h"
#include "home_command.h"
#include "host_command.h"
#include "report_command.h"
#include "snmp_command.h"
#include "trace_command.h"
#include "tree_command.h"
#include "watch_command.h"

namespace vtx::cli {

struct CommandLine {
    // The command to run, its options below; empty when the line is answered already.
    std::string command;
    // The answer: its exit status and what it prints on standard output and standard error.
    int status = 0;
    std::string out;
    std::string err;

    ScanOptions scan;
    ExportOptions exportList;
    ReportOptions report;
    HostOptions host;
    HostOptions ports;
    TraceOptions trace;
    TreeOptions tree;
    WatchOptions watch;
    CriteriaOptions criteria;
    SnmpOptions snmp;
    HomeOptions home;
    AlertTestOptions alertTest;
};

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Prints the answer, or runs the command; the exit status.
int RunCommandLine(const CommandLine& line);

}  // namespace vtx::cli
