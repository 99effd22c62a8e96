#pragma once
// "vantorix-cli snmp ADDRESS": the SNMP details tree without windows.

#include <string>
#include <vector>

namespace vtx::cli {

struct SnmpOptions {
    std::string target;  // an address or a host name
    std::vector<std::string> communities;  // tried in order; none given: "public"
    int timeoutMs = 1000;  // of each try
    int retries = 2;
    int port = 161;
    bool json = false;
    bool verbose = false;  // the session's progress on standard error
};

int RunSnmpCommand(const SnmpOptions& options);

}  // namespace vtx::cli
