#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "common/ui/app_start.h"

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

    // Qt's own buttons speak the windows' language.
    void qtTextsAreItalian() {
        vtx::UseItalianForQtTexts();
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove('&'), QString("Annulla"));
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QString::fromUtf8("Sì"));
    }
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
