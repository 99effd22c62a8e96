#pragma once
// "vantorix-cli report": the HTML report site of a profile's report log, without windows.

#include <filesystem>
#include <string>
#include <vector>

namespace vtx {
class MonitorSession;
}

namespace vtx::cli {

int RunReportCommand(const std::vector<std::string>& args);

// Writes the site of the session's report log into the application folder's "Report" (and
// copies it into `out` when given), then says where; an exit status.
int WriteReportPages(MonitorSession& session, const std::filesystem::path& home,
                     const std::string& out, bool json);

}  // namespace vtx::cli
