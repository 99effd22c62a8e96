#pragma once
// The SNMP settings dialog "Impostazioni SNMP": time-out and retries as typed, and the ordered
// community list edited in place. There is no cancel: what is changed stays.

#include <QDialog>

#include "engine/settings.h"

class QLineEdit;
class QListWidget;

namespace vtx {

class TSNMPConf : public QDialog {
    Q_OBJECT

public:
    explicit TSNMPConf(QWidget* parent = nullptr);

    void Load(const SnmpSettings& settings);
    // "OK": an emptied list gets the default community back; empty entries are dropped and
    // communities cut to 31 characters.
    SnmpSettings Result() const;
    void AddCommunity();
    void DeleteCommunity();

    QListWidget* list() const { return list_; }

private:
    QLineEdit* timeout_ = nullptr;
    QLineEdit* retries_ = nullptr;
    QListWidget* list_ = nullptr;
};

}  // namespace vtx
