#pragma once
// "vantorix-cli snmp ADDRESS": the SNMP details tree without windows.

#include <string>
#include <vector>

namespace vtx::cli {

int RunSnmpCommand(const std::vector<std::string>& args);

}  // namespace vtx::cli
