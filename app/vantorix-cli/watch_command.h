#pragma once
// "vantorix-cli watch" and "vantorix-cli criteria": Hostorix's refresh cycles and its add-host
// scan without windows.

#include <string>
#include <vector>

namespace vtx::cli {

int RunWatchCommand(const std::vector<std::string>& args);
int RunCriteriaCommand(const std::vector<std::string>& args);

}  // namespace vtx::cli
