// Each list export of a 65,536-node list: the time to render and write the file, and its size.
// Google Benchmark; it reports and never fails.
//   export_bench [--benchmark_filter=...]      (the files go to a temporary folder)

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "export/list_writers.h"
#include "export/node_export.h"

namespace {

using namespace vtx;

const ExportList& BigList() {
    static const ExportList list = [] {
        ExportList l;
        for (std::size_t c = 0; c < 9; ++c) {
            l.columns.push_back({NodeListCaptions()[c], c == 0 || c == 4 || c == 5 || c == 6 ? ColumnAlign::Left
                                                                                              : ColumnAlign::Center});
        }
        for (int i = 0; i < 65536; ++i) {
            const std::string ip = "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256);
            l.rows.push_back({ip,
                              {i % 3 ? "ONLINE" : "OFFLINE", i % 5 ? "Stessa LAN" : "02 Hop", i % 7 ? "NON WIN" : "WINDOWS",
                               "host-" + std::to_string(i) + ".lan", i % 4 ? "-" : "PC" + std::to_string(i), "(n/a)",
                               i % 9 ? "-" : "ON", "-"},
                              i % 15,
                              0});
        }
        return l;
    }();
    return list;
}

IconBitmaps Icons() {
    return [](int) { return std::optional<std::vector<std::uint8_t>>(BmpFromArgb(16, 16, std::vector<std::uint32_t>(256, 0xFF2060C0u))); };
}

void Export(benchmark::State& state, ListFormat format) {
    const auto folder = std::filesystem::temp_directory_path() / "vtx-export-bench";
    std::filesystem::create_directories(folder);
    const auto path = folder / ("nodes." + std::to_string(static_cast<int>(format)));
    const ExportList& list = BigList();
    for (auto _ : state) {
        auto written = WriteList(path, format, list, NodeListXmlNames(), Icons());
        benchmark::DoNotOptimize(written);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove_all(folder);
}

BENCHMARK_CAPTURE(Export, Text, ListFormat::Text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Export, Csv, ListFormat::Csv)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Export, Xml, ListFormat::Xml)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Export, Html, ListFormat::Html)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Export, Mhtml, ListFormat::Mhtml)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Export, Doc, ListFormat::Doc)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Export, Xls, ListFormat::Xls)->Unit(benchmark::kMillisecond);

}  // namespace
