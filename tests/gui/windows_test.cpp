#include <QtTest>

#include "hostmonitor/ui/mainwin.h"
#include "mainform/mainwin.h"
#include "session/monitor_session.h"

class WindowsTest : public QObject {
    Q_OBJECT

private slots:
    void mainWindowsOpenWithTheirCaptions() {
        vtx::TMainWin vantorix;
        vantorix.session().engine().wizardPending = false;
        vantorix.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vantorix));
        QCOMPARE(vantorix.windowTitle(), QString("Vantorix"));
        QVERIFY(!vantorix.windowIcon().isNull());

        vtx::TMainForm hostorix;
        hostorix.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hostorix));
        QCOMPARE(hostorix.windowTitle(), QString("Hostorix"));
    }
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
