#pragma once
// The spectrum of running IP checks: 34 columns of 0..16, green to red; each step shifts the
// columns left and puts the newest value on the right.

#include <QWidget>

#include <array>

namespace vtx {

class Spectrum : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumns = 34;
    static constexpr int kMax = 16;

    explicit Spectrum(QWidget* parent = nullptr);
    void Push(int value);
    int newest() const { return values_.back(); }
    QSize sizeHint() const override { return {kColumns * 4, 40}; }

    // The value of a step: trunc(checks x 0.75 + 0.5), plus 2 during a refresh, at most 16.
    static int StepValue(unsigned activeChecks, bool refreshRunning);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<int, kColumns> values_{};
};

}  // namespace vtx
