#include "mainform/activity_bars.h"

#include <QPainter>

#include <algorithm>

namespace vtx {

Spectrum::Spectrum(QWidget* parent) : QWidget(parent) { setObjectName("Spectrum"); }

int Spectrum::StepValue(unsigned activeChecks, bool refreshRunning) {
    int value = static_cast<int>(activeChecks * 0.75 + 0.5) + (refreshRunning ? 2 : 0);
    return std::min(value, kMax);
}

void Spectrum::Push(int value) {
    std::rotate(values_.begin(), values_.begin() + 1, values_.end());
    values_.back() = std::clamp(value, 0, kMax);
    update();
}

void Spectrum::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const double w = static_cast<double>(width()) / kColumns;
    const double h = static_cast<double>(height()) / kMax;
    for (int c = 0; c < kColumns; ++c) {
        for (int level = 0; level < values_[c]; ++level) {
            const int hue = 120 - level * 120 / (kMax - 1);  // green to red
            const QRectF cell(c * w + 0.5, height() - (level + 1) * h + 0.5, w - 1, h - 1);
            p.fillRect(cell, QColor::fromHsv(hue, 255, 230));
        }
    }
}

}  // namespace vtx
