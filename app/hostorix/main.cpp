#include <QApplication>

#include "common/ui/app_start.h"
#include "hostmonitor/ui/mainwin.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Hostorix");
    vtx::UseItalianForQtTexts();
    if (!vtx::EnterApplicationFolder()) return 1;
    vtx::TMainForm mainForm;
    mainForm.show();
    return QApplication::exec();
}
