#include "cli_metrics.h"

#include <cstdio>
#include <string_view>
#include <filesystem>
#include <span>

#include "cli_signals.h"
#include "command_options.h"
#include "common/file_io.h"
#include "common/sleep.h"
#include "common/utf8_text.h"
#include "metrics/monitor_metrics.h"

namespace vtx::cli {

void DescribeMetrics(CLI::App& command, MetricsOptions& options, const std::string& what, bool nodes) {
    AddValue(
        command, "--metrics-file", "FILE",
        "after each cycle, " + what + " in Prometheus's text format (0.0.4) written whole to FILE (for the "
        "node exporter's textfile collector); a FILE that exists and holds no metrics of ours is refused",
        [](const std::string& text) { return text.empty() ? "needs a file" : ""; },
        [&options](const std::string& text) { options.file = text; });
    AddValue(
        command, "--metrics-listen", "ADDRESS:PORT",
        "serves GET /metrics over HTTP on that address only, for the whole run, with the last completed "
        "cycle's figures (nothing before the first); a port that cannot be bound is refused at once. After "
        "the last cycle the run waits until a scrape has taken its figures or --interval seconds have "
        "passed, whichever comes first. Each request must be whole within 5 s; one client address holds at "
        "most 4 of the 16 connections",
        [](const std::string& text) {
            return ParseListenAddress(text) ? ""
                                            : "needs ADDRESS:PORT (a dotted unicast address, or 0.0.0.0 for "
                                              "every address; a port from 1 to 65535)";
        },
        [&options](const std::string& text) { options.listen = ParseListenAddress(text); });
    if (!nodes) return;
    AddValue(
        command, "--metrics-nodes", "all|trapped",
        "which nodes get series of their own (node_up, node_info, node_hops, node_trapped, "
        "node_last_seen_timestamp_seconds): all (default), or only the trapped ones, for a large network "
        "whose ranges' totals say the rest",
        [](const std::string& text) { return text == "all" || text == "trapped" ? "" : "takes all or trapped"; },
        [&options](const std::string& text) {
            options.nodes = text == "trapped" ? NodeSeries::Trapped : NodeSeries::All;
        });
}

namespace {

// A file may be replaced only when it is missing or one of ours: metrics we wrote before.
bool IsMetricsFileOrMissing(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    const auto bytes = ReadFilePrefix(path, 64);
    if (!bytes) return false;
    const std::string_view start(reinterpret_cast<const char*>(bytes.value().data()),
                                 bytes.value().size());
    return start.empty() || start.starts_with(kMetricsTextStart);
}

}  // namespace

bool MetricsOutputs::Open(const MetricsOptions& options) {
    if (!options.file.empty()) {
        std::error_code ec;
        file_ = std::filesystem::absolute(options.file, ec).string();
        if (ec) file_ = options.file;
        if (!IsMetricsFileOrMissing(file_)) {
            std::fprintf(stderr,
                         "vantorix-cli: %s exists and holds no metrics of ours; it is left as it is "
                         "(give another --metrics-file)\n",
                         PrintableText(file_).c_str());
            return false;
        }
        if (const auto problem = CheckCanReplace(file_)) {
            std::fprintf(stderr, "vantorix-cli: the metrics file cannot be written: %s\n",
                         PrintableText(problem->message).c_str());
            return false;
        }
    }
    if (!options.listen) return true;
    auto server = MetricsServer::Start(*options.listen);
    if (!server) {
        std::fprintf(stderr, "vantorix-cli: %s\n", server.error().c_str());
        return false;
    }
    server_ = std::move(server).value();
    return true;
}

void MetricsOutputs::Publish(std::string text) {
    if (!file_.empty()) {
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        const auto written = WriteFileAtomically(file_, bytes);
        if (!written) {
            std::fprintf(stderr, "vantorix-cli: the metrics file %s was not written: %s\n",
                         PrintableText(file_).c_str(), PrintableText(written.error().message).c_str());
        }
    }
    if (server_) {
        server_->Publish(std::move(text));
        scrapesAtPublish_ = server_->scrapes();
    }
}

void MetricsOutputs::ServeLastUntilScraped(std::chrono::seconds most) {
    if (!server_) return;
    const auto until = std::chrono::steady_clock::now() + most;
    const std::stop_token stop = InterruptToken();
    while (server_->scrapes() == scrapesAtPublish_ && std::chrono::steady_clock::now() < until &&
           !stop.stop_requested()) {
        SleepFor(std::chrono::milliseconds(100), stop);
    }
}

}  // namespace vtx::cli
