#pragma once
// "vantorix-cli alert-test": one test message on an alert channel, as the windows' "Prova" sends
// it, and the other end's answer.

#include <string>

#include "alert_options.h"

namespace vtx::cli {

struct AlertTestOptions {
    std::string channel;  // webhook, ntfy or mqtt
    std::string home;
    std::string profile;  // the channels kept beside it, and its name as the group
    bool hostorix = false;  // Hostorix's channels and group instead
    AlertOptions alerts;
    bool json = false;
};

int RunAlertTestCommand(const AlertTestOptions& options);

}  // namespace vtx::cli
