#pragma once
// The MQTT channel: every watched node's or host's state published to a broker, retained, with
// Home Assistant's discovery messages (see mqtt_layout.h), from a thread of its own.
//
// The thread keeps the connection: it connects without waiting on the caller, tries again 1, 2,
// 4 ... s (at most 60 s) apart when the broker is away, and on every new connection says
// "online" on the availability topic (its last will says "offline") and publishes every entity
// again. A cycle only hands over the states it ended with; what changed since the last
// publication goes out, entities that left the list are removed, and so are those an earlier
// run left on the broker for nodes that are no longer watched.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "alerts/alert_news.h"
#include "alerts/mqtt_layout.h"

struct mosquitto;
struct mosquitto_message;

namespace vtx {

struct MqttSettings {
    std::string host;
    int port = 1883;
    std::string user;      // empty: no login
    std::string password;  // read from a private file; never said
    std::string caFile;    // TLS, verified against these certificates
    int keepAliveSeconds = 30;
};

class MqttPublisher {
public:
    using Say = std::function<void(const std::string&)>;
    MqttPublisher(MqttSettings settings, MqttLayout layout, Say say);
    // Says "offline" on the availability topic when connected, then disconnects.
    ~MqttPublisher();
    MqttPublisher(const MqttPublisher&) = delete;
    MqttPublisher& operator=(const MqttPublisher&) = delete;

    // The states a cycle ended with, every watched entity; never waits.
    void Publish(const std::vector<AlertState>& states);

    bool connected() const;
    // Messages the broker acknowledged so far.
    std::size_t acknowledged() const;

private:
    struct Entity {
        std::string config;
        bool online = false;
        bool operator==(const Entity&) const = default;
    };

    void Run(std::stop_token stop);
    bool Connect(mosquitto* client);
    bool Pause(int seconds, std::stop_token stop);
    void Session(mosquitto* client, std::stop_token stop);
    void Synchronise(mosquitto* client);
    bool Put(mosquitto* client, const std::string& topic, const std::string& payload);
    void Remove(mosquitto* client, const std::string& node);
    void Farewell(mosquitto* client);
    void SayOnce(const std::string& text);

    static void OnConnect(mosquitto*, void* self, int code);
    static void OnDisconnect(mosquitto*, void* self, int code);
    static void OnPublish(mosquitto*, void* self, int id);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);

    MqttSettings settings_;
    MqttLayout layout_;
    Say say_;
    std::string where_;  // "host:port", for what is said

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::map<std::string, Entity> wanted_;  // by node level
    bool haveWanted_ = false;
    bool changed_ = false;
    bool connected_ = false;
    bool freshConnection_ = false;
    std::size_t acknowledged_ = 0;
    std::string lastSaid_;

    // The thread's own: what the broker holds from us, and what an earlier run left there.
    std::map<std::string, Entity> published_;
    std::set<std::string> leftOver_;
    bool connectStarted_ = false;
    std::size_t sent_ = 0;  // messages handed to the library, to be acknowledged

    std::jthread thread_;
};

// One message to "<topic>/<group>/test", waiting for the broker's acknowledgement: how it went
// in words, and whether it arrived. At most `timeoutMs`; a stop ends it sooner.
struct MqttTestResult {
    bool delivered = false;
    std::string answer;
};
MqttTestResult TestMqtt(const MqttSettings& settings, const MqttLayout& layout, int timeoutMs, std::stop_token stop);

}  // namespace vtx
