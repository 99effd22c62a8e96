#include "hostmonitor/ui/mainwin.h"

#include <QIcon>

static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace vtx {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    InitIconResources();
    setObjectName("MainForm");
    setWindowTitle("Hostorix");
    setWindowIcon(QIcon(":/icons/hostorix.png"));
    resize(520, 360);
}

}  // namespace vtx
