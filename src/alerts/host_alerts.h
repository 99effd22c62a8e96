#pragma once
// Hostorix's cycle as alert news: the hosts that came up or went down since the previous cycle
// (its alert), and every host's state for MQTT.

#include <cstdint>
#include <vector>

#include "alerts/alert_channels.h"
#include "alerts/alert_news.h"
#include "hostmonitor/host_watch.h"

namespace vtx {

// `changed` holds the positions DetectChanges gave. A host still being checked has no state.
AlertNews HostAlertNews(const std::vector<MonitoredHost>& hosts, const std::vector<std::size_t>& changed,
                        std::int64_t cycleTime);

// Hostorix's source: its entities are grouped under the machine's name ("hostorix" when it has
// none).
AlertSource HostorixAlertSource();

}  // namespace vtx
