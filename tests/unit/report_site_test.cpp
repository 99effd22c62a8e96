#include "report/report_site.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "common/file_io.h"
#include "engine_fixtures.h"
#include "report/chart_request.h"
#include "report/report_log.h"
#include "report/report_site_files.h"
#include "temp_folder.h"

namespace vtx {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Every href and src of every page names a file of the site, and every "#name" an anchor of it.
std::vector<std::string> BrokenLinks(const fs::path& site) {
    std::vector<std::string> broken;
    std::map<fs::path, std::string> pages;
    for (const auto& entry : fs::directory_iterator(site)) {
        if (entry.path().extension() == ".html") pages[entry.path().filename()] = ReadText(entry.path());
    }
    const std::regex link(R"((href|src)=\"([^\"]*)\")");
    for (const auto& [name, text] : pages) {
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            const std::string target = (*it)[2];
            if (target.starts_with("http")) continue;
            const auto hash = target.find('#');
            const fs::path file = target.substr(0, hash);
            if (target.find('\\') != std::string::npos || !fs::exists(site / file)) {
                broken.push_back(name.string() + " -> " + target);
                continue;
            }
            if (hash == std::string::npos) continue;
            const std::string anchor = "name=\"" + target.substr(hash + 1) + "\"";
            if (pages[file].find(anchor) == std::string::npos) broken.push_back(name.string() + " -> " + target);
        }
    }
    return broken;
}

struct Progress : ReportProgress {
    std::vector<std::string> phases;
    std::uint64_t overall = 0, overallMax = 0;
    void Phase(const std::string& text) override { phases.push_back(text); }
    void Operation(std::uint64_t, std::uint64_t) override {}
    void Overall(std::uint64_t value, std::uint64_t maximum) override {
        overall = value;
        overallMax = maximum;
    }
};

// A work folder with the installed files, an engine and its report log.
struct ReportFixture {
    test::TempFolder temp;
    fs::path work = temp.path / "Report";
    fs::path log = temp.path / "lab.vtx-report";
    test::RecordingView view;
    ScanEngine engine{view, 1};
    Progress progress;
    ReportCharts charts;
    int chartCalls = 0;

    ReportFixture() {
        fs::copy(fs::path(VTX_SHIPPED_DIR) / "Report", work, fs::copy_options::recursive);
        test::AddRange(engine, "10.0.0.0", 256);
    }
    NodeRow& Add(const char* dotted) {
        engine.nodes.Insert(test::LoadedRow(dotted), engine.nodes.size());
        return engine.nodes.row(engine.nodes.size() - 1);
    }
    void SetOnline(const std::set<std::string>& online) {
        for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
            NodeRow& row = engine.nodes.row(i);
            row.texts[kColStato] = online.count(row.caption) ? "ONLINE" : "OFFLINE";
        }
    }
    ReportSiteOutcome Generate(std::size_t buffer = 64u << 20) {
        ReportSiteOptions options{"https://vantorix.example", "test", buffer};
        return GenerateReport(
            engine, log, work, progress,
            [this](const ReportCharts& c, const fs::path& images) {
                charts = c;
                ++chartCalls;
                for (const auto& name : ReportChartPictures()) std::ofstream(images / name) << "BM";
                return true;
            },
            options);
    }
};

// Three steps over three addresses: .2 goes offline after the first step, .9 is found after
// it, the last two steps have the same online set. A hostile host name comes out escaped.
TEST(ReportSite, GridAddressPagesMiniatureAndLinks) {
    ReportFixture f;
    f.Add("10.0.0.2").texts[kColHostName] = "<script>alert(1)</script>";
    f.Add("10.0.0.1");
    ASSERT_TRUE(CreateReportLog(f.log, 1, 30, 1000));
    f.SetOnline({"10.0.0.1", "10.0.0.2"});
    ASSERT_TRUE(ReportStep(f.engine, f.log, 1060));
    f.Add("10.0.0.9").record.nbtAnswered = 1;
    std::strcpy(f.engine.nodes.row(2).record.nbtName, "\"><img src=x>");
    f.SetOnline({"10.0.0.1", "10.0.0.9"});
    ASSERT_TRUE(ReportStep(f.engine, f.log, 2860));
    ASSERT_TRUE(ReportStep(f.engine, f.log, 4660));

    const ReportSiteOutcome outcome = f.Generate();
    ASSERT_EQ(outcome.error, ReportSiteError::None) << outcome.detail;
    EXPECT_EQ(outcome.stepsRead, 3);
    EXPECT_FALSE(outcome.damaged);
    EXPECT_TRUE(BrokenLinks(f.work).empty()) << BrokenLinks(f.work).front();

    const std::string grid = ReadText(f.work / "Report.html");
    // The columns are in address order whatever the list's order.
    EXPECT_LT(grid.find(">10.0.0.1</font>"), grid.find(">10.0.0.2</font>"));
    EXPECT_LT(grid.find(">10.0.0.2</font>"), grid.find(">10.0.0.9</font>"));
    // Step rows, each cell anchored by step and node index.
    const auto cell = [&](int step, int node, const char* picture) {
        return grid.find("<a name=\"" + std::to_string(step) + "-" + std::to_string(node) +
                         "\"><a href=\"10.0.0." + (node == 0 ? "1" : node == 1 ? "2" : "9") +
                         ".html#") != std::string::npos &&
               grid.find("name=\"" + std::to_string(step) + "-" + std::to_string(node) + "\"><a href") <
                   grid.find(picture, grid.find("name=\"" + std::to_string(step) + "-" +
                                                std::to_string(node) + "\""));
    };
    EXPECT_TRUE(cell(0, 1, "images/online.gif"));
    EXPECT_TRUE(cell(1, 1, "images/offline.gif"));
    EXPECT_TRUE(cell(0, 2, "images/offline.gif")) << "found after the first step";
    EXPECT_EQ(Count(grid, "images/online.gif"), 6u);
    EXPECT_EQ(Count(grid, "images/offline.gif"), 3u);
    // The same online set gives the same cells apart from the date and the step's colour.
    const auto row = [&](int step) {
        const auto from = grid.find("<a name=\"" + std::to_string(step) + "-0\"");
        std::string cells = grid.substr(from, grid.find("</tr>", from) - from);
        cells.resize(cells.rfind("</a></td>"));  // the closing date cell
        cells = std::regex_replace(cells, std::regex(R"(\d+-(\d))"), "S-$1");
        return std::regex_replace(cells, std::regex(R"(#\d+\"|Date: [^\"]*)"), "");
    };
    EXPECT_EQ(row(1), row(2));
    EXPECT_NE(row(0), row(1));
    EXPECT_NE(grid.find("bgcolor=\"#66FF99\""), std::string::npos);
    EXPECT_NE(grid.find("bgcolor=\"#99FF66\""), std::string::npos);
    // Mean (2 + 2 + 2) / 3 = 2 of 3; .2 was online in 1 of 3 steps: 33% and 66%.
    EXPECT_NE(grid.find("99CCFF\"><center><font size=\"1\">2/1</font>"), std::string::npos);
    EXPECT_NE(grid.find("#FFCC66\"><center><font size=\"1\">1/2</font></center><center><table border=0 "
                        "cellspacing=1 cellpadding=1 bgcolor=\"#000000\" width=\"51\" height=\"12\"><tr>"
                        "<td bgcolor=\"#00FF00\" width=\"33%\"> </td><td bgcolor=\"#FF0000\" "
                        "width=\"66%\"> </td>"),
              std::string::npos);

    const std::string two = ReadText(f.work / "10.0.0.2.html");
    EXPECT_EQ(Count(two, "images/on.gif"), 1u);
    EXPECT_EQ(Count(two, "images/off.gif"), 2u);
    EXPECT_NE(two.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(two.find("<script>"), std::string::npos);
    EXPECT_TRUE(two.ends_with("</html></body>"));
    const std::string nine = ReadText(f.work / "10.0.0.9.html");
    EXPECT_NE(nine.find("<center>&quot;&gt;&lt;img src=x&gt;</td>"), std::string::npos);
    EXPECT_EQ(nine.find("<img src=x>"), std::string::npos);

    const std::string mini = ReadText(f.work / "miniature.html");
    EXPECT_EQ(Count(mini, "<td bgcolor=\"#00FF00\"><a href=\"Report.html#"), 6u);
    EXPECT_NE(mini.find("<td bgcolor=\"#FF0000\"><a href=\"Report.html#1-1\"><img alt=\"10.0.0.2\""),
              std::string::npos);

    ASSERT_EQ(f.chartCalls, 1);
    EXPECT_EQ(f.charts.onlinePerStep, (std::vector<std::uint32_t>{2, 2, 2}));
    EXPECT_EQ(f.charts.pies.online, 66);
    EXPECT_EQ(f.charts.pies.offline, 34);
    EXPECT_EQ(f.charts.pies.netbiosActive, 2);
    EXPECT_EQ(f.charts.pies.netbiosInactive, 4);
    EXPECT_EQ(f.progress.phases.back(), "Generazione Report Completata");
    EXPECT_NE(std::find(f.progress.phases.begin(), f.progress.phases.end(), "Analizzo la log-entry 3/3"),
              f.progress.phases.end());

    // The address pages come out the same when their rows are appended in many small batches.
    std::map<std::string, std::string> pages;
    for (const char* page : {"10.0.0.1.html", "10.0.0.2.html", "10.0.0.9.html"}) pages[page] = ReadText(f.work / page);
    ASSERT_EQ(f.Generate(200).error, ReportSiteError::None);
    for (const auto& [page, text] : pages) EXPECT_EQ(ReadText(f.work / page), text) << page;

    // Exported: a browsable copy with every picture under "images".
    const fs::path copy = f.temp.path / "EsportaReport";
    ASSERT_EQ(ExportReportSite(f.work, copy, f.progress).error, ReportSiteError::None);
    EXPECT_TRUE(BrokenLinks(copy).empty()) << BrokenLinks(copy).front();
    EXPECT_TRUE(fs::exists(copy / "images" / "statsonoffperref.bmp"));
    EXPECT_TRUE(fs::exists(copy / "vtx.css"));

    DeleteReportSite(f.work);
    EXPECT_FALSE(fs::exists(f.work / "index.html"));
    EXPECT_FALSE(fs::exists(f.work / "images" / "statsos.bmp"));
    EXPECT_TRUE(fs::exists(f.work / "images" / "logo.jpg")) << "installed pictures stay";
}

// A site of two steps over 10.0.0.1 and 10.0.0.9, ready to be exported.
struct ExportFixture : ReportFixture {
    fs::path folder = temp.path / "EsportaReport";
    ExportFixture() {
        Add("10.0.0.1");
        Add("10.0.0.9");
        EXPECT_TRUE(CreateReportLog(log, 1, 30, 1000));
        SetOnline({"10.0.0.1"});
        EXPECT_TRUE(ReportStep(engine, log, 1060));
        EXPECT_EQ(Generate().error, ReportSiteError::None);
    }
    ReportSiteOutcome Export() { return ExportReportSite(work, folder, progress); }
    // Every regular file under the folder with its bytes.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadText(entry.path());
        }
        return files;
    }
};

// The export replaces and removes only what an export of ours wrote, and refuses, before writing
// anything, to write over a file of the folder that it did not write.
TEST(ReportExport, OnlyOurFilesAreReplacedOrRemoved) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> before;  // the folder's files, the list included
        ReportSiteError error;
        std::set<std::string> gone;  // of `before`
    };
    const std::string ours = "# Vantorix report files\n10.0.0.1.html\n10.9.9.9.html\nindex.html\n";
    const std::vector<Case> cases = {
        {"pages of addresses not in the report, in a folder that never held one",
         {{"10.201.0.99.html", "mine"}, {"192.168.1.5.html", "mine"}, {"notes.html", "mine"}},
         ReportSiteError::None, {}},
        {"a page of an earlier export of ours, an address this report does not have",
         {{".vtx-report-files", ours}, {"10.9.9.9.html", "old"}, {"10.0.0.1.html", "old"}, {"index.html", "old"},
          {"10.201.0.99.html", "mine"}},
         ReportSiteError::None, {"10.9.9.9.html"}},
        {"a list changed by hand names the user's files and paths outside",
         {{".vtx-report-files", "# Vantorix report files\nnotes.txt\n../x.html\n/etc/passwd\nimages/../../y.html\n"},
          {"notes.txt", "mine"}},
         ReportSiteError::None, {}},
        {"the user's page under a name the report writes, without a list",
         {{"10.0.0.9.html", "mine"}, {"10.201.0.99.html", "mine"}}, ReportSiteError::ExportWouldReplace, {}},
        {"the user's picture under a name the report writes, with a list that does not name it",
         {{".vtx-report-files", ours}, {"10.0.0.1.html", "old"}, {"images/logo.jpg", "mine"}},
         ReportSiteError::ExportWouldReplace, {}},
        {"a file named images", {{"images", "mine"}}, ReportSiteError::ExportWouldReplace, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExportFixture f;
        for (const auto& [name, text] : c.before) {
            fs::create_directories((f.folder / name).parent_path());
            WriteText(f.folder / name, text);
        }
        const ReportSiteOutcome outcome = f.Export();
        ASSERT_EQ(outcome.error, c.error) << outcome.detail;
        const auto after = f.Files();
        for (const auto& [name, text] : c.before) {
            if (c.gone.count(name)) {
                EXPECT_FALSE(fs::exists(f.folder / name)) << name;
            } else if (name != ".vtx-report-files" && (c.error != ReportSiteError::None || !IsReportSiteFileName(name) ||
                                                        !ReadReportSiteFileList(f.folder).count(name))) {
                EXPECT_EQ(after.at(name), text) << name << " is kept as it was";
            }
        }
        if (c.error == ReportSiteError::None) {
            EXPECT_TRUE(BrokenLinks(f.folder).empty());
            EXPECT_EQ(ReadText(f.folder / "10.0.0.9.html"), ReadText(f.work / "10.0.0.9.html"));
            EXPECT_EQ(ReadReportSiteFileList(f.folder).count("10.0.0.9.html"), 1u);
            EXPECT_EQ(ReadReportSiteFileList(f.folder).count("10.9.9.9.html"), 0u);
        } else {
            EXPECT_EQ(after.size(), c.before.size()) << "nothing is written";
            EXPECT_NE(outcome.detail.find(c.before.count("images") ? "images" : c.before.count("images/logo.jpg")
                                                                            ? "images/logo.jpg"
                                                                            : "10.0.0.9.html"),
                      std::string::npos)
                << outcome.detail;
            EXPECT_EQ(outcome.detail.find("10.201.0.99.html"), std::string::npos) << outcome.detail;
        }
    }
}

// A copy that fails halfway (here a page that cannot be read) leaves the earlier export as it was
// and no copy of ours behind; the next export, and one after a killed export, go through.
TEST(ReportExport, AFailedCopyLeavesTheEarlierReport) {
    ExportFixture f;
    ASSERT_EQ(f.Export().error, ReportSiteError::None);
    const auto earlier = f.Files();
    fs::create_directory(f.work / "10.0.0.5.html");  // not a file: its copy fails
    const ReportSiteOutcome failed = f.Export();
    EXPECT_EQ(failed.error, ReportSiteError::ExportNotCopied);
    EXPECT_NE(failed.detail.find("10.0.0.5.html"), std::string::npos) << failed.detail;
    EXPECT_NE(failed.detail.find("left as it was"), std::string::npos) << failed.detail;
    EXPECT_EQ(f.Files(), earlier);
    for (const auto& entry : fs::directory_iterator(f.folder)) {
        EXPECT_FALSE(entry.is_directory() && entry.path().filename() != "images") << entry.path();
    }

    fs::remove(f.work / "10.0.0.5.html");
    fs::create_directories(f.folder / ".vtx-report-new-AbC123" / "images");  // a killed export's copy
    WriteText(f.folder / ".vtx-report-new-AbC123" / "index.html", "half");
    ASSERT_EQ(f.Export().error, ReportSiteError::None);
    EXPECT_EQ(f.Files(), earlier);
    EXPECT_FALSE(fs::exists(f.folder / ".vtx-report-new-AbC123"));
}

// A report just started: only the address rows, a mean of 0, totals 0 and 0 with no bar,
// and an "Online" share of 0.
TEST(ReportSite, NoStepsYet) {
    ReportFixture f;
    f.Add("10.0.0.1");
    ASSERT_TRUE(CreateReportLog(f.log, 24, 60, 1000));
    ASSERT_EQ(f.Generate().error, ReportSiteError::None);
    const std::string grid = ReadText(f.work / "Report.html");
    EXPECT_EQ(grid.find("online.gif"), std::string::npos);
    EXPECT_EQ(grid.find("#00FF00\" width="), std::string::npos);
    EXPECT_NE(grid.find("#FFCC66\"><center><font size=\"1\">0/0</font></center><center><table border=0 "
                        "cellspacing=1 cellpadding=1 bgcolor=\"#000000\" width=\"51\" height=\"12\"><tr>"
                        "</tr>"),
              std::string::npos);
    EXPECT_NE(grid.find("<center>Non completo</td>"), std::string::npos);
    EXPECT_EQ(f.charts.pies.online, 0);
    EXPECT_EQ(f.charts.pies.offline, 100);
    EXPECT_TRUE(BrokenLinks(f.work).empty());
}

// Damaged logs are read as far as they are whole and said to be; what is not a log, or a
// folder that cannot be written, gives no site at all.
TEST(ReportSite, DamagedLogsAndUnwritableFolders) {
    ReportFixture f;
    f.Add("10.0.0.1");
    ASSERT_TRUE(CreateReportLog(f.log, 1, 30, 1000));
    f.SetOnline({"10.0.0.1"});
    ASSERT_TRUE(ReportStep(f.engine, f.log, 1060));
    ASSERT_TRUE(ReportStep(f.engine, f.log, 2860));
    auto bytes = ReadWholeFile(f.log).value();

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        ReportSiteError error;
        std::int32_t stepsRead;
    };
    auto cut = bytes;
    cut.resize(cut.size() - 100);
    auto huge = bytes;
    huge[20 + 8 + 180 + 4 + 3] = 0x10;  // the second entry's count: far more than the file holds
    auto more = bytes;
    more[0] = 9;  // the header promises nine entries
    const Case cases[] = {
        {"cut in the last entry", cut, ReportSiteError::None, 1},
        {"count beyond the file", huge, ReportSiteError::None, 1},
        {"header beyond the entries", more, ReportSiteError::None, 2},
        {"not a log", {1, 2, 3}, ReportSiteError::NotALog, 0},
    };
    for (const Case& c : cases) {
        WriteFileAtomically(f.log, c.bytes);
        const ReportSiteOutcome outcome = f.Generate();
        EXPECT_EQ(outcome.error, c.error) << c.what;
        EXPECT_EQ(outcome.stepsRead, c.stepsRead) << c.what;
        if (c.error != ReportSiteError::None) continue;
        EXPECT_TRUE(outcome.damaged) << c.what;
        const std::string grid = ReadText(f.work / "Report.html");
        EXPECT_NE(grid.find("<center>Non completo</td>"), std::string::npos) << c.what;
        EXPECT_EQ(Count(grid, "images/online.gif"), static_cast<std::size_t>(c.stepsRead)) << c.what;
        EXPECT_TRUE(BrokenLinks(f.work).empty()) << c.what;
    }
    fs::remove(f.log);
    EXPECT_EQ(f.Generate().error, ReportSiteError::NoLog);

    // A work folder below a file cannot be made: nothing is left behind as a site.
    WriteFileAtomically(f.log, bytes);
    std::ofstream(f.temp.path / "plain") << "x";
    f.work = f.temp.path / "plain" / "Report";
    const ReportSiteOutcome outcome = f.Generate();
    EXPECT_EQ(outcome.error, ReportSiteError::NotWritten);
    EXPECT_NE(outcome.detail.find("index.html"), std::string::npos) << outcome.detail;
}

// The counters handed to vantorix-charts come back as they were sent; anything else is refused.
TEST(ChartRequest, RoundTripAndRefusals) {
    ReportCharts charts;
    charts.pies = {66, 34, 2, 4, 2, 4, 0, 6};
    charts.onlinePerStep = {2, 0, 65536};
    const std::string text = WriteChartRequest(charts);
    EXPECT_EQ(text, "vantorix-charts 1\n66 34 2 4 2 4 0 6\n2 0 65536\n");
    const auto back = ReadChartRequest(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pies, charts.pies);
    EXPECT_EQ(back->onlinePerStep, charts.onlinePerStep);
    EXPECT_TRUE(ReadChartRequest("vantorix-charts 1\n0 100 0 0 0 0 0 0\n\n"));
    std::string many = "vantorix-charts 1\n0 0 0 0 0 0 0 0\n1";
    for (int i = 0; i < 59941; ++i) many += " 1";
    for (const std::string& bad : std::vector<std::string>{"vantorix-charts 2\n0 0 0 0 0 0 0 0\n\n", "vantorix-charts 1\n0 0 0\n\n",
                                  "vantorix-charts 1\n-1 0 0 0 0 0 0 0\n\n", "vantorix-charts 1\n0 0 0 0 0 0 0 0\n1 \n",
                                  "vantorix-charts 1\n0 0 0 0 0 0 0 0\n1\nextra", many}) {
        EXPECT_FALSE(ReadChartRequest(bad)) << bad.substr(0, 60);
    }
}

}  // namespace
}  // namespace vtx
