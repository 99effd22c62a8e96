#pragma once
// Choosing a scan range, shared by the wizard's new-profile page and the scan range dialog: the
// machine's interfaces (picking one fills its whole network), or the first and last address typed
// by hand with the C/B/A class shortcuts.

#include <QWidget>

#include <vector>

#include "common/interfaces.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace vtx {

class RangeChooser : public QWidget {
    Q_OBJECT

public:
    // The list's title and the manual button's text differ a little between the two windows.
    RangeChooser(const QString& listTitle, const QString& manualText, QWidget* parent = nullptr);

    void SetInterfaces(const std::vector<NetInterface>& interfaces);
    bool hasInterfaces() const { return !interfaces_.empty(); }
    // Back to the interface list: the manual group hidden and emptied, no interface chosen.
    void Reset();
    // No interface chosen (nor current): each showing starts so; the fields stay.
    void ClearChoice();

    QString firstText() const;
    QString lastText() const;
    // What to tell the user when the range cannot be used: 151 / 152 for an empty first / last
    // address, then which text is not an address; empty when it can be used.
    QString Problem() const;
    Ipv4 first() const;
    Ipv4 last() const;

private:
    void InterfaceChosen();
    void ApplyClass(int which);

    std::vector<NetInterface> interfaces_;
    QListWidget* list_ = nullptr;
    QPushButton* manualButton_ = nullptr;
    QGroupBox* manualGroup_ = nullptr;
    QLineEdit* firstEdit_ = nullptr;
    QLineEdit* lastEdit_ = nullptr;
    QToolButton* classButton_ = nullptr;
};

}  // namespace vtx
