#pragma once
// The alert channels beside the mail as options of `scan` and `watch`: --webhook, --ntfy and
// --mqtt with their secret files and TLS. A channel given here replaces the same channel of the
// file the windows keep (the profile's "<profile>.vtx-alerts", Hostorix's "hostorix.vtx-alerts");
// the others come from that file. The file itself is never written by the command line.

#include <string>

#include <CLI/CLI.hpp>

#include "alerts/alert_choices.h"

namespace vtx::cli {

struct AlertOptions {
    AlertChoices choices;  // what the options gave; a channel with an empty URL or host was not given
};

// `what` says what each cycle's news is for this command.
void DescribeAlertOptions(CLI::App& command, AlertOptions& options, const std::string& what);
// "" when the options fit together.
std::string CheckAlertOptions(const AlertOptions& options);
struct AlertTestOptions;
// The options of "alert-test".
void DescribeAlertTest(CLI::App& command, AlertTestOptions& options);

// The file's channels, those of the options put in their place.
AlertChoices MergeAlertChoices(AlertChoices fromFile, const AlertOptions& options);

}  // namespace vtx::cli
