#pragma once
// "Aggiunta di un Nuovo Servizio" / "Modifica di un Servizio esistente": one entry of the
// services list.

#include <QDialog>

#include <optional>

#include "common/services_file.h"

class QLineEdit;

namespace vtx {

class TAddModServ : public QDialog {
    Q_OBJECT

public:
    explicit TAddModServ(QWidget* parent = nullptr);
    // Shows the dialog for a new entry (none given) or a change; the entry on "OK".
    std::optional<ServiceEntry> Ask(const std::optional<ServiceEntry>& existing);
    // "OK": 242 for a port outside 1..65535, 243 for an empty name; else the dialog closes.
    void OkClick();

private:
    QLineEdit* port_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* description_ = nullptr;
};

}  // namespace vtx
