#pragma once
// The webhook channel: each cycle's news as one JSON document POSTed to the user's URL, from a
// thread of its own, so that a slow or dead endpoint never delays or stops a cycle.
//
// Documents wait in a bounded queue; when it is full the oldest is dropped. Each is tried up to
// `tries` times, waiting 1, 2, 4 ... s (at most 60 s) between tries; one that cannot be delivered
// is dropped. Every drop is said through `say`, never with the token. TLS is verified against
// the system's certificates, or a CA file; a self-signed endpoint is taken only by its public
// key's pin ("sha256//BASE64", as curl's --pinnedpubkey takes it), never by verifying nothing.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vtx {

struct WebhookSettings {
    std::string url;
    std::string token;   // "Authorization: Bearer" when not empty; read from a private file
    std::string caFile;  // certificates to verify the endpoint with, in place of the system's
    std::string pin;     // "sha256//..." of the endpoint's public key: a self-signed endpoint
    std::uint32_t timeoutMs = 10000;  // one try, connection and answer
    int tries = 4;
    std::size_t queueLimit = 32;
};

// What one POST gave: delivered (a 2xx answer), or why not.
struct PostResult {
    bool delivered = false;
    long status = 0;    // the HTTP status, 0 when none came
    std::string error;  // the reason in words when not delivered
};

// One POST of `body` (application/json); a stop ends it within a fraction of a second.
PostResult PostDocument(const WebhookSettings& settings, const std::string& contentType,
                        const std::string& body, const std::vector<std::string>& headers,
                        std::stop_token stop);

class WebhookSender {
public:
    using Say = std::function<void(const std::string&)>;
    // `name` names the channel in what is said ("webhook", "ntfy").
    WebhookSender(WebhookSettings settings, std::string name, std::string contentType,
                  std::vector<std::string> headers, Say say);
    // Gives the document in flight and those waiting up to one try's time-out to go out, then
    // drops what is left and says so.
    ~WebhookSender();
    WebhookSender(const WebhookSender&) = delete;
    WebhookSender& operator=(const WebhookSender&) = delete;

    // Makes closing not wait: what is in flight is cut short and what waits is dropped, and said
    // (settings replaced from a window, which must not freeze on a dead endpoint).
    void CloseAtOnce();

    // Queues a document, with headers of its own besides the sender's; never waits.
    void Send(std::string document, std::vector<std::string> headers = {});
    // How many documents were delivered and dropped so far.
    std::size_t delivered() const;
    std::size_t dropped() const;

private:
    void Run(std::stop_token stop);
    bool WaitBefore(int attempt, std::stop_token stop);

    WebhookSettings settings_;
    std::string name_;
    std::string contentType_;
    std::vector<std::string> headers_;
    Say say_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    struct Outgoing {
        std::string body;
        std::vector<std::string> headers;
    };
    std::deque<Outgoing> queue_;
    bool closing_ = false;
    bool closeAtOnce_ = false;
    bool busy_ = false;  // a document is being tried
    std::size_t delivered_ = 0;
    std::size_t dropped_ = 0;
    std::jthread thread_;
};

}  // namespace vtx
