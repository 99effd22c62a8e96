#pragma once
// The chart views of the host tools (ping graph, advanced traceroute): "Chart1" with its menu
// "Esporta come Bitmap", and the bitmap itself, drawn on white with the chart's colours put back.

#include <QString>

#include <functional>

class QChart;
class QChartView;
class QWidget;

namespace vtx {

// A view of the chart whose right-click menu (pop sound first) saves it as a bitmap.
QChartView* MakeChartView(QChart* chart, QWidget* owner, std::function<void(const QString&)> playSound);

// The chart as a BMP file on a white background; its colours are set back afterwards.
bool SaveChartBitmap(QChartView* view, const QString& path);

}  // namespace vtx
