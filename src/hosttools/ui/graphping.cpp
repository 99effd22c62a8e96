#include "hosttools/ui/graphping.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include "common/strings.h"
#include "common/ui/message_box.h"
#include "hosttools/ui/chart_view.h"

namespace vtx {

TGraphPing::TGraphPing(std::function<void(const QString&)> playSound, QWidget* parent)
    : QDialog(parent), playSound_(std::move(playSound)) {
    setObjectName("TGraphPing");
    setWindowTitle("Ping Grafico");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    chart_ = new QChart;
    chart_->legend()->hide();
    QFont title = chart_->titleFont();
    title.setBold(true);
    chart_->setTitleFont(title);
    chart_->setTitleBrush(QBrush(Qt::blue));
    replies_ = new QLineSeries;
    area_ = new QAreaSeries(replies_);
    area_->setColor(QColor(0, 128, 128));
    area_->setBorderColor(QColor(0, 96, 96));
    timeouts_ = new QScatterSeries;
    timeouts_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    timeouts_->setMarkerSize(9);
    timeouts_->setColor(Qt::red);
    timeouts_->setPointLabelsVisible(true);
    timeouts_->setPointLabelsFormat("TIMEOUT");
    chart_->addSeries(area_);
    chart_->addSeries(timeouts_);
    axisX_ = new QValueAxis;
    axisX_->setLabelsVisible(false);
    axisY_ = new QValueAxis;
    axisY_->setLabelFormat("%g ms");
    axisY_->setTruncateLabels(false);  // "1000 ms" whole, whatever room the last layout left
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(area_), static_cast<QAbstractSeries*>(timeouts_)}) {
        s->attachAxis(axisX_);
        s->attachAxis(axisY_);
    }
    view_ = MakeChartView(chart_, this, playSound_);
    layout->addWidget(view_, 1);
    auto* bottom = new QHBoxLayout;
    for (auto*& label : stats_) {
        label = new QLabel;
        label->setStyleSheet("color: white; background: rgb(0, 128, 128); font-weight: bold; padding: 2px 6px");
        bottom->addWidget(label);
    }
    bottom->addStretch();
    auto* clear = new QPushButton("Pulisci");
    clear->setObjectName("Pulisci");
    auto* close = new QPushButton("Chiudi");
    close->setObjectName("Chiudi");
    close->setDefault(true);
    bottom->addWidget(clear);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    connect(clear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(close, &QPushButton::clicked, this, [this] { CloseClick(); });
    resize(640, 420);
}

TGraphPing::~TGraphPing() { Stop(); }

void TGraphPing::Stop() {
    ++generation_;
    sampler_.request_stop();
    if (sampler_.joinable()) sampler_.join();
}

void TGraphPing::Graph(const QString& address, std::uint32_t timeoutMs) {
    Stop();
    Clear();
    highest_ = 1;
    axisY_->setRange(0, 1);
    chart_->setTitle(QStr(258) + address);
    const QString texts[] = {"Min: 000", "Max: 000", "Avg: 000", "TOut: 00"};
    for (int i = 0; i < 4; ++i) stats_[i]->setText(texts[i]);
    const Ipv4 ip = ParseDotted(address.toStdString()).value_or(0);
    const unsigned generation = generation_;
    QPointer<TGraphPing> self(this);
    sampler_ = std::jthread([self, generation, ip, timeoutMs](std::stop_token stop) {
        RunPingSampler(
            ip, timeoutMs,
            [self, generation](const PingSample& sample, const PingStats& stats) {
                // Reports of a stopped sampling are dropped on the window's thread.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, generation, sample, stats] {
                        if (self && self->generation_ == generation) self->OnSample(sample, stats);
                    },
                    Qt::QueuedConnection);
            },
            stop);
    });
    exec();
}

void TGraphPing::OnSample(const PingSample& sample, const PingStats& stats) {
    switch (sample.kind) {
        case PingSample::Kind::Restart:
            Clear();
            break;
        case PingSample::Kind::Reply:
        case PingSample::Kind::OtherAnswer:
            replies_->append(sample.request, sample.valueMs);
            break;
        case PingSample::Kind::Timeout:
            timeouts_->append(sample.request, sample.valueMs);
            break;
    }
    highest_ = std::max(highest_, static_cast<double>(sample.valueMs) * 1.1);
    axisY_->setRange(0, highest_);
    axisY_->applyNiceNumbers();
    axisX_->setRange(0, std::max<double>(10, sample.request));
    stats_[0]->setText(QString::fromStdString(stats.MinText()));
    stats_[1]->setText(QString::fromStdString(stats.MaxText()));
    stats_[2]->setText(QString::fromStdString(stats.AvgText()));
    stats_[3]->setText(QString::fromStdString(stats.TimeoutText()));
}

void TGraphPing::Clear() {
    replies_->clear();
    timeouts_->clear();
}

void TGraphPing::CloseClick() {
    if (playSound_) playSound_("sounds/pop.wav");
    Stop();
    Clear();
    accept();
}

bool TGraphPing::ExportBitmap(const QString& path) { return SaveChartBitmap(view_, path); }

int TGraphPing::replyPoints() const { return replies_->count(); }
int TGraphPing::timeoutPoints() const { return timeouts_->count(); }
QString TGraphPing::statText(int which) const { return stats_[which]->text(); }

}  // namespace vtx
