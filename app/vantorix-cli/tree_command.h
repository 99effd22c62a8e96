#pragma once
// "vantorix-cli tree --profile P": the hierarchical view without windows.

#include <string>

namespace vtx::cli {

struct TreeOptions {
    std::string profile;
    std::string home;
    bool json = false;
};

int RunTreeCommand(const TreeOptions& options);

}  // namespace vtx::cli
