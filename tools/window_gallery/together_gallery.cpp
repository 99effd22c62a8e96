// Vantorix's windows as a new user meets them together, photographed under a real X server and
// window manager: the frames of the windows without title-bar buttons (with what xprop reads of
// their _MOTIF_WM_HINTS), the trap report under the about box, the node list, the search window,
// and, inside the lab, the SNMP window over the host details of the lab's agent and the advanced
// traceroute. Each picture is cut to the windows it shows.
//
//   together_gallery OUTPUT_FOLDER [SNMP_HOST COMMUNITY]   (run by tools/together_pictures.sh)

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <iostream>

#include "common/ui/app_start.h"
#include "common/ui/update_offer.h"
#include "hosttools/ui/advtrace.h"
#include "hosttools/ui/pcdetails.h"
#include "hosttools/ui/ricerca.h"
#include "mainform/mainwin.h"
#include "mainform/trapreport.h"
#include "profile/ui/startup_dialog.h"
#include "report/ui/genreport.h"
#include "report/ui/report_charts.h"
#include "session/monitor_session.h"
#include "snmp/ui/snmp_icons.h"
#include "snmp/ui/snmpdet.h"

namespace {

QString g_output;
QString g_snmpHost;
QString g_community;

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms && !done(); waited += 100) Wait(100);
    return done();
}

// The screen cut to the frames of the windows (and a margin), after the window manager painted.
void Shoot(const QString& name, std::initializer_list<QWidget*> windows) {
    Wait(600);
    QRect area;
    for (QWidget* w : windows) area |= w->frameGeometry();
    area = area.adjusted(-12, -40, 12, 12) & QGuiApplication::primaryScreen()->geometry();
    const QString file = QDir(g_output).filePath(name + ".png");
    QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file);
    std::cout << "saved " << file.toStdString() << std::endl;
}

// What the X server holds for the window, as xprop prints it.
void PrintFrameHints(const QString& name, QWidget* window) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window->winId()), "_MOTIF_WM_HINTS", "_NET_WM_WINDOW_TYPE"});
    xprop.waitForFinished(3000);
    std::cout << name.toStdString() << ":\n" << xprop.readAllStandardOutput().toStdString();
}

void ShootFrame(const QString& name, QWidget* window) {
    Shoot("frame-" + name, {window});
    PrintFrameHints(name, window);
}

void Click(QWidget* top, const char* name) {
    if (auto* button = top->findChild<QAbstractButton*>(name)) button->click();
}

void CreateProfile(vtx::TMainWin& win) {
    QWidget& wizard = win.wizard();
    ShootFrame("wizard", &wizard);
    Click(&wizard, "NewBtn");
    if (auto* list = wizard.findChild<QListWidget*>("IFaceList"); list && list->count() > 0) {
        list->setCurrentRow(0);
        list->item(0)->setSelected(true);
    }
    Click(&wizard, "NewNext");
}

void TrapReportAndAbout(vtx::TMainWin& win) {
    win.ShowTrapReport();
    ShootFrame("trap-report", &win.trapReport());
    QTimer::singleShot(800, [&win] {
        QWidget* about = QApplication::activeModalWidget();
        if (!about) return;
        win.ShowTrapReport();  // news while the about box is up
        Shoot("trap-report-under-about", {&win.trapReport(), about});
        about->close();
    });
    win.findChild<QAction*>("About")->trigger();
    win.trapReport().Hide();
}

void NodeListAndSearch(vtx::TMainWin& win) {
    win.SortByColumn(7, false);  // "SNMP>"
    Shoot("main-node-list", {&win});
    win.SortByColumn(0, false);
    win.SearchClick();
    if (auto* text = win.search().findChild<QLineEdit*>("SearchText")) {
        text->setText("VTX");
        win.search().Search();
    }
    Shoot("search-window", {&win.search()});
    win.search().hide();
}

void ToolWindowFrames(vtx::TMainWin& win) {
    vtx::TNewVerQuery offer(vtx::UpdateOffer{2.51, "http://update.vtxlab/", ""}, &win);
    offer.show();
    ShootFrame("update-offer", &offer);
    offer.hide();
    win.reportWindow().show();
    ShootFrame("report-window", &win.reportWindow());
    win.reportWindow().hide();
}

// The lab agent's host details: the SNMP window comes over them and is read to the end; then the
// advanced traceroute of the same route.
void HostDetailsWithSnmp(vtx::TMainWin& win) {
    {
        vtx::ScanEngine& engine = win.session().engine();
        std::lock_guard lock(engine.vtxData);
        engine.snmp.communities = {g_community.toStdString()};
    }
    QTimer::singleShot(0, [&win] {
        vtx::TPCDetails& details = win.details();
        vtx::TSNMPDetails& snmp = win.snmpDetails();
        WaitFor([&] { return details.isVisible(); }, 5000);
        WaitFor([&] { return snmp.isVisible() && snmp.statusIcon() == vtx::kIconCompleted; }, 30000);
        snmp.tree()->collapseAll();
        for (int i = 0; i < snmp.tree()->topLevelItemCount(); ++i) snmp.tree()->topLevelItem(i)->setExpanded(true);
        Shoot("snmp-over-host-details", {&details, &snmp});
        snmp.hide();
        ShootFrame("host-details", &details);  // the names pane with the maker
        WaitFor([&] { return details.findChild<QAbstractButton*>("TraceRouteAvanzato")->isEnabled(); }, 20000);
        QTimer::singleShot(11500, [&details] {
            if (auto* tabs = details.advancedTrace().findChild<QTabWidget*>()) tabs->setCurrentIndex(1);
            Shoot("advanced-trace", {&details.advancedTrace()});
            details.advancedTrace().CloseClick();
        });
        Click(&details, "TraceRouteAvanzato");
        WaitFor([&] { return details.findChild<QAbstractButton*>("Chiudi")->isEnabled(); }, 20000);
        details.CloseClick();
    });
    win.AnalyseAddress(g_snmpHost);
}

// The report's steps chart of a network of about 120 nodes: its ticks on round numbers.
void StepsChart() {
    std::vector<std::uint32_t> steps;
    for (int i = 0; i < 24; ++i) steps.push_back(static_cast<std::uint32_t>(96 + (i * 7) % 25));
    const QString file = QDir(g_output).filePath("report-steps-chart.png");
    vtx::RenderStepsChart(steps, vtx::kStepsPictureSize).save(file);
    std::cout << "saved " << file.toStdString() << std::endl;
}

void Walk(vtx::TMainWin& win) {
    StepsChart();
    vtx::ScanEngine& engine = win.session().engine();
    WaitFor([&] { return engine.refreshRunning.load(); }, 10000);
    WaitFor([&] { return !engine.refreshRunning; }, 120000);
    WaitFor([&] { return win.trapReport().isVisible(); }, 2000);
    win.trapReport().Hide();
    TrapReportAndAbout(win);
    NodeListAndSearch(win);
    ToolWindowFrames(win);
    if (!g_snmpHost.isEmpty()) HostDetailsWithSnmp(win);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantorix");
    if (argc < 2) {
        std::cerr << "usage: together_gallery OUTPUT_FOLDER [SNMP_HOST COMMUNITY]\n";
        return 2;
    }
    g_output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (argc > 3) {
        g_snmpHost = QString::fromLocal8Bit(argv[2]);
        g_community = QString::fromLocal8Bit(argv[3]);
    }
    QDir().mkpath(g_output);
    vtx::UseItalianForQtTexts();
    if (!vtx::EnterApplicationFolder()) return 1;
    vtx::TMainWin win;
    win.SetSplashMilliseconds(0);
    if (!win.SetUpEngine()) return 1;
    win.show();
    // The first timer tick shows the wizard modally; the walk runs inside its event loop.
    QTimer::singleShot(1200, [&win] { CreateProfile(win); });
    QTimer::singleShot(4000, [&win] {
        Walk(win);
        win.close();
    });
    return QApplication::exec();
}
