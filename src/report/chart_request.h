#pragma once
// The report's chart counters as a small text, for a program without a toolkit that has the
// pictures drawn by the one that has it (vantorix-charts):
//   line 1: "vantorix-charts 1"
//   line 2: the eight pie values (online, offline, windows, not windows, NetBIOS active and
//           inactive, SNMP active and inactive)
//   line 3: the nodes online at each step, in step order (may be empty)

#include <optional>
#include <string>
#include <string_view>

#include "report/report_site.h"

namespace vtx {

// At most this many steps (a report of 999 hours at one step a minute).
inline constexpr std::size_t kMaxChartSteps = 59941;

std::string WriteChartRequest(const ReportCharts& charts);
// Nothing when the text is not such a request (or holds more steps than a report can).
std::optional<ReportCharts> ReadChartRequest(std::string_view text);

}  // namespace vtx
