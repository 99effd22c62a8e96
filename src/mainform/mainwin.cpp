#include "mainform/mainwin.h"

#include <QIcon>

namespace vtx {

TMainWin::TMainWin(QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainWin");
    setWindowTitle("Vantorix");
    setWindowIcon(QIcon(":/icons/vantorix.png"));
    resize(800, 560);
}

}  // namespace vtx
