// Walks Vantorix's windows as a new user meets them and saves a picture of the whole screen at
// each stop: the wizard's three pages, a new profile's first cycle, the main window idle at its
// default and its minimum size, and every dialog. Run it through tools/screenshots.sh, which gives
// it an X server with a window manager and a network namespace of its own.
//
//   window_gallery OUTPUT_FOLDER [HOST]   (HOST: analysed in the host-details window)

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QDockWidget>
#include <QGuiApplication>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <iostream>

#include "common/ui/app_start.h"
#include "common/address.h"
#include "mainform/mainwin.h"
#include "report/ui/grafici.h"
#include "snmp/ui/snmpdet.h"
#include "mainform/trapreport.h"
#include "profile/ui/startup_dialog.h"
#include "hosttools/ui/addmodserv.h"
#include "hosttools/ui/assserv.h"
#include "hosttools/ui/editservices.h"
#include "hosttools/ui/pcdetails.h"
#include "hosttools/ui/graphping.h"
#include "hosttools/ui/ricerca.h"
#include "hosttools/ui/advtrace.h"
#include "hosttools/ui/vistatree.h"
#include <QLineEdit>
#include <QTreeWidget>
#include <QMenu>
#include <QMenuBar>
#include "export/ui/list_export.h"
#include "session/monitor_session.h"

namespace {

QString g_output;
QString g_host;  // a host to analyse in the host-details window (inside the lab)

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Shoot(const QString& name) {
    Wait(400);  // let the window manager place and paint
    const QString file = QDir(g_output).filePath(name + ".png");
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    std::cout << "saved " << file.toStdString() << std::endl;
}

void Click(QWidget* top, const char* name) {
    if (auto* button = top->findChild<QAbstractButton*>(name)) {
        button->click();
    } else {
        std::cerr << "no button " << name << std::endl;
    }
}

// Opens a modal window with `open`, photographs it and closes it with `close` (reject by default).
void ShootModal(const QString& name, const std::function<void()>& open,
                std::function<void(QWidget*)> close = {}) {
    QTimer::singleShot(600, [name, close] {
        QWidget* modal = QApplication::activeModalWidget();
        Shoot(name);
        if (!modal) return;
        if (close) {
            close(modal);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    });
    open();
}

void WalkWizard(vtx::TMainWin& win) {
    QWidget& wizard = win.wizard();
    Shoot("wizard-start");
    Click(&wizard, "OpenBtn");
    Shoot("wizard-open");
    Click(&wizard, "OpenBack");
    Click(&wizard, "NewBtn");
    Shoot("wizard-new");
    if (auto* list = wizard.findChild<QListWidget*>("IFaceList"); list && list->count() > 0) {
        list->setCurrentRow(0);
        list->item(0)->setSelected(true);
    }
    Shoot("wizard-new-interface");
    Click(&wizard, "NewNext");
}

void WalkMainWindow(vtx::TMainWin& win) {
    for (int i = 0; i < 600 && win.session().engine().refreshRunning; ++i) Wait(100);
    win.trapReport().hide();
    Shoot("main-idle");
    win.RefreshClick();
    Wait(200);
    Shoot("main-cycle");
    for (int i = 0; i < 600 && win.session().engine().refreshRunning; ++i) Wait(100);
    win.trapReport().hide();
    const QSize normal = win.size();
    win.resize(win.minimumSize());
    Shoot("main-minimum");
    // Three ranges, one of them with long addresses, on the range tab.
    win.session().AddRange(*vtx::ParseDotted("192.168.100.100"), 156);
    win.session().AddRange(*vtx::ParseDotted("172.16.0.0"), 65536);
    win.FillRanges();
    win.FlashTab(1);
    Shoot("main-minimum-ranges");
    win.resize(normal);
    ShootModal("dialog-netconf", [&win] { win.NetConfClick(); });
    ShootModal("dialog-snmp", [&win] { win.SnmpSettingsClick(true); },
               [](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    ShootModal("dialog-trapconf", [&win] { win.TrapConfClick(); });
    ShootModal("dialog-addscan", [&win] { win.AddScanClick(); });
    win.GrBtnClick();
    Shoot("window-statistics");
    win.grafici().hide();
    // "Graphic HTML" into the output folder (screenshots.sh photographs the page in Chromium).
    {
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&driver] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QDir(g_output).filePath("profile-page"));
            QMetaObject::invokeMethod(dialog, "accept");
            driver.stop();
        });
        QDir(QDir(g_output).filePath("profile-page")).removeRecursively();
        driver.start(100);
        win.ExpHTMLClick();
    }
    win.ShowTrapReport();
    Shoot("window-trapreport");
    win.trapReport().hide();
    ShootModal("dialog-services", [&win] { win.EditServicesClick(); },
               [](QWidget* w) { static_cast<vtx::TEditServices*>(w)->OkClick(); });
    ShootModal("dialog-service-entry", [&win] { win.editServices().entryDialog().Ask(std::nullopt); });
    ShootModal("dialog-association",
               [&win] { win.details().associationDialog().Ask("80", "http", nullptr); });
    if (!g_host.isEmpty()) {
        // The host's analysis, photographed once every pane is filled (or after 10 s).
        QTimer::singleShot(0, [&win] {
            for (int i = 0; i < 100; ++i) {
                auto& d = win.details();
                if (d.isVisible() && d.trace()->topLevelItemCount() > 0 &&
                    d.trace()->topLevelItem(d.trace()->topLevelItemCount() - 1)->text(2) != "resolving..." &&
                    d.findChild<QAbstractButton*>("ScanRestart")->isEnabled()) {
                    break;
                }
                Wait(100);
            }
            Shoot("window-host-details");
            QTimer::singleShot(3000, [&win] {
                Shoot("window-ping-graph");
                win.details().pingGraph().CloseClick();
            });
            if (auto* graph = win.details().findChild<QAbstractButton*>("PingGrafico")) graph->click();
            QTimer::singleShot(6500, [&win] {
                Shoot("window-advanced-trace");
                win.details().advancedTrace().CloseClick();
            });
            if (auto* trace = win.details().findChild<QAbstractButton*>("TraceRouteAvanzato")) trace->click();
            win.details().CloseClick();
        });
        win.AnalyseAddress(g_host);
    }
    // The export menu, its save dialog, and the automatic export window.
    for (QMenu* menu : win.menuBar()->findChildren<QMenu*>()) {
        if (menu->title() != "&File") continue;
        menu->popup(win.mapToGlobal(QPoint(10, 40)));
        Wait(200);
        for (QAction* a : menu->actions()) {
            if (a->menu() && a->text() == "&Esporta come") {
                menu->setActiveAction(a);
                a->menu()->popup(menu->mapToGlobal(QPoint(menu->width(), menu->actionGeometry(a).top())));
            }
        }
        Shoot("menu-export");
        menu->close();
    }
    ShootModal("dialog-export-save", [&win] {
        vtx::ExportListInteractively(&win, vtx::ListFormat::Html, vtx::ExportList{}, vtx::NodeListXmlNames());
    });
    ShootModal("dialog-autoexport", [&win] { win.AutoExportClick(); });
    ShootModal("dialog-quick-analysis", [&win] { win.QuickAnalysisClick(); });
    win.SearchClick();
    if (auto* text = win.search().findChild<QLineEdit*>("SearchText")) {
        text->setText("VTXLAB");
        win.search().Search();
    }
    Shoot("window-search");
    win.search().hide();
    if (!g_host.isEmpty()) {
        QTimer::singleShot(5000, [&win] {
            Shoot("window-tree");
            win.treeView().CloseClick();
        });
        win.TreeViewClick();
    }
    if (!g_host.isEmpty()) {
        // The lab agent's SNMP details, read to the end and expanded.
        {
            vtx::ScanEngine& engine = win.session().engine();
            std::lock_guard lock(engine.vtxData);
            engine.snmp.communities = {"vtxlab"};
        }
        vtx::TSNMPDetails& snmp = win.snmpDetails();
        snmp.Start("10.199.1.11");
        for (int i = 0; i < 200 && snmp.statusIcon() != vtx::kIconCompleted; ++i) Wait(100);
        snmp.show();
        snmp.resize(760, 820);
        snmp.tree()->expandAll();
        Shoot("window-snmp-details");
        snmp.tree()->collapseAll();
        for (int i = 0; i < snmp.tree()->topLevelItemCount(); ++i) snmp.tree()->topLevelItem(i)->setExpanded(true);
        Shoot("window-snmp-details-sections");
        snmp.EndSession();
    }
    if (auto* log = win.findChild<QDockWidget*>("NetworkLog")) {
        log->show();
        Shoot("window-log");
        log->hide();
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantorix");
    if (argc < 2) {
        std::cerr << "usage: window_gallery OUTPUT_FOLDER\n";
        return 2;
    }
    g_output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (argc > 2) g_host = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_output);
    vtx::UseItalianForQtTexts();
    if (!vtx::EnterApplicationFolder()) return 1;
    vtx::TMainWin win;
    win.SetSplashMilliseconds(0);
    if (!win.SetUpEngine()) return 1;
    win.show();
    // The first timer tick shows the wizard modally; the walk runs inside its event loop.
    QTimer::singleShot(1000, [&win] { WalkWizard(win); });
    QTimer::singleShot(4500, [&win] {
        WalkMainWindow(win);
        win.close();
    });
    return QApplication::exec();
}
