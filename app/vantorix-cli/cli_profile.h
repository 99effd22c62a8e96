#pragma once
// What the commands that read a profile share: the application folder, and the profile opened
// with its damage or its refusal said on standard error.

#include <filesystem>
#include <optional>
#include <string>

namespace vtx {
class MonitorSession;
}

namespace vtx::cli {

// The application folder, from `home` when given (else the usual one), prepared with the
// shipped files; nothing after saying why it cannot be.
std::optional<std::filesystem::path> ApplicationFolder(const std::string& home);

// Opens the profile; says what a damaged one lost. kExitDone, or kExitBadProfile after saying
// why it is not a profile this program reads.
int OpenProfileOrSay(MonitorSession& session, const std::string& profile);

}  // namespace vtx::cli
