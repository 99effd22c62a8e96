#include "alert_options.h"

#include "alert_test_command.h"
#include "command_options.h"

namespace vtx::cli {

namespace {

std::string UrlProblem(const std::string& text) {
    return IsHttpUrl(text) ? "" : "takes an http:// or https:// URL";
}

// --NAME-token-file, --NAME-ca-file, --NAME-pin of an HTTP channel.
void DescribeHttpSecurity(CLI::App& command, const std::string& name, HttpChannelChoice& choice) {
    AddText(command, "--" + name + "-token-file", choice.tokenFile, "FILE",
            "send \"Authorization: Bearer\" with the token in FILE (its first line; FILE must be readable by its "
            "owner only)");
    AddText(command, "--" + name + "-ca-file", choice.caFile, "FILE",
            "verify an https endpoint against the certificates in FILE instead of the system's");
    AddValue(
        command, "--" + name + "-pin", "sha256//BASE64",
        "take a self-signed https endpoint by the hash of its public key (as curl's --pinnedpubkey); without "
        "it or a CA file the endpoint's certificate must be valid for the system",
        [](const std::string& text) { return text.rfind("sha256//", 0) == 0 ? "" : "takes sha256//BASE64"; },
        [&choice](const std::string& text) { choice.pin = text; });
}

}  // namespace

void DescribeAlertOptions(CLI::App& command, AlertOptions& o, const std::string& what) {
    AddValue(
        command, "--webhook", "URL",
        "POST each cycle's news (" + what +
            ") to URL as one JSON document of the schema vantorix-alert/1, from a thread of its own: a slow or "
            "dead endpoint never delays a cycle; a document that cannot be delivered after 4 tries (1, 2, 4 s "
            "apart), or that a full queue of 32 pushes out, is dropped and said on standard error",
        UrlProblem, [&o](const std::string& text) { o.choices.webhook.url = text; });
    DescribeHttpSecurity(command, "webhook", o.choices.webhook);
    AddValue(
        command, "--ntfy", "URL",
        "send each cycle's news as a push notification to the ntfy topic at URL (https://ntfy.sh/TOPIC or a server "
        "of your own): a short text with a title, a priority (high when something went offline or changed its "
        "hardware address) and tags; delivered as the webhook is",
        UrlProblem, [&o](const std::string& text) { o.choices.ntfy.url = text; });
    DescribeHttpSecurity(command, "ntfy", o.choices.ntfy);
    AddValue(
        command, "--mqtt", "HOST[:PORT]",
        "publish each watched node's or host's state (online, offline; retained) to the MQTT broker at HOST "
        "(port 1883, or 8883 with --mqtt-ca-file), with an availability topic and its last will, and Home "
        "Assistant's discovery messages: a connectivity binary_sensor per node or host, under one device; one "
        "that is no longer watched is removed",
        [](const std::string& text) {
            const std::size_t colon = text.rfind(':');
            if (text.empty() || colon == 0) return "takes HOST or HOST:PORT";
            if (colon != std::string::npos && !WholeNumber(text.substr(colon + 1), 1, 65535))
                return "takes HOST or HOST:PORT, PORT from 1 to 65535";
            return "";
        },
        [&o](const std::string& text) {
            const std::size_t colon = text.rfind(':');
            o.choices.mqtt.host = text.substr(0, colon);
            if (colon != std::string::npos) o.choices.mqtt.port = *WholeNumber(text.substr(colon + 1), 1, 65535);
        });
    AddText(command, "--mqtt-credentials-file", o.choices.mqtt.credentialsFile, "FILE",
            "log in with the user name on the first line of FILE and the password on its second (FILE must be "
            "readable by its owner only)");
    AddText(command, "--mqtt-ca-file", o.choices.mqtt.caFile, "FILE",
            "speak TLS to the broker, verifying it against the certificates in FILE");
    AddValue(
        command, "--mqtt-topic", "TOPIC", "the first level of the state topics (default: the program's name)",
        [](const std::string& text) { return IsPublishableTopic(text) ? "" : "takes a topic without + or #"; },
        [&o](const std::string& text) { o.choices.mqtt.topic = text; });
    AddValue(
        command, "--mqtt-discovery-prefix", "PREFIX", "Home Assistant's discovery prefix (default homeassistant)",
        [](const std::string& text) { return IsPublishableTopic(text) ? "" : "takes a topic without + or #"; },
        [&o](const std::string& text) { o.choices.mqtt.discoveryPrefix = text; });
}

std::string CheckAlertOptions(const AlertOptions& o) {
    const AlertChoices& c = o.choices;
    const auto anyOf = [](const HttpChannelChoice& choice) {
        return !choice.tokenFile.empty() || !choice.caFile.empty() || !choice.pin.empty();
    };
    if (c.webhook.url.empty() && anyOf(c.webhook))
        return "--webhook-token-file, --webhook-ca-file and --webhook-pin need --webhook";
    if (c.ntfy.url.empty() && anyOf(c.ntfy)) return "--ntfy-token-file, --ntfy-ca-file and --ntfy-pin need --ntfy";
    if (c.mqtt.host.empty() && (!c.mqtt.credentialsFile.empty() || !c.mqtt.caFile.empty() || !c.mqtt.topic.empty() ||
                                c.mqtt.discoveryPrefix != kDiscoveryPrefix))
        return "--mqtt-credentials-file, --mqtt-ca-file, --mqtt-topic and --mqtt-discovery-prefix need --mqtt";
    return "";
}

void DescribeAlertTest(CLI::App& command, AlertTestOptions& o) {
    command.description(
        "One test message on an alert channel, as the windows' \"Prova\" sends it: the webhook gets a "
        "vantorix-alert/1 document with \"test\":true, ntfy a short text, MQTT a message on TOPIC/GROUP/test "
        "that the broker must acknowledge. The channel's settings are those kept beside --profile (or "
        "Hostorix's, with --hostorix), the options taking their place. Exit status 0 when it arrived, 1 when "
        "not; the answer says why.");
    AddValue(
        command, "CHANNEL", "CHANNEL", "webhook, ntfy or mqtt",
        [](const std::string& text) {
            return text == "webhook" || text == "ntfy" || text == "mqtt" ? "" : "takes webhook, ntfy or mqtt";
        },
        [&o](const std::string& text) { o.channel = text; })
        ->required();
    AddHome(command, o.home);
    AddText(command, "--profile", o.profile, "FILE", "the profile whose channels (FILE.vtx-alerts) and name to use");
    command.add_flag("--hostorix", o.hostorix, "Hostorix's channels (hostorix.vtx-alerts in the application folder)");
    DescribeAlertOptions(command, o.alerts, "here: the test message");
    AddTextOrJson(command, o.json, "text: CHANNEL: delivered or not delivered: the answer; json: {channel, delivered, answer}");
}

AlertChoices MergeAlertChoices(AlertChoices fromFile, const AlertOptions& o) {
    if (!o.choices.webhook.url.empty()) fromFile.webhook = o.choices.webhook;
    if (!o.choices.ntfy.url.empty()) fromFile.ntfy = o.choices.ntfy;
    if (!o.choices.mqtt.host.empty()) fromFile.mqtt = o.choices.mqtt;
    return fromFile;
}

}  // namespace vtx::cli
