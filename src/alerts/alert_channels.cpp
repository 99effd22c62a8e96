#include "alerts/alert_channels.h"

#include "alerts/mqtt_publisher.h"
#include "alerts/ntfy_message.h"
#include "alerts/webhook.h"
#include "common/snmp_access.h"

namespace vtx {

namespace {

constexpr char kJson[] = "application/json";
constexpr char kText[] = "text/plain; charset=utf-8";
constexpr int kTestTimeoutMs = 10000;

// The settings of an HTTP channel, its token read from its private file.
Result<WebhookSettings, std::string> HttpSettings(const HttpChannelChoice& choice, const char* name) {
    WebhookSettings settings;
    settings.url = choice.url;
    settings.caFile = choice.caFile;
    settings.pin = choice.pin;
    if (!choice.tokenFile.empty()) {
        auto token = ReadSecretFile(choice.tokenFile);
        if (!token) return std::string(name) + ": " + token.error().message;
        settings.token = std::move(token.value());
    }
    return settings;
}

// The broker's settings, the user name and password read from their private file.
Result<MqttSettings, std::string> BrokerSettings(const MqttChoice& choice) {
    MqttSettings settings;
    settings.host = choice.host;
    settings.port = choice.PortOrDefault();
    settings.caFile = choice.caFile;
    if (!choice.credentialsFile.empty()) {
        auto lines = ReadSecretLines(choice.credentialsFile);
        if (!lines) return "mqtt: " + lines.error().message;
        if (lines.value().empty() || lines.value()[0].empty())
            return "mqtt: " + choice.credentialsFile + ": the user name must be on the first line, the password on the second";
        settings.user = lines.value()[0];
        settings.password = lines.value().size() > 1 ? lines.value()[1] : std::string();
    }
    return settings;
}

MqttLayout LayoutOf(const MqttChoice& choice, const AlertSource& source) {
    return MqttLayout(source.program, source.group, choice.topic, choice.discoveryPrefix);
}

AlertNews TestNews(const AlertSource& source) {
    AlertNews news;
    news.program = source.program;
    news.profile = source.group;
    news.cycleTime = static_cast<std::int64_t>(std::time(nullptr));
    return news;
}

ChannelTestResult FromPost(const PostResult& post) {
    if (post.delivered) return {true, "HTTP " + std::to_string(post.status)};
    return {false, post.error};
}

}  // namespace

AlertChannels::AlertChannels(AlertSource source, Say say) : source_(std::move(source)), say_(std::move(say)) {}

AlertChannels::~AlertChannels() { Stop(); }

void AlertChannels::Stop(bool flush) {
    if (!flush) {
        if (webhook_) webhook_->CloseAtOnce();
        if (ntfy_) ntfy_->CloseAtOnce();
    }
    webhook_.reset();
    ntfy_.reset();
    mqtt_.reset();
}

bool AlertChannels::Running() const { return webhook_ || ntfy_ || mqtt_; }

std::vector<std::string> AlertChannels::Start(const AlertChoices& choices) {
    Stop(false);
    std::vector<std::string> problems;
    if (auto problem = CheckAlertChoices(choices)) return {*problem};
    if (!choices.webhook.url.empty()) {
        auto settings = HttpSettings(choices.webhook, "webhook");
        if (settings)
            webhook_ = std::make_unique<WebhookSender>(settings.value(), "webhook", kJson, std::vector<std::string>{}, say_);
        else
            problems.push_back(settings.error());
    }
    if (!choices.ntfy.url.empty()) {
        auto settings = HttpSettings(choices.ntfy, "ntfy");
        if (settings)
            ntfy_ = std::make_unique<WebhookSender>(settings.value(), "ntfy", kText, std::vector<std::string>{}, say_);
        else
            problems.push_back(settings.error());
    }
    if (!choices.mqtt.host.empty()) {
        auto settings = BrokerSettings(choices.mqtt);
        if (settings)
            mqtt_ = std::make_unique<MqttPublisher>(settings.value(), LayoutOf(choices.mqtt, source_), say_);
        else
            problems.push_back(settings.error());
    }
    return problems;
}

void AlertChannels::Deliver(const AlertNews& news) {
    if (!news.Empty()) {
        if (webhook_) webhook_->Send(AlertNewsJson(news));
        if (ntfy_) {
            NtfyMessage message = NtfyMessageOf(news, NtfyTitle(source_.program, source_.group));
            ntfy_->Send(std::move(message.body), std::move(message.headers));
        }
    }
    if (mqtt_) mqtt_->Publish(news.states);
}

ChannelTestResult TestAlertChannel(AlertChannelKind kind, const AlertChoices& choices, const AlertSource& source,
                                   std::stop_token stop) {
    if (auto problem = CheckAlertChoices(choices)) return {false, *problem};
    switch (kind) {
        case AlertChannelKind::Webhook: {
            if (choices.webhook.url.empty()) return {false, "no URL given"};
            auto settings = HttpSettings(choices.webhook, "webhook");
            if (!settings) return {false, settings.error()};
            settings.value().timeoutMs = kTestTimeoutMs;
            return FromPost(PostDocument(settings.value(), kJson, AlertNewsTestJson(TestNews(source)), {}, stop));
        }
        case AlertChannelKind::Ntfy: {
            if (choices.ntfy.url.empty()) return {false, "no URL given"};
            auto settings = HttpSettings(choices.ntfy, "ntfy");
            if (!settings) return {false, settings.error()};
            settings.value().timeoutMs = kTestTimeoutMs;
            const std::vector<std::string> headers{"Title: " + HeaderValue(NtfyTitle(source.program, source.group)),
                                                   "Tags: test_tube"};
            return FromPost(PostDocument(settings.value(), kText, "Messaggio di prova: gli avvisi arriveranno qui.",
                                         headers, stop));
        }
        case AlertChannelKind::Mqtt: {
            if (choices.mqtt.host.empty()) return {false, "no server given"};
            auto settings = BrokerSettings(choices.mqtt);
            if (!settings) return {false, settings.error()};
            const MqttTestResult result = TestMqtt(settings.value(), LayoutOf(choices.mqtt, source), kTestTimeoutMs, stop);
            return {result.delivered, result.answer};
        }
    }
    return {false, "unknown channel"};
}

}  // namespace vtx
