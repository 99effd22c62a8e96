#include "metrics/metrics_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <zlib.h>
#include <netinet/in.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "metrics/exposition.h"

namespace vtx {

namespace {

constexpr unsigned kConnectionLimit = 16;
constexpr unsigned kConnectionsPerAddress = 4;
constexpr unsigned kConnectionTimeoutSeconds = 10;
constexpr char kNotFound[] = "404 Not Found: the metrics are at /metrics\n";

// Keeps the published text alive until the response that points into it is destroyed.
struct HeldText {
    std::shared_ptr<MetricsServer::Published> published;
};

void ReleaseHeldText(void* held) { delete static_cast<HeldText*>(held); }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// True when the request's Accept-Encoding names gzip with a weight above 0 ("gzip;q=0" refuses
// it).
bool AcceptsGzip(MHD_Connection* connection) {
    const char* accepted =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_ACCEPT_ENCODING);
    if (accepted == nullptr) return false;
    const std::string_view list(accepted);
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string_view item = list.substr(at, comma - at);
        at = comma + 1;
        const std::size_t semicolon = item.find(';');
        if (Trimmed(item.substr(0, semicolon)) != "gzip") continue;
        if (semicolon == std::string_view::npos) return true;
        const std::string weight(Trimmed(item.substr(semicolon + 1)));
        return !weight.starts_with("q=") || std::strtod(weight.c_str() + 2, nullptr) > 0;
    }
    return false;
}

// The text in gzip's format, fast rather than small; empty when zlib fails.
std::string Compressed(const std::string& text) {
    if (text.size() > std::numeric_limits<uInt>::max() / 2) return {};
    z_stream stream{};
    constexpr int kGzipWindow = 15 + 16;  // the largest window, with gzip's header and trailer
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

MHD_Result Queue(MHD_Connection* connection, unsigned status, MHD_Response* response,
                 const char* contentType) {
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType);
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result Answer(void* cls, MHD_Connection* connection, const char* url, const char* method,
                  const char*, const char*, std::size_t* uploadSize, void** requestState) {
    // The first call for a request only announces it; the answer comes with the second, once
    // any body has been read (and dropped).
    if (*requestState == nullptr) {
        static int announced;
        *requestState = &announced;
        return MHD_YES;
    }
    if (*uploadSize != 0) {
        *uploadSize = 0;
        return MHD_YES;
    }
    static_cast<MetricsServer*>(cls)->deadlines().Answered(connection);
    const bool get = std::strcmp(method, MHD_HTTP_METHOD_GET) == 0 ||
                     std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
    if (!get || std::strcmp(url, "/metrics") != 0) {
        MHD_Response* response = MHD_create_response_from_buffer(
            sizeof kNotFound - 1, const_cast<char*>(kNotFound), MHD_RESPMEM_PERSISTENT);
        return Queue(connection, MHD_HTTP_NOT_FOUND, response, "text/plain; charset=utf-8");
    }
    auto* held = new HeldText{static_cast<MetricsServer*>(cls)->Current()};
    const bool gzip = AcceptsGzip(connection) && !held->published->Gzip().empty();
    const std::string& body = gzip ? held->published->Gzip() : held->published->text();
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        body.size(), const_cast<char*>(body.data()), &ReleaseHeldText, held);
    if (response == nullptr) {
        delete held;
        return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_VARY, MHD_HTTP_HEADER_ACCEPT_ENCODING);
    if (gzip) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_ENCODING, "gzip");
    return Queue(connection, MHD_HTTP_OK, response, kExpositionContentType);
}

int SocketOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    return info != nullptr ? info->connect_fd : -1;
}

// A connection waits for a request when it is accepted and after each answer.
void ConnectionChanged(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    RequestDeadlines& deadlines = static_cast<MetricsServer*>(cls)->deadlines();
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        if (const int fd = SocketOf(connection); fd >= 0) deadlines.Watch(connection, fd);
    } else {
        deadlines.Closed(connection);
    }
}

void RequestDone(void* cls, MHD_Connection* connection, void**, MHD_RequestTerminationCode code) {
    if (code != MHD_REQUEST_TERMINATED_COMPLETED_OK) return;  // the connection is closing
    if (const int fd = SocketOf(connection); fd >= 0) {
        static_cast<MetricsServer*>(cls)->deadlines().Watch(connection, fd);
    }
}

}  // namespace

namespace {

// Addresses a server cannot listen on: multicast (224/4), reserved (240/4) and the broadcast
// address. 0.0.0.0 stays: it means every address of the system.
bool IsListenable(Ipv4 address) { return (address >> 28) < 0xE; }

}  // namespace

std::optional<ListenAddress> ParseListenAddress(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string host = text.substr(0, colon);
    // The dotted reader forgives blanks around an address typed in a window; an option does not.
    if (host.empty() || host.front() == ' ' || host.back() == ' ') return std::nullopt;
    const auto address = ParseDotted(host);
    const std::string port = text.substr(colon + 1);
    if (!address || !IsListenable(*address) || port.empty() || port.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (const char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // Port 0 would bind a port the system picks, which no scraper could be told.
    if (value == 0 || value > 65535) return std::nullopt;
    return ListenAddress{*address, static_cast<std::uint16_t>(value)};
}

Result<std::unique_ptr<MetricsServer>, std::string> MetricsServer::Start(ListenAddress where) {
    std::unique_ptr<MetricsServer> server(new MetricsServer());
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(where.port);
    address.sin_addr.s_addr = htonl(where.address);
    errno = 0;
    server->daemon_ = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL, where.port, nullptr,
        nullptr, &Answer, server.get(), MHD_OPTION_SOCK_ADDR, &address,
        MHD_OPTION_CONNECTION_LIMIT, kConnectionLimit, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        kConnectionsPerAddress, MHD_OPTION_CONNECTION_TIMEOUT, kConnectionTimeoutSeconds,
        MHD_OPTION_NOTIFY_CONNECTION, &ConnectionChanged, server.get(), MHD_OPTION_NOTIFY_COMPLETED,
        &RequestDone, server.get(), MHD_OPTION_END);
    if (server->daemon_ == nullptr) {
        const int error = errno;
        std::string why = "cannot serve the metrics on " + FormatDotted(where.address) + ":" +
                          std::to_string(where.port);
        if (error != 0) why += ": " + std::string(std::strerror(error));
        return why;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(server->daemon_, MHD_DAEMON_INFO_BIND_PORT);
    server->port_ = info != nullptr ? info->port : where.port;
    return server;
}

MetricsServer::~MetricsServer() {
    if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
}

void MetricsServer::Publish(std::string text) {
    auto published = std::make_shared<Published>(std::move(text));
    std::lock_guard lock(mutex_);
    published_ = std::move(published);
}

std::shared_ptr<MetricsServer::Published> MetricsServer::Current() {
    std::lock_guard lock(mutex_);
    ++scrapes_;
    return published_;
}

const std::string& MetricsServer::Published::Gzip() {
    std::call_once(compressed_, [this] { gzip_ = Compressed(text_); });
    return gzip_;
}

std::uint64_t MetricsServer::scrapes() const {
    std::lock_guard lock(mutex_);
    return scrapes_;
}

}  // namespace vtx
