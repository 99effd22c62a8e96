// The host-details window in the lab's monitor namespace: the traceroute to the host two routers
// away names both routers and writes the node's distance; closing the window in the middle of a
// scan of the filtered host is quick and leaves no thread and no lock behind.

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <dirent.h>

#include <chrono>

#include "common/ui/registry.h"
#include "engine/node_model.h"
#include "engine/node_table.h"
#include "hosttools/ui/pcdetails.h"
#include "mainform/mainwin.h"
#include "session/monitor_session.h"
#include "snmp/ui/snmp_access_dialog.h"
#include "snmp/ui/snmpdet.h"

using namespace vtx;

namespace {

int ThreadCount() {
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

// Runs the step every 20 ms while the window shows, until it returns true.
void WhileShown(TPCDetails& window, std::function<bool()> step) {
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, step] {
        if (!window.isVisible() || !step()) return;
        poll->stop();
        poll->deleteLater();
    });
    poll->start(20);
}

}  // namespace

class HostDetailsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<TMainWin> win_;

    void AddNode(const char* dotted) {
        NodeSnapshot s;
        s.ip = *ParseDotted(dotted);
        s.hostName = "-";
        auto row = RowFromSnapshot(s);
        row->texts[kColStato] = "ONLINE";
        ScanEngine& engine = win_->session().engine();
        std::lock_guard lock(engine.vtxData);
        engine.nodes.Insert(std::move(row), engine.sortKey);
    }

private slots:
    void init() {
        QDir::setCurrent(dir_.path());
        Registry::SetStorageFolder(dir_.path());
        win_ = std::make_unique<TMainWin>();
        win_->session().engine().wizardPending = false;
    }
    void cleanup() { win_.reset(); }

    void traceNamesBothRoutersAndWritesTheDistance() {
        AddNode("10.199.3.10");
        TPCDetails& window = win_->details();
        QStringList rows;
        WhileShown(window, [&] {
            QTreeWidget* trace = window.trace();
            if (trace->topLevelItemCount() != 3 || trace->topLevelItem(2)->text(2) == "resolving..." ||
                trace->topLevelItem(1)->text(2) == "resolving...") {
                return false;
            }
            auto* close = window.findChild<QPushButton*>("Chiudi");
            if (!close->isEnabled()) return false;
            for (int i = 0; i < 3; ++i) {
                rows << trace->topLevelItem(i)->text(0) + " " + trace->topLevelItem(i)->text(1) + " " +
                            trace->topLevelItem(i)->text(2);
            }
            close->click();
            return true;
        });
        win_->AnalyseAddress("10.199.3.10");
        QCOMPARE(rows, (QStringList{"01 10.199.1.1 r1.vtxlab", "02 10.199.2.2 r2.vtxlab",
                                    "--> 10.199.3.10 hop2.vtxlab"}));
        ScanEngine& engine = win_->session().engine();
        std::lock_guard lock(engine.vtxData);
        const long row = engine.FindNode("10.199.3.10", false);
        QVERIFY(row >= 0);
        QCOMPARE(QString::fromStdString(engine.nodes.row(static_cast<std::size_t>(row)).texts[kColDistanza]),
                 QString("02 Hop"));
    }

    void anAgentsAnswerShowsItsTree() {
        AddNode("10.199.1.11");
        {
            ScanEngine& engine = win_->session().engine();
            std::lock_guard lock(engine.vtxData);
            engine.snmp.communities = {"wrong", "vtxlab"};
        }
        TPCDetails& window = win_->details();
        TSNMPDetails& snmp = win_->snmpDetails();
        QStringList roots;
        QString label;
        QStringList hardware;
        WhileShown(window, [&] {
            if (!snmp.isVisible() || snmp.statusIcon() != kIconCompleted) return false;
            // The names pane ends with the hardware address and maker the pings taught.
            QTreeWidget* names = window.names();
            const int n = names->topLevelItemCount();
            if (n < 2 || names->topLevelItem(n - 1)->text(0) != "Produttore") return false;
            for (int i = n - 2; i < n; ++i) {
                hardware << names->topLevelItem(i)->text(0) + " " + names->topLevelItem(i)->text(1);
            }
            label = window.findChild<QLabel*>("SNMPStatus")->text();
            for (int i = 0; i < snmp.tree()->topLevelItemCount(); ++i) roots << snmp.tree()->topLevelItem(i)->text(0);
            window.findChild<QPushButton*>("Chiudi")->click();
            return true;
        });
        win_->AnalyseAddress("10.199.1.11");
        QCOMPARE(label, QString("Attivo"));
        QCOMPARE(hardware, (QStringList{"Indirizzo MAC B8:27:EB:0A:00:11", "Produttore Raspberry Pi Foundation"}));
        QCOMPARE(roots, (QStringList{"Dettagli Sistema", "Interfacce di Rete", "TCP/IP Networks", "Routes",
                                     "Protocols Statistics", "System Information"}));
        QVERIFY(snmp.statusText().startsWith("SNMP Scan Completato in "));
        QVERIFY(!snmp.isVisible());  // "Chiudi" hides it
        ScanEngine& engine = win_->session().engine();
        std::lock_guard lock(engine.vtxData);
        const long row = engine.FindNode("10.199.1.11", false);
        QCOMPARE(QString::fromStdString(engine.nodes.row(static_cast<std::size_t>(row)).texts[kColSnmp]), QString("ON"));
    }

    // SNMPv3 with authentication and privacy, chosen in "Versione SNMP e sicurezza" from the
    // settings menu: the host details' SNMP window reads the same sections through it, and a
    // wrong privacy passphrase is said as such, even right after the right one was used.
    void theSnmpWindowReadsThroughVersionThree() {
        AddNode("10.199.1.11");
        QAction* item = nullptr;
        for (QAction* action : win_->findChildren<QAction*>())
            if (action->objectName() == "SnmpAccess") item = action;
        QVERIFY(item);
        TSNMPDetails& snmp = win_->snmpDetails();
        TPCDetails& window = win_->details();
        // Right, wrong, right again: each session uses the passphrases typed for it.
        for (const char* privacy : {"vtxlab-priv-pass", "not-the-priv-pass", "vtxlab-priv-pass"}) {
            QTimer::singleShot(0, [&] {
                TSnmpAccessDialog& dialog = win_->snmpAccessDialog();
                dialog.findChild<QComboBox*>("SnmpVersion")->setCurrentText("3");
                dialog.findChild<QLineEdit*>("V3User")->setText("vtxpriv");
                dialog.findChild<QComboBox*>("SecurityLevel")->setCurrentText("authPriv");
                dialog.findChild<QComboBox*>("AuthProtocol")->setCurrentText("SHA-1");
                dialog.findChild<QLineEdit*>("AuthPass")->setText("vtxlab-auth-pass");
                dialog.findChild<QComboBox*>("PrivProtocol")->setCurrentText("AES-128");
                dialog.findChild<QLineEdit*>("PrivPass")->setText(privacy);
                dialog.findChild<QPushButton*>("OK")->click();
            });
            item->trigger();
            const bool right = std::string(privacy) == "vtxlab-priv-pass";
            QStringList system;
            QString label;
            WhileShown(window, [&] {
                // The window of the run before keeps its last status until this run's comes.
                const int icon = snmp.statusIcon();
                if ((right ? kIconCompleted : kIconFailed) != icon) return false;
                if (!window.findChild<QPushButton*>("Chiudi")->isEnabled()) return false;
                label = window.findChild<QLabel*>("SNMPStatus")->text();
                if (label == "?") return false;
                if (right && snmp.tree()->topLevelItemCount() > 0) {
                    QTreeWidgetItem* details = snmp.tree()->topLevelItem(0);
                    for (int i = 0; i < details->childCount(); ++i) system << details->child(i)->text(0);
                }
                window.findChild<QPushButton*>("Chiudi")->click();
                return true;
            });
            win_->AnalyseAddress("10.199.1.11");
            if (right) {
                QCOMPARE(label, QString("Attivo"));
                QVERIFY(snmp.statusText().startsWith("SNMP Scan Completato in "));
                QVERIFY2(system.contains("Utente SNMPv3:    vtxpriv"), qPrintable(system.join("|")));
                QVERIFY(system.contains("Descrizione:      Vantorix lab agent vtx-snmp"));
            } else {
                QCOMPARE(label, QString("Inattivo"));
                QCOMPARE(snmp.statusText(),
                         QString("Connessione SNMP non riuscita: passphrase o protocollo di cifratura errati"));
            }
        }
    }

    void closingMidScanLeavesNothingRunning() {
        const int before = ThreadCount();
        TPCDetails& window = win_->details();
        std::chrono::steady_clock::duration closing{};
        WhileShown(window, [&] {
            auto* close = window.findChild<QPushButton*>("Chiudi");
            if (!close->isEnabled()) return false;  // the scan's workers are running now
            const auto start = std::chrono::steady_clock::now();
            close->click();
            closing = std::chrono::steady_clock::now() - start;
            return true;
        });
        win_->AnalyseAddress("10.199.1.19");  // filtered: every connect is still waiting
        QVERIFY2(closing < std::chrono::milliseconds(500),
                 qPrintable(QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(closing).count())));
        QTRY_COMPARE_WITH_TIMEOUT(ThreadCount(), before, 2000);
        ScanEngine& engine = win_->session().engine();
        QVERIFY(engine.vtxData.try_lock());
        engine.vtxData.unlock();
    }
};

QTEST_MAIN(HostDetailsTest)
#include "host_details_test.moc"
