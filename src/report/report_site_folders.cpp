// The report site's files outside its making: removing the work folder's site, clearing a site an
// earlier export left in a folder, and copying the site there.

#include "report/report_site.h"

#include <algorithm>
#include <system_error>

#include "common/address.h"
#include "common/strings.h"
#include "report/report_html.h"

namespace vtx {

namespace fs = std::filesystem;

namespace {

// A page name the site gives: its four fixed pages, or a dotted address and ".html".
bool IsSitePageName(const fs::path& name) {
    static const char* const kPages[] = {"index.html", "Report.html", "miniature.html", "stats.html"};
    const std::string text = name.string();
    if (std::find(std::begin(kPages), std::end(kPages), text) != std::end(kPages)) return true;
    if (name.extension() != ".html") return false;
    const auto address = ParseDotted(name.stem().string());
    return address && FormatDotted(*address) == name.stem().string();
}

// Removes the folder's regular files that `isPage` picks (never what a link points to) and the
// chart pictures in its "images".
template <class PagePick>
void RemovePagesAndCharts(const fs::path& folder, PagePick isPage) {
    std::error_code ec;
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (it->is_regular_file(fileEc) && !it->is_symlink(fileEc) && isPage(it->path().filename())) {
            doomed.push_back(it->path());
        }
    }
    for (const auto& picture : ReportChartPictures()) doomed.push_back(folder / "images" / picture);
    for (const auto& path : doomed) fs::remove(path, ec);
}

}  // namespace

void DeleteReportSite(const fs::path& workFolder) {
    RemovePagesAndCharts(workFolder, [](const fs::path& name) { return name.extension() == ".html"; });
}

void ClearEarlierReportSite(const fs::path& folder) { RemovePagesAndCharts(folder, IsSitePageName); }

ReportSiteOutcome ExportReportSite(const fs::path& workFolder, const fs::path& folder,
                                   ReportProgress& progress) {
    ReportSiteOutcome outcome;
    progress.Phase(Str(630));
    std::error_code ec;
    // A site written there before would leave the pages of addresses this one does not have.
    ClearEarlierReportSite(folder);
    fs::create_directories(folder / "images", ec);
    std::vector<fs::path> files;  // relative to the work folder
    for (const auto& picture : ReportInstalledPictures()) files.push_back(fs::path("images") / picture);
    for (const auto& picture : ReportChartPictures()) files.push_back(fs::path("images") / picture);
    files.emplace_back("vtx.css");
    for (const char* page : {"index.html", "miniature.html", "stats.html", "Report.html"}) files.emplace_back(page);
    for (fs::directory_iterator it(workFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        if (name.extension() != ".html") continue;
        if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
    }
    const auto copy = fs::copy_options::overwrite_existing;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!fs::copy_file(workFolder / files[i], folder / files[i], copy, ec)) {
            outcome.error = ReportSiteError::ExportNotCopied;
            outcome.detail = (folder / files[i]).string() + ": " + ec.message();
            return outcome;
        }
        progress.Operation(i + 1, files.size());
    }
    progress.Phase(Str(631));
    return outcome;
}

}  // namespace vtx
