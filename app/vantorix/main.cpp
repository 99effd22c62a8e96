#include <QApplication>

#include "common/ui/app_start.h"
#include "mainform/mainwin.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantorix");
    if (!vtx::EnterApplicationFolder()) return 1;
    vtx::TMainWin mainWin;
    mainWin.show();
    return QApplication::exec();
}
