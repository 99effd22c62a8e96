#pragma once
// The node table shown by the list `Nodes`: a thin adapter that reads the engine's rows under
// "VTXdata" when the view asks for them, and keeps no copy. User-interface thread only.

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>

#include <vector>

#include "engine/scan_engine.h"

namespace vtx {

class NodeTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    NodeTableModel(ScanEngine& engine, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The column captions; the sort column carries its marker.
    void SetCaptions(const QStringList& captions);
    // Takes the rows as they are now (after other threads changed them), without resetting.
    void Reload();
    // The address of a row, empty when there is none.
    QString AddressAt(int row) const;

    // The icon list of the main window, by number.
    static const std::vector<QIcon>& Icons();

private:
    ScanEngine& engine_;
    QStringList captions_;
    int rows_ = 0;
};

}  // namespace vtx
