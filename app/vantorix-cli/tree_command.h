#pragma once
// "vantorix-cli tree --profile P": the hierarchical view without windows.

#include <string>
#include <vector>

namespace vtx::cli {

int RunTreeCommand(const std::vector<std::string>& args);

}  // namespace vtx::cli
