#pragma once
// The report window "Generazione Report in corso...": runs a generation of the report site on a
// worker thread and shows its phase and two bars; the charts are drawn here, on the window's
// thread, when the worker asks for them. It closes itself 2 s after the end.

#include "report/report_site.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QLabel;
class QProgressBar;

namespace vtx {

class TGenReport : public QDialog {
    Q_OBJECT

public:
    explicit TGenReport(QWidget* parent = nullptr);
    ~TGenReport() override;

    using Job = std::function<ReportSiteOutcome(ReportProgress& progress,
                                                const ReportChartWriter& charts)>;
    using Done = std::function<void(const ReportSiteOutcome& outcome)>;
    // Shows the window centred on its parent and runs `job` on a worker; `done` runs here with
    // the outcome. False (nothing started) while a job runs.
    bool Run(Job job, Done done);
    bool busy() const { return worker_.joinable(); }

    // What the window shows (tests).
    QString phaseText() const;
    QProgressBar* operationBar() const { return opBar_; }
    QProgressBar* overallBar() const { return overallBar_; }
    QTimer& hideTimer() { return hideTimer_; }

private:
    class Progress;
    struct ChartRequest;
    bool DrawChartsHere(const ReportCharts& charts, const std::filesystem::path& images);
    void DrawChart(const std::shared_ptr<ChartRequest>& request, int index);
    void ShowProgress();
    void Finish(const ReportSiteOutcome& outcome);

    QLabel* opText_ = nullptr;
    QProgressBar* opBar_ = nullptr;
    QProgressBar* overallBar_ = nullptr;
    QTimer hideTimer_;  // NascondiTimer
    QTimer pollTimer_;
    std::unique_ptr<Progress> progress_;
    std::thread worker_;
    Done done_;
    std::atomic<bool> abandoned_{false};
    std::mutex chartMutex_;
    std::condition_variable chartsDrawn_;
};

}  // namespace vtx
