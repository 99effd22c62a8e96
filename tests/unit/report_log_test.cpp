#include "report/report_log.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include <filesystem>

#include "common/file_io.h"
#include "report/new_report.h"
#include "report/report_ticker.h"
#include "engine_fixtures.h"

namespace vtx {
namespace {

namespace fs = std::filesystem;

TEST(ReportLog, StepsOfADuration) {
    EXPECT_EQ(ReportSteps(24, 60), 25);
    EXPECT_EQ(ReportSteps(1, 7), 9);
    EXPECT_EQ(ReportSteps(999, 1), 59941);
}

TEST(ReportLog, StepsAppendOnlineNodesAndUpdateTheHeader) {
    const fs::path file = fs::temp_directory_path() / ("vtx-report-" + std::to_string(::getpid()));
    test::RecordingView view;
    ScanEngine engine(view, 1);
    engine.nodes.Insert(test::LoadedRow("10.0.0.1"), 0);
    engine.nodes.Insert(test::LoadedRow("10.0.0.2"), 0);
    auto created = CreateReportLog(file, 1, 7, 1000);
    ASSERT_TRUE(created);
    EXPECT_EQ(created.value(), (ReportHeader{0, 9, 7, 1000, 1000}));

    ASSERT_TRUE(ReportStep(engine, file, 1100)) << "no node online: onlineCount 0";
    engine.nodes.row(1).texts[kColStato] = "ONLINE";
    auto second = ReportStep(engine, file, 1200);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.value(), (ReportHeader{2, 7, 7, 1000, 1200}));

    auto bytes = ReadWholeFile(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes.value().size(), 20u + 8u + 8u + 180u);
    const auto log = ParseReportLog(bytes.value());
    ASSERT_TRUE(log);
    ASSERT_EQ(log->entries.size(), 2u);
    EXPECT_TRUE(log->entries[0].online.empty());
    EXPECT_EQ(log->entries[1].stepTime, 1200);
    ASSERT_EQ(log->entries[1].online.size(), 1u);
    EXPECT_EQ(log->entries[1].online[0].ip, test::Ip("10.0.0.2"));

    // A header that promises more entries than the file holds reads what is there.
    auto cut = bytes.value();
    cut[0] = 50;
    const auto partial = ParseReportLog(cut);
    ASSERT_TRUE(partial);
    EXPECT_TRUE(partial->truncated);
    EXPECT_EQ(partial->entries.size(), 2u);
    fs::remove(file);
}

// A step that failed half-way leaves bytes after the last entry; the next step goes in their
// place. Headers with counts no report reaches are not report logs.
TEST(ReportLog, AStepAfterAFailedOneAndImpossibleHeaders) {
    const fs::path file = fs::temp_directory_path() / ("vtx-stray-" + std::to_string(::getpid()));
    test::RecordingView view;
    ScanEngine engine(view, 1);
    engine.nodes.Insert(test::LoadedRow("10.0.0.1"), 0);
    engine.nodes.row(0).texts[kColStato] = "ONLINE";
    ASSERT_TRUE(CreateReportLog(file, 1, 7, 1000));
    ASSERT_TRUE(ReportStep(engine, file, 1100));
    std::ofstream(file, std::ios::app) << "half an entry";
    ASSERT_TRUE(ReportStep(engine, file, 1200));
    auto log = ParseReportLog(ReadWholeFile(file).value());
    ASSERT_TRUE(log);
    EXPECT_FALSE(log->truncated);
    ASSERT_EQ(log->entries.size(), 2u);
    EXPECT_EQ(log->entries[1].stepTime, 1200);

    // A step past the last one leaves a report log, not a header with -1 steps left.
    ASSERT_TRUE(CreateReportLog(file, 0, 7, 1000));  // one step
    ASSERT_TRUE(ReportStep(engine, file, 1100));
    auto past = ReportStep(engine, file, 1200);
    ASSERT_TRUE(past);
    EXPECT_EQ(past.value().stepsLeft, 0);
    EXPECT_TRUE(ReadReportHeader(file));

    for (const ReportHeader bad : {ReportHeader{INT32_MAX, 5, 7, 0, 0}, ReportHeader{1, -1, 7, 0, 0},
                                   ReportHeader{-3, 5, 7, 0, 0}}) {
        std::vector<std::uint8_t> bytes;
        for (std::int32_t v : {bad.stepsDone, bad.stepsLeft, bad.intervalMinutes, 0, 0}) {
            for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        }
        EXPECT_FALSE(ParseReportLog(bytes)) << bad.stepsDone << " " << bad.stepsLeft;
        WriteFileAtomically(file, bytes);
        EXPECT_FALSE(ReportStep(engine, file, 1300));
    }
    fs::remove(file);
}

TEST(ReportTicker, PresetReportStartsItsFirstStepAfterOneSecond) {
    ReportTicker ticker;
    ticker.Begin(ReportSteps(24, 60), 60);
    EXPECT_EQ(ticker.CountdownText(), "00:01");
    EXPECT_EQ(ticker.Tick(), ReportTicker::Action::StartRefresh);
    EXPECT_EQ(ticker.stepsLeft(), 24);
    EXPECT_EQ(ticker.CountdownText(), "60:00");
    for (int i = 0; i < 3599; ++i) ASSERT_EQ(ticker.Tick(), ReportTicker::Action::None);
    EXPECT_EQ(ticker.Tick(), ReportTicker::Action::StartRefresh);
    EXPECT_EQ(ticker.stepsLeft(), 23);
}

TEST(ReportTicker, FinishesAfterTheLastStepIsWritten) {
    ReportTicker ticker;
    ticker.Begin(1, 5);
    EXPECT_EQ(ticker.Tick(), ReportTicker::Action::StartRefresh);
    EXPECT_EQ(ticker.stepsLeft(), 0);
    EXPECT_EQ(ticker.CountdownText(), "00:00");
    EXPECT_EQ(ticker.Tick(), ReportTicker::Action::None) << "the last refresh still runs";
    ticker.StepWritten();
    EXPECT_EQ(ticker.Tick(), ReportTicker::Action::Finish);
    EXPECT_FALSE(ticker.running());
    EXPECT_EQ(ticker.Tick(), ReportTicker::Action::None);
}

// "Inizia": fields that hold no number count as 24 hours and 60 minutes; the refusals in order.
TEST(NewReport, FieldsAndRefusals) {
    struct Case {
        const char *hours, *minutes;
        bool autoExport, folder;
        std::int64_t refreshMs;
        NewReportVerdict verdict;
        std::int32_t steps;
    };
    const Case cases[] = {
        {"24", "60", false, false, 0, NewReportVerdict::Start, 25},
        {"1", "7", false, false, 0, NewReportVerdict::Start, 9},
        {"abc", "", false, false, 0, NewReportVerdict::Start, 25},
        {"0", "60", false, false, 0, NewReportVerdict::NotPositive, 1},
        {"24", "-5", false, false, 0, NewReportVerdict::NotPositive, 0},
        {"-2", "0", true, false, 0, NewReportVerdict::WaitForFolder, 0},
        {"24", "1", false, false, 90000, NewReportVerdict::ShorterThanRefresh, 1441},
        {"24", "1", false, false, 60000, NewReportVerdict::Start, 1441},
        {"999", "1", true, true, 0, NewReportVerdict::Start, 59941},
    };
    for (const Case& c : cases) {
        const NewReportPlan plan = ReadNewReportPlan(c.hours, c.minutes);
        EXPECT_EQ(CheckNewReport(plan, c.autoExport, c.folder, c.refreshMs), c.verdict) << c.hours << "/" << c.minutes;
        if (plan.minutes > 0) {
            EXPECT_EQ(ReportSteps(plan.hours, plan.minutes), c.steps) << c.hours << "/" << c.minutes;
        }
    }
    EXPECT_EQ(PlannedReportEnd(1000, 24), 1000 + 86400);
}

}  // namespace
}  // namespace vtx
