#include "home_command.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "command_options.h"
#include "common/app_folder.h"
#include "scan_command.h"

namespace vtx::cli {

void DescribeHome(CLI::App& command, HomeOptions& o) {
    command.description("Prints the application folder.\n\nThe shipped files are installed into it first.");
    AddHome(command, o.home);
}

int RunHomeCommand(const HomeOptions& o) {
    if (!o.home.empty()) ::setenv("VANTORIX_HOME", o.home.c_str(), 1);
    std::vector<std::string> warnings;
    auto folder = PrepareApplicationFolder(&warnings);
    for (const auto& warning : warnings) std::fprintf(stderr, "vantorix-cli: %s\n", warning.c_str());
    if (!folder) {
        std::fprintf(stderr, "vantorix-cli: %s\n", folder.error().c_str());
        return kExitFailure;
    }
    std::printf("%s\n", folder.value().c_str());
    return kExitDone;
}

}  // namespace vtx::cli
