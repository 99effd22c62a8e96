// The hardware-address feature's costs: loading Debian's IEEE lists (time and the memory their
// tables hold), a maker lookup, and one read of the kernel's neighbour table.

#include <benchmark/benchmark.h>

#include "hwaddr/maker_registry.h"
#include "hwaddr/neighbour_table.h"

namespace vtx {
namespace {

void BM_LoadMakerLists(benchmark::State& state) {
    std::size_t prefixes = 0, bytes = 0;
    for (auto _ : state) {
        const MakerRegistry registry = MakerRegistry::Load(kIeeeDataFolder);
        prefixes = registry.prefixCount();
        bytes = registry.memoryBytes();
    }
    state.counters["prefixes"] = static_cast<double>(prefixes);
    state.counters["table_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LoadMakerLists)->Unit(benchmark::kMillisecond);

void BM_MakerLookup(benchmark::State& state) {
    const MakerRegistry registry = MakerRegistry::Load(kIeeeDataFolder);
    HardwareAddress address{{0x3C, 0xD9, 0x2B, 0x00, 0x00, 0x01}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.MakerOf(address));
        ++address.bytes[5];
        address.bytes[1] = static_cast<std::uint8_t>(address.bytes[1] + 7);
    }
}
BENCHMARK(BM_MakerLookup);

void BM_ReadNeighbourTable(benchmark::State& state) {
    std::size_t entries = 0;
    for (auto _ : state) {
        const auto table = ReadNeighbourTable();
        entries = table ? table.value().size() : 0;
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_ReadNeighbourTable)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vtx
