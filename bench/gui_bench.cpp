// Figures of the main window with a large table, offscreen:
//   gui_bench                 sorting 65,536 nodes by each column, one repaint of the list
//   gui_bench --cycle FILE    the longest stall of the user-interface thread while the first cycle
//                             of profile FILE runs (needs raw sockets: run it in the lab's monitor
//                             namespace, e.g. on a profile of the 1022-address block)
//   gui_bench --startup ADDR  time from start to the wizard on screen, and from "Avanti" on a new
//                             profile of the interface ADDR to the first rows in the list (lab)
//   gui_bench --details ADDR  time from the host-details command on ADDR's node to every pane
//                             filled (pings, names, NetBIOS answered or not, traceroute with its
//                             names, port scan ended), RUNS times (lab)
// It reports; it never fails.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "common/ui/app_start.h"
#include "common/ui/registry.h"
#include "hosttools/ui/pcdetails.h"
#include "mainform/mainwin.h"
#include <QAbstractButton>
#include <QTreeWidget>
#include "mainform/node_model.h"
#include "profile/profile_store.h"
#include "profile/ui/startup_dialog.h"
#include "session/monitor_session.h"

using namespace vtx;

namespace {

void FillTable(ScanEngine& engine) {
    std::lock_guard lock(engine.vtxData);
    for (std::uint32_t i = 0; i < 65536; ++i) {
        NodeSnapshot s;
        s.ip = 0x0A000000u + i * 7919u % 65536u * 2u;
        s.hostName = i % 3 ? "host-" + std::to_string(i) + ".lab" : "-";
        s.distance = static_cast<std::int32_t>(i % 4);
        s.notWindows = static_cast<std::int32_t>(i % 2);
        s.nbtAnswered = i % 5 == 0;
        s.nbtName = "PC" + std::to_string(i);
        s.snmpAnswered = i % 7 == 0;
        auto row = RowFromSnapshot(s);
        row->texts[kColStato] = i % 3 ? "ONLINE" : "OFFLINE";
        engine.nodes.Insert(std::move(row), engine.sortKey);
    }
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void TableFigures(TMainWin& win) {
    FillTable(win.session().engine());
    win.model().Reload();
    QApplication::processEvents();
    for (int key = 0; key < 9; ++key) {
        QElapsedTimer t;
        t.start();
        win.SortByColumn(key, false);
        QApplication::processEvents();
        std::printf("sort by column %d: %.1f ms\n", key, Ms(t));
    }
    double worst = 0;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        win.model().Reload();  // what the 1 s repaint timer does when rows changed
        QApplication::processEvents();
        worst = std::max(worst, Ms(t));
    }
    std::printf("repaint of 65,536 rows: %.1f ms at worst of 10\n", worst);
}

void CycleFigures(TMainWin& win, const QString& profile) {
    if (!win.SetUpEngine() || !win.OpenProfileAndStart(profile)) return;
    QElapsedTimer gap;
    gap.start();
    double worst = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        worst = std::max(worst, Ms(gap) - 5.0);
        gap.restart();
        if (!win.session().engine().refreshRunning) QApplication::exit(0);
    });
    heartbeat.start(5);
    QApplication::exec();
    std::printf("cycle over %zu nodes: longest stall of the user-interface thread %.1f ms\n",
                win.session().engine().nodes.size(), worst);
}

void StartupFigures(TMainWin& win, const QElapsedTimer& sinceStart, const QString& address) {
    if (!win.SetUpEngine()) return;
    double toWizard = 0;
    QElapsedTimer sinceNext;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* wizard = win.findChild<TStartupDialog*>();
        if (toWizard == 0 && wizard && wizard->isVisible()) {
            toWizard = Ms(sinceStart);
            auto* list = wizard->findChild<QListWidget*>("IFaceList");
            if (list->count() == 0) return QApplication::exit(1);
            wizard->findChild<QPushButton*>("NewBtn")->click();
            const auto items = list->findItems(address, Qt::MatchExactly);
            if (items.isEmpty()) return QApplication::exit(1);
            list->setCurrentItem(items.first());
            wizard->findChild<QLineEdit*>("NewVTX")->setText("StartupBench");
            sinceNext.start();
            wizard->findChild<QPushButton*>("NewNext")->click();
        } else if (sinceNext.isValid() && win.model().rowCount() > 0) {
            std::printf("start to wizard on screen: %.0f ms\n", toWizard);
            std::printf("\"Avanti\" to the first rows in the list: %.0f ms\n", Ms(sinceNext));
            std::fflush(stdout);
            // exit, not quit: quit would close the window, which refuses during a refresh.
            QApplication::exit(0);
        }
    });
    poll.start(5);
    QApplication::exec();
}

}  // namespace

// The host-details window from "Esegui Analisi Approfondita" on the node to every pane filled.
void DetailsFigures(TMainWin& win, const QString& address) {
    {
        NodeSnapshot s;
        s.ip = *ParseDotted(address.toStdString());
        s.hostName = "-";
        ScanEngine& engine = win.session().engine();
        auto row = RowFromSnapshot(s);
        row->texts[kColStato] = text::kOnline;  // an offline node would be asked about first
        std::lock_guard lock(engine.vtxData);
        engine.nodes.Insert(std::move(row), engine.sortKey);
    }
    win.model().Reload();
    const int runs = std::max(1, qEnvironmentVariableIntValue("RUNS"));
    for (int run = 0; run < runs; ++run) {
        TPCDetails& details = win.details();
        QElapsedTimer clock;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!details.isVisible()) return;
            QTreeWidget* trace = details.trace();
            const bool traced = trace->topLevelItemCount() > 0 &&
                                trace->topLevelItem(trace->topLevelItemCount() - 1)->text(0) == "-->" &&
                                trace->topLevelItem(trace->topLevelItemCount() - 1)->text(2) != "resolving...";
            const bool scanned = details.findChild<QAbstractButton*>("ScanRestart")->isEnabled();
            if (!traced || !scanned || details.names()->topLevelItemCount() == 0) return;
            std::printf("run %d: every pane filled %.0f ms after the command (%d open ports)\n", run + 1,
                        Ms(clock), details.ports()->topLevelItemCount());
            std::fflush(stdout);
            poll.stop();
            details.CloseClick();
        });
        poll.start(2);
        win.findChild<QTableView*>("Nodes")->selectRow(0);
        clock.start();
        win.AnalyseSelectedNode();
    }
}

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Registry::SetStorageFolder(dir.path());
    // A fresh application folder with the shipped files (the services list among them).
    qputenv("VANTORIX_HOME", dir.path().toUtf8());
    if (!EnterApplicationFolder()) return 1;
    TMainWin win;
    win.SetSplashMilliseconds(0);
    const bool startup = argc > 2 && QString(argv[1]) == "--startup";
    win.session().engine().wizardPending = startup;
    win.show();
    if (startup) {
        QDir::setCurrent(dir.path());
        StartupFigures(win, sinceStart, argv[2]);
    } else if (argc > 2 && QString(argv[1]) == "--details") {
        DetailsFigures(win, argv[2]);
    } else if (argc > 2 && QString(argv[1]) == "--cycle") {
        CycleFigures(win, argv[2]);
    } else {
        TableFigures(win);
    }
    return 0;
}
