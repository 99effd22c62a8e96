#include "report/ui/grafici.h"

#include "common/strings.h"
#include "common/ui/message_box.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QSplitter>
#include <QVBoxLayout>

namespace vtx {

namespace {

constexpr int kAutoCloseMs = 1500;

void FillChart(QChart* chart, const NodeStatistics& s, int index) {
    const PieLook& look = PieLooks()[static_cast<std::size_t>(index)];
    const auto [first, second] = PieValues(s, index);
    chart->removeAllSeries();
    auto* series = new QPieSeries;
    const int total = first + second;
    const auto slice = [&](const char* label, int value, const char* color) {
        const int percent = total > 0 ? static_cast<int>(100.0 * value / total + 0.5) : 0;
        QPieSlice* piece =
            series->append(QString("%1% %2").arg(percent).arg(QString::fromUtf8(label)), value);
        piece->setColor(QColor(color));
        // An empty slice draws nothing, not even its edge.
        piece->setBorderColor(value > 0 ? QColor(color).darker(130) : QColor(Qt::transparent));
        piece->setLabelVisible(false);
    };
    slice(look.first, first, look.firstColor);
    slice(look.second, second, look.secondColor);
    chart->addSeries(series);
}

QChart* NewChart(int index) {
    const PieLook& look = PieLooks()[static_cast<std::size_t>(index)];
    auto* chart = new QChart;
    chart->setTitle(QString::fromUtf8(look.title));
    QFont title;
    title.setPointSize(16);
    title.setBold(true);
    chart->setTitleFont(title);
    chart->setTitleBrush(Qt::black);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setBackgroundVisible(true);
    chart->legend()->setBrush(QColor(look.legendColor));
    chart->legend()->setPen(QPen(Qt::NoPen));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

}  // namespace

const std::array<PieLook, 4>& PieLooks() {
    static const std::array<PieLook, 4> looks = {{
        {"Online/Offline", "Online", "Offline", "#008000", "#FF0000", "#F7F7F7"},
        {"Operating System", "Windows", "Non Windows", "#008080", "#000080", "#F7F7F7"},
        {"NetBIOS", "Attivo", "Non Attivo", "#FF8040", "#804000", "#F5F5F5"},
        {"SNMP", "Attivo", "Non Attivo", "#FFFF00", "#80FF80", "#F7F7F7"},
    }};
    return looks;
}

std::pair<int, int> PieValues(const NodeStatistics& s, int chart) {
    switch (chart) {
        case 0:
            return {s.online, s.offline};
        case 1:
            return {s.windows, s.notWindows};
        case 2:
            return {s.netbiosActive, s.netbiosInactive};
        default:
            return {s.snmpActive, s.snmpInactive};
    }
}

QImage RenderPie(const NodeStatistics& s, int chart, QSize size) {
    // Drawn in a scene of its own: no window, so the chart is laid out here, at this size.
    QGraphicsScene scene;
    QChart* pie = NewChart(chart);
    FillChart(pie, s, chart);
    pie->setBackgroundBrush(Qt::white);
    scene.addItem(pie);
    pie->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    if (pie->layout())
        pie->layout()->activate();
    QCoreApplication::sendPostedEvents(pie);  // its own layout only: never another window's events
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)),
                 QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

QString StatisticsCaption(int chooserIndex, const QString& chooserText) {
    if (chooserIndex <= 0)
        return QString::fromUtf8(Str(253));
    return QString::fromUtf8(Str(254)) + chooserText;
}

TGrafici::TGrafici(std::function<void(const QString&)> playSound, QWidget* parent)
    : QDialog(parent), playSound_(std::move(playSound)) {
    setObjectName("TGrafici");
    setWindowTitle("Grafici");
    setWindowFlags(Qt::Tool);
    resize(586, 394);
    rows_ = new QSplitter(Qt::Vertical);
    top_ = new QSplitter(Qt::Horizontal);
    bottom_ = new QSplitter(Qt::Horizontal);
    rows_->addWidget(top_);
    rows_->addWidget(bottom_);
    for (int i = 0; i < 4; ++i) {
        auto* view = new QChartView(NewChart(i));
        view->setObjectName(QString("Chart%1").arg(i + 1));
        view->setRenderHint(QPainter::Antialiasing);
        view->setFrameShape(QFrame::NoFrame);
        view->chart()->setBackgroundBrush(palette().button());
        view->setToolTip("Fare click col pulsante destro per visualizzare le opzioni");
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(
            view, &QWidget::customContextMenuRequested, this, [this, view, i](const QPoint& at) {
                if (playSound_)
                    playSound_("sounds/pop.wav");
                QMenu menu(this);
                menu.addAction("Esporta come Bitmap", this, [this, i] {
                    QFileDialog dialog(this, "Esporta come Bitmap", QString(), "Bitmap (*.bmp)");
                    dialog.setAcceptMode(QFileDialog::AcceptSave);
                    dialog.setDefaultSuffix("bmp");
                    if (!dialog.exec() || dialog.selectedFiles().isEmpty())
                        return;
                    if (!ExportBitmap(i, dialog.selectedFiles().first())) {
                        ShowMessage(
                            this, "Impossibile scrivere il file " + dialog.selectedFiles().first(),
                            kTitleError, QMessageBox::Warning);
                    }
                });
                menu.exec(view->mapToGlobal(at));
            });
        views_[static_cast<std::size_t>(i)] = view;
        (i < 2 ? top_ : bottom_)->addWidget(view);
    }
    // The bottom-left chart takes the width of the top-left one.
    connect(top_, &QSplitter::splitterMoved, this, [this] { bottom_->setSizes(top_->sizes()); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rows_);
    autoClose_.setSingleShot(true);
    autoClose_.setInterval(kAutoCloseMs);
    connect(&autoClose_, &QTimer::timeout, this, &QWidget::close);
}

void TGrafici::RestoreLayout() {
    top_->setSizes({289, std::max(1, width() - 289)});
    bottom_->setSizes({289, std::max(1, width() - 289)});
    rows_->setSizes({193, std::max(1, height() - 193)});
}

void TGrafici::Fill(const NodeStatistics& statistics, const QString& caption) {
    RestoreLayout();
    setWindowTitle(caption);
    for (int i = 0; i < 4; ++i)
        FillChart(views_[static_cast<std::size_t>(i)]->chart(), statistics, i);
}

std::pair<int, int> TGrafici::Values(int chart) const {
    const auto* series = qobject_cast<QPieSeries*>(
        views_[static_cast<std::size_t>(chart)]->chart()->series().value(0));
    if (!series || series->count() < 2)
        return {0, 0};
    return {static_cast<int>(series->slices()[0]->value()),
            static_cast<int>(series->slices()[1]->value())};
}

bool TGrafici::ExportBitmap(int chart, const QString& file) {
    QChartView* view = views_[static_cast<std::size_t>(chart)];
    QImage image(view->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    view->chart()->setBackgroundBrush(Qt::white);
    {
        QPainter painter(&image);
        view->render(&painter);
    }
    view->chart()->setBackgroundBrush(palette().button());
    return image.save(file, "BMP");
}

void TGrafici::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Clicking elsewhere closes the window after 1.5 s; coming back in time keeps it.
    if (isActiveWindow()) {
        autoClose_.stop();
    } else if (isVisible()) {
        autoClose_.start();
    }
}

}  // namespace vtx
