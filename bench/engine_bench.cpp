// Reply handling must never be the bottleneck of a sweep: replies per second on a 65,536-row
// table for a node found offline (the first reply of a refresh), a node already online (later
// replies) and a new node, plus the memory the table takes per node.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

#include <filesystem>

#include "engine/echo_reply.h"
#include "engine/scan_engine.h"
#include "profile/profile_store.h"

namespace {

using namespace vtx;

constexpr Ipv4 kBase = 0x0A000000;  // 10.0.0.0
constexpr std::uint32_t kRows = 65536;

class CountingStarter : public IpCheckStarter {
public:
    void StartIpCheck(NodeRow&) override { ++started; }
    std::size_t started = 0;
};

std::unique_ptr<NodeRow> OfflineRow(Ipv4 address) {
    auto row = std::make_unique<NodeRow>();
    row->caption = FormatDotted(address);
    row->record.ip = address;
    row->record.prevState = NodeState::Online;
    row->record.curState = NodeState::Offline;
    row->texts = {"OFFLINE", "Stessa LAN", "NON WIN", "host-name.lab.example", "PC-NAME", "USER",
                  "-", "-"};
    return row;
}

// Rows at every second address (10.0.0.0, 10.0.0.2, ...), so that a new node at an odd address
// lands between two of them.
Ipv4 RowAddress(std::uint32_t i) { return kBase + 2 * i; }

void FillTable(ScanEngine& engine) {
    engine.ranges.push_back({kBase, 2 * kRows, {}});
    for (std::uint32_t i = 0; i < kRows; ++i) engine.nodes.Insert(OfflineRow(RowAddress(i)), 0);
    engine.totals = {static_cast<std::int32_t>(kRows), 0, static_cast<std::int32_t>(kRows)};
}

void MarkAllOffline(ScanEngine& engine) {
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        engine.nodes.row(i).texts[kColStato] = "OFFLINE";
    }
}

// A filled 65,536-row engine and a starter that only counts the IP checks it would start.
struct FilledEngine {
    SilentEngineView view;
    ScanEngine engine{view, 1};
    CountingStarter checks;
    FilledEngine() { FillTable(engine); }
};

void BM_ReplyFoundOffline(benchmark::State& state) {
    FilledEngine f;
    auto& [view, engine, checks] = f;
    std::uint32_t next = 0;
    for (auto _ : state) {
        if (next == kRows) {
            state.PauseTiming();
            MarkAllOffline(engine);
            next = 0;
            state.ResumeTiming();
        }
        HandleEchoReply(engine, checks, RowAddress(next++), 64, 30);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplyFoundOffline);

void BM_ReplyFoundOnline(benchmark::State& state) {
    FilledEngine f;
    auto& [view, engine, checks] = f;
    for (std::uint32_t i = 0; i < kRows; ++i) HandleEchoReply(engine, checks, RowAddress(i), 64, 30);
    std::uint32_t next = 0;
    for (auto _ : state) {
        HandleEchoReply(engine, checks, RowAddress(next++ % kRows), 64, 0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplyFoundOnline);

void BM_ReplyNewNode(benchmark::State& state) {
    FilledEngine f;
    auto& [view, engine, checks] = f;
    // New nodes at odd addresses fall between existing rows, so each insertion shifts part of
    // the table (a uniform spread: on average half of it).
    std::uint32_t next = 0;
    for (auto _ : state) {
        HandleEchoReply(engine, checks, RowAddress((next++ * 40503u) % kRows) + 1, 64, 30);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplyNewNode)->Iterations(20000);

void BM_TableMemoryPerNode(benchmark::State& state) {
    for (auto _ : state) {
        SilentEngineView view;
        const auto before = mallinfo2().uordblks;
        auto engine = std::make_unique<ScanEngine>(view, 1);
        FillTable(*engine);
        const auto after = mallinfo2().uordblks;
        state.counters["bytes_per_node"] = static_cast<double>(after - before) / kRows;
    }
}
BENCHMARK(BM_TableMemoryPerNode)->Iterations(1);

// Saving and opening a profile of 65,536 nodes (goal: each under 100 ms).
namespace profile_bench {

std::filesystem::path BenchFile() {
    return std::filesystem::temp_directory_path() / "vtx-bench-profile.vtx";
}

void BM_ProfileSave(benchmark::State& state) {
    SilentEngineView view;
    ScanEngine engine(view, 1);
    FillTable(engine);
    for (auto _ : state) {
        if (!SaveProfile(engine, BenchFile())) state.SkipWithError("save failed");
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(BenchFile()));
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMillisecond);

void BM_ProfileOpen(benchmark::State& state) {
    {
        SilentEngineView view;
        ScanEngine engine(view, 1);
        FillTable(engine);
        SaveProfile(engine, BenchFile());
    }
    SilentEngineView view;
    ScanEngine engine(view, 1);
    for (auto _ : state) {
        state.PauseTiming();
        engine.nodes.Clear();  // what the previous profile leaves is not part of opening
        state.ResumeTiming();
        if (OpenProfile(engine, BenchFile()) != ProfileError::None) state.SkipWithError("open");
        benchmark::DoNotOptimize(engine.nodes.size());
    }
    std::filesystem::remove(BenchFile());
}
BENCHMARK(BM_ProfileOpen)->Unit(benchmark::kMillisecond);

}  // namespace profile_bench

}  // namespace
