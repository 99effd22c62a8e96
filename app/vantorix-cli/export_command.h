#pragma once
// "vantorix-cli export": a profile's node list in one of the export formats.

#include <string>
#include <vector>

namespace vtx::cli {

int RunExportCommand(const std::vector<std::string>& args);

}  // namespace vtx::cli
