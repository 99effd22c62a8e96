#pragma once
// Where a program's states go on an MQTT broker, and how Home Assistant learns of them without
// any configuration (its MQTT discovery):
//
//   <topic>/<group>/availability                       "online" / "offline" (retained; the last
//                                                      will says "offline")
//   <topic>/<group>/<node>/state                       "online" / "offline" (retained)
//   <prefix>/binary_sensor/<program>_<group>/<node>/config
//                                                      the entity: class "connectivity", grouped
//                                                      under one device per group (retained; an
//                                                      empty message removes it)
//   <topic>/<group>/test                               the test message of "Prova"
//
// <topic> is the user's first level (the program's name when none is given), <group> the
// profile's name (Hostorix: the machine's) and <node> the address, both made safe for a topic:
// only a-z, 0-9, "_" and "-" pass, everything else becomes "_".

#include <optional>
#include <string>
#include <string_view>

#include "alerts/alert_news.h"

namespace vtx {

// The text as one topic level Home Assistant takes as an identifier.
std::string TopicLevel(std::string_view text);

class MqttLayout {
public:
    // `topic` empty: the program's name. `group` empty: the program's name as well.
    MqttLayout(std::string program, std::string group, std::string topic, std::string discoveryPrefix);

    std::string AvailabilityTopic() const;
    std::string TestTopic() const;
    std::string StateTopic(const std::string& address) const;
    std::string ConfigTopic(const std::string& address) const;
    // Every entity's configuration topic of this group, to learn what an earlier run left.
    std::string ConfigWildcard() const;
    // The node level of one of this group's configuration topics; nothing for any other topic.
    std::optional<std::string> NodeOfConfigTopic(std::string_view topic) const;

    // The discovery message of one watched node or host.
    std::string ConfigPayload(const AlertState& state) const;
    static const char* StatePayload(bool online) { return online ? "online" : "offline"; }

    const std::string& program() const { return program_; }
    const std::string& group() const { return group_; }

private:
    std::string DeviceId() const;

    std::string program_;
    std::string group_;
    std::string base_;    // "<topic>/<group level>"
    std::string prefix_;  // the discovery prefix
};

}  // namespace vtx
