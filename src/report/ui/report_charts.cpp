#include "report/ui/report_charts.h"

#include "common/strings.h"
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
    std::uint32_t highest = 0;
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(onlinePerStep.size()));
    for (std::size_t i = 0; i < onlinePerStep.size(); ++i) {
        points.append(QPointF(static_cast<double>(i + 1), onlinePerStep[i]));
        highest = std::max(highest, onlinePerStep[i]);
    }
    upper->replace(points);
    auto* area = new QAreaSeries(upper);
    area->setColor(Qt::red);
    area->setBorderColor(QColor(Qt::red).darker(140));
    area->setPointsVisible(false);
    area->setPointLabelsVisible(false);
    chart->addSeries(area);

    // Whole numbers on both axes, a tick every few steps or nodes.
    const auto wholeAxis = [](double from, double to, int ticks) {
        auto* axis = new QValueAxis;
        axis->setLabelFormat("%d");
        const double interval = std::max(1.0, std::ceil((to - from) / ticks));
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(from);
        axis->setTickInterval(interval);
        axis->setRange(from, from + interval * std::ceil((to - from) / interval));
        return axis;
    };
    auto* x = wholeAxis(1, std::max<double>(2, static_cast<double>(onlinePerStep.size())), 10);
    // Some room above the highest count, so that a steady network is not one red block.
    auto* y = wholeAxis(0, std::max<double>(1, std::ceil(highest * 1.2)), 5);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    area->attachAxis(x);
    area->attachAxis(y);

    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    if (chart->layout()) chart->layout()->activate();
    QCoreApplication::sendPostedEvents();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

bool WriteReportCharts(const ReportCharts& charts, const std::filesystem::path& images) {
    const auto& names = ReportChartPictures();
    const auto path = [&](std::size_t i) { return QString::fromStdString((images / names[i]).string()); };
    bool saved = true;
    for (int chart = 0; chart < 4; ++chart) {
        saved = RenderPie(charts.pies, chart, kPiePictureSize).save(path(static_cast<std::size_t>(chart)), "BMP") && saved;
    }
    return RenderStepsChart(charts.onlinePerStep, kStepsPictureSize).save(path(4), "BMP") && saved;
}

}  // namespace vtx
