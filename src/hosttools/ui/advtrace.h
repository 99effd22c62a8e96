#pragma once
// "TraceRoute Avanzato su: ": every hop of the host-details window's route probed every 5 s,
// with its times and losses coloured by two thresholds, and a chart of each hop's last ten
// samples.

#include <QDialog>

#include <array>
#include <functional>
#include <thread>
#include <vector>

#include "hosttools/hop_monitor.h"

class QCheckBox;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QSlider;
class QTimer;
class QTreeWidget;
class QValueAxis;

namespace vtx {

class TAdvTrace : public QDialog {
    Q_OBJECT

public:
    // One row of the host-details window's traceroute.
    struct RouteRow {
        QString caption;
        QIcon icon;
        QString address;  // "..." for a silent hop
        QString hostName;
    };
    static constexpr int kMaxSeries = 35;

    TAdvTrace(std::function<void(const QString&)> playSound, QWidget* parent = nullptr);
    ~TAdvTrace() override;

    // Watches the route until the window closes; `hostNameOf(r)` gives the name the host-details
    // window shows for row r now (it may still be resolving).
    void Watch(const QString& destination, const std::vector<RouteRow>& route, std::uint32_t timeoutMs,
               std::function<QString(int)> hostNameOf);
    void CloseClick();
    // The chart timer's step: every hop's last time into its ring, the lines redrawn.
    void ChartStep();
    bool ExportBitmap(const QString& path);

    QTreeWidget* list() const { return list_; }
    QSlider* mediumBar() const { return medBar_; }
    QSlider* badBar() const { return badBar_; }
    int visibleSeries() const;
    double chartTop() const;
    // Whether the chart cut a label of its time axis short ("10…") at its last drawing.
    bool timeLabelsCut() const;
    // A hop's report, as the monitor threads post it (tests call it directly).
    void ShowHop(int row, const HopStats& stats);

protected:
    void reject() override { CloseClick(); }

private:
    void Stop();
    QIcon QualityIcon(HopQuality quality) const;
    void Paint(int row);
    void ScaleToSamples();

    std::function<void(const QString&)> playSound_;
    std::function<QString(int)> hostNameOf_;
    QTreeWidget* list_ = nullptr;
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QValueAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    std::array<QLineSeries*, kMaxSeries> series_{};
    QSlider* medBar_ = nullptr;
    QSlider* badBar_ = nullptr;
    QLabel* medLabel_ = nullptr;
    QLabel* badLabel_ = nullptr;
    QCheckBox* threeD_ = nullptr;
    QTimer* chartTimer_ = nullptr;
    std::vector<std::jthread> monitors_;
    std::vector<int> seriesOfRow_;               // -1 for a silent hop
    std::vector<std::array<std::uint32_t, 10>> rings_;
    std::vector<HopStats> stats_;
    int ringPosition_ = 0;
    std::uint32_t timeoutMs_ = 1000;
    unsigned generation_ = 0;
};

}  // namespace vtx
