#pragma once
// "Configurazione associazione di Programma ad un Servizio": which program (or the desktop's
// default handler) opens a port, and with which arguments.

#include <QDialog>

#include <optional>

#include "hosttools/associations_file.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vtx {

class TAssServ : public QDialog {
    Q_OBJECT

public:
    explicit TAssServ(QWidget* parent = nullptr);
    // Shows the dialog for the port; the association made on "OK".
    std::optional<ProgramAssociation> Ask(const QString& port, const QString& service,
                                          const ProgramAssociation* existing);

    bool programEnabled() const;

private:
    void UseDefault(bool useDefault);
    void Browse();

    QLabel* port_ = nullptr;
    QLabel* service_ = nullptr;
    QRadioButton* defaultChoice_ = nullptr;
    QRadioButton* programChoice_ = nullptr;
    QLineEdit* program_ = nullptr;
    QPushButton* browse_ = nullptr;
    QLineEdit* arguments_ = nullptr;
};

}  // namespace vtx
