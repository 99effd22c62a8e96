#pragma once

#include "cli_options.h"

namespace vtx::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBadArguments = 2;
inline constexpr int kExitNoRawSockets = 3;
inline constexpr int kExitBadProfile = 4;
inline constexpr int kExitInterrupted = 130;

// Runs "scan"; SIGINT and SIGTERM must be blocked in every thread before it is called.
int RunScan(const ScanOptions& options);

}  // namespace vtx::cli
