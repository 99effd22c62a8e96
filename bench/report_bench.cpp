// Figures of the HTML report, offscreen:
//   report_bench STEPS NODES   a report log of STEPS steps over NODES nodes (about four in five
//                              online at each step, a different fifth offline each time) turned
//                              into the site by the report window: the time, the longest stall of
//                              the user-interface thread, the peak memory and the site's size
//   report_bench --profile-html NODES
//                              "Graphic HTML" of a profile of NODES nodes: the time and the size
// It reports; it never fails.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "common/address.h"
#include "common/byte_io.h"
#include "common/ui/app_start.h"
#include "engine/engine_view.h"
#include "profile/profile_file.h"
#include "profile/profile_store.h"
#include "report/profile_html.h"
#include "report/report_log.h"
#include "report/report_site.h"
#include "report/ui/genreport.h"
#include "report/ui/grafici.h"
#include "report/ui/report_charts.h"

using namespace vtx;
namespace fs = std::filesystem;

namespace {

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::uintmax_t FolderBytes(const fs::path& folder, std::size_t& files) {
    std::uintmax_t bytes = 0;
    files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        bytes += entry.file_size();
        ++files;
    }
    return bytes;
}

void Fill(ScanEngine& engine, int nodes) {
    std::lock_guard lock(engine.vtxData);
    engine.ranges.push_back({0x0A000000u, 65536u, {}});
    for (int i = 0; i < nodes; ++i) {
        NodeSnapshot s;
        s.ip = 0x0A000000u + static_cast<Ipv4>(i);
        s.hostName = i % 3 ? "host-" + std::to_string(i) + ".lab" : "-";
        s.distance = i % 4;
        s.notWindows = i % 2;
        s.nbtAnswered = i % 5 == 0;
        s.nbtName = "PC" + std::to_string(i);
        s.snmpAnswered = i % 7 == 0;
        auto row = RowFromSnapshot(s);
        row->texts[kColStato] = "ONLINE";
        engine.nodes.Insert(std::move(row), engine.nodes.size());
    }
}

// The log as the reporting steps write it, one step a minute, straight to the file (a long
// report's steps would take as long as the report itself).
void WriteLog(ScanEngine& engine, const fs::path& log, int steps) {
    std::vector<NodeSnapshot> nodes;
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) nodes.push_back(SnapshotOf(engine.nodes.row(i)));
    const auto start = static_cast<std::int32_t>(std::time(nullptr));
    std::FILE* file = std::fopen(log.c_str(), "wb");
    ByteWriter head;
    for (std::int32_t v : {steps, 0, 1, start, start + steps * 60}) head.I32(v);
    std::fwrite(head.bytes().data(), 1, head.bytes().size(), file);
    for (int step = 0; step < steps; ++step) {
        ByteWriter entry;
        std::int32_t online = 0;
        ByteWriter records;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if ((i + static_cast<std::size_t>(step)) % 5 == 0) continue;  // a different fifth offline
            WriteNodeSnapshot(records, nodes[i]);
            ++online;
        }
        entry.I32(start + step * 60);
        entry.I32(online);
        entry.Bytes(records.bytes());
        std::fwrite(entry.bytes().data(), 1, entry.bytes().size(), file);
    }
    std::fclose(file);
}

void SiteFigures(int steps, int nodes, const fs::path& home) {
    SilentEngineView view;
    ScanEngine engine(view, 1);
    Fill(engine, nodes);
    const fs::path log = home / "bench.vtx-report";
    QElapsedTimer t;
    t.start();
    WriteLog(engine, log, steps);
    std::printf("report log: %d steps x %d nodes, %.1f MB, written in %.0f ms\n", steps, nodes,
                static_cast<double>(fs::file_size(log)) / 1e6, Ms(t));
    const long before = PeakKiB();

    // The user-interface thread's longest gap between two ticks of a 1 ms timer.
    TGenReport window;
    QElapsedTimer sinceTick;
    double stall = 0;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double gap = Ms(sinceTick);
        if (gap > 30) std::printf("  a stall of %.1f ms at %.0f ms, in \"%s\"\n", gap, Ms(t), qPrintable(window.phaseText()));
        stall = std::max(stall, gap);
        sinceTick.restart();
    });
    bool done = false;
    ReportSiteOutcome outcome;
    const fs::path work = home / "Report";
    t.restart();
    sinceTick.start();
    probe.start();
    window.Run(
        [&engine, &log, &work](ReportProgress& progress, const ReportChartWriter& charts) {
            return GenerateReport(engine, log, work, progress, charts, ReportSiteOptions{"https://vantorix.example", "bench"});
        },
        [&](const ReportSiteOutcome& o) {
            outcome = o;
            done = true;
        });
    while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double total = Ms(t);
    probe.stop();
    std::size_t files = 0;
    const auto bytes = FolderBytes(work, files);
    std::printf("site: %.0f ms, outcome %d, longest stall of the window's thread %.1f ms, peak memory "
                "%.1f MB (%.1f MB before generating), %zu files, %.1f MB\n",
                total, static_cast<int>(outcome.error), stall, static_cast<double>(PeakKiB()) / 1024,
                static_cast<double>(before) / 1024, files, static_cast<double>(bytes) / 1e6);
    // Each picture is drawn in an event of its own on the window's thread: what each costs.
    ReportCharts charts;
    charts.pies = {80, 20, 1, 1, 1, 1, 1, 1};
    for (int step = 0; step < steps; ++step) charts.onlinePerStep.push_back(static_cast<std::uint32_t>(nodes - nodes / 5 - step % 3));
    std::printf("charts:");
    for (int index = 0; index < 5; ++index) {
        QElapsedTimer one;
        one.start();
        WriteReportChart(charts, work / "images", index);
        std::printf(" %.1f ms", Ms(one));
    }
    std::printf("\n");
}

void ProfileHtmlFigures(int nodes, const fs::path& home) {
    ProfilePageData data;
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &data.saved);
    data.ranges = {{"10.0.0.0", "10.0.255.255"}};
    for (int i = 0; i < nodes; ++i) {
        data.rows.push_back({FormatDotted(0x0A000000u + static_cast<Ipv4>(i)), i % 5 ? "ONLINE" : "OFFLINE",
                             i % 4 ? "02 Hop" : "Stessa LAN", i % 2 ? "NON WIN" : "WINDOWS",
                             i % 3 ? "host-" + std::to_string(i) + ".lab" : "-", "PC" + std::to_string(i), "user",
                             i % 7 ? "-" : "ON"});
    }
    data.online = nodes - nodes / 5;
    data.offline = nodes / 5;
    NodeStatistics statistics{data.online, data.offline, nodes / 2, nodes - nodes / 2, nodes / 5, nodes - nodes / 5, 0, nodes};
    const fs::path folder = home / "profile_export";
    QElapsedTimer t;
    t.start();
    const auto error = ExportProfileHtml(folder, data, home / "Report",
                                         [&statistics](const fs::path& images) { WriteStatisticsPies(statistics, images); });
    const double total = Ms(t);
    std::size_t files = 0;
    const auto bytes = FolderBytes(folder, files);
    std::printf("Graphic HTML of %d nodes: %.0f ms, outcome %d, page %.1f MB, folder %.1f MB in %zu files\n", nodes,
                total, static_cast<int>(error),
                static_cast<double>(fs::file_size(folder / "profile_export.html")) / 1e6,
                static_cast<double>(bytes) / 1e6, files);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // A fresh application folder with the shipped files (the report's pictures among them).
    qputenv("VANTORIX_HOME", dir.path().toUtf8());
    if (!EnterApplicationFolder()) return 1;
    const fs::path home = dir.path().toStdString();
    if (argc > 2 && QString(argv[1]) == "--profile-html") {
        ProfileHtmlFigures(std::atoi(argv[2]), home);
    } else if (argc > 2) {
        SiteFigures(std::atoi(argv[1]), std::atoi(argv[2]), home);
    } else {
        std::fputs("usage: report_bench STEPS NODES | --profile-html NODES\n", stderr);
        return 2;
    }
    return 0;
}
