#pragma once
// The statistics window: four pies of the node list (online/offline, Windows or not, NetBIOS
// answering or not, SNMP answering or not) for all scan ranges or the one chosen. It closes
// itself 1.5 s after the user clicks elsewhere. The same charts, drawn off-screen, become the
// pictures of the report pages.

#include "report/node_statistics.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>

class QChartView;
class QSplitter;

namespace vtx {

// One chart's title, slice labels and colours.
struct PieLook {
    const char* title;
    const char* first;
    const char* second;
    const char* firstColor;
    const char* secondColor;
    const char* legendColor;
};
const std::array<PieLook, 4>& PieLooks();
// The two slice values of chart i (0..3) of the statistics.
std::pair<int, int> PieValues(const NodeStatistics& s, int chart);

// A chart of the statistics as a picture of the given size on white (for the report pages).
QImage RenderPie(const NodeStatistics& s, int chart, QSize size);

class TGrafici : public QDialog {
    Q_OBJECT

public:
    explicit TGrafici(std::function<void(const QString&)> playSound, QWidget* parent = nullptr);

    // Refills the pies. `caption` is the window's caption for the choice made.
    void Fill(const NodeStatistics& statistics, const QString& caption);
    // The slices now shown, chart by chart (tests).
    std::pair<int, int> Values(int chart) const;
    QChartView* chartView(int chart) const { return views_[static_cast<std::size_t>(chart)]; }

    // The chart as a Windows bitmap on white, as "Esporta come Bitmap" writes it.
    bool ExportBitmap(int chart, const QString& file);

protected:
    void changeEvent(QEvent* event) override;

private:
    void RestoreLayout();

    std::function<void(const QString&)> playSound_;
    std::array<QChartView*, 4> views_{};
    QSplitter* rows_ = nullptr;
    QSplitter* top_ = nullptr;
    QSplitter* bottom_ = nullptr;
    QTimer autoClose_;
};

// The caption for the range chooser's choice: all ranges, or "Da ... a ...".
QString StatisticsCaption(int chooserIndex, const QString& chooserText);

}  // namespace vtx
