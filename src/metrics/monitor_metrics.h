#pragma once
// The monitor's figures in the exposition format: every node of the list with its facts, every
// range's counters, the last completed cycle, the trap mails and the build.

#include <string>
#include <string_view>

#include "engine/cycle.h"
#include "engine/scan_engine.h"

namespace vtx {

// What the cycles tell of themselves.
struct CycleTally {
    std::uint32_t durationMs = 0, firstEstimateMs = 0;
    RefreshCycle::Phases phases;
    std::uint64_t completed = 0;
};
CycleTally TallyOf(const RefreshCycle& cycle);

// Which nodes get series of their own: every node, or only the trapped ones (a large network's
// figures stay small; the ranges' totals cover the rest).
enum class NodeSeries { All, Trapped };

// The text for the list and the cycles as they stand; takes vtxData for the tables. Built
// between cycles (a cycle's rows are half-way until it completes).
std::string MonitorMetricsText(ScanEngine& engine, const CycleTally& cycle, const std::string& profile,
                               NodeSeries nodes = NodeSeries::All);

// The version the build_info metrics carry ("2.50.35", as the package's), and that family, which
// starts every text of ours (so that a file of ours can be told from one that is not). The run
// and the profile are labels of it, so that the files of a scan and a watch, or of two profiles,
// lie side by side in one textfile folder without two samples of one series.
std::string BuildVersionText();
class ExpositionWriter;
void WriteBuildInfo(ExpositionWriter& out, std::string_view program, std::string_view profile);
inline constexpr std::string_view kMetricsTextStart = "# HELP vantorix_build_info ";

}  // namespace vtx
