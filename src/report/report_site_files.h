#pragma once
// The names of the report site's files, and the list of them an export keeps in its folder so that
// a later export replaces and removes only what an export of ours wrote there.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vtx {

// The list's name in an export folder: hidden, one name per line under a header line.
inline constexpr char kSiteFileList[] = ".vtx-report-files";

// A name a site of ours writes: its four pages, an address page ("<dotted address>.html"),
// "vtx.css", or "images/" and one of its pictures.
bool IsReportSiteFileName(const std::string& name);

// The names the folder's list holds; only names a site of ours writes count, so that a list
// changed by hand can never make an export touch another file. Empty without a list.
std::set<std::string> ReadReportSiteFileList(const std::filesystem::path& folder);

// The list's bytes for these names.
std::vector<std::uint8_t> ReportSiteFileListBytes(const std::set<std::string>& names);

}  // namespace vtx
