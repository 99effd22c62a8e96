#include "command_line.h"

#include <cstdio>
#include <memory>

#include "command_options.h"
#include "common/utf8_text.h"
#include "help_format.h"
#include "scan_command.h"

namespace vtx::cli {

namespace {

constexpr char kProgram[] = "vantorix-cli";

constexpr char kDescription[] =
    "Vantorix and Hostorix without windows, for servers, scripts and end-to-end tests: network scans, "
    "host tools, reports, exports and watches.";

constexpr char kClosingNotes[] =
    "Exit status:\n"
    "0\tdone\n"
    "1\tfailure (sockets, saving)\n"
    "2\tbad arguments\n"
    "3\tno right to open raw sockets (the helper vantorix-icmp-helper beside the program lacks it; grant "
    "it with: sudo setcap cap_net_raw+ep HELPER)\n"
    "4\tnot a profile, or a profile version this program does not read\n"
    "130\tstopped by SIGINT, SIGTERM or SIGHUP\n"
    "\n"
    "Every command stops within a second of the first signal, prints what it has and ends with 130: a "
    "running cycle stops cleanly and is not saved (cycles completed before it were), a signal between "
    "cycles prints the list of the last completed one; watch prints no half cycle. A second signal ends the "
    "program at once.\n"
    "\n"
    "Environment:\n"
    "VANTORIX_HOME\tthe application folder (default: $XDG_DATA_HOME/Vantorix)\n"
    "VANTORIX_COMMUNITY\tSNMP community of new profiles (default vorpek)\n"
    "VANTORIX_MAIL_FROM\tsender of trap mail (default vantorix@localhost)\n"
    "VANTORIX_MAIL_TLS\t\"verify\": send trap mail only over STARTTLS with a verified certificate; by "
    "default a certificate that cannot be verified, or a failed STARTTLS, falls back to TLS without "
    "verification, then to plain SMTP, and the log says which\n";

// A command: how its options are read, what else is wrong with them, and its run.
struct Command {
    const char* name;
    void (*describe)(CLI::App& command, CommandLine& line);
    std::string (*check)(const CommandLine& line);
    int (*run)(const CommandLine& line);
};

std::string NothingMore(const CommandLine&) { return ""; }

constexpr Command kCommands[] = {
    {"scan", [](CLI::App& c, CommandLine& l) { DescribeScan(c, l.scan); },
     [](const CommandLine& l) { return CheckScan(l.scan); }, [](const CommandLine& l) { return RunScan(l.scan); }},
    {"export", [](CLI::App& c, CommandLine& l) { DescribeExport(c, l.exportList); }, NothingMore,
     [](const CommandLine& l) { return RunExportCommand(l.exportList); }},
    {"report", [](CLI::App& c, CommandLine& l) { DescribeReport(c, l.report); }, NothingMore,
     [](const CommandLine& l) { return RunReportCommand(l.report); }},
    {"host", [](CLI::App& c, CommandLine& l) { DescribeHost(c, l.host, false); }, NothingMore,
     [](const CommandLine& l) { return RunHostCommand(l.host, false); }},
    {"ports", [](CLI::App& c, CommandLine& l) { DescribeHost(c, l.ports, true); }, NothingMore,
     [](const CommandLine& l) { return RunHostCommand(l.ports, true); }},
    {"trace", [](CLI::App& c, CommandLine& l) { DescribeTrace(c, l.trace); }, NothingMore,
     [](const CommandLine& l) { return RunTraceCommand(l.trace); }},
    {"tree", [](CLI::App& c, CommandLine& l) { DescribeTree(c, l.tree); }, NothingMore,
     [](const CommandLine& l) { return RunTreeCommand(l.tree); }},
    {"watch", [](CLI::App& c, CommandLine& l) { DescribeWatch(c, l.watch); }, NothingMore,
     [](const CommandLine& l) { return RunWatchCommand(l.watch); }},
    {"criteria", [](CLI::App& c, CommandLine& l) { DescribeCriteria(c, l.criteria); }, NothingMore,
     [](const CommandLine& l) { return RunCriteriaCommand(l.criteria); }},
    {"snmp", [](CLI::App& c, CommandLine& l) { DescribeSnmp(c, l.snmp); }, NothingMore,
     [](const CommandLine& l) { return RunSnmpCommand(l.snmp); }},
    {"home", [](CLI::App& c, CommandLine& l) { DescribeHome(c, l.home); }, NothingMore,
     [](const CommandLine& l) { return RunHomeCommand(l.home); }},
    {"alert-test", [](CLI::App& c, CommandLine& l) { DescribeAlertTest(c, l.alertTest); },
     [](const CommandLine& l) {
         return l.alertTest.profile.empty() || !l.alertTest.hostorix ? std::string()
                                                                     : "give --profile or --hostorix, not both";
     },
     [](const CommandLine& l) { return RunAlertTestCommand(l.alertTest); }},
};

const Command* FindCommand(const std::string& name) {
    for (const Command& command : kCommands) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

void DescribeProgram(CLI::App& program, CommandLine& line) {
    // An option given twice counts with its last value, unless it is one that adds up.
    program.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    program.set_help_flag("-h,--help", "the whole help, on standard output (after a command: its help)");
    program.set_version_flag("--version", std::string(kProgram) + " " + VTX_VERSION, "the program's version");
    program.require_subcommand(0, 1);
    for (const Command& command : kCommands) command.describe(*program.add_subcommand(command.name), line);
    // After the commands: a command made before takes the program's footer as its own.
    program.footer(kClosingNotes);
}

// Reads the line with the marks of what the commands need lifted, and puts them back after: CLI11
// would say what is missing before naming a wrong option, and a wrong option is the likelier
// mistake. What is missing is asked afterwards (Missing).
void ParseNeedsLast(CLI::App& program, const std::vector<std::string>& args) {
    struct Lifted {
        std::vector<CLI::Option*> options;
        ~Lifted() {
            for (CLI::Option* option : options) option->required();
        }
    } lifted;
    for (CLI::App* command : program.get_subcommands({})) {
        for (CLI::Option* option : command->get_options({})) {
            if (!option->get_required()) continue;
            option->required(false);
            lifted.options.push_back(option);
        }
    }
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // as CLI11 takes them
    program.parse(reversed);
}

std::string Missing(const CLI::App& command) {
    for (const CLI::Option* option : command.get_options()) {
        if (!option->get_required() || option->count() > 0) continue;
        return "missing " + (option->get_positional() ? option->get_name(true, false)
                                                      : option->get_name() + " " + option->get_option_text());
    }
    return "";
}

CLI::App* Selected(CLI::App& program) {
    const std::vector<CLI::App*> selected = program.get_subcommands();
    return selected.empty() ? nullptr : selected.front();
}

// CLI11's reason, or for words it did not take the first of them named.
std::string Problem(const CLI::ParseError& error, const CLI::App& where) {
    const std::string what = error.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && what.starts_with("--")) {
        return what.substr(0, what.find(':')) + " needs a value";
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        const std::vector<std::string> extras = where.remaining();
        if (!extras.empty()) {
            return extras.front().starts_with('-') ? "unknown option " + extras.front()
                                                   : "unexpected argument '" + extras.front() + "'";
        }
    }
    return what;
}

CommandLine Answered(CommandLine line, int status, std::string out, std::string err) {
    line.status = status;
    line.out = std::move(out);
    line.err = std::move(err);
    return line;
}

// The reason on one line, naming the program and the command, then the command's usage (the
// program's overview without a command).
CommandLine Refused(CommandLine line, CLI::App& program, const HelpFormatter& formatter, const std::string& why) {
    const CLI::App* command = Selected(program);
    const std::string name = command ? std::string(kProgram) + " " + command->get_name() : kProgram;
    const std::string usage = command ? formatter.make_usage(command, name) + "\"" + name + " --help\" gives its options.\n"
                                      : program.help();
    return Answered(std::move(line), kExitBadArguments, "", name + ": " + PrintableText(why) + "\n\n" + usage);
}

// "help" and "help COMMAND" as --help.
std::vector<std::string> WithHelpCommand(const std::vector<std::string>& args) {
    if (args.empty() || args.front() != "help") return args;
    if (args.size() == 2) return {args[1], "--help"};
    return args.size() == 1 ? std::vector<std::string>{"--help"} : args;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& given) {
    CommandLine line;
    const auto formatter = std::make_shared<HelpFormatter>();
    CLI::App program(kDescription, kProgram);
    program.formatter(formatter);
    DescribeProgram(program, line);

    const std::vector<std::string> args = WithHelpCommand(given);
    if (args.empty()) return Refused(std::move(line), program, *formatter, "no command given");
    if (!args.front().starts_with('-') && !FindCommand(args.front())) {
        return Refused(std::move(line), program, *formatter, "unknown command '" + args.front() + "'");
    }
    try {
        ParseNeedsLast(program, args);
    } catch (const CLI::CallForHelp&) {
        return Answered(std::move(line), kExitDone, program.help("", CLI::AppFormatMode::All), "");
    } catch (const CLI::CallForVersion& version) {
        return Answered(std::move(line), kExitDone, std::string(version.what()) + "\n", "");
    } catch (const CLI::ParseError& error) {
        const CLI::App* command = Selected(program);
        return Refused(std::move(line), program, *formatter, Problem(error, command ? *command : program));
    }
    const CLI::App* selected = Selected(program);
    if (!selected) return Refused(std::move(line), program, *formatter, "no command given");
    const Command& command = *FindCommand(selected->get_name());
    std::string wrong = Missing(*selected);
    if (wrong.empty()) wrong = command.check(line);
    if (!wrong.empty()) return Refused(std::move(line), program, *formatter, wrong);
    line.command = command.name;
    return line;
}

int RunCommandLine(const CommandLine& line) {
    if (line.command.empty()) {
        std::fputs(line.out.c_str(), stdout);
        std::fputs(line.err.c_str(), stderr);
        return line.status;
    }
    return FindCommand(line.command)->run(line);
}

}  // namespace vtx::cli
