// The first run as a newcomer does it, in the lab's monitor namespace: start, create a profile
// from the machine's interface in the wizard, let the first cycle find the LAN's hosts, close;
// start again, "Apri Ultimo Profilo" brings the same hosts back, and the first cycle after
// opening reports nothing for them.

#include <QDir>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "common/ui/registry.h"
#include "mainform/mainwin.h"
#include "mainform/node_model.h"
#include "profile/ui/startup_dialog.h"
#include "session/monitor_session.h"

using namespace vtx;

namespace {

// Runs the step once the wizard is on screen.
void WhenWizardShows(TMainWin& win, std::function<void(TStartupDialog&)> step) {
    auto* poll = new QTimer(&win);
    QObject::connect(poll, &QTimer::timeout, &win, [&win, poll, step] {
        auto* wizard = win.findChild<TStartupDialog*>();
        if (!wizard || !wizard->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        step(*wizard);
    });
    poll->start(20);
}

void WaitForFirstCycle(TMainWin& win) {
    ScanEngine& engine = win.session().engine();
    QTRY_VERIFY_WITH_TIMEOUT(engine.refreshRunning, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!engine.refreshRunning, 60000);
}

QStringList Addresses(TMainWin& win) {
    QStringList out;
    for (int i = 0; i < win.model().rowCount(); ++i) out << win.model().AddressAt(i);
    return out;
}

}  // namespace

class NewcomerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        QDir::setCurrent(dir_.path());
        Registry::SetStorageFolder(dir_.path());
    }

    void firstRunThenReopen() {
        QStringList found;
        {
            TMainWin win;
            win.SetSplashMilliseconds(0);
            QVERIFY(win.SetUpEngine());
            win.show();
            WhenWizardShows(win, [](TStartupDialog& wizard) {
                wizard.findChild<QPushButton*>("NewBtn")->click();
                auto* list = wizard.findChild<QListWidget*>("IFaceList");
                const auto matches = list->findItems("10.199.1.2", Qt::MatchExactly);
                QVERIFY(!matches.isEmpty());
                list->setCurrentItem(matches.first());
                QCOMPARE(wizard.findChild<QLineEdit*>("NetMask")->text(), QString("10.199.1.255"));
                wizard.findChild<QLineEdit*>("NewVTX")->setText("Newcomer");
                wizard.findChild<QPushButton*>("NewNext")->click();
            });
            WaitForFirstCycle(win);
            if (QTest::currentTestFailed()) return;
            win.model().Reload();
            found = Addresses(win);
            for (const char* host : {"10.199.1.10", "10.199.1.11", "10.199.1.12", "10.199.1.13"}) {
                QVERIFY2(found.contains(host), host);
            }
            QVERIFY(win.close());
        }
        QVERIFY(QFile::exists(QDir(dir_.path()).filePath("Newcomer.vtx")));

        TMainWin again;
        again.SetSplashMilliseconds(0);
        QVERIFY(again.SetUpEngine());
        again.show();
        WhenWizardShows(again, [](TStartupDialog& wizard) {
            auto* last = wizard.findChild<QPushButton*>("LastBtn");
            QVERIFY(last->text().contains("Newcomer"));
            last->click();
        });
        QTRY_VERIFY_WITH_TIMEOUT(again.model().rowCount() > 0, 10000);
        {
            ScanEngine& engine = again.session().engine();
            std::lock_guard lock(engine.vtxData);
            for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
                QCOMPARE(int(engine.nodes.row(i).record.prevState), int(NodeState::Unknown));
            }
        }
        QCOMPARE(Addresses(again), found);  // the same hosts, back from the profile
        WaitForFirstCycle(again);
        if (QTest::currentTestFailed()) return;
        std::lock_guard lock(again.session().engine().vtxData);
        QVERIFY(again.session().engine().newList.empty());  // nothing reported for loaded nodes
        QVERIFY(again.session().engine().goneOfflineList.empty());
    }
};

QTEST_MAIN(NewcomerTest)
#include "newcomer_test.moc"
