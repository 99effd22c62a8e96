#include "engine/estimate.h"

#include <algorithm>
#include <cstdio>

namespace vtx {

std::uint32_t DiscoveryPaceMs(const NetworkSettings& s) {
    return std::max<std::uint32_t>(s.pingPauseMs / 5, 1);
}

std::uint32_t EstimateStepMs(const NetworkSettings& s) {
    return std::max<std::uint32_t>(s.pingPauseMs / 10, 5);
}

std::uint32_t FirstEstimateMs(const NetworkSettings& s, std::uint64_t n, std::uint64_t r,
                              std::uint64_t t) {
    const std::uint64_t p = s.pingCount;
    const std::uint64_t a = DiscoveryPaceMs(s);
    const std::uint64_t b = EstimateStepMs(s);
    const std::uint64_t bs = std::max<std::uint32_t>(s.blockSize, 1);
    double ms = static_cast<double>((s.pingPauseMs + b) * n * p + s.refreshScanPauseMs +
                                    s.rangePauseMs * r * p + (b + a) * t * p);
    ms = static_cast<double>(static_cast<std::uint64_t>(
        (static_cast<double>(t / bs) + 0.5) * s.blockPauseMs * static_cast<double>(p) + ms));
    ms += s.pingTimeoutMs;
    if (s.pingTimeoutMs <= 2) ms += 2.0 - s.pingTimeoutMs;
    return ms > 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ms);
}

std::string EstimateText(std::uint32_t ms) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u", ms / 60000, (ms % 60000) / 1000);
    return text;
}

EstimateColour EstimateColourOf(std::uint32_t ms) {
    if (ms > 20000) return EstimateColour::Maroon;
    if (ms > 10000) return EstimateColour::Navy;
    return EstimateColour::Green;
}

int PercentRounded(std::uint64_t done, std::uint64_t maximum) {
    if (maximum == 0) return 0;
    return static_cast<int>(static_cast<double>(done) / static_cast<double>(maximum) * 100.0 + 0.5);
}

}  // namespace vtx
