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
    switch (error) {
        case ProfileError::None:
            if (report.damaged) {
                std::fprintf(stderr, "vantorix-cli: %s\n", PrintableText(DescribeDamage(report, profile)).c_str());
            }
            if (report.duplicatesMerged) {
                std::fprintf(stderr, "vantorix-cli: %s listed %zu addresses twice; the first row of each is kept\n",
                             PrintableText(profile).c_str(), report.duplicatesMerged);
            }
            return kExitDone;
        case ProfileError::HeaderCut:
            std::fprintf(stderr, "vantorix-cli: %s\n", PrintableText(DescribeHeaderCut(report, profile)).c_str());
            return kExitBadProfile;
        case ProfileError::WrongVersion:
            std::fprintf(stderr, "vantorix-cli: %s: %s\n", PrintableText(profile).c_str(), Str(158));
            return kExitBadProfile;
        case ProfileError::NotAProfile:
        case ProfileError::CannotRead:
            break;
    }
    std::fprintf(stderr, "vantorix-cli: %s: %s\n", PrintableText(profile).c_str(), Str(157));
    return kExitBadProfile;
}

}  // namespace vtx::cli
