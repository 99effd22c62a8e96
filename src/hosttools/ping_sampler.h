#pragma once
// The ping graph's sampling: one echo request at a time to one address, its round-trip time or
// time-out, and the running minimum, maximum, average and time-out count.

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "common/address.h"

namespace vtx {

struct PingStats {
    std::uint32_t minimum = 0;  // starts at the time-out
    std::uint32_t maximum = 0;
    double average = 0;
    std::uint32_t answered = 0;  // n, reset with the chart
    std::uint32_t timeouts = 0;

    explicit PingStats(std::uint32_t timeoutMs = 1000) : minimum(timeoutMs) {}
    void Answer(std::uint32_t rttMs);
    // "Min: 003", "Max: 005", "Avg: 004" (truncated), "TOut: 02".
    std::string MinText() const;
    std::string MaxText() const;
    std::string AvgText() const;
    std::string TimeoutText() const;
};

struct PingSample {
    enum class Kind { Reply, OtherAnswer, Timeout, Restart } kind = Kind::Reply;
    std::uint32_t request = 0;  // X
    std::uint32_t valueMs = 0;  // Y: the time, the time-out (other answer) or the maximum (time-out)
};

inline constexpr std::uint32_t kPingGraphRequests = 1000;  // after request 1000 the chart restarts

// Samples until stopped: each request waits up to the time-out, then 30 ms pass. Every sample,
// and every restart of the chart, is reported with the statistics after it. False when the raw
// socket cannot be opened.
bool RunPingSampler(Ipv4 address, std::uint32_t timeoutMs,
                    const std::function<void(const PingSample&, const PingStats&)>& report, std::stop_token stop);

}  // namespace vtx
