#include "report/ui/genreport.h"

#include "common/ui/post.h"
#include "report/ui/report_charts.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

namespace vtx {

namespace {

constexpr int kHideAfterMs = 2000;
constexpr int kPollMs = 50;

// A bar's range is an int: very long phases are shown in proportion.
void ShowOnBar(QProgressBar* bar, std::uint64_t value, std::uint64_t maximum) {
    constexpr std::uint64_t kLimit = 1u << 30;
    const std::uint64_t scale = maximum > kLimit ? maximum / kLimit + 1 : 1;
    const int max = static_cast<int>(maximum / scale);
    const int now = static_cast<int>(std::min(value, maximum) / scale);
    if (bar->maximum() != max) bar->setRange(0, max);
    if (bar->value() != now) bar->setValue(now);
}

}  // namespace

// Written by the worker, read by the window's poll timer.
class TGenReport::Progress : public ReportProgress {
public:
    void Phase(const std::string& text) override {
        std::lock_guard lock(mutex_);
        phase_ = text;
    }
    void Operation(std::uint64_t value, std::uint64_t maximum) override {
        opMax_ = maximum;
        op_ = value;
    }
    void Overall(std::uint64_t value, std::uint64_t maximum) override {
        overallMax_ = maximum;
        overall_ = value;
    }
    std::string phase() const {
        std::lock_guard lock(mutex_);
        return phase_;
    }

    std::atomic<std::uint64_t> op_{0}, opMax_{0}, overall_{0}, overallMax_{0};

private:
    mutable std::mutex mutex_;
    std::string phase_;
};

// Read and written only under the window's chartMutex_, which both threads know from before the
// worker started: the request itself reaches the window's thread through Qt's event queue.
struct TGenReport::ChartRequest {
    ReportCharts charts;
    std::filesystem::path images;
    bool done = false;
    bool saved = false;
};

TGenReport::TGenReport(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      progress_(std::make_unique<Progress>()) {
    setObjectName("TGenReport");
    setWindowTitle("Generazione Report in corso...");
    setFixedSize(441, 153);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Operazione attuale:"), 0, 0);
    opText_ = new QLabel;
    opText_->setObjectName("OpText");
    opText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    opText_->setStyleSheet("color: navy; font-weight: bold;");
    grid->addWidget(opText_, 0, 1);
    opBar_ = new QProgressBar;
    opBar_->setObjectName("OpBar");
    grid->addWidget(opBar_, 1, 0, 1, 2);
    grid->addWidget(new QLabel("Processo Complessivo"), 2, 0, 1, 2);
    overallBar_ = new QProgressBar;
    overallBar_->setObjectName("GRepBar");
    grid->addWidget(overallBar_, 3, 0, 1, 2);
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kHideAfterMs);
    connect(&hideTimer_, &QTimer::timeout, this, &QDialog::hide);
    pollTimer_.setInterval(kPollMs);
    connect(&pollTimer_, &QTimer::timeout, this, [this] { ShowProgress(); });
}

TGenReport::~TGenReport() {
    abandoned_ = true;
    if (worker_.joinable()) worker_.join();
}

QString TGenReport::phaseText() const {
    return opText_->text();
}

bool TGenReport::Run(Job job, Done done) {
    if (busy()) return false;
    hideTimer_.stop();
    progress_ = std::make_unique<Progress>();
    opText_->clear();
    opBar_->setRange(0, 1);
    opBar_->setValue(0);
    overallBar_->setRange(0, 1);
    overallBar_->setValue(0);
    done_ = std::move(done);
    if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
    show();
    raise();
    pollTimer_.start();
    ReportChartWriter charts = [this](const ReportCharts& c, const std::filesystem::path& images) {
        return DrawChartsHere(c, images);
    };
    worker_ = std::thread([this, job = std::move(job), charts = std::move(charts)] {
        const ReportSiteOutcome outcome = job(*progress_, charts);
        PostTo(this, [outcome](TGenReport* window) { window->Finish(outcome); });
    });
    return true;
}

// On the worker: the charts are drawn on the window's thread, one picture per event, each
// posting the next, so that the window's timers and input run in between; the worker waits.
bool TGenReport::DrawChartsHere(const ReportCharts& charts, const std::filesystem::path& images) {
    auto request = std::make_shared<ChartRequest>();
    std::unique_lock lock(chartMutex_);
    request->charts = charts;
    request->images = images;
    PostTo(this, [request](TGenReport* window) { window->DrawChart(request, 0); });
    while (!request->done && !abandoned_) {
        chartsDrawn_.wait_for(lock, std::chrono::milliseconds(kPollMs));
    }
    return request->done && request->saved;
}

void TGenReport::DrawChart(const std::shared_ptr<ChartRequest>& request, int index) {
    std::lock_guard lock(chartMutex_);
    const bool saved = WriteReportChart(request->charts, request->images, index);
    request->saved = (index == 0 || request->saved) && saved;
    if (index + 1 < static_cast<int>(ReportChartPictures().size())) {
        PostTo(this, [request, index](TGenReport* window) { window->DrawChart(request, index + 1); });
        return;
    }
    request->done = true;
    chartsDrawn_.notify_all();
}

void TGenReport::ShowProgress() {
    const QString phase = QString::fromStdString(progress_->phase());
    if (opText_->text() != phase) opText_->setText(phase);
    ShowOnBar(opBar_, progress_->op_, progress_->opMax_);
    ShowOnBar(overallBar_, progress_->overall_, progress_->overallMax_);
}

void TGenReport::Finish(const ReportSiteOutcome& outcome) {
    worker_.join();
    pollTimer_.stop();
    ShowProgress();
    hideTimer_.start();
    if (Done done = std::move(done_)) done(outcome);
}

}  // namespace vtx
