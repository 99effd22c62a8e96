#pragma once
// "vantorix-cli home": the application folder, made ready.

#include <string>

namespace vtx::cli {

struct HomeOptions {
    std::string home;  // empty: the usual folder
};

// Prints the application folder after installing the shipped files into it.
int RunHomeCommand(const HomeOptions& options);

}  // namespace vtx::cli
