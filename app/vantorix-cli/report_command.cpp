#include "report_command.h"

#include <cstdio>
#include <cstdlib>

#include "chart_helper.h"
#include "cli_profile.h"
#include "cli_signals.h"
#include "cli_view.h"
#include "common/strings.h"
#include "common/utf8_text.h"
#include "report/report_html.h"
#include "report/report_site.h"
#include "scan_command.h"
#include "session/monitor_session.h"

namespace vtx::cli {

namespace {

void Say(const char* what, const std::string& detail) {
    std::fprintf(stderr, "vantorix-cli: %s%s\n", what, PrintableText(detail).c_str());
}

}  // namespace

int WriteReportPages(MonitorSession& session, const std::filesystem::path& home, const std::string& out,
                     bool json) {
    const std::filesystem::path work = home / "Report";
    SilentReportProgress progress;
    const ReportSiteOptions options{kProductWebAddress, kMakerCredit};
    ReportSiteOutcome outcome =
        GenerateReport(session.engine(), session.reportLogPath(), work, progress, HelperChartWriter(), options);
    switch (outcome.error) {
        case ReportSiteError::NoLog:
            Say("the profile has no report log: ", outcome.detail);
            return kExitBadProfile;
        case ReportSiteError::NotALog:
            Say("not a report log: ", outcome.detail);
            return kExitBadProfile;
        case ReportSiteError::NotWritten:
            Say("the pages cannot be written (none are left): ", outcome.detail);
            return kExitFailure;
        default:
            break;
    }
    if (outcome.damaged) {
        std::fprintf(stderr,
                     "vantorix-cli: the report log is damaged: %d of its %d steps are whole; the pages "
                     "show those, and the file is left as it is\n",
                     outcome.stepsRead, outcome.stepsPromised);
    }
    if (outcome.stepsLeft > 0) {
        std::fprintf(stderr,
                     "vantorix-cli: the report is not finished: %d of its %d steps were taken; the run that "
                     "writes it was cut short or is still running\n",
                     outcome.stepsPromised, outcome.stepsPromised + outcome.stepsLeft);
    }
    const bool charts = outcome.error != ReportSiteError::ChartsNotWritten;
    std::string exported;
    if (!out.empty()) {
        std::error_code ec;
        const ReportSiteOutcome copied = ExportReportSite(work, out, progress);
        if (copied.error == ReportSiteError::ExportWouldReplace) {
            Say("the report is not copied, nothing is changed: these files of the folder were not written "
                "by a report and have the names of its files: ",
                copied.detail);
            return kExitFailure;
        }
        if (copied.error != ReportSiteError::None) {
            Say("the report cannot be copied: ", copied.detail);
            return kExitFailure;
        }
        exported = std::filesystem::absolute(out, ec).string();
    }
    const std::string index = (work / "index.html").string();
    const std::size_t nodes = session.engine().nodes.size();
    if (json) {
        std::printf("{\"profile\":%s,\"steps\":%d,\"stepsPromised\":%d,\"damaged\":%s,\"nodes\":%zu,"
                    "\"index\":%s,\"exported\":%s,\"charts\":%s,\"stepsPlanned\":%d,\"finished\":%s}\n",
                    JsonString(session.profileName()).c_str(), outcome.stepsRead, outcome.stepsPromised,
                    outcome.damaged ? "true" : "false", nodes, JsonString(index).c_str(),
                    exported.empty() ? "null" : JsonString(exported).c_str(), charts ? "true" : "false",
                    outcome.stepsPromised + outcome.stepsLeft, outcome.stepsLeft > 0 ? "false" : "true");
    } else {
        std::printf("report: %s, %d steps, %zu addresses\npages: %s\n", PrintableText(session.profileName()).c_str(),
                    outcome.stepsRead, nodes, PrintableText(index).c_str());
        if (!exported.empty()) std::printf("copied to: %s\n", PrintableText(exported).c_str());
    }
    std::fflush(stdout);
    if (Interrupted()) return kExitInterrupted;  // the pages were finished all the same
    return charts ? kExitDone : kExitFailure;
}

int RunReportCommand(const ReportOptions& o) {
    const auto folder = ApplicationFolder(o.home);
    if (!folder) return kExitFailure;
    CliView view(false);
    MonitorSession session(view, 0);
    if (const int opened = OpenProfileOrSay(session, o.profile); opened != kExitDone) return opened;
    return WriteReportPages(session, *folder, o.out, o.json);
}

}  // namespace vtx::cli
