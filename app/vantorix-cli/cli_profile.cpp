#include "cli_profile.h"

#include <cstdio>
#include <cstdlib>

#include "common/app_folder.h"
#include "common/strings.h"
#include "common/utf8_text.h"
#include "profile/profile_store.h"
#include "scan_command.h"
#include "session/monitor_session.h"

namespace vtx::cli {

std::optional<std::filesystem::path> ApplicationFolder(const std::string& home) {
    if (!home.empty()) ::setenv("VANTORIX_HOME", home.c_str(), 1);
    const auto folder = PrepareApplicationFolder();
    if (!folder) {
        std::fprintf(stderr, "vantorix-cli: %s\n", folder.error().c_str());
        return std::nullopt;
    }
    return folder.value();
}

int OpenProfileOrSay(MonitorSession& session, const std::string& profile) {
    ProfileLoadReport report;
    const ProfileError error = session.Open(profile, &report);
    if (error == ProfileError::None) {
        if (report.damaged) {
            std::fprintf(stderr, "vantorix-cli: %s\n", PrintableText(DescribeDamage(report, profile)).c_str());
        }
        return kExitDone;
    }
    std::fprintf(stderr, "vantorix-cli: %s: %s\n", profile.c_str(),
                 Str(error == ProfileError::WrongVersion ? 158 : 157));
    return kExitBadProfile;
}

}  // namespace vtx::cli
