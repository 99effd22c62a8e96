// Removing the report site the work folder holds.

#include <system_error>
#include <vector>

#include "report/report_site.h"

namespace vtx {

namespace fs = std::filesystem;

void DeleteReportSite(const fs::path& workFolder) {
    std::error_code ec;
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(workFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (it->is_regular_file(fileEc) && !it->is_symlink(fileEc) && it->path().extension() == ".html") {
            doomed.push_back(it->path());
        }
    }
    for (const auto& picture : ReportChartPictures()) doomed.push_back(workFolder / "images" / picture);
    for (const auto& path : doomed) fs::remove(path, ec);
}

}  // namespace vtx
