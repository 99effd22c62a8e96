#pragma once
// "vantorix-cli watch" and "vantorix-cli criteria": Hostorix's refresh cycles and its add-host
// scan without windows.

#include <string>
#include <vector>

#include "alert_options.h"
#include "cli_metrics.h"
#include "hostmonitor/host_file.h"
#include "hostmonitor/host_monitor.h"

namespace vtx::cli {

struct WatchOptions {
    std::string home;
    std::vector<WatchedHostRecord> hosts;  // from --host; else the host file
    int cycles = 1;
    int intervalSeconds = 60;
    int timeoutSeconds = 10;
    int udpPort = kHostorixUdpPort;
    bool json = false;
    MetricsOptions metrics;
    AlertOptions alerts;  // --webhook, --ntfy, --mqtt
};

struct CriteriaOptions {
    std::string target;  // an address or a host name
    std::string home;
    int udpPort = 0;  // 0: any free port
    bool json = false;
};

int RunWatchCommand(const WatchOptions& options);
int RunCriteriaCommand(const CriteriaOptions& options);

}  // namespace vtx::cli
