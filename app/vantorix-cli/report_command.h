#pragma once
// "vantorix-cli report": the HTML report site of a profile's report log, without windows.

#include <filesystem>
#include <string>

namespace vtx {
class MonitorSession;
}

namespace vtx::cli {

struct ReportOptions {
    std::string profile;
    std::string out;  // the pages copied there too
    std::string home;
    bool json = false;
};

int RunReportCommand(const ReportOptions& options);

// Writes the site of the session's report log into the application folder's "Report" (and
// copies it into `out` when given), then says where; an exit status.
int WriteReportPages(MonitorSession& session, const std::filesystem::path& home,
                     const std::string& out, bool json);

}  // namespace vtx::cli
