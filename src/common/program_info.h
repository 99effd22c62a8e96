#pragma once
// --help and --version of the window programs and their helper: answered from the command line
// alone, before any window, toolkit or display is needed.

#include <cstdio>
#include <optional>
#include <string_view>

namespace vtx {

// When the first argument asks for the help or the version, prints it on standard output and
// gives the exit status (0); otherwise nothing. `help` is the whole text, within 80 columns.
inline std::optional<int> AnswerHelpOrVersion(int argc, char* argv[], std::string_view program,
                                              std::string_view version, std::string_view help) {
    if (argc < 2) return std::nullopt;
    const std::string_view asked = argv[1];
    if (asked == "--version") {
        std::printf("%.*s %.*s\n", static_cast<int>(program.size()), program.data(),
                    static_cast<int>(version.size()), version.data());
    } else if (asked == "--help" || asked == "-h") {
        std::fwrite(help.data(), 1, help.size(), stdout);
    } else {
        return std::nullopt;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace vtx
