#pragma once
// "vantorix-cli trace ADDRESS": the advanced traceroute without windows.

#include <string>

namespace vtx::cli {

struct TraceOptions {
    std::string target;  // dotted
    int seconds = 15;    // how long the hops are watched
    bool json = false;
};

int RunTraceCommand(const TraceOptions& options);

}  // namespace vtx::cli
