#pragma once
// "Esportazione automatica  Profilo": the settings of the node list's export after each refresh.

#include <QDialog>

#include "export/auto_export.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace vtx {

class TAutoExpWnd : public QDialog {
    Q_OBJECT

public:
    explicit TAutoExpWnd(QWidget* parent = nullptr);
    // Shown modally with the settings; the settings on "OK", else nothing.
    std::optional<AutoExportSettings> Ask(const AutoExportSettings& settings);

private:
    void Browse();
    void TrimFolder();

    QCheckBox* enabled_ = nullptr;
    QGroupBox* group_ = nullptr;
    QComboBox* method_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QLineEdit* fileName_ = nullptr;
};

}  // namespace vtx
