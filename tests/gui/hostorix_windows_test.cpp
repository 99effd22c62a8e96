// Hostorix's windows offscreen: the settings window's fallbacks, the add-host window opened on a
// watched host (rows, unchecking, reordering, "Avanti"), and moving hosts in the main list.

#include "common/services_file.h"
#include "common/ui/registry.h"
#include "hostmonitor/ui/addhost.h"
#include "hostmonitor/ui/confwin.h"
#include "hostmonitor/ui/hostorix_settings.h"
#include "hostmonitor/ui/mainwin.h"
#include "hostmonitor/ui/reorder_list.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace vtx;

namespace {

class SilentView : public HostMonitorView {
public:
    void HostStateChanged(std::size_t, HostState) override {}
    void CycleBusy() override {}
    void CycleEnded(const std::vector<std::size_t>&, std::optional<Ipv4>) override {}
};

MonitoredHost Watched(const char* dotted, std::string name, std::vector<std::uint16_t> ports) {
    return {
        {*ParseDotted(dotted), std::move(name), std::move(ports)}, HostState::Down, std::nullopt};
}

QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

}  // namespace

class HostorixWindowsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QDir::setCurrent(dir_.path());
        Registry::SetStorageFolder(dir_.path());
        WriteServicesFile(kServicesFileName, {{21, "ftp", "File Transfer"}, {80, "http", "Web"}});
    }

    void settingsFallBackOnWhatIsNotANumber() {
        const HostorixSettings none = ReadHostorixSettings();
        QCOMPARE(none.autoRefreshMinutes, 1);
        QCOMPARE(none.refreshTimeoutSeconds, 10);
        TConfWin window(none.autoRefreshMinutes, none.refreshTimeoutSeconds);
        window.findChild<QLineEdit*>("AutoRefInterval")->setText("abc");
        window.findChild<QLineEdit*>("RefreshTimeOut")->setText("x1");
        QCOMPARE(window.autoRefreshMinutes(), 5);
        QCOMPARE(window.refreshTimeoutSeconds(), 15);
        QCOMPARE(AutoRefreshMs(0), 0);
        QCOMPARE(AutoRefreshMs(-3), 0);
        QCOMPARE(AutoRefreshMs(2), 120000);
        QCOMPARE(AutoRefreshMs(1000000), INT_MAX);
    }

    void modifyingAHostKeepsTheCheckedPortsInTheirNewOrder() {
        SilentView view;
        auto monitor = HostMonitor::Open(view, 0);
        if (!monitor)
            QSKIP("no raw sockets here");
        QVERIFY(monitor.value()->SetHosts({Watched("127.0.0.7", "srv", {8080, 80, 21})}));
        TAddHostWin window(*monitor.value(), {}, 0, {});
        auto* rows = window.findChild<ReorderList*>("CritList");
        QCOMPARE(Texts(rows), (QStringList{"Ping Sweep", "UDP Check", "TCP Port 8080 (-)",
                                           "TCP Port 80 (http)", "TCP Port 21 (ftp)"}));
        QVERIFY(!window.findChild<QLineEdit*>("HostEdit")->isEnabled());
        QVERIFY(window.findChild<QAbstractButton*>("Avanti")->isEnabled());
        rows->item(3)->setCheckState(Qt::Unchecked);  // port 80 dropped
        emit rows->MoveRequested(4, 2);               // 21 dragged above 8080
        QCOMPARE(rows->item(2)->text(), QString("TCP Port 21 (ftp)"));
        QCOMPARE(rows->currentRow(), 2);
        window.findChild<QAbstractButton*>("Avanti")->click();
        QVERIFY(window.result().has_value());
        QCOMPARE(window.result()->record.ports, (std::vector<std::uint16_t>{21, 8080}));
        QCOMPARE(window.result()->record.name, std::string("srv"));
        QVERIFY(window.result()->previous == HostState::Up);
    }

    void hostsMoveAsDroppedAndTheOrderIsSaved() {
        WriteHostListFile(kHostListFileName, {{*ParseDotted("127.0.0.1"), "a", {}},
                                              {*ParseDotted("127.0.0.2"), "b", {}},
                                              {*ParseDotted("127.0.0.3"), "c", {}}});
        TMainForm form;
        if (!form.Start(std::nullopt))
            QSKIP("no raw sockets or UDP port 12037 here");
        QSignalSpy cycles(&form, &TMainForm::CycleFinished);
        QVERIFY(cycles.wait(15000));  // the first cycle: nothing alerts
        QCOMPARE(cycles.takeFirst().at(0).toBool(), false);
        auto* list = form.findChild<ReorderList*>("Lista");
        QCOMPARE(Texts(list), (QStringList{"a", "b", "c"}));
        emit list->MoveRequested(0, 3);  // on empty space: to the end
        QCOMPARE(Texts(list), (QStringList{"b", "c", "a"}));
        emit list->MoveRequested(2, 0);  // on the first host: just before it
        QCOMPARE(Texts(list), (QStringList{"a", "b", "c"}));
        list->setCurrentRow(1);
        emit list->MoveRequested(1, 2);  // on the next host: where it already is
        QCOMPARE(Texts(list), (QStringList{"a", "b", "c"}));
        emit list->MoveRequested(2, 1);
        QCOMPARE(Texts(list), (QStringList{"a", "c", "b"}));
        QCOMPARE(list->currentRow(), 1);
        const auto saved = ReadHostListFile(kHostListFileName);
        QCOMPARE(saved.hosts.size(), 3u);
        QCOMPARE(saved.hosts[1].name, std::string("c"));
        form.close();
        QCOMPARE(ReadHostorixSettings().refreshTimeoutSeconds, 10);  // written at exit
        QVERIFY(Registry("SOFTWARE\\Vantorix\\Hostorix").Contains("WinWidth"));
    }

    // What the window says of a damaged list: Italian only, with the true reason.
    void aDamagedListIsToldInItalianWithItsTrueReason() {
        auto bytes = SerializeHostList({{0x0A000001, "alpha", {22}}, {0x0A000002, "beta", {80}},
                                        {0x0A000003, "c", {}}, {0x0A000004, "d", {}}});
        bytes.resize(4 + 4 + 6 + 2 + 2 + 4 + 2);  // ends inside the name of host 2
        const auto path = QDir(dir_.path()).filePath("cut.dat").toStdString();
        QVERIFY(WriteFileAtomically(path, bytes));
        const HostListRead read = ReadHostListFile(path);
        QCOMPARE(HostListDamageText(read, "cut.dat"),
                 QString("L'elenco degli host \"cut.dat\" è danneggiato: il file finisce dentro "
                         "l'host 2. Host letti: 1 su 4.\nIl file originale è stato conservato come "
                         "\"%1.damaged\".")
                     .arg(QString::fromStdString(path)));
    }
};

QTEST_MAIN(HostorixWindowsTest)
#include "hostorix_windows_test.moc"
