// The metrics' own costs for a list of 65,536 nodes: building the text after a cycle, and
// compressing it once for the scrapers that take gzip. Serving is measured by metrics_cost.sh.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/scan_engine.h"
#include "metrics/metrics_server.h"
#include "metrics/monitor_metrics.h"

namespace vtx {
namespace {

class QuietView : public EngineView {
public:
    bool LogVisible() const override { return false; }
    void Log(std::string_view) override {}
    void UpdateCounters() override {}
    void RawSocketsUnavailable(const SocketError&) override {}
};

// A /16 as a sweep of an answering network leaves it: every node online, named, on the LAN.
void FillSixteen(ScanEngine& engine) {
    for (std::uint32_t i = 0; i < 65536; ++i) {
        auto row = std::make_unique<NodeRow>();
        row->record.ip = 0x0A000000u + i;
        row->caption = FormatDotted(row->record.ip);
        char name[40], mac[60];
        std::snprintf(name, sizeof name, "host-%u.office.example", i);
        std::snprintf(mac, sizeof mac, "00:1B:21:%02X:%02X:%02X Intel Corporate", i >> 16, (i >> 8) & 255,
                      i & 255);
        row->texts = {"ONLINE", "Stessa LAN", "NON WIN", name, "-", "-", "-", "-", mac};
        engine.nodes.Insert(std::move(row), kSortByAddress);
    }
    engine.ranges.push_back({0x0A000000u, 65536, {65536, 65536, 0}});
}

void BM_MetricsTextOfASixteen(benchmark::State& state) {
    QuietView view;
    ScanEngine engine(view, 1);
    FillSixteen(engine);
    std::size_t bytes = 0;
    for (auto _ : state) bytes = MonitorMetricsText(engine, {}, "office").size();
    state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MetricsTextOfASixteen)->Unit(benchmark::kMillisecond);

void BM_GzipOfASixteen(benchmark::State& state) {
    QuietView view;
    ScanEngine engine(view, 1);
    FillSixteen(engine);
    const std::string text = MonitorMetricsText(engine, {}, "office");
    std::size_t bytes = 0;
    for (auto _ : state) {
        MetricsServer::Published published(text);
        bytes = published.Gzip().size();
    }
    state.counters["gzip_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GzipOfASixteen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vtx
