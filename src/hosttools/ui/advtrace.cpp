#include "hosttools/ui/advtrace.h"

#include <algorithm>

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include "common/strings.h"
#include "common/ui/message_box.h"
#include "hosttools/ui/chart_view.h"

namespace vtx {

namespace {

constexpr int kValueColumn = 3;  // "Last " .. "Loss "
const QColor kGrey(214, 214, 214);
const QColor kGood(160, 203, 174);
const QColor kBad(255, 170, 170);
const QColor kMedium(255, 255, 196);

QColor SeriesColour(int k) {
    static const QColor first[] = {Qt::red, Qt::green, Qt::yellow, Qt::blue};
    if (k < 4) return first[k];
    return QColor::fromHsv((k * 47) % 360, 200, 210);  // further distinct colours
}

QIcon Icon(const char* name) { return QIcon(QString(":/icons/%1.png").arg(name)); }

}  // namespace

TAdvTrace::TAdvTrace(std::function<void(const QString&)> playSound, QWidget* parent)
    : QDialog(parent), playSound_(std::move(playSound)) {
    setObjectName("TAdvTrace");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget;
    layout->addWidget(tabs);

    list_ = new QTreeWidget;
    list_->setObjectName("Lista");
    list_->setHeaderLabels({"HOP", "Indirizzo IP", "HostName", "Last ", "Min ", "Max ", "Avg ", "Loss "});
    list_->setRootIsDecorated(false);
    for (int c = kValueColumn; c < 8; ++c) list_->headerItem()->setTextAlignment(c, Qt::AlignRight);
    list_->setColumnWidth(0, 60);
    list_->setColumnWidth(1, 110);
    list_->setColumnWidth(2, 170);
    for (int c = kValueColumn; c < 8; ++c) list_->setColumnWidth(c, 64);
    tabs->addTab(list_, "Lista HOP");

    chart_ = new QChart;
    axisX_ = new QValueAxis;
    axisX_->setLabelsVisible(false);
    axisX_->setRange(0, 9);
    axisY_ = new QValueAxis;
    axisY_->setTitleText("Ping");
    axisY_->setLabelFormat("%g");
    // The labels' room is measured before the scale grows to the time-out: a label is never
    // cut to "10…" for that.
    axisY_->setTruncateLabels(false);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    for (int k = 0; k < kMaxSeries; ++k) {
        series_[k] = new QLineSeries;
        series_[k]->setColor(SeriesColour(k));
        chart_->addSeries(series_[k]);
        series_[k]->attachAxis(axisX_);
        series_[k]->attachAxis(axisY_);
        series_[k]->setVisible(false);
    }
    view_ = MakeChartView(chart_, this, playSound_);
    tabs->addTab(view_, "Grafico");

    auto* options = new QWidget;
    auto* ol = new QVBoxLayout(options);
    auto bar = [&](const char* name, const char* text, int start, QLabel*& value) {
        ol->addWidget(new QLabel(text));
        auto* row = new QHBoxLayout;
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(name);
        slider->setRange(1, 500);
        slider->setValue(start);
        value = new QLabel(QString("%1 ms").arg(start));
        value->setMinimumWidth(60);
        row->addWidget(slider, 1);
        row->addWidget(value);
        ol->addLayout(row);
        connect(slider, &QSlider::valueChanged, value, [value](int v) { value->setText(QString("%1 ms").arg(v)); });
        return slider;
    };
    medBar_ = bar("MedBar", "Oltre questa soglia: medio livello", 50, medLabel_);
    badBar_ = bar("BadBar", "Oltre questa soglia: pessimo livello", 150, badLabel_);
    threeD_ = new QCheckBox("Grafico 3D");
    threeD_->setChecked(true);
    // Qt Charts draws in the plane: the switch gives the lines a raised, shadowed look.
    connect(threeD_, &QCheckBox::toggled, this, [this](bool on) { chart_->setDropShadowEnabled(on); });
    chart_->setDropShadowEnabled(true);
    ol->addWidget(threeD_);
    ol->addStretch();
    tabs->addTab(options, "Opzioni");

    auto* close = new QPushButton("Chiudi");
    close->setObjectName("Chiudi");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] { CloseClick(); });
    layout->addWidget(close, 0, Qt::AlignRight);
    chartTimer_ = new QTimer(this);
    chartTimer_->setInterval(5000);
    connect(chartTimer_, &QTimer::timeout, this, [this] { ChartStep(); });
    resize(760, 440);
}

TAdvTrace::~TAdvTrace() { Stop(); }

void TAdvTrace::Stop() {
    ++generation_;
    chartTimer_->stop();
    for (auto& m : monitors_) m.request_stop();
    monitors_.clear();  // joins: every wait ends within 200 ms of the stop
}

QIcon TAdvTrace::QualityIcon(HopQuality quality) const {
    switch (quality) {
        case HopQuality::Good: return Icon("state-online");
        case HopQuality::Medium: return Icon("state-went-offline");
        case HopQuality::Bad: return Icon("state-offline");
        case HopQuality::Lost: return Icon("value-none");
        case HopQuality::NoData: return Icon("value-checking");
    }
    return {};
}

void TAdvTrace::Watch(const QString& destination, const std::vector<RouteRow>& route, std::uint32_t timeoutMs,
                      std::function<QString(int)> hostNameOf) {
    Stop();
    hostNameOf_ = std::move(hostNameOf);
    timeoutMs_ = timeoutMs;
    setWindowTitle(QStr(250) + destination);
    list_->clear();
    seriesOfRow_.assign(route.size(), -1);
    stats_.assign(route.size(), HopStats{});
    rings_.clear();
    ringPosition_ = 0;
    int next = 0;
    const Ipv4 target = ParseDotted(destination.toStdString()).value_or(0);
    const unsigned generation = generation_;
    for (std::size_t r = 0; r < route.size(); ++r) {
        const RouteRow& hop = route[r];
        auto* item = new QTreeWidgetItem(list_, {hop.caption, hop.address, hop.hostName, "-", "-", "-", "-", "-"});
        item->setIcon(0, hop.icon);
        for (int c = kValueColumn; c < 8; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (hop.address == "..." || next >= kMaxSeries) {
            for (int c = kValueColumn; c < 8; ++c) item->setIcon(c, QualityIcon(HopQuality::NoData));
            Paint(static_cast<int>(r));
            continue;
        }
        seriesOfRow_[r] = next;
        series_[next]->setName(hop.address);
        ++next;
        rings_.push_back({});
        Paint(static_cast<int>(r));
        QPointer<TAdvTrace> self(this);
        const int row = static_cast<int>(r);
        monitors_.emplace_back([self, generation, target, row, timeoutMs](std::stop_token stop) {
            HopMonitorSettings settings;
            settings.timeoutMs = timeoutMs;
            RunHopMonitor(target, row, settings,
                          [self, generation, row](const HopStats& stats) {
                              QMetaObject::invokeMethod(
                                  self.data(),
                                  [self, generation, row, stats] {
                                      if (self && self->generation_ == generation) self->ShowHop(row, stats);
                                  },
                                  Qt::QueuedConnection);
                          },
                          stop);
        });
    }
    for (int k = 0; k < kMaxSeries; ++k) {
        series_[k]->clear();
        series_[k]->setVisible(k < next);
    }
    // The legend lists only the hops' lines.
    for (int k = 0; k < kMaxSeries; ++k) {
        const auto markers = chart_->legend()->markers(series_[k]);
        for (auto* m : markers) m->setVisible(k < next);
    }
    axisY_->setRange(0, std::max<double>(timeoutMs, 10));
    chartTimer_->start();
    exec();
}

void TAdvTrace::ShowHop(int row, const HopStats& stats) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (!item || row >= static_cast<int>(stats_.size())) return;
    stats_[static_cast<std::size_t>(row)] = stats;
    // The host name arrives once the host-details window has it.
    if (item->text(2) == "resolving..." && hostNameOf_) {
        const QString name = hostNameOf_(row);
        if (name != "resolving...") item->setText(2, name);
    }
    const auto medium = static_cast<std::uint32_t>(medBar_->value());
    const auto bad = static_cast<std::uint32_t>(badBar_->value());
    auto set = [&](int column, std::uint32_t value) {
        item->setText(column, QString::number(value));
        item->setIcon(column, QualityIcon(QualityOf(value, medium, bad)));
    };
    if (stats.last) {
        set(kValueColumn, *stats.last);
    } else {
        item->setText(kValueColumn, "-");
        item->setIcon(kValueColumn, QualityIcon(HopQuality::Lost));
    }
    if (stats.answered > 0) {
        set(kValueColumn + 1, stats.minimum);
        set(kValueColumn + 2, stats.maximum);
        set(kValueColumn + 3, stats.average);
    }
    item->setText(kValueColumn + 4, QString::number(stats.lost));
    Paint(row);
}

// "HOP", "Indirizzo IP" and "HostName" take the colour of the last time's quality; grey for a
// silent hop.
void TAdvTrace::Paint(int row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (!item) return;
    QColor colour = kMedium;
    if (seriesOfRow_[static_cast<std::size_t>(row)] < 0) {
        colour = kGrey;
    } else if (const HopStats& s = stats_[static_cast<std::size_t>(row)]; s.lastLost) {
        colour = kBad;
    } else if (s.last) {
        const HopQuality q = QualityOf(*s.last, static_cast<std::uint32_t>(medBar_->value()),
                                       static_cast<std::uint32_t>(badBar_->value()));
        colour = q == HopQuality::Good ? kGood : q == HopQuality::Bad ? kBad : kMedium;
    }
    for (int c = 0; c < kValueColumn; ++c) item->setBackground(c, colour);
}

void TAdvTrace::ChartStep() {
    for (std::size_t r = 0; r < seriesOfRow_.size(); ++r) {
        const int k = seriesOfRow_[r];
        if (k < 0) continue;
        const HopStats& s = stats_[r];
        rings_[static_cast<std::size_t>(k)][static_cast<std::size_t>(ringPosition_)] = s.last ? *s.last : timeoutMs_;
    }
    for (std::size_t k = 0; k < rings_.size(); ++k) {
        QList<QPointF> points;
        for (int j = 0; j < 10; ++j) {
            points << QPointF(j, rings_[k][static_cast<std::size_t>((ringPosition_ + 1 + j) % 10)]);
        }
        series_[k]->replace(points);
    }
    ringPosition_ = (ringPosition_ + 1) % 10;
    ScaleToSamples();
}

// The time axis reaches just over the highest sample drawn, so that times of a few milliseconds
// do not lie flat on 0 under a scale made for the time-out (a lost probe draws the time-out and
// so still fits).
void TAdvTrace::ScaleToSamples() {
    std::uint32_t highest = 1;
    for (std::size_t k = 0; k < rings_.size() && k < series_.size(); ++k) {
        if (!series_[k]->isVisible()) continue;
        for (const std::uint32_t sample : rings_[k]) highest = std::max(highest, sample);
    }
    axisY_->setRange(0, highest);
    axisY_->applyNiceNumbers();
}

void TAdvTrace::CloseClick() {
    if (playSound_) playSound_("sounds/pop.wav");
    Stop();
    list_->clear();
    for (auto* s : series_) s->clear();
    rings_.clear();
    accept();
}

bool TAdvTrace::ExportBitmap(const QString& path) { return SaveChartBitmap(view_, path); }

double TAdvTrace::chartTop() const { return axisY_->max(); }

bool TAdvTrace::timeLabelsCut() const { return axisY_->labelsTruncated(); }

int TAdvTrace::visibleSeries() const {
    int n = 0;
    for (auto* s : series_) n += s->isVisible();
    return n;
}

}  // namespace vtx
