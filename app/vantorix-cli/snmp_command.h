#pragma once
// "vantorix-cli snmp ADDRESS": the SNMP details tree without windows.

#include <string>
#include <vector>

#include "snmp/snmp_agent.h"
#include "snmp_access_options.h"

namespace vtx::cli {

struct SnmpOptions {
    std::string target;  // an address or a host name
    std::vector<std::string> communities;  // tried in order; none given: "public"
    int timeoutMs = 1000;  // of each try
    int retries = 2;
    int port = 161;
    bool json = false;
    bool verbose = false;  // the session's progress on standard error
    SnmpAccessOptions snmpAccess;
};

int RunSnmpCommand(const SnmpOptions& options);

// The name of a connection failure in the JSON output: "no-answer", "wrong-community", ...
const char* FailureName(SnmpFailure failure);

}  // namespace vtx::cli
