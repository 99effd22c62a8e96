// The ".vtx-alerts" file of the alert channels: any bytes give choices that can work, or none,
// never a crash; what was read is written and read back unchanged; every topic the choices make
// can be published to and is recognised as the group's own.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "alerts/alert_choices.h"
#include "alerts/mqtt_layout.h"
#include "fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vtx;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const AlertChoicesRead read = ParseAlertChoices(text);
    REQUIRE(!CheckAlertChoices(read.choices));
    for (const std::string& problem : read.problems) REQUIRE(problem.size() < 400);
    const AlertChoicesRead back = ParseAlertChoices(AlertChoicesText(read.choices));
    REQUIRE(back.problems.empty());
    REQUIRE(back.choices == read.choices);

    // The bytes as a profile's name and a node's address.
    const std::string odd(text.substr(0, 64));
    const MqttLayout layout("vantorix", odd, read.choices.mqtt.topic, read.choices.mqtt.discoveryPrefix);
    for (const std::string& topic : {layout.AvailabilityTopic(), layout.StateTopic(odd), layout.ConfigTopic(odd)})
        REQUIRE(IsPublishableTopic(topic));
    const auto node = layout.NodeOfConfigTopic(layout.ConfigTopic(odd));
    REQUIRE(node && *node == TopicLevel(odd));
    return 0;
}
