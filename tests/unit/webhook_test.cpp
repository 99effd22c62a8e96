// The webhook sender against a small HTTP server of the test's own on loopback: documents go out
// in order off the caller's thread, a refused endpoint's document is dropped after its tries and
// said, and closing drops what is left and says so.
#include "alerts/webhook.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "tiny_http_server.h"

namespace vtx {
namespace {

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
    test::TinyServer server;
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
    test::TinyServer server("500 Internal Server Error");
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

TEST(Webhook, ClosingAtOnceDoesNotWaitForAnEndpointThatNeverAnswers) {
    // A listener that never accepts: the connection is made and the answer never comes.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    socklen_t length = sizeof at;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&at), &length);
    Said said;
    WebhookSettings settings;
    settings.url = "http://127.0.0.1:" + std::to_string(ntohs(at.sin_port)) + "/hook";
    settings.timeoutMs = 8000;
    const auto started = std::chrono::steady_clock::now();
    {
        WebhookSender sender(settings, "webhook", "application/json", {}, said.Sink());
        sender.Send("{}");
        sender.Send("{}");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sender.CloseAtOnce();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_NE(said.All().find("dropped"), std::string::npos) << said.All();
    ::close(silent);
}

}  // namespace
}  // namespace vtx
