#pragma once
// "Search Box": nodes of the main list whose names hold a text; picking one selects it there.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QTreeWidget;

namespace vtx {

class ScanEngine;

class TRicerca : public QDialog {
    Q_OBJECT

public:
    // `select` is called with the address of a picked result.
    TRicerca(ScanEngine& engine, std::function<void(const QString&)> select, QWidget* parent = nullptr);
    // "Cerca": fills the results (or "Testo non trovato"), hiding the columns not searched.
    void Search();
    QTreeWidget* results() const { return results_; }

private:
    ScanEngine& engine_;
    std::function<void(const QString&)> select_;
    QLineEdit* text_ = nullptr;
    QCheckBox* fields_[4] = {};
    QTreeWidget* results_ = nullptr;
};

}  // namespace vtx
