#pragma once
// Keeping a window on the screen it opens on: no part of it (frame and title bar included) may
// lie outside the screen's available area, or the user cannot reach its buttons.

#include <QRect>
#include <QSize>

class QWidget;

namespace vtx {

// The frame rectangle moved, and shrunk when it must (never below `minimum`, the frame's own
// smallest size), so that it lies inside `area`.
QRect FitFrameInto(const QRect& frame, const QSize& minimum, const QRect& area);

// Fits a shown top-level window to the available area of the screen under its centre.
void FitWindowToScreen(QWidget* window);

}  // namespace vtx
