// vantorix-charts REQUEST IMAGES: draws the report's five chart pictures into the folder IMAGES
// from the counters in the file REQUEST. vantorix-cli, which has no toolkit, runs it; it draws
// off-screen and needs no display.

#include <QApplication>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/program_info.h"
#include "report/chart_request.h"
#include "report/ui/report_charts.h"

namespace {

constexpr char kHelp[] =
    "Usage: vantorix-charts REQUEST IMAGES\n"
    "       vantorix-charts --help | --version\n"
    "\n"
    "Draws the report's five chart pictures into the folder IMAGES from the counters\n"
    "in the file REQUEST, off-screen. \"vantorix-cli report\" runs it; it is not meant\n"
    "to be run by hand.\n";

// Qt wants a private runtime folder and complains on standard error when the session has none
// (a cron job, a service, root without a login). The helper then gets one of its own for its
// short life, so that the user sees only our messages.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder() {
        const char* given = std::getenv("XDG_RUNTIME_DIR");
        if (given && *given) return;
        std::error_code ec;
        std::string name = (std::filesystem::temp_directory_path(ec) / "vantorix-charts-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) return;  // made with mode 0700, as Qt requires
        folder_ = name;
        ::setenv("XDG_RUNTIME_DIR", name.c_str(), 1);
    }
    ~PrivateRuntimeFolder() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }

private:
    std::filesystem::path folder_;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (const auto answered = vtx::AnswerHelpOrVersion(argc, argv, "vantorix-charts", VTX_VERSION, kHelp)) {
        return *answered;
    }
    if (argc != 3) {
        std::fputs("usage: vantorix-charts REQUEST IMAGES\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string text;
    text.assign(std::istreambuf_iterator<char>(in), {});
    constexpr std::size_t kMostBytes = 1 << 20;  // 59,941 steps of 6 digits fit well
    const auto charts = text.size() <= kMostBytes ? vtx::ReadChartRequest(text) : std::nullopt;
    if (!charts) {
        std::fprintf(stderr, "vantorix-charts: %s is not a chart request\n", argv[1]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const PrivateRuntimeFolder runtime;
    QApplication app(argc, argv);
    if (!vtx::WriteReportCharts(*charts, argv[2])) {
        std::fprintf(stderr, "vantorix-charts: cannot write the pictures into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
