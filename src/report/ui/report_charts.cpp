#include "report/ui/report_charts.h"

#include "common/strings.h"
#include "report/report_html.h"
#include "report/ui/grafici.h"

#include <QAreaSeries>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <cmath>

namespace vtx {

// One point per step (x from 1); a long report is drawn from the lowest and the highest count
// of each run of steps that share a column of the picture, in their order, so that its peaks
// and dips stay where they are and the chart costs no more to draw than the picture is wide.
QList<QPointF> StepPoints(const std::vector<std::uint32_t>& onlinePerStep, int most) {
    QList<QPointF> points;
    const std::size_t n = onlinePerStep.size();
    const std::size_t buckets = std::max<std::size_t>(1, static_cast<std::size_t>(most) / 2);
    const auto point = [&](std::size_t i) { return QPointF(static_cast<double>(i + 1), onlinePerStep[i]); };
    if (n <= static_cast<std::size_t>(most)) {
        for (std::size_t i = 0; i < n; ++i) points.append(point(i));
        return points;
    }
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::size_t from = b * n / buckets, to = (b + 1) * n / buckets;
        std::size_t low = from, high = from;
        for (std::size_t i = from; i < to; ++i) {
            if (onlinePerStep[i] < onlinePerStep[low]) low = i;
            if (onlinePerStep[i] > onlinePerStep[high]) high = i;
        }
        points.append(point(std::min(low, high)));
        if (low != high) points.append(point(std::max(low, high)));
    }
    return points;
}

double RoundTickStep(double span, int ticks) {
    const double wanted = std::max(1.0, span / std::max(1, ticks));
    const double power = std::pow(10.0, std::floor(std::log10(wanted) + 1e-9));
    for (const double multiple : {5.0, 2.0}) {
        if (multiple * power <= wanted + 1e-9) return multiple * power;
    }
    return power;
}

QImage RenderStepsChart(const std::vector<std::uint32_t>& onlinePerStep, QSize size) {
    QGraphicsScene scene;
    auto* chart = new QChart;
    scene.addItem(chart);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundBrush(Qt::white);
    chart->legend()->hide();
    QFont title("Arial");
    title.setPointSize(16);
    title.setBold(true);
    chart->setTitleFont(title);
    chart->setTitleBrush(Qt::black);
    chart->setTitle(QString::fromUtf8(Str(632)));

    auto* upper = new QLineSeries;
    upper->replace(StepPoints(onlinePerStep, size.width() / 2));
    std::uint32_t highest = 0;
    for (std::uint32_t online : onlinePerStep) highest = std::max(highest, online);
    auto* area = new QAreaSeries(upper);
    area->setColor(Qt::red);
    area->setPen(Qt::NoPen);  // a filled area: its outline would cost more to draw than it shows
    area->setPointsVisible(false);
    area->setPointLabelsVisible(false);
    chart->addSeries(area);

    // Whole numbers on both axes, a tick at every round step (multiples of 1, 2 or 5 times a
    // power of ten) and the axis ending on one.
    const auto wholeAxis = [](double from, double to, int ticks) {
        auto* axis = new QValueAxis;
        axis->setLabelFormat("%d");
        const double interval = RoundTickStep(to - from, ticks);
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
        axis->setTickInterval(interval);
        axis->setRange(from, std::max(from + 1, interval * std::ceil(to / interval)));
        return axis;
    };
    auto* x = wholeAxis(1, std::max<double>(2, static_cast<double>(onlinePerStep.size())), 10);
    // Some room above the highest count (a tenth, up to the next round tick), so that a steady
    // network is not one red block.
    auto* y = wholeAxis(0, std::max<double>(1, std::ceil(highest * 1.1)), 5);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    area->attachAxis(x);
    area->attachAxis(y);

    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    if (chart->layout()) chart->layout()->activate();
    QCoreApplication::sendPostedEvents(chart);  // its own layout only: never another window's events
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // A filled area of hundreds of points: drawn without antialiasing, it costs a fraction.
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

bool WriteReportChart(const ReportCharts& charts, const std::filesystem::path& images, int index) {
    const auto i = static_cast<std::size_t>(index);
    const QString path = QString::fromStdString((images / ReportChartPictures()[i]).string());
    const QImage picture = index < 4 ? RenderPie(charts.pies, index, kPiePictureSize)
                                     : RenderStepsChart(charts.onlinePerStep, kStepsPictureSize);
    return picture.save(path, "BMP");
}

bool WriteStatisticsPies(const NodeStatistics& statistics, const std::filesystem::path& images) {
    bool saved = true;
    for (int chart = 0; chart < 4; ++chart) {
        const auto name = kStatsPictures[static_cast<std::size_t>(chart)];
        saved = RenderPie(statistics, chart, kPiePictureSize)
                    .save(QString::fromStdString((images / name).string()), "BMP") &&
                saved;
    }
    return saved;
}

bool WriteReportCharts(const ReportCharts& charts, const std::filesystem::path& images) {
    bool saved = true;
    for (int index = 0; index < 5; ++index) saved = WriteReportChart(charts, images, index) && saved;
    return saved;
}

}  // namespace vtx
