#include "hostmonitor/ui/reorder_list.h"

#include <QDropEvent>

namespace vtx {

ReorderList::ReorderList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
}

bool ReorderList::Accepts(const QDropEvent* event) const {
    return event->source() == this && (!allowed_ || allowed_());
}

void ReorderList::dragEnterEvent(QDragEnterEvent* event) {
    if (Accepts(event)) {
        QListWidget::dragEnterEvent(event);
    } else {
        event->ignore();
    }
}

void ReorderList::dragMoveEvent(QDragMoveEvent* event) {
    if (Accepts(event)) {
        QListWidget::dragMoveEvent(event);
    } else {
        event->ignore();
    }
}

void ReorderList::dropEvent(QDropEvent* event) {
    const int from = currentRow();
    if (!Accepts(event) || from < 0) {
        event->ignore();
        return;
    }
    QListWidgetItem* target = itemAt(event->position().toPoint());
    const int to = target ? row(target) : count();
    // The list is changed by its owner, never by the default drop.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (to != from)
        emit MoveRequested(from, to);
}

int ReorderList::MoveRow(int from, int to) {
    if (from < 0 || from >= count() || to == from)
        return from;
    QListWidgetItem* item = takeItem(from);
    const int at = std::min(to > from ? to - 1 : to, count());
    insertItem(at, item);
    setCurrentRow(at);
    return at;
}

}  // namespace vtx
