#include "alerts/mqtt_layout.h"

#include "common/utf8_text.h"

namespace vtx {

std::string TopicLevel(std::string_view text) {
    std::string level;
    for (char c : text) {
        const char lower = ('A' <= c && c <= 'Z') ? static_cast<char>(c + 32) : c;
        const bool kept = ('a' <= lower && lower <= 'z') || ('0' <= lower && lower <= '9') || lower == '_' || lower == '-';
        level += kept ? lower : '_';
    }
    return level.empty() ? "_" : level;
}

MqttLayout::MqttLayout(std::string program, std::string group, std::string topic, std::string discoveryPrefix)
    : program_(std::move(program)), group_(std::move(group)), prefix_(std::move(discoveryPrefix)) {
    base_ = (topic.empty() ? program_ : topic) + "/" + TopicLevel(group_.empty() ? program_ : group_);
}

std::string MqttLayout::AvailabilityTopic() const { return base_ + "/availability"; }

std::string MqttLayout::TestTopic() const { return base_ + "/test"; }

std::string MqttLayout::StateTopic(const std::string& address) const {
    return base_ + "/" + TopicLevel(address) + "/state";
}

std::string MqttLayout::DeviceId() const {
    return TopicLevel(program_) + "_" + TopicLevel(group_.empty() ? program_ : group_);
}

std::string MqttLayout::ConfigTopic(const std::string& address) const {
    return prefix_ + "/binary_sensor/" + DeviceId() + "/" + TopicLevel(address) + "/config";
}

std::string MqttLayout::ConfigWildcard() const { return prefix_ + "/binary_sensor/" + DeviceId() + "/+/config"; }

std::optional<std::string> MqttLayout::NodeOfConfigTopic(std::string_view topic) const {
    const std::string head = prefix_ + "/binary_sensor/" + DeviceId() + "/";
    constexpr std::string_view kTail = "/config";
    if (topic.size() <= head.size() + kTail.size() || topic.substr(0, head.size()) != head ||
        topic.substr(topic.size() - kTail.size()) != kTail)
        return std::nullopt;
    const std::string_view node = topic.substr(head.size(), topic.size() - head.size() - kTail.size());
    if (node.find('/') != std::string_view::npos) return std::nullopt;
    return std::string(node);
}

std::string MqttLayout::ConfigPayload(const AlertState& state) const {
    std::string title = program_;
    if (!title.empty() && 'a' <= title[0] && title[0] <= 'z') title[0] = static_cast<char>(title[0] - 32);
    const std::string device = group_.empty() ? title : title + " " + group_;
    const std::string name = state.name.empty() ? state.address : state.name + " (" + state.address + ")";
    const std::string uniqueId = DeviceId() + "_" + TopicLevel(state.address);
    return "{\"name\":" + JsonString(name) + ",\"unique_id\":" + JsonString(uniqueId) +
           ",\"object_id\":" + JsonString(uniqueId) + ",\"device_class\":\"connectivity\"" +
           ",\"state_topic\":" + JsonString(StateTopic(state.address)) +
           ",\"payload_on\":\"online\",\"payload_off\":\"offline\"" +
           ",\"availability_topic\":" + JsonString(AvailabilityTopic()) +
           ",\"payload_available\":\"online\",\"payload_not_available\":\"offline\"" +
           ",\"device\":{\"identifiers\":[" + JsonString(DeviceId()) + "],\"name\":" + JsonString(device) +
           ",\"manufacturer\":\"Vantorix\",\"model\":" + JsonString(title) +
           ",\"sw_version\":" + JsonString(VTX_VERSION) + "}" +
           ",\"origin\":{\"name\":" + JsonString(title) + "}}";
}

}  // namespace vtx
