#include "alert_test_command.h"

#include <cstdio>
#include <cstdlib>

#include "alerts/alert_channels.h"
#include "alerts/host_alerts.h"
#include "common/app_folder.h"
#include "common/utf8_text.h"
#include "profile/profile_file.h"
#include "scan_command.h"

namespace vtx::cli {

namespace {

AlertChannelKind KindOf(const std::string& channel) {
    if (channel == "ntfy") return AlertChannelKind::Ntfy;
    if (channel == "mqtt") return AlertChannelKind::Mqtt;
    return AlertChannelKind::Webhook;
}

// The channels the windows keep for the profile or for Hostorix, when asked; what could not be
// read is said.
AlertChoices KeptChoices(const AlertTestOptions& o) {
    std::filesystem::path path;
    if (!o.profile.empty()) {
        path = AlertChoicesPath(o.profile);
    } else if (o.hostorix) {
        if (!o.home.empty()) ::setenv("VANTORIX_HOME", o.home.c_str(), 1);
        const auto folder = PrepareApplicationFolder();
        if (!folder) {
            std::fprintf(stderr, "vantorix-cli: %s\n", folder.error().c_str());
            return {};
        }
        path = folder.value() / kHostorixAlertChoicesFile;
    } else {
        return {};
    }
    const AlertChoicesRead read = ReadAlertChoicesFile(path);
    for (const std::string& problem : read.problems)
        std::fprintf(stderr, "vantorix-cli: %s: %s\n", path.c_str(), PrintableText(problem).c_str());
    return read.choices;
}

}  // namespace

int RunAlertTestCommand(const AlertTestOptions& o) {
    if (std::string problem = CheckAlertOptions(o.alerts); !problem.empty()) {
        std::fprintf(stderr, "vantorix-cli: %s\n", problem.c_str());
        return kExitBadArguments;
    }
    const AlertChoices choices = MergeAlertChoices(KeptChoices(o), o.alerts);
    const AlertSource source =
        o.hostorix ? HostorixAlertSource()
                   : AlertSource{"vantorix", o.profile.empty() ? std::string("vantorix") : ProfileNameFor(o.profile)};
    const ChannelTestResult result = TestAlertChannel(KindOf(o.channel), choices, source, {});
    if (o.json) {
        std::printf("{\"channel\":%s,\"delivered\":%s,\"answer\":%s}\n", JsonString(o.channel).c_str(),
                    result.delivered ? "true" : "false", JsonString(result.answer).c_str());
    } else {
        std::printf("%s: %s: %s\n", o.channel.c_str(), result.delivered ? "delivered" : "not delivered",
                    PrintableText(result.answer).c_str());
    }
    return result.delivered ? kExitDone : kExitFailure;
}

}  // namespace vtx::cli
