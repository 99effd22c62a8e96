#pragma once
// The report's chart pictures, drawn by vantorix-charts (installed beside this program): the
// command line has no toolkit to draw with.

#include <filesystem>

#include "report/report_site.h"

namespace vtx::cli {

// Runs `helper` (default: vantorix-charts beside this program) on a request file; false, after
// saying why on standard error, when it is missing or fails.
ReportChartWriter HelperChartWriter(std::filesystem::path helper = {});

}  // namespace vtx::cli
