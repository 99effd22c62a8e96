#pragma once
// A list whose rows the user reorders by dragging them within it: dropped on a row, the dragged
// row goes just before it; dropped on empty space, to the end. The list does not move the row
// itself: it asks its owner, who may refuse (a cycle running) and then rebuilds or moves it.

#include <QListWidget>

#include <functional>

namespace vtx {

class ReorderList : public QListWidget {
    Q_OBJECT

public:
    explicit ReorderList(QWidget* parent = nullptr);
    // Asked before a drop is accepted; no function accepts every drop.
    void SetDropAllowed(std::function<bool()> allowed) { allowed_ = std::move(allowed); }
    // Moves a row as a drop would: to just before `to`, or to the end when `to` is past the last
    // row. Gives the row's new position.
    int MoveRow(int from, int to);

signals:
    // A drop of row `from` on row `to` (count() for empty space).
    void MoveRequested(int from, int to);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Accepts(const QDropEvent* event) const;
    std::function<bool()> allowed_;
};

}  // namespace vtx
