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

#include "alerts/ui/alert_channels_dialog.h"
#include "common/ui/app_start.h"
#include "common/address.h"
#include "mainform/mainwin.h"
#include "common/run_program.h"
#include "report/report_site.h"
#include "report/ui/genreport.h"
#include "report/ui/grafici.h"
#include "report/ui/newrepdlg.h"
#include <QDesktopServices>
#include <filesystem>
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

// Takes the pages the program would open in the browser.
class PageSink : public QObject {
    Q_OBJECT

public slots:
    void Open(const QUrl& url) { std::cout << "would open " << url.toString().toStdString() << std::endl; }
};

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

// A report of three steps (1 hour, every 30 minutes) with its clock run fast: the dialog, the
// page while it runs, the report window at its end; the site is copied to OUTPUT/report-site
// for screenshots.sh to open in Chromium. In the lab vtx-gone is off from the second step on.
void WalkReport(vtx::TMainWin& win) {
    vtx::ScanEngine& engine = win.session().engine();
    ShootModal("dialog-new-report", [&win] { win.NewReportClick(); });
    QTimer::singleShot(0, [&win] {
        vtx::TNewRepDlg& dialog = win.newReportDialog();
        dialog.hoursEdit()->setText("1");
        dialog.minutesEdit()->setText("30");
        dialog.Start();
    });
    win.NewReportClick();
    win.FlashTab(2);
    for (int step = 0; step < 3; ++step) {
        for (int tick = 0; tick < (step == 0 ? 1 : 30 * 60); ++tick) win.ReportTick();
        Wait(300);
        if (step == 0) Shoot("main-report-running");
        for (int i = 0; i < 600 && engine.refreshRunning; ++i) Wait(100);
        if (step == 0 && !g_host.isEmpty()) {
            vtx::RunProgram({"ip", "netns", "exec", "vtx-gone", "ip", "link", "set", "eth0", "down"});
        }
    }
    win.trapReport().hide();
    // The last step is written: at the clock's next second the report ends, its pages are made.
    for (int i = 0; i < 30 && engine.reportRunning; ++i) Wait(100);
    Wait(100);
    Shoot("window-report-generation");
    for (int i = 0; i < 300 && win.ReportGenerating(); ++i) Wait(100);
    if (!g_host.isEmpty()) {
        vtx::RunProgram({"ip", "netns", "exec", "vtx-gone", "ip", "link", "set", "eth0", "up"});
    }
    vtx::SilentReportProgress quiet;
    const std::filesystem::path site = QDir(g_output).filePath("report-site").toStdString();
    std::filesystem::remove_all(site);
    const auto copied = vtx::ExportReportSite("Report", site, quiet);
    if (copied.error != vtx::ReportSiteError::None) std::cerr << "report site not copied: " << copied.detail << std::endl;
    for (int i = 0; i < 40 && win.reportWindow().isVisible(); ++i) Wait(100);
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
    WalkReport(win);  // over the profile's own range, before the large ones are added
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
    {
        // The SNMP version window as an SNMPv3 site fills it in; the profile keeps SNMPv1.
        vtx::SnmpAccess v3;
        v3.version = vtx::SnmpVersion::V3;
        v3.user = "monitor";
        v3.authPass = "gallery-auth-pass";
        v3.privPass = "gallery-priv-pass";
        vtx::ScanEngine& engine = win.session().engine();
        { std::lock_guard lock(engine.vtxData); engine.snmp.access = v3; }
        ShootModal("dialog-snmp-access", [&win] { win.SnmpAccessClick(); });
        { std::lock_guard lock(engine.vtxData); engine.snmp.access = {}; }
    }
    ShootModal("dialog-trapconf", [&win] { win.TrapConfClick(); });
    {
        // The alert channels as a site fills them in, then with the answer of a webhook's test
        // that finds nobody listening.
        vtx::AlertChoices choices;
        choices.webhook = {"http://127.0.0.1:9/vantorix", "/home/ops/.config/vantorix/hook.token", "",
                           "sha256//x3Hk0pKxW6u2Vq1m5d4Q2d9GzQ8XvR0uY7fT1sLc0nE="};
        choices.ntfy.url = "https://ntfy.sh/casa-rete";
        choices.mqtt.host = "192.168.1.5";
        choices.mqtt.credentialsFile = "/home/ops/.config/vantorix/mqtt.credentials";
        vtx::TAlertChannelsDialog alerts(&win, {"vantorix", win.session().profileName()});
        alerts.Load(choices);
        ShootModal("dialog-alert-channels", [&alerts] { alerts.exec(); });
        ShootModal("dialog-alert-channels-test", [&alerts] {
            QTimer::singleShot(0, [&alerts] { Click(&alerts, "webhookTest"); });
            alerts.exec();
        });
    }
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
    // The report's pages open in no browser here: screenshots.sh photographs them.
    PageSink sink;
    QDesktopServices::setUrlHandler("file", &sink, "Open");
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

#include "window_gallery.moc"
