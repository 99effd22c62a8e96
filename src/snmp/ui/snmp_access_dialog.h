#pragma once
// "Versione SNMP e sicurezza": the SNMP version of the profile and, for SNMPv3, the user, its
// security level, protocols and passphrases, and the GETBULK size of the details window. The
// passphrases are typed into masked fields and never shown back as text.

#include <QDialog>

#include "common/snmp_access.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace vtx {

class TSnmpAccessDialog : public QDialog {
    Q_OBJECT

public:
    explicit TSnmpAccessDialog(QWidget* parent = nullptr);

    void Load(const SnmpAccess& access);
    SnmpAccess Result() const;
    // Why "OK" cannot take what is typed, in the window's words; empty when it can.
    QString Problem() const;

private:
    void UpdateEnabled();

    QComboBox* version_ = nullptr;
    QSpinBox* bulkSize_ = nullptr;
    QGroupBox* v3_ = nullptr;
    QLineEdit* user_ = nullptr;
    QComboBox* level_ = nullptr;
    QComboBox* authProtocol_ = nullptr;
    QLineEdit* authPass_ = nullptr;
    QComboBox* privProtocol_ = nullptr;
    QLineEdit* privPass_ = nullptr;
};

}  // namespace vtx
