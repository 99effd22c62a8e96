#pragma once
// "vantorix-cli host ADDRESS" and "vantorix-cli ports ADDRESS": the analysis of the host-details
// window without windows, printed as text or JSON.

#include <string>
#include <vector>

namespace vtx::cli {

// `portsOnly`: the "ports" command (the port scan alone). Returns the exit status.
int RunHostCommand(const std::vector<std::string>& args, bool portsOnly);

}  // namespace vtx::cli
