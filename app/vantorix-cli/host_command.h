#pragma once
// "vantorix-cli host ADDRESS" and "vantorix-cli ports ADDRESS": the analysis of the host-details
// window without windows, printed as text or JSON.

#include <string>

namespace vtx::cli {

struct HostOptions {
    std::string target;  // an address or a host name
    std::string home;
    bool json = false;
    bool ports = true;
    bool trace = true;
};

// `portsOnly`: the "ports" command (the port scan alone). Returns the exit status.
int RunHostCommand(const HostOptions& options, bool portsOnly);

}  // namespace vtx::cli
