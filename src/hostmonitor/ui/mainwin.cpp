#include "hostmonitor/ui/mainwin.h"

#include <QIcon>

namespace vtx {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainForm");
    setWindowTitle("Hostorix");
    setWindowIcon(QIcon(":/icons/hostorix.png"));
    resize(520, 360);
}

}  // namespace vtx
