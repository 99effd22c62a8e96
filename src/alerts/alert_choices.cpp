#include "alerts/alert_choices.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/profile_companions.h"
#include "common/setting_lines.h"
#include "common/utf8_text.h"

namespace vtx {

namespace {

// The file's names and where each value goes.
struct NamedText {
    const char* name;
    std::string* (*field)(AlertChoices&);
};

const std::array<NamedText, 13> kTexts{{
    {"webhook-url", [](AlertChoices& c) { return &c.webhook.url; }},
    {"webhook-token-file", [](AlertChoices& c) { return &c.webhook.tokenFile; }},
    {"webhook-ca-file", [](AlertChoices& c) { return &c.webhook.caFile; }},
    {"webhook-pin", [](AlertChoices& c) { return &c.webhook.pin; }},
    {"ntfy-url", [](AlertChoices& c) { return &c.ntfy.url; }},
    {"ntfy-token-file", [](AlertChoices& c) { return &c.ntfy.tokenFile; }},
    {"ntfy-ca-file", [](AlertChoices& c) { return &c.ntfy.caFile; }},
    {"ntfy-pin", [](AlertChoices& c) { return &c.ntfy.pin; }},
    {"mqtt-host", [](AlertChoices& c) { return &c.mqtt.host; }},
    {"mqtt-credentials-file", [](AlertChoices& c) { return &c.mqtt.credentialsFile; }},
    {"mqtt-ca-file", [](AlertChoices& c) { return &c.mqtt.caFile; }},
    {"mqtt-topic", [](AlertChoices& c) { return &c.mqtt.topic; }},
    {"mqtt-discovery-prefix", [](AlertChoices& c) { return &c.mqtt.discoveryPrefix; }},
}};

bool HasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::optional<int> PortNumber(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

// Takes one setting; false when its name or value is not one this file holds.
bool Take(AlertChoices& choices, std::string_view name, const std::string& value) {
    if (name == "mqtt-port") {
        if (value.empty()) {
            choices.mqtt.port = 0;
            return true;
        }
        const auto port = PortNumber(value);
        if (port) choices.mqtt.port = *port;
        return port.has_value();
    }
    for (const NamedText& text : kTexts) {
        if (name == text.name) {
            *text.field(choices) = value;
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsHttpUrl(std::string_view text) {
    const auto after = [&](std::string_view scheme) {
        return text.size() > scheme.size() && text.substr(0, scheme.size()) == scheme;
    };
    return (after("http://") || after("https://")) && !HasControl(text) &&
           text.find(' ') == std::string_view::npos;
}

bool IsPublishableTopic(std::string_view topic) {
    return !topic.empty() && topic.front() != '/' && topic.back() != '/' &&
           topic.find_first_of(std::string_view("+#\0", 3)) == std::string_view::npos &&
           !HasControl(topic) && IsValidUtf8(topic);
}

std::optional<std::string> CheckAlertChoices(const AlertChoices& c) {
    AlertChoices copy = c;
    for (const NamedText& text : kTexts) {
        if (HasControl(*text.field(copy))) return std::string(text.name) + " holds a control character";
    }
    if (!c.webhook.url.empty() && !IsHttpUrl(c.webhook.url)) return "the webhook needs an http:// or https:// URL";
    if (!c.ntfy.url.empty() && !IsHttpUrl(c.ntfy.url)) return "the ntfy topic needs an http:// or https:// URL";
    for (const HttpChannelChoice* channel : {&c.webhook, &c.ntfy}) {
        if (!channel->pin.empty() && channel->pin.rfind("sha256//", 0) != 0)
            return "a key pin is written sha256//BASE64";
    }
    if (c.mqtt.port < 0 || c.mqtt.port > 65535) return "the MQTT port must be from 1 to 65535";
    if (!c.mqtt.topic.empty() && !IsPublishableTopic(c.mqtt.topic))
        return "the MQTT topic must not be empty, hold + or #, or begin or end with /";
    if (!IsPublishableTopic(c.mqtt.discoveryPrefix))
        return "the discovery prefix must not be empty, hold + or #, or begin or end with /";
    return std::nullopt;
}

std::filesystem::path AlertChoicesPath(const std::filesystem::path& profile) {
    return ProfileCompanionPath(profile, kAlertChoicesSuffix);
}

AlertChoicesRead ReadAlertChoicesFile(const std::filesystem::path& path) {
    std::string problem;
    const auto text = ReadSettingFile(path, problem);
    if (!text) {
        AlertChoicesRead read;
        read.present = !problem.empty();
        if (read.present) read.problems.push_back(problem);
        return read;
    }
    return ParseAlertChoices(*text);
}

AlertChoicesRead ParseAlertChoices(std::string_view text) {
    AlertChoicesRead read;
    read.present = true;
    read.problems = ReadSettingLines(text, [&read](std::string_view name, const std::string& value) {
        return !HasControl(name) && !HasControl(value) && Take(read.choices, name, value);
    });
    if (auto problem = CheckAlertChoices(read.choices)) {
        read.problems.push_back(*problem + "; the alert channels stay off");
        read.choices = AlertChoices{};
    }
    return read;
}

std::string AlertChoicesText(const AlertChoices& choices) {
    std::string text = "# Where the alerts go besides the mail. Secrets stay in the files named here.\n";
    AlertChoices copy = choices;
    for (const NamedText& named : kTexts) {
        text += std::string(named.name) + "=" + *named.field(copy) + "\n";
        if (std::string_view(named.name) == "mqtt-host")
            text += "mqtt-port=" + (choices.mqtt.port ? std::to_string(choices.mqtt.port) : std::string()) + "\n";
    }
    return text;
}

Result<bool, FileError> SaveAlertChoicesFile(const std::filesystem::path& path,
                                             const AlertChoices& choices) {
    if (auto problem = CheckAlertChoices(choices)) return FileError{path.string() + ": " + *problem};
    std::error_code ec;
    if (!choices.Any() && !std::filesystem::exists(path, ec)) return false;
    const std::string text = AlertChoicesText(choices);
    return WriteFileAtomically(
        path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, true);
}

}  // namespace vtx
