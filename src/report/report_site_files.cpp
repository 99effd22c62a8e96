#include "report/report_site_files.h"

#include <algorithm>

#include "common/address.h"
#include "common/file_io.h"
#include "report/report_html.h"
#include "report/report_site.h"

namespace vtx {

namespace {

constexpr char kListHeader[] = "# Vantorix report files";

bool IsSitePicture(const std::string& name) {
    const auto& installed = ReportInstalledPictures();
    const auto& charts = ReportChartPictures();
    return std::find(installed.begin(), installed.end(), name) != installed.end() ||
           std::find(charts.begin(), charts.end(), name) != charts.end();
}

}  // namespace

bool IsReportSiteFileName(const std::string& name) {
    static const char* const kFixed[] = {"index.html", "Report.html", "miniature.html", "stats.html", "vtx.css"};
    if (std::find(std::begin(kFixed), std::end(kFixed), name) != std::end(kFixed)) return true;
    if (name.rfind("images/", 0) == 0) return IsSitePicture(name.substr(7));
    constexpr std::string_view kPage = ".html";
    if (name.size() <= kPage.size() || name.compare(name.size() - kPage.size(), kPage.size(), kPage) != 0) {
        return false;
    }
    const std::string stem = name.substr(0, name.size() - kPage.size());
    const auto address = ParseDotted(stem);
    return address && FormatDotted(*address) == stem;
}

std::set<std::string> ReadReportSiteFileList(const std::filesystem::path& folder) {
    std::set<std::string> names;
    const auto bytes = ReadWholeFile(folder / kSiteFileList, 16u << 20);
    if (!bytes) return names;
    std::string line;
    auto take = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (IsReportSiteFileName(line)) names.insert(line);
        line.clear();
    };
    for (const std::uint8_t byte : bytes.value()) {
        if (byte == '\n') {
            take();
        } else {
            line.push_back(static_cast<char>(byte));
        }
    }
    take();
    return names;
}

std::vector<std::uint8_t> ReportSiteFileListBytes(const std::set<std::string>& names) {
    std::string text = std::string(kListHeader) + "\n";
    for (const auto& name : names) text += name + "\n";
    return {text.begin(), text.end()};
}

}  // namespace vtx
