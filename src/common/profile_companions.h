#pragma once
// The files kept beside a profile are named by one rule: the profile's path, without its last
// four characters when the fourth from the end is "." (".vtx", but also ".bak" or ".VTX"), and the
// companion's own suffix. So "casa.vtx" has "casa.vtx-report" and "casa.vtx-mac", and
// "rete.sedeA" and "rete.sedeB" each have their own.

#include <filesystem>
#include <string_view>

namespace vtx {

inline constexpr std::string_view kReportLogSuffix = ".vtx-report";
inline constexpr std::string_view kHardwareRecordsSuffix = ".vtx-mac";

std::filesystem::path ProfileCompanionPath(const std::filesystem::path& profilePath, std::string_view suffix);

}  // namespace vtx
