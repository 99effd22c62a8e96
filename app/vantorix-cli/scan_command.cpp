#include "scan_command.h"

#include <ctime>

#include "export/auto_export.h"
#include "export/node_export.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "cli_metrics.h"
#include "cli_output.h"
#include "cli_profile.h"
#include "cli_signals.h"
#include "cli_view.h"
#include "report_command.h"
#include "common/app_folder.h"
#include "common/file_io.h"
#include "common/utf8_text.h"
#include "common/socket.h"
#include "common/strings.h"
#include "common/ticks.h"
#include "engine/engine_runtime.h"
#include "metrics/monitor_metrics.h"
#include "report/report_log.h"
#include "session/monitor_session.h"

namespace vtx::cli {

namespace {

// Turns the first stop signal into a stop of the running cycle. The stop runs on a thread of its
// own, so that the signal watcher keeps listening: a second signal ends the program at once,
// whatever the stop still waits for (a mail server that never answers, say).
class InterruptWatcher {
public:
    explicit InterruptWatcher(MonitorSession& session)
        : onInterrupt_([this, &session] { stopper_ = std::jthread([&session] { session.cycle().Stop(); }); }) {}

    bool interrupted() const { return Interrupted(); }
    // Sleeps the seconds unless an interrupt comes first.
    void Pause(int seconds) { PauseFor(std::chrono::seconds(seconds)); }
    void PauseUntil(std::chrono::steady_clock::time_point until) { cli::PauseUntil(until); }

private:
    std::jthread stopper_;  // joined after the action is unregistered (members end in reverse)
    OnInterrupt onInterrupt_;
};

// One line per cycle on standard error: how long it took, against its first estimate, and where
// the time went.
void PrintTiming(const RefreshCycle& cycle, int number) {
    const auto p = cycle.lastPhases();
    std::fprintf(stderr,
                 "timing cycle=%d cycle_ms=%u estimate_ms=%u refresh_ms=%u discovery_ms=%u "
                 "timeout_wait_ms=%u checks_wait_ms=%u hardware_us=%u\n",
                 number, cycle.lastDurationMs(), cycle.lastFirstEstimateMs(), p.refreshMs,
                 p.discoveryMs, p.timeoutWaitMs, p.checksWaitMs, p.hardwareUs);
}

int PrepareHome(const ScanOptions& o) {
    if (!o.home.empty()) ::setenv("VANTORIX_HOME", o.home.c_str(), 1);
    std::vector<std::string> warnings;
    auto folder = PrepareApplicationFolder(&warnings);
    for (const auto& warning : warnings) std::fprintf(stderr, "vantorix-cli: %s\n", warning.c_str());
    std::error_code ec;
    if (folder) std::filesystem::current_path(folder.value(), ec);
    if (!folder || ec) {
        std::fprintf(stderr, "vantorix-cli: %s\n",
                     folder ? ec.message().c_str() : folder.error().c_str());
        return kExitFailure;
    }
    return kExitDone;
}

// Adds the --range ranges the profile does not have yet; a range given on every run of a
// watching script is added once.
void AddRanges(MonitorSession& session, const ScanOptions& o) {
    for (const auto& range : o.ranges) {
        if (session.HasRange(range.first, range.total)) {
            std::fprintf(stderr, "vantorix-cli: the profile has the range %s-%s already\n",
                         FormatDotted(range.first).c_str(),
                         FormatDotted(range.first + (range.total - 1)).c_str());
            continue;
        }
        session.AddRange(range.first, range.total);
    }
}

// The alert channels of the options in place of the profile's own; a secret file that cannot be
// read stops the run before its first cycle. Without such options the profile's channels start
// with the first cycle's end.
int SetUpAlerts(MonitorSession& session, const ScanOptions& o) {
    if (!o.alerts.choices.Any()) return kExitDone;
    const auto problems = session.UseAlertChoices(MergeAlertChoices(session.alertChoices(), o.alerts));
    for (const std::string& problem : problems)
        std::fprintf(stderr, "vantorix-cli: %s\n", PrintableText(problem).c_str());
    return problems.empty() ? kExitDone : kExitBadArguments;
}

int LoadProfile(MonitorSession& session, const ScanOptions& o) {
    std::error_code ec;
    if (!o.profile.empty() && std::filesystem::exists(o.profile, ec)) {
        if (const int opened = OpenProfileOrSay(session, o.profile); opened != kExitDone) return opened;
    } else {
        session.CreateNew(o.profile, *ApplySpeedTemplate(o.speedTemplate, NetworkSettings{}));
    }
    AddRanges(session, o);
    if (o.snmp.versionGiven) {
        std::lock_guard lock(session.engine().vtxData);
        session.engine().snmp.access.version = o.snmp.access.version;
    }
    if (session.engine().ranges.empty()) {
        std::fprintf(stderr, "vantorix-cli: the profile has no scan range; add one with --range\n");
        return kExitBadArguments;
    }
    // Refused before the sweep, not after it: a profile that cannot be written would lose the
    // whole cycle's work.
    if (!o.profile.empty()) {
        if (const auto problem = CheckCanReplace(o.profile)) {
            std::fprintf(stderr, "vantorix-cli: the profile cannot be saved: %s\n",
                         problem->message.c_str());
            return kExitFailure;
        }
    }
    return kExitDone;
}

void WarnAboutQuietMail(MonitorSession& session, const ScanOptions& o) {
    bool mail;
    {
        std::lock_guard lock(session.engine().vtxData);
        mail = session.engine().trap.mailTrapReport;
    }
    if (mail && o.cycles < 2) {
        std::fprintf(stderr,
                     "vantorix-cli: trap mail is on, but the first cycle after opening a profile "
                     "sends none; to be mailed about changes keep watching with --cycles N "
                     "--interval SECONDS (N of 2 or more)\n");
    }
}

// Paths given relative to where the user stands, before the program moves into the
// application folder.
ScanOptions WithAbsolutePaths(ScanOptions o) {
    std::error_code ec;
    if (!o.profile.empty()) o.profile = std::filesystem::absolute(o.profile, ec).string();
    if (!o.home.empty()) o.home = std::filesystem::absolute(o.home, ec).string();
    for (auto& e : o.exports) e.pattern = std::filesystem::absolute(e.pattern, ec).string();
    if (!o.reportOut.empty()) o.reportOut = std::filesystem::absolute(o.reportOut, ec).string();
    return o;
}

// The node list after a cycle, into every --export file; a failure is said and the run goes on.
void ExportNodes(MonitorSession& session, const ScanOptions& o) {
    if (o.exports.empty()) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const NodeListSource list(session.engine(), NodeListCaptions());
    for (const auto& e : o.exports) {
        const std::string path = ExpandExportName(e.pattern, session.profileName(), local);
        const auto written = WriteList(path, *ListFormatNamed(e.format), list, NodeListXmlNames(),
                                       NodeIconBitmaps(std::filesystem::current_path()));
        if (!written) {
            std::fprintf(stderr, "vantorix-cli: export to %s failed: %s\n", PrintableText(path).c_str(),
                         PrintableText(written.error().message).c_str());
        }
    }
}

// What a cycle that ended shows: its timing, the metrics, the export files and the changes.
void AfterCycle(MonitorSession& session, const ScanOptions& o, int cycle, MetricsOutputs& metrics) {
    if (o.timing) PrintTiming(session.cycle(), cycle);
    if (metrics.wanted()) {
        metrics.Publish(
            MonitorMetricsText(session.engine(), TallyOf(session.cycle()), session.profileName(), o.metrics.nodes));
    }
    ExportNodes(session, o);
    if (!o.json) {
        PrintTrapListsText(stdout, session.engine(), cycle);
    } else if (o.reportMinutes == 0) {
        // One line per cycle: the changes of every cycle reach the reader, not only the last's.
        PrintJson(stdout, session.engine(), session.profileName(), session.cycle().lastDurationMs());
    }
    std::fflush(stdout);  // a script reading the lists sees each cycle as it ends
}

// --report: the one-second report clock starts the refreshes as the window's does, every
// cycle's end writes a reporting step, and after the last one the pages are written.
int RunReport(MonitorSession& session, const ScanOptions& o, InterruptWatcher& interrupts,
              const CliView& view, MetricsOutputs& metrics) {
    const auto now = static_cast<std::int32_t>(std::time(nullptr));
    const auto created = CreateReportLog(session.reportLogPath(), o.reportHours, o.reportMinutes, now);
    if (!created) {
        std::fprintf(stderr, "vantorix-cli: %s\n", PrintableText(created.error().message).c_str());
        return kExitFailure;
    }
    ScanEngine& engine = session.engine();
    ReportTicker& ticker = session.reportTicker();
    ticker.Begin(created.value().stepsLeft, o.reportMinutes);
    engine.reportRunning = true;
    int cycles = 0;
    bool cycleRunning = false;
    auto tick = std::chrono::steady_clock::now();
    ReportTicker::Action action = ReportTicker::Action::None;
    while (action != ReportTicker::Action::Finish && !interrupts.interrupted()) {
        tick += std::chrono::milliseconds(o.reportTickMs);
        interrupts.PauseUntil(tick);
        if (interrupts.interrupted()) break;
        if (cycleRunning && !engine.refreshRunning) {
            cycleRunning = false;
            if (!session.cycle().lastCycleCompleted()) break;
            AfterCycle(session, o, cycles, metrics);
        }
        action = ticker.Tick();
        if (action != ReportTicker::Action::StartRefresh) continue;
        // A cycle still running refuses to start; its reporting step stands for this one.
        if (cycles == 0 ? session.cycle().StartDirect() : session.cycle().StartRefresh()) {
            cycleRunning = true;
            ++cycles;
        }
    }
    engine.reportRunning = false;
    session.cycle().Wait();
    if (interrupts.interrupted()) {
        std::fprintf(stderr, "vantorix-cli: the report was stopped; its log keeps the steps taken\n");
        return kExitInterrupted;
    }
    if (cycleRunning) AfterCycle(session, o, cycles, metrics);
    const int pages = WriteReportPages(session, std::filesystem::current_path(), o.reportOut, o.json);
    if (pages != kExitDone) return pages;
    // The pages show what the log holds; a step or a save that was lost on the way is a failure.
    return view.reportStepLost() || view.saveFailed() ? kExitFailure : kExitDone;
}

}  // namespace

int RunScan(const ScanOptions& given) {
    const ScanOptions o = WithAbsolutePaths(given);
    if (auto raw = OpenRawIcmp(30); !raw && raw.error().kind == SocketErrorKind::PermissionDenied) {
        std::fprintf(stderr, "vantorix-cli: %s\n", RawSocketHelp(raw.error()).c_str());
        return kExitNoRawSockets;
    }
    // A port that cannot be served is said before anything is swept.
    MetricsOutputs metrics;
    if (!metrics.Open(o.metrics)) return kExitFailure;
    if (const int home = PrepareHome(o); home != kExitDone) return home;
    CliView view(o.log);
    MonitorSession session(view, static_cast<std::uint16_t>(CurrentThreadId() & 0xFFFF));
    if (auto started = session.Start(); !started) {
        std::fprintf(stderr, "vantorix-cli: %s (%s)\n", BindFailureText(started.error()).c_str(),
                     DescribeSocketError(started.error().socket).c_str());
        return kExitFailure;
    }
    if (const int loaded = LoadProfile(session, o); loaded != kExitDone) return loaded;
    if (const int alerts = SetUpAlerts(session, o); alerts != kExitDone) return alerts;
    WarnAboutQuietMail(session, o);

    InterruptWatcher interrupts(session);
    if (o.reportMinutes > 0) return RunReport(session, o, interrupts, view, metrics);
    bool stopped = false;  // a signal stopped a running cycle, which saved nothing
    for (int cycle = 1; cycle <= o.cycles && !interrupts.interrupted(); ++cycle) {
        if (cycle == 1) {
            session.cycle().StartDirect();
        } else {
            session.cycle().StartRefresh();
        }
        session.cycle().Wait();
        if (!session.cycle().lastCycleCompleted()) {
            stopped = true;
            break;
        }
        AfterCycle(session, o, cycle, metrics);
        if (cycle < o.cycles) interrupts.Pause(o.intervalSeconds);
    }
    if (stopped) {
        std::fprintf(stderr, "vantorix-cli: stopped\n");
        return kExitInterrupted;
    }
    // Every cycle that ran completed and was saved; a signal between cycles ends the run here,
    // with the list of the last completed cycle (json: already printed after each cycle).
    if (!o.json) PrintNodesText(stdout, session.engine());
    std::fflush(stdout);
    if (!interrupts.interrupted()) metrics.ServeLastUntilScraped(std::chrono::seconds(o.intervalSeconds));
    if (interrupts.interrupted()) return kExitInterrupted;
    return view.saveFailed() ? kExitFailure : kExitDone;
}

}  // namespace vtx::cli
