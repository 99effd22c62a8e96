// The alert channels beside the mail: the choices' file, the ntfy message, the MQTT topics and
// discovery messages, Hostorix's news, and the channels delivering to a real HTTP endpoint.
#include "alerts/alert_channels.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "alerts/alert_choices.h"
#include "alerts/host_alerts.h"
#include "alerts/mqtt_layout.h"
#include "alerts/ntfy_message.h"
#include "temp_folder.h"
#include "tiny_http_server.h"

namespace vtx {
namespace {

AlertChoices EveryChoice() {
    AlertChoices c;
    c.webhook = {"https://hooks.example/v", "/home/ops/hook.token", "/etc/ssl/ca.pem", "sha256//AAAA"};
    c.ntfy = {"https://ntfy.sh/casa-rete", "/home/ops/ntfy.token", "", ""};
    c.mqtt.host = "192.168.1.5";
    c.mqtt.port = 8883;
    c.mqtt.credentialsFile = "/home/ops/mqtt.credentials";
    c.mqtt.caFile = "/home/ops/broker.crt";
    c.mqtt.topic = "rete/casa";
    c.mqtt.discoveryPrefix = "ha";
    return c;
}

TEST(AlertChoicesFile, WrittenTextReadsBackTheSame) {
    const AlertChoices every = EveryChoice();
    const AlertChoicesRead read = ParseAlertChoices(AlertChoicesText(every));
    EXPECT_EQ(read.choices, every);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(ParseAlertChoices(AlertChoicesText(AlertChoices{})).choices, AlertChoices{});
}

TEST(AlertChoicesFile, DamagedLinesAreSkippedAndSaid) {
    const AlertChoicesRead read = ParseAlertChoices(
        "# comment\r\nwebhook-url=http://10.0.0.2/hook\r\nno setting here\nmqtt-port=99999\n"
        "colour=blue\nntfy-url=http://n/\x1b[2Jx\nmqtt-host=broker\n");
    EXPECT_EQ(read.choices.webhook.url, "http://10.0.0.2/hook");
    EXPECT_EQ(read.choices.mqtt.host, "broker");
    EXPECT_EQ(read.choices.mqtt.port, 0);
    EXPECT_EQ(read.choices.ntfy.url, "") << "a control character is not taken";
    ASSERT_EQ(read.problems.size(), 4u);
    EXPECT_EQ(read.problems[0], "line 3 is not a setting and was left out");
    EXPECT_EQ(read.problems[1], "line 4 (mqtt-port) is not understood and was left out");
}

TEST(AlertChoicesFile, ChoicesThatCannotWorkLeaveEveryChannelOff) {
    struct Case {
        const char* text;
        const char* problem;
    };
    for (const Case& c : {Case{"webhook-url=ftp://x/\nmqtt-host=b\n", "the webhook needs an http:// or https:// URL"},
                          Case{"ntfy-url=https://n/t\nntfy-pin=md5//x\n", "a key pin is written sha256//BASE64"},
                          Case{"mqtt-host=b\nmqtt-topic=casa/#\n", "the MQTT topic must not"},
                          Case{"mqtt-host=b\nmqtt-discovery-prefix=\n", "the discovery prefix must not"}}) {
        const AlertChoicesRead read = ParseAlertChoices(c.text);
        EXPECT_FALSE(read.choices.Any()) << c.text;
        ASSERT_EQ(read.problems.size(), 1u) << c.text;
        EXPECT_EQ(read.problems[0].rfind(c.problem, 0), 0u) << read.problems[0];
    }
}

TEST(AlertChoicesFile, SavedPrivateAndOnlyWhenThereIsSomethingToKeep) {
    test::TempFolder folder;
    const auto path = AlertChoicesPath(folder.path / "casa.vtx");
    EXPECT_EQ(path.filename(), "casa.vtx-alerts");
    ASSERT_TRUE(SaveAlertChoicesFile(path, AlertChoices{}));
    EXPECT_FALSE(std::filesystem::exists(path)) << "no channel, no file";
    ASSERT_TRUE(SaveAlertChoicesFile(path, EveryChoice()));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadAlertChoicesFile(path).choices, EveryChoice());
    AlertChoices bad;
    bad.webhook.url = "http://x/\n";
    EXPECT_FALSE(SaveAlertChoicesFile(path, bad)) << "a value that would break the file is refused";
    EXPECT_EQ(ReadAlertChoicesFile(path).choices, EveryChoice());
}

AlertNews SomeNews() {
    AlertNews news;
    news.program = "vantorix";
    news.profile = "casa";
    news.newNodes = {{"10.0.0.7", "nas.lan", "Synology Incorporated"}};
    news.goneOffline = {{"10.0.0.3", "", ""}};
    news.macChanged = {{"10.0.0.1", "00:11:22:33:44:55", "66:77:88:99:AA:BB", ""}};
    return news;
}

TEST(Ntfy, MessageTextAndHeaders) {
    const NtfyMessage message = NtfyMessageOf(SomeNews(), NtfyTitle("vantorix", "casa"));
    EXPECT_EQ(message.body,
              "Nuovi IP in rete:\n* 10.0.0.7 (nas.lan) - Synology Incorporated\n\n"
              "IP andati Offline:\n* 10.0.0.3\n\n"
              "MAC cambiati:\n* 10.0.0.1: 00:11:22:33:44:55 -> 66:77:88:99:AA:BB");
    EXPECT_EQ(message.headers,
              (std::vector<std::string>{"Title: Vantorix - casa", "Priority: high", "Tags: red_circle,new,warning"}));

    AlertNews back;
    back.backOnline.assign(25, {"10.0.0.9", "pc\nfinto: x", ""});
    const NtfyMessage quiet = NtfyMessageOf(back, "Hostorix - vm");
    EXPECT_EQ(quiet.headers[1], "Priority: default");
    EXPECT_NE(quiet.body.find("... e altri 5"), std::string::npos);
    EXPECT_EQ(quiet.body.find("\nfinto"), std::string::npos) << "a name cannot add a line of its own";
}

TEST(Ntfy, HeaderValuesCannotBreakTheRequest) {
    EXPECT_EQ(HeaderValue("Vantorix - casa"), "Vantorix - casa");
    EXPECT_EQ(HeaderValue("Vantorix - Città"), "=?UTF-8?B?VmFudG9yaXggLSBDaXR0w6A=?=");
    const std::string injected = HeaderValue("casa\r\nX-Evil: 1");
    EXPECT_EQ(injected.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(injected.rfind("=?UTF-8?B?", 0), 0u);
}

TEST(MqttTopics, LevelsAreSafeAndConfigTopicsAreRecognised) {
    const MqttLayout layout("vantorix", "Casa Rossi/+#", "", "homeassistant");
    EXPECT_EQ(layout.AvailabilityTopic(), "vantorix/casa_rossi___/availability");
    EXPECT_EQ(layout.StateTopic("10.0.0.7"), "vantorix/casa_rossi___/10_0_0_7/state");
    EXPECT_EQ(layout.ConfigTopic("10.0.0.7"), "homeassistant/binary_sensor/vantorix_casa_rossi___/10_0_0_7/config");
    EXPECT_EQ(layout.ConfigWildcard(), "homeassistant/binary_sensor/vantorix_casa_rossi___/+/config");
    struct Case {
        const char* topic;
        const char* node;  // nullptr: not one of ours
    };
    for (const Case& c : {Case{"homeassistant/binary_sensor/vantorix_casa_rossi___/10_0_0_7/config", "10_0_0_7"},
                          Case{"homeassistant/binary_sensor/vantorix_other/10_0_0_7/config", nullptr},
                          Case{"homeassistant/binary_sensor/vantorix_casa_rossi___/a/b/config", nullptr},
                          Case{"homeassistant/binary_sensor/vantorix_casa_rossi___//config", nullptr},
                          Case{"homeassistant/binary_sensor/vantorix_casa_rossi___/x/state", nullptr}}) {
        const auto node = layout.NodeOfConfigTopic(c.topic);
        EXPECT_EQ(node.has_value(), c.node != nullptr) << c.topic;
        if (node && c.node) {
            EXPECT_EQ(*node, c.node);
        }
    }
    const MqttLayout hostorix("hostorix", "vm", "rete", "ha");
    EXPECT_EQ(hostorix.StateTopic("10.0.0.7"), "rete/vm/10_0_0_7/state");
    EXPECT_EQ(hostorix.ConfigTopic("10_0_0_7"), hostorix.ConfigTopic("10.0.0.7")) << "a level maps to itself";
}

TEST(MqttTopics, DiscoveryMessage) {
    const MqttLayout layout("vantorix", "casa", "", "homeassistant");
    const std::string config = layout.ConfigPayload({"10.0.0.7", "nas \"lan\"", true});
    for (const char* part : {"\"name\":\"nas \\\"lan\\\" (10.0.0.7)\"", "\"unique_id\":\"vantorix_casa_10_0_0_7\"",
                             "\"device_class\":\"connectivity\"", "\"state_topic\":\"vantorix/casa/10_0_0_7/state\"",
                             "\"availability_topic\":\"vantorix/casa/availability\"",
                             "\"device\":{\"identifiers\":[\"vantorix_casa\"],\"name\":\"Vantorix casa\""})
        EXPECT_NE(config.find(part), std::string::npos) << part << " in " << config;
}

TEST(HostorixNews, ChangedHostsAndEveryState) {
    std::vector<MonitoredHost> hosts(3);
    hosts[0].record = {0x0A000001, "router", {}};
    hosts[0].state = HostState::Up;
    hosts[1].record = {0x0A000002, "", {}};
    hosts[1].state = HostState::Down;
    hosts[2].record = {0x0A000003, "", {}};
    hosts[2].state = HostState::Checking;
    const AlertNews news = HostAlertNews(hosts, {0, 1, 7}, 100);
    EXPECT_EQ(news.program, "hostorix");
    EXPECT_EQ(news.backOnline, (std::vector<AlertNode>{{"10.0.0.1", "router", ""}}));
    EXPECT_EQ(news.goneOffline, (std::vector<AlertNode>{{"10.0.0.2", "", ""}}));
    EXPECT_EQ(news.states, (std::vector<AlertState>{{"10.0.0.1", "router", true}, {"10.0.0.2", "", false}}));
    EXPECT_TRUE(HostAlertNews(hosts, {}, 100).Empty());
}

std::filesystem::path SecretFile(const std::filesystem::path& folder, const char* text, mode_t mode) {
    const auto path = folder / "token";
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
    return path;
}

TEST(AlertChannels, NtfyAndWebhookGetTheirOwnForm) {
    test::TinyServer hook, ntfy;
    test::TempFolder folder;
    AlertChoices choices;
    choices.webhook.url = hook.url();
    choices.ntfy.url = ntfy.url();
    choices.ntfy.tokenFile = SecretFile(folder.path, "tk_secret\nignored\n", 0600);
    std::vector<std::string> said;
    {
        AlertChannels channels({"vantorix", "casa"}, [&said](const std::string& text) { said.push_back(text); });
        ASSERT_EQ(channels.Start(choices), std::vector<std::string>{});
        AlertNews quiet;
        channels.Deliver(quiet);  // nothing new: nothing sent
        channels.Deliver(SomeNews());
    }
    ASSERT_EQ(hook.bodies().size(), 1u);
    EXPECT_EQ(hook.bodies()[0].rfind("{\"schema\":\"vantorix-alert/1\"", 0), 0u);
    ASSERT_EQ(ntfy.requests().size(), 1u);
    const std::string request = ntfy.requests()[0];
    for (const char* part : {"Content-Type: text/plain; charset=utf-8", "Authorization: Bearer tk_secret\r\n",
                             "Title: Vantorix - casa", "Priority: high", "\r\n\r\nNuovi IP in rete:"})
        EXPECT_NE(request.find(part), std::string::npos) << part;
    EXPECT_TRUE(said.empty());
}

TEST(AlertChannels, ASecretOthersCanReadIsRefusedAndTheOtherChannelsRun) {
    test::TinyServer hook;
    test::TempFolder folder;
    AlertChoices choices;
    choices.webhook.url = hook.url();
    choices.ntfy.url = hook.url();
    choices.ntfy.tokenFile = SecretFile(folder.path, "tk_secret", 0644);
    AlertChannels channels({"vantorix", "casa"}, [](const std::string&) {});
    const auto problems = channels.Start(choices);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("ntfy: ", 0), 0u);
    EXPECT_NE(problems[0].find("chmod 600"), std::string::npos);
    EXPECT_EQ(problems[0].find("tk_secret"), std::string::npos);
    EXPECT_TRUE(channels.Running());
}

TEST(AlertChannels, TestMessageSaysWhatTheEndpointAnswered) {
    test::TinyServer hook("201 Created");
    AlertChoices choices;
    choices.webhook.url = hook.url();
    const ChannelTestResult ok = TestAlertChannel(AlertChannelKind::Webhook, choices, {"vantorix", "casa"}, {});
    EXPECT_TRUE(ok.delivered);
    EXPECT_EQ(ok.answer, "HTTP 201");
    ASSERT_EQ(hook.bodies().size(), 1u);
    EXPECT_NE(hook.bodies()[0].find(",\"test\":true}"), std::string::npos);

    choices.mqtt.host = "127.0.0.1";
    choices.mqtt.port = 9;  // nobody listens
    const ChannelTestResult refused = TestAlertChannel(AlertChannelKind::Mqtt, choices, {"vantorix", "casa"}, {});
    EXPECT_FALSE(refused.delivered);
    EXPECT_NE(refused.answer.find("127.0.0.1:9"), std::string::npos) << refused.answer;
}

}  // namespace
}  // namespace vtx
