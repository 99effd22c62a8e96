#pragma once
// The HTML report: the profile's report log and its node list turned into a small web site in
// the work folder ("Report"): index.html, the grid Report.html of every step against every
// address, one page per address, miniature.html and stats.html with five chart pictures.
//
// Memory does not grow with the report's length: the log is read entry by entry (twice: once
// for the grid and the address pages, once for the miniature), the address pages are buffered
// up to a fixed budget and appended to in batches, and what is kept per step is its online
// count (4 bytes) and per node its online steps (4 bytes) and its page buffer.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "report/node_statistics.h"

namespace vtx {

class ScanEngine;

// What the two bars and the phase text of the report window show.
class ReportProgress {
public:
    virtual ~ReportProgress() = default;
    virtual void Phase(const std::string& text) = 0;
    virtual void Operation(std::uint64_t value, std::uint64_t maximum) = 0;  // the phase's bar
    virtual void Overall(std::uint64_t value, std::uint64_t maximum) = 0;    // the whole run
};

// For a caller with nothing to show the progress on (the command line).
class SilentReportProgress : public ReportProgress {
public:
    void Phase(const std::string&) override {}
    void Operation(std::uint64_t, std::uint64_t) override {}
    void Overall(std::uint64_t, std::uint64_t) override {}
};

// The five charts: the four pies (online/offline as a percentage of the mean online count) and
// the nodes online at each step.
struct ReportCharts {
    NodeStatistics pies;
    std::vector<std::uint32_t> onlinePerStep;
};
// Writes the five pictures into the folder; false when one could not be written.
using ReportChartWriter =
    std::function<bool(const ReportCharts& charts, const std::filesystem::path& images)>;
// The chart pictures' names in "images": the four pies, then the steps.
const std::vector<std::string>& ReportChartPictures();

enum class ReportSiteError {
    None,
    NoLog,           // the profile has no report log
    NotALog,         // the file is not a report log (its header is unreadable)
    NotWritten,      // a page could not be written; what was written is removed again
    ChartsNotWritten,
    ExportFolderNotCreated,
    ExportNotCopied,     // the export failed; the detail says whether the folder is as it was
    ExportWouldReplace,  // files of the folder that we did not write have the names of the site's
};

struct ReportSiteOutcome {
    ReportSiteError error = ReportSiteError::None;
    std::int32_t stepsPromised = 0;  // the header's step count
    std::int32_t stepsLeft = 0;      // the header's steps still to come: a run cut short, or running
    std::int32_t stepsRead = 0;      // the whole entries found
    bool damaged = false;            // the log holds fewer whole entries than its header says
    std::string detail;              // the file and the system's reason, for a failure
};

struct ReportSiteOptions {
    std::string webAddress;  // the product's page, linked from every footer
    std::string credit;      // the maker's credit of the footer
    std::size_t pageBufferBytes = 32u << 20;  // address-page text held before it is appended
};

// Builds the site in `workFolder` from the log and the engine's node list, replacing the
// previous one. Takes reportMutex for the whole run and vtxData only to copy the node list
// and the ranges. `charts` is called once with the counters; the pages never wait for it to
// draw anything else.
ReportSiteOutcome GenerateReport(ScanEngine& engine, const std::filesystem::path& logPath,
                                 const std::filesystem::path& workFolder, ReportProgress& progress,
                                 const ReportChartWriter& charts, const ReportSiteOptions& options);

// Copies the site with its pictures and style sheet into `folder`, whole or not at all: the new
// site replaces what an earlier export of ours wrote there (and only that; see
// report_site_export.cpp), and a file of the folder we did not write is never replaced.
ReportSiteOutcome ExportReportSite(const std::filesystem::path& workFolder,
                                   const std::filesystem::path& folder, ReportProgress& progress);

// Removes the generated pages and chart pictures of the work folder, not the installed files.
void DeleteReportSite(const std::filesystem::path& workFolder);

}  // namespace vtx
