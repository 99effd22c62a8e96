#include "hostmonitor/ui/frames.h"

#include <QPainter>

namespace vtx {

QIcon HostStateIcon(HostState state) {
    switch (state) {
        case HostState::Down:
            return QIcon(":/icons/state-offline.png");
        case HostState::Checking:
            return QIcon(":/icons/node-checking.png");
        case HostState::Up:
            return QIcon(":/icons/state-online.png");
    }
    return {};
}

QPixmap WatchFrame(int frame, int size) {
    QPixmap picture = QIcon(":/icons/hostorix.png").pixmap(size, size);
    if (frame % kWatchFrames == 0)
        return picture;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 220, 60, 150));
    const QRectF area(size * 0.08, size * 0.08, size * 0.84, size * 0.84);
    // A quarter-circle sweep that turns by 90 degrees per frame (angles in 1/16 degree).
    painter.drawPie(area, (90 - 90 * (frame % kWatchFrames)) * 16, -60 * 16);
    return picture;
}

}  // namespace vtx
