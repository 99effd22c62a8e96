// The webhook sender against a small HTTP server of the test's own on loopback: documents go out
// in order off the caller's thread, a refused endpoint's document is dropped after its tries and
// said, and closing drops what is left and says so.
#include "alerts/webhook.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace vtx {
namespace {

// Answers every request with the given status line and keeps the bodies.
class TinyServer {
public:
    explicit TinyServer(std::string status = "204 No Content") : status_(std::move(status)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(fd_, 8);
        socklen_t length = sizeof at;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length);
        port_ = ntohs(at.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TinyServer() {
        done_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/hook"; }
    std::vector<std::string> bodies() {
        std::lock_guard lock(mutex_);
        return bodies_;
    }

private:
    void Serve() {
        while (!done_) {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[4096];
            std::size_t need = std::string::npos;
            while (need == std::string::npos || request.size() < need) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
                const std::size_t end = request.find("\r\n\r\n");
                const std::size_t at = request.find("Content-Length: ");
                if (end != std::string::npos && at != std::string::npos)
                    need = end + 4 + std::stoul(request.substr(at + 16));
            }
            {
                std::lock_guard lock(mutex_);
                bodies_.push_back(request.substr(request.find("\r\n\r\n") + 4));
            }
            const std::string answer = "HTTP/1.1 " + status_ + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)!::write(client, answer.data(), answer.size());
            ::close(client);
        }
    }
    std::string status_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> done_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> bodies_;
};

struct Said {
    std::mutex mutex;
    std::vector<std::string> lines;
    WebhookSender::Say Sink() {
        return [this](const std::string& text) {
            std::lock_guard lock(mutex);
            lines.push_back(text);
        };
    }
    std::string All() {
        std::lock_guard lock(mutex);
        std::string all;
        for (const auto& line : lines) all += line + "\n";
        return all;
    }
};

bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST(Webhook, DeliversInOrderOffTheCallersThread) {
    TinyServer server;
    Said said;
    WebhookSettings settings;
    settings.url = server.url();
    settings.token = "secret-token";
    WebhookSender sender(settings, "webhook", "application/json", {}, said.Sink());
    for (const char* document : {"{\"n\":1}", "{\"n\":2}", "{\"n\":3}"}) sender.Send(document);
    ASSERT_TRUE(WaitFor([&] { return sender.delivered() == 3; }));
    EXPECT_EQ(server.bodies(), (std::vector<std::string>{"{\"n\":1}", "{\"n\":2}", "{\"n\":3}"}));
    EXPECT_EQ(sender.dropped(), 0u);
    EXPECT_EQ(said.All(), "");
}

TEST(Webhook, RefusedDocumentsAreDroppedAndSaid) {
    TinyServer server("500 Internal Server Error");
    Said said;
    WebhookSettings settings;
    settings.url = server.url();
    settings.token = "secret-token";
    settings.tries = 2;
    {
        WebhookSender sender(settings, "webhook", "application/json", {}, said.Sink());
        sender.Send("{}");
        ASSERT_TRUE(WaitFor([&] { return sender.dropped() == 1; }));
        EXPECT_EQ(server.bodies().size(), 2u) << "two tries, a second apart";
    }
    EXPECT_NE(said.All().find("webhook: a message was dropped after 2 tries: the endpoint answered HTTP 500"),
              std::string::npos)
        << said.All();
    EXPECT_EQ(said.All().find("secret-token"), std::string::npos);
}

TEST(Webhook, AFullQueueDropsTheOldestAndClosingSaysWhatIsLeft) {
    Said said;
    WebhookSettings settings;
    settings.url = "http://127.0.0.1:9/never";  // discard port: nobody listens
    settings.queueLimit = 2;
    settings.timeoutMs = 300;
    {
        WebhookSender sender(settings, "webhook", "application/json", {}, said.Sink());
        for (int i = 0; i < 6; ++i) sender.Send("{}");
    }
    const std::string all = said.All();
    EXPECT_NE(all.find("the queue is full; the oldest message was dropped"), std::string::npos) << all;
    EXPECT_NE(all.find("dropped"), std::string::npos);
}

}  // namespace
}  // namespace vtx
