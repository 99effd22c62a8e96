#include "alerts/mqtt_publisher.h"

#include <mosquitto.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace vtx {

namespace {

constexpr int kLoopMs = 500;
constexpr int kMaxDelaySeconds = 60;
constexpr auto kConnectTimeout = std::chrono::seconds(15);
constexpr auto kFarewellTime = std::chrono::seconds(2);

void StartLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

std::string ErrorText(int code) {
    if (code == MOSQ_ERR_ERRNO) return std::strerror(errno);
    return mosquitto_strerror(code);
}

std::string ClientId(const MqttLayout& layout) {
    std::string id = TopicLevel(layout.program()) + "-" + TopicLevel(layout.group()) + "-" + std::to_string(::getpid());
    return id.size() > 64 ? id.substr(id.size() - 64) : id;
}

using Client = std::unique_ptr<mosquitto, decltype(&mosquitto_destroy)>;

// A client with the login and TLS of the settings; the problem in words when there is none.
Client NewClient(const MqttSettings& settings, const MqttLayout& layout, void* self, std::string& problem) {
    StartLibrary();
    Client client(mosquitto_new(ClientId(layout).c_str(), true, self), mosquitto_destroy);
    if (!client) {
        problem = "the MQTT library could not start";
        return client;
    }
    mosquitto_int_option(client.get(), MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    int rc = MOSQ_ERR_SUCCESS;
    if (!settings.user.empty())
        rc = mosquitto_username_pw_set(client.get(), settings.user.c_str(), settings.password.c_str());
    if (rc == MOSQ_ERR_SUCCESS && !settings.caFile.empty())
        rc = mosquitto_tls_set(client.get(), settings.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        problem = (settings.caFile.empty() ? "" : settings.caFile + ": ") + ErrorText(rc);
        client.reset();
    }
    return client;
}

}  // namespace

MqttPublisher::MqttPublisher(MqttSettings settings, MqttLayout layout, Say say)
    : settings_(std::move(settings)),
      layout_(std::move(layout)),
      say_(std::move(say)),
      where_(settings_.host + ":" + std::to_string(settings_.port)) {
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

MqttPublisher::~MqttPublisher() {
    {
        // The last cycle's states go out first when the broker is there to take them.
        std::unique_lock lock(mutex_);
        if (connected_) wake_.wait_for(lock, kFarewellTime, [this] { return !changed_ || !connected_; });
    }
    thread_.request_stop();
    wake_.notify_all();
    thread_.join();
}

void MqttPublisher::Publish(const std::vector<AlertState>& states) {
    std::map<std::string, Entity> wanted;
    for (const AlertState& state : states)
        wanted[TopicLevel(state.address)] = {layout_.ConfigPayload(state), state.online};
    std::lock_guard lock(mutex_);
    wanted_ = std::move(wanted);
    haveWanted_ = true;
    changed_ = true;
}

bool MqttPublisher::connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

std::size_t MqttPublisher::acknowledged() const {
    std::lock_guard lock(mutex_);
    return acknowledged_;
}

void MqttPublisher::SayOnce(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        if (text == lastSaid_) return;
        lastSaid_ = text;
    }
    say_("mqtt: " + text);
}

bool MqttPublisher::Pause(int seconds, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop, std::chrono::seconds(seconds), [] { return false; });
    return !stop.stop_requested();
}

void MqttPublisher::Run(std::stop_token stop) {
    std::string problem;
    Client client = NewClient(settings_, layout_, this, problem);
    if (!client) {
        SayOnce(problem);
        return;
    }
    mosquitto* c = client.get();
    const std::string availability = layout_.AvailabilityTopic();
    mosquitto_will_set(c, availability.c_str(), 7, "offline", 1, true);
    mosquitto_connect_callback_set(c, &MqttPublisher::OnConnect);
    mosquitto_disconnect_callback_set(c, &MqttPublisher::OnDisconnect);
    mosquitto_publish_callback_set(c, &MqttPublisher::OnPublish);
    mosquitto_message_callback_set(c, &MqttPublisher::OnMessage);
    int delay = 1;
    while (!stop.stop_requested()) {
        if (Connect(c)) {
            Session(c, stop);
            if (stop.stop_requested()) break;
            bool hadConnection;
            {
                std::lock_guard lock(mutex_);
                hadConnection = connected_;
                connected_ = false;
            }
            if (hadConnection) delay = 1;
        }
        if (!Pause(delay, stop)) break;
        delay = std::min(delay * 2, kMaxDelaySeconds);
    }
    Farewell(c);
}

bool MqttPublisher::Connect(mosquitto* c) {
    const int rc = connectStarted_ ? mosquitto_reconnect_async(c)
                                   : mosquitto_connect_async(c, settings_.host.c_str(), settings_.port,
                                                             settings_.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        SayOnce("cannot reach the broker " + where_ + ": " + ErrorText(rc));
        return false;
    }
    connectStarted_ = true;
    return true;
}

// One connection's life: until it is lost, refused, never answered, or the channel stops.
void MqttPublisher::Session(mosquitto* c, std::stop_token stop) {
    const auto started = std::chrono::steady_clock::now();
    bool wasConnected = false;
    while (!stop.stop_requested()) {
        const int rc = mosquitto_loop(c, kLoopMs, 1);
        if (rc != MOSQ_ERR_SUCCESS) {
            // A refusal was said with the broker's reason already.
            if (!wasConnected && rc != MOSQ_ERR_NO_CONN && rc != MOSQ_ERR_CONN_REFUSED)
                SayOnce("cannot reach the broker " + where_ + ": " + ErrorText(rc));
            return;
        }
        const bool isConnected = connected();
        if (isConnected) {
            wasConnected = true;
            Synchronise(c);
        } else if (wasConnected) {
            return;
        } else if (std::chrono::steady_clock::now() - started > kConnectTimeout) {
            SayOnce("the broker " + where_ + " does not answer");
            mosquitto_disconnect(c);
            return;
        }
    }
}

bool MqttPublisher::Put(mosquitto* c, const std::string& topic, const std::string& payload) {
    const bool queued = mosquitto_publish(c, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                          payload.data(), 1, true) == MOSQ_ERR_SUCCESS;
    if (queued) ++sent_;
    return queued;
}

void MqttPublisher::Remove(mosquitto* c, const std::string& node) {
    // An empty retained message removes the entity from Home Assistant and its state from the
    // broker.
    Put(c, layout_.ConfigTopic(node), "");
    Put(c, layout_.StateTopic(node), "");
}

void MqttPublisher::Synchronise(mosquitto* c) {
    std::map<std::string, Entity> wanted;
    bool fresh;
    bool have;
    {
        std::lock_guard lock(mutex_);
        if (!changed_ && !freshConnection_ && (leftOver_.empty() || !haveWanted_)) return;
        fresh = freshConnection_;
        have = haveWanted_;
        if (have) wanted = wanted_;
        freshConnection_ = false;
        changed_ = false;
    }
    wake_.notify_all();
    const auto again = [this] {
        std::lock_guard lock(mutex_);
        changed_ = true;
    };
    if (fresh) {
        published_.clear();
        if (!Put(c, layout_.AvailabilityTopic(), "online")) {
            std::lock_guard lock(mutex_);
            freshConnection_ = true;
            return;
        }
    }
    // Until a cycle has ended nothing is known: what an earlier run left stays as it is.
    if (!have) return;
    for (const auto& [node, entity] : wanted) {
        const auto it = published_.find(node);
        const bool known = it != published_.end();
        if ((!known || it->second.config != entity.config) && !Put(c, layout_.ConfigTopic(node), entity.config))
            return again();
        if ((!known || it->second.online != entity.online) &&
            !Put(c, layout_.StateTopic(node), MqttLayout::StatePayload(entity.online)))
            return again();
        published_[node] = entity;
    }
    for (auto it = published_.begin(); it != published_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        Remove(c, it->first);
        it = published_.erase(it);
    }
    for (const std::string& node : leftOver_) {
        if (!wanted.count(node)) Remove(c, node);
    }
    leftOver_.clear();
}

void MqttPublisher::Farewell(mosquitto* c) {
    if (!connected()) return;
    // Every message sent, the last states and this "offline" among them, is acknowledged before
    // the connection closes: a broker drops what is in flight when a client leaves.
    Put(c, layout_.AvailabilityTopic(), "offline");
    const auto deadline = std::chrono::steady_clock::now() + kFarewellTime;
    while (acknowledged() < sent_ && std::chrono::steady_clock::now() < deadline &&
           mosquitto_loop(c, 100, 1) == MOSQ_ERR_SUCCESS) {
    }
    mosquitto_disconnect(c);
    // The DISCONNECT itself goes out, so that the broker does not send the last will.
    for (int i = 0; i < 5 && connected(); ++i) mosquitto_loop(c, 100, 1);
}

void MqttPublisher::OnConnect(mosquitto* c, void* self, int code) {
    auto* me = static_cast<MqttPublisher*>(self);
    if (code != 0) {
        me->SayOnce("the broker " + me->where_ + " refused the connection: " + mosquitto_connack_string(code));
        return;
    }
    {
        std::lock_guard lock(me->mutex_);
        me->connected_ = true;
        me->freshConnection_ = true;
    }
    me->SayOnce("connected to " + me->where_);
    // What an earlier run announced comes back as retained messages.
    mosquitto_subscribe(c, nullptr, me->layout_.ConfigWildcard().c_str(), 1);
}

void MqttPublisher::OnDisconnect(mosquitto*, void* self, int code) {
    auto* me = static_cast<MqttPublisher*>(self);
    bool was;
    {
        std::lock_guard lock(me->mutex_);
        was = me->connected_;
        me->connected_ = false;
    }
    if (was && code != 0) me->SayOnce("the connection to " + me->where_ + " was lost");
}

void MqttPublisher::OnPublish(mosquitto*, void* self, int) {
    auto* me = static_cast<MqttPublisher*>(self);
    std::lock_guard lock(me->mutex_);
    ++me->acknowledged_;
}

void MqttPublisher::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* me = static_cast<MqttPublisher*>(self);
    if (!message->retain || message->payloadlen <= 0 || !message->topic) return;
    if (auto node = me->layout_.NodeOfConfigTopic(message->topic)) me->leftOver_.insert(*node);
}

namespace {

// What the test client's callbacks found.
struct TestState {
    int connack = -1;
    bool acknowledged = false;
    bool disconnected = false;
};

}  // namespace

MqttTestResult TestMqtt(const MqttSettings& settings, const MqttLayout& layout, int timeoutMs,
                        std::stop_token stop) {
    MqttTestResult result;
    TestState state;
    std::string problem;
    Client client = NewClient(settings, layout, &state, problem);
    if (!client) {
        result.answer = problem;
        return result;
    }
    mosquitto* c = client.get();
    mosquitto_connect_callback_set(c, [](mosquitto*, void* s, int code) { static_cast<TestState*>(s)->connack = code; });
    mosquitto_publish_callback_set(c, [](mosquitto*, void* s, int) { static_cast<TestState*>(s)->acknowledged = true; });
    mosquitto_disconnect_callback_set(c, [](mosquitto*, void* s, int) { static_cast<TestState*>(s)->disconnected = true; });
    const std::string where = settings.host + ":" + std::to_string(settings.port);
    int rc = mosquitto_connect_async(c, settings.host.c_str(), settings.port, settings.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        result.answer = "cannot reach the broker " + where + ": " + ErrorText(rc);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto running = [&] { return !stop.stop_requested() && std::chrono::steady_clock::now() < deadline; };
    while (state.connack < 0 && !state.disconnected && running()) {
        rc = mosquitto_loop(c, 100, 1);
        if (rc != MOSQ_ERR_SUCCESS) break;
    }
    if (state.connack != 0) {
        result.answer = state.connack > 0 ? "the broker " + where + " refused the connection: " +
                                                std::string(mosquitto_connack_string(state.connack))
                        : rc != MOSQ_ERR_SUCCESS ? "cannot reach the broker " + where + ": " + ErrorText(rc)
                                                 : "the broker " + where + " does not answer";
        return result;
    }
    static constexpr char kTest[] = "prova";
    rc = mosquitto_publish(c, nullptr, layout.TestTopic().c_str(), 5, kTest, 1, false);
    while (rc == MOSQ_ERR_SUCCESS && !state.acknowledged && running()) rc = mosquitto_loop(c, 100, 1);
    result.delivered = state.acknowledged;
    result.answer = state.acknowledged ? "the broker " + where + " acknowledged the message on " + layout.TestTopic()
                                       : "the broker " + where + " did not acknowledge the message";
    mosquitto_disconnect(c);
    mosquitto_loop(c, 100, 1);
    return result;
}

}  // namespace vtx
