// The MQTT channel against a real broker: Debian's stock mosquitto started on a loopback port of
// the test's own (skipped where it is not installed). States and discovery messages are retained,
// a node that leaves the list is removed, one an earlier run left is removed too, and the
// availability topic says offline when the channel stops.
#include "alerts/mqtt_publisher.h"

#include <gtest/gtest.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "temp_folder.h"

namespace vtx {
namespace {

constexpr char kBroker[] = "/usr/sbin/mosquitto";

std::uint16_t FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    ::close(fd);
    return ntohs(at.sin_port);
}

bool Accepts(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    ::close(fd);
    return ok;
}

// A broker of the test's own, anonymous, on 127.0.0.1.
class Broker {
public:
    explicit Broker(const std::filesystem::path& folder) : port_(FreePort()) {
        const auto conf = folder / "mosquitto.conf";
        std::ofstream(conf) << "listener " << port_ << " 127.0.0.1\nallow_anonymous true\npersistence false\n"
                            << "log_dest none\n";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl(kBroker, kBroker, "-c", conf.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 100 && !Accepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~Broker() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::uint16_t port() const { return port_; }

private:
    std::uint16_t port_;
    pid_t pid_ = -1;
};

// What the broker retains under the layout's topics, read by a client of the test.
std::map<std::string, std::string> Retained(std::uint16_t port, const std::vector<std::string>& filters) {
    std::map<std::string, std::string> kept;
    mosquitto* client = mosquitto_new(nullptr, true, &kept);
    mosquitto_message_callback_set(client, [](mosquitto*, void* into, const mosquitto_message* m) {
        if (m->retain)
            (*static_cast<std::map<std::string, std::string>*>(into))[m->topic] =
                std::string(static_cast<const char*>(m->payload), static_cast<std::size_t>(m->payloadlen));
    });
    if (mosquitto_connect(client, "127.0.0.1", port, 10) == MOSQ_ERR_SUCCESS) {
        for (const std::string& filter : filters) mosquitto_subscribe(client, nullptr, filter.c_str(), 0);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        while (std::chrono::steady_clock::now() < until) mosquitto_loop(client, 50, 1);
        mosquitto_disconnect(client);
    }
    mosquitto_destroy(client);
    return kept;
}

bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 300 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

struct MqttPublisherTest : ::testing::Test {
    void SetUp() override {
        if (::access(kBroker, X_OK) != 0) GTEST_SKIP() << "no mosquitto broker installed";
        mosquitto_lib_init();
        broker = std::make_unique<Broker>(folder.path);
        settings.host = "127.0.0.1";
        settings.port = broker->port();
    }
    std::map<std::string, std::string> Kept() { return Retained(broker->port(), {"vantorix/#", "homeassistant/#"}); }

    test::TempFolder folder;
    std::unique_ptr<Broker> broker;
    MqttSettings settings;
    MqttLayout layout{"vantorix", "casa", "", "homeassistant"};
    std::mutex saidMutex;
    std::vector<std::string> said;  // from the channel's thread
    MqttPublisher::Say Sink() {
        return [this](const std::string& text) {
            std::lock_guard lock(saidMutex);
            said.push_back(text);
        };
    }
};

TEST_F(MqttPublisherTest, StatesAreRetainedAndNodesThatLeaveAreRemoved) {
    {
        MqttPublisher publisher(settings, layout, [](const std::string&) {});
        publisher.Publish({{"10.0.0.2", "nas", true}, {"10.0.0.3", "", false}});
        ASSERT_TRUE(WaitFor([&] { return publisher.acknowledged() >= 5; })) << "availability, 2 configs, 2 states";
        auto kept = Kept();
        EXPECT_EQ(kept["vantorix/casa/availability"], "online");
        EXPECT_EQ(kept["vantorix/casa/10_0_0_2/state"], "online");
        EXPECT_EQ(kept["vantorix/casa/10_0_0_3/state"], "offline");
        EXPECT_EQ(kept["homeassistant/binary_sensor/vantorix_casa/10_0_0_2/config"],
                  layout.ConfigPayload({"10.0.0.2", "nas", true}));

        // The next cycle: one node changed, one left the list.
        const std::size_t before = publisher.acknowledged();
        publisher.Publish({{"10.0.0.2", "nas", false}});
        ASSERT_TRUE(WaitFor([&] { return publisher.acknowledged() >= before + 3; }))
            << "one state, and the other's config and state emptied";
        kept = Kept();
        EXPECT_EQ(kept["vantorix/casa/10_0_0_2/state"], "offline");
        EXPECT_EQ(kept.count("vantorix/casa/10_0_0_3/state"), 0u);
        EXPECT_EQ(kept.count("homeassistant/binary_sensor/vantorix_casa/10_0_0_3/config"), 0u);
    }
    EXPECT_EQ(Kept()["vantorix/casa/availability"], "offline") << "said when the channel stops";
}

TEST_F(MqttPublisherTest, WhatAnEarlierRunLeftIsRemovedOnceACycleHasEnded) {
    {
        MqttPublisher earlier(settings, layout, [](const std::string&) {});
        earlier.Publish({{"10.0.0.7", "", true}, {"10.0.0.8", "", true}});
        ASSERT_TRUE(WaitFor([&] { return earlier.acknowledged() >= 5; }));
    }
    MqttPublisher later(settings, layout, [](const std::string&) {});
    ASSERT_TRUE(WaitFor([&] { return later.connected(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(Kept().count("homeassistant/binary_sensor/vantorix_casa/10_0_0_8/config"), 1u)
        << "nothing is removed before the first cycle says what is watched";
    later.Publish({{"10.0.0.7", "", true}});
    ASSERT_TRUE(WaitFor([&] { return Kept().count("homeassistant/binary_sensor/vantorix_casa/10_0_0_8/config") == 0; }));
    const auto kept = Kept();
    EXPECT_EQ(kept.count("vantorix/casa/10_0_0_8/state"), 0u);
    EXPECT_EQ(kept.count("homeassistant/binary_sensor/vantorix_casa/10_0_0_7/config"), 1u);
}

TEST_F(MqttPublisherTest, ABrokerThatComesBackGetsEverythingAgain) {
    MqttPublisher publisher(settings, layout, Sink());
    publisher.Publish({{"10.0.0.2", "", true}});
    ASSERT_TRUE(WaitFor([&] { return publisher.acknowledged() >= 3; }));
    broker.reset();  // the broker keeps nothing across a restart here
    ASSERT_TRUE(WaitFor([&] { return !publisher.connected(); }));
    const std::uint16_t port = settings.port;
    // The same port again, so that the channel finds it.
    std::ofstream(folder.path / "mosquitto.conf")
        << "listener " << port << " 127.0.0.1\nallow_anonymous true\npersistence false\nlog_dest none\n";
    const pid_t again = ::fork();
    if (again == 0) {
        ::execl(kBroker, kBroker, "-c", (folder.path / "mosquitto.conf").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    EXPECT_TRUE(WaitFor([&] { return Retained(port, {"vantorix/#"})["vantorix/casa/10_0_0_2/state"] == "online"; }));
    ::kill(again, SIGTERM);
    ::waitpid(again, nullptr, 0);
    bool lost = false;
    std::lock_guard lock(saidMutex);
    for (const std::string& line : said) lost = lost || line == "mqtt: the connection to 127.0.0.1:" + std::to_string(port) + " was lost";
    EXPECT_TRUE(lost);
}

}  // namespace
}  // namespace vtx
