#pragma once
// The companion's figures in the exposition format: each watched host's state after the last
// cycle, the test that found it up, and how long its check took.

#include <cstdint>
#include <string>
#include <vector>

#include "hostmonitor/host_monitor.h"

namespace vtx {

struct HostWatchTally {
    std::uint64_t cycles = 0;       // completed since the start
    std::int64_t lastCycleEnd = 0;  // seconds since 1970
    CycleFigures lastCycle;
};

std::string HostMetricsText(const std::vector<MonitoredHost>& hosts, const HostWatchTally& tally);

}  // namespace vtx
