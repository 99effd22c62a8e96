#pragma once
// The port scan of one host: a TCP connection to every port of the services list, the banner
// step on the ports that have one, and a row for every port that accepts.
//
// The list is cut into blocks of 9 entries, one worker per block, all running at once. Inside a
// block the 9 connections are started together and each is bounded by the connect time-out, so a
// filtered host costs one time-out, not nine (or the system's two minutes per port).

#include <atomic>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "common/address.h"
#include "common/services_file.h"

namespace vtx {

struct OpenPort {
    int port = 0;
    std::string portText;
    std::string service;
    std::string description;
    std::optional<std::string> banner;  // safe to show; may be empty
};

// Told of the scan's progress from its worker threads, one call at a time (the scan holds its
// results lock around each call).
class PortScanObserver {
public:
    virtual ~PortScanObserver() = default;
    virtual void PortTried(std::size_t triedSoFar) = 0;
    virtual void PortOpen(const OpenPort& row) = 0;
    // Port 80's "Server:" line named an operating system.
    virtual void ServerOs(const std::string& os) = 0;
    // Every worker is running ("Chiudi" may be offered).
    virtual void WorkersStarted() {}
};

struct PortScanSettings {
    std::uint32_t startDelayMs = 380;      // 38 x the pause between pings
    std::uint32_t connectTimeoutMs = 1000;  // the profile's ping time-out
    std::uint32_t bannerTimeoutMs = 1000;   // the same: a server that never speaks costs this
};

// The settings the window and the CLI use for a profile's ping pause and ping time-out.
PortScanSettings PortScanSettingsFor(std::uint32_t pingPauseMs, std::uint32_t pingTimeoutMs);

// Runs the scan until every worker has ended or a stop is requested (every wait ends within
// 100 ms of it; a stopped worker adds no further row). True when it ran to its end.
bool RunPortScan(Ipv4 address, const std::vector<ServiceEntry>& services,
                 const PortScanSettings& settings, PortScanObserver& observer, std::stop_token stop);

}  // namespace vtx
