#pragma once
// "vantorix-cli trace ADDRESS": the advanced traceroute without windows.

#include <string>
#include <vector>

namespace vtx::cli {

int RunTraceCommand(const std::vector<std::string>& args);

}  // namespace vtx::cli
