#pragma once
// --metrics-file and --metrics-listen of "scan" and "watch": the figures after every cycle, in
// Prometheus's text format, to a file (written whole, for the node exporter's textfile
// collector) and over HTTP at /metrics.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "metrics/metrics_server.h"
#include "metrics/monitor_metrics.h"

namespace vtx::cli {

struct MetricsOptions {
    std::string file;                    // --metrics-file PATH
    std::optional<ListenAddress> listen;  // --metrics-listen ADDRESS:PORT
    NodeSeries nodes = NodeSeries::All;   // --metrics-nodes all|trapped (scan)
};

class MetricsOutputs {
public:
    // Binds the listening address (before any sweep, so that a taken port is said at once); the
    // file is kept as an absolute path. False with the reason said on standard error.
    bool Open(const MetricsOptions& options);
    bool wanted() const { return !file_.empty() || server_ != nullptr; }
    // The text, into the file and to the later scrapes; a file that cannot be written is said
    // (with the reason) and the run goes on.
    void Publish(std::string text);
    // After the last cycle: keeps serving its figures until a scrape has taken them, `most` has
    // passed or a stop signal came, so that the run's last cycle reaches the scraper too.
    void ServeLastUntilScraped(std::chrono::seconds most);

private:
    std::string file_;
    std::unique_ptr<MetricsServer> server_;
    std::uint64_t scrapesAtPublish_ = 0;
};

}  // namespace vtx::cli
