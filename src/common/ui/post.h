#pragma once
// Handing work from a worker thread to the thread of a Qt object: `f(target)` runs there later;
// when the object is gone by then, it does not run at all.

#include <QMetaObject>

namespace vtx {

template <class Target, class F>
void PostTo(Target* target, F f) {
    QMetaObject::invokeMethod(
        target, [target, f] { f(target); }, Qt::QueuedConnection);
}

}  // namespace vtx
