#pragma once
// The main window of Hostorix: the list of watched hosts.

#include <QMainWindow>

namespace vtx {

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
};

}  // namespace vtx
