#pragma once
// The cycle's estimate of its own duration and the texts of its progress.

#include <cstdint>
#include <string>

#include "engine/cycle_view.h"
#include "engine/settings.h"

namespace vtx {

// The first estimate of a cycle over N rows, R ranges and T addresses in all (milliseconds).
std::uint32_t FirstEstimateMs(const NetworkSettings& settings, std::uint64_t rows,
                              std::uint64_t ranges, std::uint64_t addresses);

// "mm:ss" of the milliseconds, and its colour: maroon above 20 s, navy above 10 s, else green.
std::string EstimateText(std::uint32_t ms);
EstimateColour EstimateColourOf(std::uint32_t ms);

// done / maximum as a percentage rounded half up.
int PercentRounded(std::uint64_t done, std::uint64_t maximum);

// The discovery pace a = max(PP / 5, 1) and the estimate step b = max(PP / 10, 5).
std::uint32_t DiscoveryPaceMs(const NetworkSettings& settings);
std::uint32_t EstimateStepMs(const NetworkSettings& settings);

}  // namespace vtx
