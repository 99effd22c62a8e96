#pragma once
// The advanced traceroute's hop monitors: every hop of a route probed every 5 s (an echo
// request with the hop's TTL towards the route's destination), with its last, minimum, maximum
// and average times and its losses, and the quality of a time against two thresholds.

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "common/address.h"

namespace vtx {

struct HopStats {
    std::optional<std::uint32_t> last;  // nothing after a lost probe (or before the first)
    std::uint32_t minimum = 99999;
    std::uint32_t maximum = 0;
    std::uint32_t average = 0;  // truncated
    std::uint32_t answered = 0;  // at most 1,000,000,000
    std::uint32_t lost = 0;
    bool lastLost = false;

    void Answer(std::uint32_t ms);
    void Lose();
};

enum class HopQuality { Good, Medium, Bad, Lost, NoData };
// Below the medium threshold: good; below the bad one: medium; else bad.
HopQuality QualityOf(std::uint32_t ms, std::uint32_t mediumMs, std::uint32_t badMs);

struct HopMonitorSettings {
    std::uint32_t timeoutMs = 1000;
    std::uint32_t intervalMs = 5000;
    std::uint32_t startStaggerMs = 100;  // x the row's position
};

// Probes the hop at `row` (TTL row + 1) of the route to `destination` until stopped; each probe's
// outcome is reported with the statistics after it. False when the raw socket cannot be opened.
bool RunHopMonitor(Ipv4 destination, int row, const HopMonitorSettings& settings,
                   const std::function<void(const HopStats&)>& report, std::stop_token stop);

}  // namespace vtx
