#pragma once
// The main window of Vantorix. It shows the engine's node table and owns the program's windows.

#include <QMainWindow>

namespace vtx {

class TMainWin : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainWin(QWidget* parent = nullptr);
};

}  // namespace vtx
