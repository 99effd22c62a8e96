#pragma once
// The alert channels beside the mail, started from the user's choices: the webhook (the news as
// JSON), the ntfy topic (the news as a short text for a phone) and MQTT (every watched node's or
// host's state, with Home Assistant's discovery). Each delivers from a thread of its own: a slow
// or dead peer never delays a cycle. What they have to say (drops, a lost broker) goes to `say`,
// never with a secret.

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "alerts/alert_choices.h"
#include "alerts/alert_news.h"

namespace vtx {

class WebhookSender;
class MqttPublisher;

// Who sends: the program ("vantorix", "hostorix") and the group its entities belong to (the
// profile's name; Hostorix: the machine's name), which names the MQTT topics and the Home
// Assistant device.
struct AlertSource {
    std::string program;
    std::string group;
};

class AlertChannels {
public:
    using Say = std::function<void(const std::string&)>;
    AlertChannels(AlertSource source, Say say);
    ~AlertChannels();
    AlertChannels(const AlertChannels&) = delete;
    AlertChannels& operator=(const AlertChannels&) = delete;

    // Replaces the running channels (dropping what they still hold) with those chosen, their secrets read from their files.
    // Gives the problems of the channels that could not start; the others run.
    std::vector<std::string> Start(const AlertChoices& choices);
    // Stops every channel. With `flush`, what waits gets one try's time to go (the end of a
    // run); without, it is dropped at once and said (the channels are being replaced).
    void Stop(bool flush = true);
    bool Running() const;

    // Hands one cycle's news to the running channels; never waits. The webhook and ntfy get
    // the news when there is any; MQTT gets the states every time.
    void Deliver(const AlertNews& news);

private:
    AlertSource source_;
    Say say_;
    std::unique_ptr<WebhookSender> webhook_;
    std::unique_ptr<WebhookSender> ntfy_;
    std::unique_ptr<MqttPublisher> mqtt_;
};

enum class AlertChannelKind { Webhook, Ntfy, Mqtt };

// What a test message ("Prova") gave: whether it arrived, and the other end's answer in words.
struct ChannelTestResult {
    bool delivered = false;
    std::string answer;
};

// Sends one test message on the channel, waiting for its answer (at most about 10 s; a stop
// ends it sooner). The webhook gets a document of the usual schema with "test":true, ntfy a
// short text, MQTT a message on "<topic>/<group>/test" that the broker must acknowledge.
ChannelTestResult TestAlertChannel(AlertChannelKind kind, const AlertChoices& choices,
                                   const AlertSource& source, std::stop_token stop);

}  // namespace vtx
