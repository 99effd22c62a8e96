#include "hosttools/ui/chart_view.h"

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QMenu>

namespace vtx {

QChartView* MakeChartView(QChart* chart, QWidget* owner, std::function<void(const QString&)> playSound) {
    auto* view = new QChartView(chart);
    view->setObjectName("Chart1");
    view->setRenderHint(QPainter::Antialiasing);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, owner, [view, owner, playSound](const QPoint& at) {
        if (playSound) playSound("sounds/pop.wav");
        QMenu menu;
        menu.addAction("Esporta come Bitmap", owner, [view, owner] {
            QFileDialog dialog(owner, QString(), QString(), "Bitmap (*.bmp)");
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix("bmp");
            if (dialog.exec() && !dialog.selectedFiles().isEmpty()) SaveChartBitmap(view, dialog.selectedFiles().first());
        });
        menu.exec(view->mapToGlobal(at));
    });
    return view;
}

bool SaveChartBitmap(QChartView* view, const QString& path) {
    QChart* chart = view->chart();
    const QBrush background = chart->backgroundBrush();
    const QBrush around = view->backgroundBrush();
    chart->setBackgroundBrush(Qt::white);
    view->setBackgroundBrush(Qt::white);
    const QPixmap picture = view->grab();
    chart->setBackgroundBrush(background);  // its colours back
    view->setBackgroundBrush(around);
    return picture.save(path, "BMP");
}

}  // namespace vtx
