#pragma once
// What the user chose for the alert channels beside the mail: a webhook, an ntfy topic and an
// MQTT broker for Home Assistant. Secrets are never part of the choices, only the files that hold
// them; they are read when the channels start, and refused when others can read their file.
//
// Kept in a file of its own, one "name=value" per line (Vantorix: "<profile>.vtx-alerts" beside
// the profile; Hostorix: "hostorix.vtx-alerts" in the application folder):
//
//   webhook-url=https://hooks.example/vantorix
//   webhook-token-file=/home/ops/.config/hook.token
//   webhook-ca-file=
//   webhook-pin=
//   ntfy-url=https://ntfy.sh/casa-rete
//   ntfy-token-file=
//   ntfy-ca-file=
//   ntfy-pin=
//   mqtt-host=192.168.1.5
//   mqtt-port=1883
//   mqtt-credentials-file=/home/ops/.config/mqtt.credentials
//   mqtt-ca-file=
//   mqtt-topic=vantorix
//   mqtt-discovery-prefix=homeassistant
//
// An empty URL or host leaves that channel off.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_io.h"
#include "common/result.h"

namespace vtx {

inline constexpr std::string_view kAlertChoicesSuffix = ".vtx-alerts";
inline constexpr char kHostorixAlertChoicesFile[] = "hostorix.vtx-alerts";
inline constexpr int kMqttPort = 1883;
inline constexpr int kMqttTlsPort = 8883;
inline constexpr char kDiscoveryPrefix[] = "homeassistant";

// An HTTP(S) channel: the webhook or the ntfy topic.
struct HttpChannelChoice {
    std::string url;
    std::string tokenFile;  // "Authorization: Bearer" with its first line
    std::string caFile;     // certificates to verify the endpoint with, instead of the system's
    std::string pin;        // "sha256//BASE64" of a self-signed endpoint's public key
    bool operator==(const HttpChannelChoice&) const = default;
};

struct MqttChoice {
    std::string host;
    int port = 0;                 // 0: 1883, or 8883 with TLS
    std::string credentialsFile;  // the user name on its first line, the password on its second
    std::string caFile;           // TLS, verified against these certificates
    std::string topic;            // the first level of the program's topics; empty: the program's name
    std::string discoveryPrefix = kDiscoveryPrefix;
    bool operator==(const MqttChoice&) const = default;

    int PortOrDefault() const { return port ? port : (caFile.empty() ? kMqttPort : kMqttTlsPort); }
};

struct AlertChoices {
    HttpChannelChoice webhook;
    HttpChannelChoice ntfy;
    MqttChoice mqtt;
    bool operator==(const AlertChoices&) const = default;

    bool Any() const { return !webhook.url.empty() || !ntfy.url.empty() || !mqtt.host.empty(); }
};

// Why a choice cannot work (a URL that is not http(s), a topic with MQTT's wildcards), or
// nothing. Says the first problem only.
std::optional<std::string> CheckAlertChoices(const AlertChoices& choices);
bool IsHttpUrl(std::string_view text);
// A topic level or prefix MQTT can publish to: not empty, no "+", "#" or NUL, no leading or
// trailing "/".
bool IsPublishableTopic(std::string_view topic);

std::filesystem::path AlertChoicesPath(const std::filesystem::path& profile);

struct AlertChoicesRead {
    AlertChoices choices;
    bool present = false;
    // What was not taken, one text per line; the file itself is left as it is.
    std::vector<std::string> problems;
};

// A missing file gives no channel. Lines that cannot be read are skipped and said.
AlertChoicesRead ReadAlertChoicesFile(const std::filesystem::path& path);
AlertChoicesRead ParseAlertChoices(std::string_view text);
std::string AlertChoicesText(const AlertChoices& choices);

// Writes the file (private to its owner) when a channel is chosen or the file exists already.
Result<bool, FileError> SaveAlertChoicesFile(const std::filesystem::path& path,
                                             const AlertChoices& choices);

}  // namespace vtx
