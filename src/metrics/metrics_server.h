#pragma once
// Serves the last published metrics text at GET /metrics over HTTP (libmicrohttpd, one polling
// thread of its own), on one address and port only. Every other path or method gets 404. A
// scrape never waits for the work that produces the figures: it is answered from the text last
// published, which it shares without a copy. A scraper that accepts gzip (Prometheus does) gets
// the text compressed, made once per published text at its first such scrape: a large network's
// figures are tens of megabytes as text and a tenth of that compressed.
//
// Clients that hold connections open cannot keep a scraper out: a request has a whole deadline
// (RequestDeadlines), and one client address holds at most a few of the connections.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/address.h"
#include "common/result.h"
#include "metrics/request_deadlines.h"

struct MHD_Daemon;

namespace vtx {

// "ADDRESS:PORT" (dotted address, port 0-65535; 0 asks the system for a free port).
struct ListenAddress {
    Ipv4 address = 0;
    std::uint16_t port = 0;
};
std::optional<ListenAddress> ParseListenAddress(const std::string& text);

class MetricsServer {
public:
    // Binds and starts serving; the text is empty until the first Publish. The error says why
    // the address could not be served (taken, not ours, not allowed).
    static Result<std::unique_ptr<MetricsServer>, std::string> Start(ListenAddress where);
    ~MetricsServer();
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    // The text every later scrape gets.
    void Publish(std::string text);
    // The port bound (the one asked for, or the one the system chose for 0).
    std::uint16_t port() const { return port_; }
    std::uint64_t scrapes() const;

    // One published text, and its gzip form once a scrape asked for it.
    class Published {
    public:
        explicit Published(std::string text) : text_(std::move(text)) {}
        const std::string& text() const { return text_; }
        // Compressed at the first call; empty when compression failed (the text goes plain).
        const std::string& Gzip();

    private:
        const std::string text_;
        std::once_flag compressed_;
        std::string gzip_;
    };
    // Used by the request handler.
    std::shared_ptr<Published> Current();
    RequestDeadlines& deadlines() { return deadlines_; }

private:
    MetricsServer() = default;

    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::shared_ptr<Published> published_ = std::make_shared<Published>(std::string());
    std::uint64_t scrapes_ = 0;
    // Slow clients: each request must be whole within this time, whatever it trickles.
    RequestDeadlines deadlines_{std::chrono::seconds(5)};
};

}  // namespace vtx
