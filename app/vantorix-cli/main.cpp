// vantorix-cli: the engine without windows, for servers, scripts and end-to-end tests.

#include <cstdio>
#include <cstring>
#include <string>

#include "common/app_folder.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitBadArguments = 2;

void PrintUsage(std::FILE* out) {
    std::fputs(
        "Usage: vantorix-cli COMMAND [OPTIONS]\n"
        "\n"
        "Commands:\n"
        "  home        print the application folder and install the shipped files into it\n"
        "  --help      show this text\n"
        "\n"
        "Environment:\n"
        "  VANTORIX_HOME   application folder (default: $XDG_DATA_HOME/Vantorix)\n",
        out);
}

int PrepareHome() {
    auto folder = vtx::PrepareApplicationFolder();
    if (!folder) {
        std::fprintf(stderr, "vantorix-cli: %s\n", folder.error().c_str());
        return 1;
    }
    std::printf("%s\n", folder.value().c_str());
    return kExitDone;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitBadArguments;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        PrintUsage(stdout);
        return kExitDone;
    }
    if (command == "home") return PrepareHome();
    std::fprintf(stderr, "vantorix-cli: unknown command '%s'\n\n", argv[1]);
    PrintUsage(stderr);
    return kExitBadArguments;
}
