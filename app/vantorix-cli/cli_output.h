#pragma once
// Printing the results of a scan: the trap lists after each cycle, the node list at the end, as
// aligned text columns or as one JSON object.

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/utf8_text.h"
#include "engine/scan_engine.h"

namespace vtx::cli {

void PrintTrapListsText(std::FILE* out, ScanEngine& engine, int cycle);
void PrintNodesText(std::FILE* out, ScanEngine& engine);
void PrintJson(std::FILE* out, ScanEngine& engine, const std::string& profile,
               std::uint32_t cycleMs);

using vtx::JsonString;

}  // namespace vtx::cli
