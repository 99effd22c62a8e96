#include "hostmonitor/ui/about.h"

#include "hostmonitor/ui/frames.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace vtx {

THostorixAbout::THostorixAbout(QWidget* parent)
    : QDialog(parent), left_(new QLabel), right_(new QLabel) {
    setObjectName("AboutBox");
    setWindowTitle("About Box");
    auto* layout = new QGridLayout(this);
    layout->addWidget(left_, 0, 0, 2, 1);
    layout->addWidget(new QLabel("<b>Hostorix</b>"), 0, 1, Qt::AlignCenter);
    layout->addWidget(new QLabel("Software di Network Monitoring"), 1, 1, Qt::AlignCenter);
    layout->addWidget(right_, 0, 2, 2, 1);
    auto* close = new QPushButton("OK");
    close->setDefault(true);
    layout->addWidget(close, 2, 0, 1, 3, Qt::AlignCenter);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    left_->setPixmap(WatchFrame(0, 32));
    right_->setPixmap(WatchFrame(0, 32));
    timer_.setInterval(70);
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % kWatchFrames;
        left_->setPixmap(WatchFrame(frame_, 32));
        right_->setPixmap(WatchFrame(kWatchFrames - 1 - frame_, 32));
    });
    timer_.start();
}

}  // namespace vtx
