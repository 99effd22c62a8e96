// One copy per user, the hand-over of an address, the About texts and the exit splash.

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "common/address.h"
#include "common/ui/single_instance.h"
#include "mainform/about.h"
#include "profile/profile_file.h"

using namespace vtx;

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void secondStartHandsItsAddressOver() {
        const QString name = QString("VantorixTest%1").arg(QCoreApplication::applicationPid());
        SingleInstance first(name);
        QVERIFY(first.IsFirst());
        SingleInstance second(name);
        QVERIFY(!second.IsFirst());  // a second start without an address just ends
        QSignalSpy received(&first, &SingleInstance::AddressHandedOver);
        QVERIFY(SingleInstance::HandOver(name, *ParseDotted("192.168.1.7")));
        QVERIFY(received.wait(2000));
        QCOMPARE(received.first().first().toUInt(), 3232235783u);

        // A copy that has closed (its closing picture still showing) lets a new start run.
        first.Release();
        SingleInstance third(name);
        QVERIFY(third.IsFirst());
    }

    void noRunningCopyMeansNoHandOver() {
        QVERIFY(!SingleInstance::HandOver("VantorixNobodyListens", 1));
    }

    void aboutShowsReleaseAndBuild() {
        QCOMPARE(ReleaseText(kProfileVersion), QString("2.50"));
        QCOMPARE(BuildNumber(kProfileVersion), 35L);
    }

    void splashClosesOnAClick() {
        TSplash splash;
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(50, &splash, [&splash] {
            QTest::mouseClick(&splash, Qt::LeftButton);
        });
        splash.ShowFor(5000);
        QVERIFY(clock.elapsed() < 2000);
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
