#include "mainform/node_model.h"

namespace vtx {

namespace {
bool Centred(int column) { return column == 1 || column == 2 || column == 3 || column == 7 || column == 8; }
}  // namespace

const std::vector<QIcon>& NodeTableModel::Icons() {
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> list;
        for (const char* f : kNodeIconFiles) list.emplace_back(QString(":/icons/%1.png").arg(f));
        return list;
    }();
    return icons;
}

NodeTableModel::NodeTableModel(ScanEngine& engine, QObject* parent)
    : QAbstractTableModel(parent), engine_(engine) {
    Reload();
}

int NodeTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int NodeTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1 + kColumnCount;
}

QVariant NodeTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignVCenter | (Centred(column) ? Qt::AlignHCenter : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole && role != Qt::DecorationRole) return {};
    std::lock_guard lock(engine_.vtxData);
    if (static_cast<std::size_t>(index.row()) >= engine_.nodes.size()) return {};
    const NodeRow& row = engine_.nodes.row(static_cast<std::size_t>(index.row()));
    if (role == Qt::DisplayRole) {
        return QString::fromStdString(column == 0 ? row.caption : row.texts[column - 1].str());
    }
    const int icon = column == 0 ? row.itemIcon : row.icons[column - 1];
    const auto& icons = Icons();
    if (icon < 0 || static_cast<std::size_t>(icon) >= icons.size()) return {};
    return icons[static_cast<std::size_t>(icon)];
}

QVariant NodeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size()) return {};
    if (role == Qt::DisplayRole) return captions_[section];
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Centred(section) ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    return {};
}

void NodeTableModel::SetCaptions(const QStringList& captions) {
    captions_ = captions;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void NodeTableModel::Reload() {
    int now;
    {
        std::lock_guard lock(engine_.vtxData);
        now = static_cast<int>(engine_.nodes.size());
    }
    // Rows come and go at the end and every cell is signalled as changed: no reset, so the view
    // keeps its selection, current cell and scroll positions.
    if (now > rows_) {
        beginInsertRows({}, rows_, now - 1);
        rows_ = now;
        endInsertRows();
    } else if (now < rows_) {
        beginRemoveRows({}, now, rows_ - 1);
        rows_ = now;
        endRemoveRows();
    }
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

QString NodeTableModel::AddressAt(int row) const {
    std::lock_guard lock(engine_.vtxData);
    if (row < 0 || static_cast<std::size_t>(row) >= engine_.nodes.size()) return {};
    return QString::fromStdString(engine_.nodes.row(static_cast<std::size_t>(row)).caption);
}

}  // namespace vtx
