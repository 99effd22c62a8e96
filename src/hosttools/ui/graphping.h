#pragma once
// "Ping Grafico": one host pinged continuously, its round-trip times drawn as a chart with the
// running minimum, maximum, average and time-out count.

#include <QDialog>

#include <functional>
#include <memory>
#include <thread>

#include "hosttools/ping_sampler.h"

class QLabel;
class QChart;
class QChartView;
class QLineSeries;
class QAreaSeries;
class QScatterSeries;
class QValueAxis;

namespace vtx {

class TGraphPing : public QDialog {
    Q_OBJECT

public:
    TGraphPing(std::function<void(const QString&)> playSound, QWidget* parent = nullptr);
    ~TGraphPing() override;

    // Samples the address until "Chiudi"; shown modally.
    void Graph(const QString& address, std::uint32_t timeoutMs);
    void CloseClick();
    // "Pulisci": both series emptied; the statistics and the request number go on.
    void Clear();
    // "Esporta come Bitmap": the chart on a white background, as a BMP file.
    bool ExportBitmap(const QString& path);

    int replyPoints() const;
    int timeoutPoints() const;
    QString statText(int which) const;  // 0 Min, 1 Max, 2 Avg, 3 TOut

protected:
    void reject() override { CloseClick(); }

private:
    void OnSample(const PingSample& sample, const PingStats& stats);
    void Stop();

    std::function<void(const QString&)> playSound_;
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QLineSeries* replies_ = nullptr;
    QAreaSeries* area_ = nullptr;
    QScatterSeries* timeouts_ = nullptr;
    QValueAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    QLabel* stats_[4] = {};
    std::jthread sampler_;
    unsigned generation_ = 0;
    double highest_ = 1;
};

}  // namespace vtx
