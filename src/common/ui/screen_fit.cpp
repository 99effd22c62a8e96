#include "common/ui/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace vtx {

QRect FitFrameInto(const QRect& frame, const QSize& minimum, const QRect& area) {
    const QSize size = frame.size().boundedTo(area.size()).expandedTo(minimum);
    const int left = std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    const int top = std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    return QRect(QPoint(left, top), size);
}

void FitWindowToScreen(QWidget* window) {
    QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!screen) screen = window->screen();
    if (!screen) return;
    const QRect frame = window->frameGeometry();
    // What the frame adds around the window's own area (title bar and borders).
    const QSize decoration = frame.size() - window->size();
    const QRect fitted = FitFrameInto(frame, window->minimumSize() + decoration, screen->availableGeometry());
    if (fitted == frame) return;
    window->resize(fitted.size() - decoration);
    window->move(fitted.topLeft());
}

}  // namespace vtx
