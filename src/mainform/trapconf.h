#pragma once
// The trap settings dialog "Configurazione Trap": which alerts a trapping step gives, and where
// the trap e-mail goes. Loads from and stores into the profile's TrapSettings.

#include <QDialog>

#include "engine/settings.h"

class QCheckBox;
class QLineEdit;

namespace vtx {

class TTrapConf : public QDialog {
    Q_OBJECT

public:
    explicit TTrapConf(QWidget* parent = nullptr);
    void Load(const TrapSettings& settings);
    // "Applica": every control into the settings; a port that is not a number becomes 25.
    void Store(TrapSettings& settings) const;
    // "Applica" closes the dialog unless the port is a number outside 1..65535 (it is told).
    void ApplyClick();

private:
    QCheckBox* window_ = nullptr;
    QCheckBox* sound_ = nullptr;
    QCheckBox* mail_ = nullptr;
    QCheckBox* notifyNew_ = nullptr;
    QCheckBox* trapNew_ = nullptr;
    QLineEdit* server_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLineEdit* address_ = nullptr;
};

}  // namespace vtx
