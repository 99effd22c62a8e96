#include "cli_metrics.h"

#include <cstdio>
#include <string_view>
#include <filesystem>
#include <span>

#include "cli_signals.h"
#include "common/file_io.h"
#include "common/sleep.h"
#include "common/utf8_text.h"
#include "metrics/monitor_metrics.h"

namespace vtx::cli {

bool TakeMetricsOption(const std::vector<std::string>& args, std::size_t& i, MetricsOptions& options,
                       std::string& error) {
    const std::string& a = args[i];
    if (a == "--metrics-nodes") {
        const bool valid = i + 1 < args.size() && (args[i + 1] == "all" || args[i + 1] == "trapped");
        if (!valid) {
            error = "--metrics-nodes takes all or trapped";
            if (i + 1 < args.size()) ++i;
            return true;
        }
        options.nodes = args[++i] == "trapped" ? NodeSeries::Trapped : NodeSeries::All;
        return true;
    }
    if (a != "--metrics-file" && a != "--metrics-listen") return false;
    if (i + 1 >= args.size()) {
        error = a == "--metrics-file" ? "--metrics-file needs a file" : "--metrics-listen needs ADDRESS:PORT";
        return true;
    }
    const std::string& value = args[++i];
    if (a == "--metrics-file") {
        if (value.empty()) error = "--metrics-file needs a file";
        options.file = value;
        return true;
    }
    options.listen = ParseListenAddress(value);
    if (!options.listen) {
        error = "--metrics-listen needs ADDRESS:PORT (a dotted unicast address, or 0.0.0.0 for "
                "every address; a port from 1 to 65535)";
    }
    return true;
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
