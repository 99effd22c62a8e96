// The windows as a user meets them together, offscreen: the windows opened from the modal
// host-details window take clicks, keys and the wheel as the window system delivers them (Qt
// drops what a modal window blocks); every window fits the screen it opens on.

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

#include <functional>

#include "common/ui/registry.h"
#include "common/ui/update_offer.h"
#include "common/ui/window_frame.h"
#include "hostmonitor/ui/about.h"
#include "hostmonitor/ui/addhost.h"
#include "hostmonitor/ui/confwin.h"
#include "hostmonitor/ui/mainwin.h"
#include "hosttools/ui/advtrace.h"
#include "hosttools/ui/graphping.h"
#include "hosttools/ui/pcdetails.h"
#include "hosttools/ui/ricerca.h"
#include "mainform/mainwin.h"
#include "mainform/trapreport.h"
#include "profile/ui/startup_dialog.h"
#include "report/ui/genreport.h"
#include "session/monitor_session.h"
#include "snmp/ui/snmp_icons.h"
#include "snmp/ui/snmpdet.h"
#include "snmp_fixtures.h"

using namespace vtx;

namespace {

class SilentSounds : public SoundPlayer {
public:
    void Play(const QString&) override {}
};

// Lends a recorded agent to the sessions of the SNMP window.
std::function<std::unique_ptr<SnmpConnector>()> Lend(std::shared_ptr<test::RecordedConnector> shared) {
    return [shared]() -> std::unique_ptr<SnmpConnector> {
        class Borrowed : public SnmpConnector {
        public:
            explicit Borrowed(std::shared_ptr<test::RecordedConnector> c) : c_(std::move(c)) {}
            std::unique_ptr<SnmpAgent> Open(const std::string& a, const std::string& c, std::uint32_t t,
                                            int r, std::stop_token s) override {
                return c_->Open(a, c, t, r, s);
            }

        private:
            std::shared_ptr<test::RecordedConnector> c_;
        };
        return std::make_unique<Borrowed>(shared);
    };
}

// An agent with many interfaces of long names: long tree lines, and a status line that gains a
// dot for every row read.
std::shared_ptr<test::RecordedConnector> BusyAgent(int interfaces) {
    auto connector = std::make_shared<test::RecordedConnector>();
    connector->accepted = {"public"};
    auto& a = connector->agent;
    a.Text("1.3.6.1.2.1.1.1.0", "Linux lab 6.1.0 #1 SMP PREEMPT_DYNAMIC Debian x86_64");
    a.Text("1.3.6.1.2.1.1.5.0", "lab");
    a.Text("1.3.6.1.2.1.1.4.0", "root");
    a.Text("1.3.6.1.2.1.1.6.0", "rack 3");
    a.Number("1.3.6.1.2.1.1.3.0", 100, SnmpValue::Type::TimeTicks);
    a.Number("1.3.6.1.2.1.4.1.0", 2);
    a.Number("1.3.6.1.2.1.2.1.0", static_cast<std::uint32_t>(interfaces));
    for (int i = 1; i <= interfaces; ++i) {
        const std::string n = std::to_string(i);
        a.Number("1.3.6.1.2.1.2.2.1.1." + n, static_cast<std::uint32_t>(i));
        a.Text("1.3.6.1.2.1.2.2.1.2." + n, "Intel Corporation Ethernet Controller X710 for 10GbE SFP+ port " + n +
                                                  " (virtual function of the physical port, VLAN trunk)");
        a.Number("1.3.6.1.2.1.2.2.1.3." + n, 6);
    }
    return connector;
}

// Input as the window system delivers it: to the widget's window, where Qt refuses what a
// modal window blocks.
QPoint InWindow(QWidget* widget, QPoint at) { return widget->mapTo(widget->window(), at); }

void Click(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, InWindow(widget, at));
}

void Press(QWidget* widget, Qt::Key key) {
    widget->setFocus();
    QTest::keyClick(widget->window()->windowHandle(), key);
}

void Wheel(QWidget* widget, int steps) {
    const QPointF at = InWindow(widget, widget->rect().center());
    QWheelEvent wheel(at, widget->mapToGlobal(widget->rect().center()), {}, QPoint(0, -120 * steps),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget->window()->windowHandle(), &wheel);
}

// The windows that belong to a program's main window (menus and tips aside).
QList<QWidget*> OwnWindows(QWidget* owner) {
    QList<QWidget*> windows;
    for (QWidget* w : owner->findChildren<QWidget*>()) {
        if (w->isWindow() && !qobject_cast<QMenu*>(w) && w->windowType() != Qt::Popup &&
            w->windowType() != Qt::ToolTip) {
            windows << w;
        }
    }
    return windows;
}

// The header's caption of the section is drawn whole (with the room a header leaves around it).
bool HeaderFits(QHeaderView* header, int section) {
    const QString caption = header->model()->headerData(section, header->orientation()).toString();
    return header->fontMetrics().horizontalAdvance(caption) + 12 <= header->sectionSize(section);
}

// The screen a window is on: the one under its centre (a window keeps its place when its owner
// moves to another screen).
QScreen* ScreenOf(const QWidget* window) {
    QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
    return screen ? screen : window->screen();
}

bool Fits(const QWidget* window) { return ScreenOf(window)->availableGeometry().contains(window->frameGeometry()); }

QString Describe(const QWidget* window) {
    const QRect f = window->frameGeometry();
    const QRect a = ScreenOf(window)->availableGeometry();
    return QString("%1 at %2,%3 %4x%5 on %6 (%7x%8)")
        .arg(window->objectName()).arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
        .arg(ScreenOf(window)->name()).arg(a.width()).arg(a.height());
}

// Where the expand mark of a top-level line of the tree is drawn.
QPoint ExpandMark(QTreeWidget* tree, int line) {
    const QRect row = tree->visualItemRect(tree->topLevelItem(line));
    return tree->viewport()->mapTo(tree, QPoint(row.left() - tree->indentation() / 2, row.center().y()));
}

}  // namespace

class WindowsTogetherTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<TMainWin> win_;

    ScanEngine& engine() { return win_->session().engine(); }

    // Runs `step` once the host-details window is open, then closes it with "Chiudi".
    void WithHostDetails(const std::function<void(TPCDetails&)>& step) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            TPCDetails& details = win_->details();
            [&] {
                QTRY_VERIFY(details.isVisible());
                QVERIFY(QTest::qWaitForWindowExposed(&details));
                step(details);
                ran = true;
            }();
            QTRY_VERIFY_WITH_TIMEOUT(details.findChild<QAbstractButton*>("Chiudi")->isEnabled(), 10000);
            details.CloseClick();
        });
        win_->AnalyseAddress("127.0.0.1");
        QVERIFY(ran);
    }

private slots:
    void initTestCase() { QDir::setCurrent(dir_.path()); }

    void init() {
        Registry::SetStorageFolder(dir_.path());
        win_ = std::make_unique<TMainWin>(std::make_unique<SilentSounds>());
        engine().wizardPending = false;
        win_->SetSplashMilliseconds(0);
        win_->show();
        QVERIFY(QTest::qWaitForWindowExposed(win_.get()));
    }
    void cleanup() { win_.reset(); }

    // The SNMP window opens over the modal host details and is used there: a click on a
    // section's mark, the arrow keys and the wheel all reach its tree.
    void snmpWindowIsUsedWhileHostDetailsIsOpen() {
        {
            std::lock_guard lock(engine().vtxData);
            engine().snmp.communities = {"public"};
        }
        win_->snmpDetails().SetConnector(Lend(BusyAgent(1500)));
        WithHostDetails([this](TPCDetails&) {
            TSNMPDetails& snmp = win_->snmpDetails();
            QTRY_VERIFY_WITH_TIMEOUT(snmp.isVisible(), 5000);  // the agent answered
            QVERIFY(QTest::qWaitForWindowExposed(&snmp));
            QTRY_COMPARE_WITH_TIMEOUT(snmp.statusIcon(), kIconCompleted, 10000);
            QTreeWidget* tree = snmp.tree();
            // Hundreds of rows read and lines longer than the window: it still fits the screen,
            // the lines scroll sideways.
            QVERIFY2(Fits(&snmp), qPrintable(Describe(&snmp)));
            QVERIFY(tree->horizontalScrollBar()->maximum() > 0);
            const QString longest = tree->topLevelItem(1)->child(1)->text(0);
            QVERIFY(tree->header()->sectionSize(0) > tree->fontMetrics().horizontalAdvance(longest));
            tree->collapseAll();
            QTreeWidgetItem* interfaces = tree->topLevelItem(1);
            QVERIFY(interfaces->childCount() > 0);

            Click(tree, ExpandMark(tree, 1));
            QVERIFY(interfaces->isExpanded());
            tree->setCurrentItem(interfaces);
            Press(tree, Qt::Key_Left);
            QVERIFY(!interfaces->isExpanded());
            Press(tree, Qt::Key_Right);
            QVERIFY(interfaces->isExpanded());
            QScrollBar* bar = tree->verticalScrollBar();
            bar->setValue(0);
            Wheel(tree->viewport(), 2);
            QVERIFY(bar->value() > 0);

            // Its buttons answer too: "Nascondi" hides it while host details stays.
            Click(snmp.findChild<QPushButton*>("Nascondi"), QPoint(5, 5));
            QVERIFY(!snmp.isVisible());
            QVERIFY(win_->details().isVisible());
        });
        QVERIFY(!win_->snmpDetails().isVisible());
    }

    // The ping graph and the advanced traceroute, opened from host details, take the user's
    // clicks and keys.
    void pingGraphAndAdvancedTraceAreUsedOverHostDetails() {
        WithHostDetails([](TPCDetails& details) {
            bool graphUsed = false;
            QTimer::singleShot(0, [&] {
                TGraphPing& graph = details.pingGraph();
                QTRY_VERIFY(graph.isVisible());
                QVERIFY(QTest::qWaitForWindowExposed(&graph));
                Click(graph.findChild<QPushButton*>("Chiudi"), QPoint(5, 5));
                graphUsed = !graph.isVisible();
            });
            Click(details.findChild<QPushButton*>("PingGrafico"), QPoint(5, 5));
            QVERIFY(graphUsed);

            QTRY_VERIFY_WITH_TIMEOUT(details.findChild<QPushButton*>("TraceRouteAvanzato")->isEnabled(), 10000);
            bool traceUsed = false;
            QTimer::singleShot(0, [&] {
                TAdvTrace& trace = details.advancedTrace();
                QTRY_VERIFY(trace.isVisible());
                QVERIFY(QTest::qWaitForWindowExposed(&trace));
                auto* tabs = trace.findChild<QTabWidget*>();
                QTabBar* bar = tabs->tabBar();
                Click(bar, bar->tabRect(2).center());
                QCOMPARE(tabs->currentIndex(), 2);
                Press(trace.findChild<QPushButton*>("Chiudi"), Qt::Key_Escape);
                traceUsed = !trace.isVisible();
            });
            Click(details.findChild<QPushButton*>("TraceRouteAvanzato"), QPoint(5, 5));
            QVERIFY(traceUsed);
        });
    }

    // The trap report comes to the front with its news, but a dialog of the program opened after
    // it, or open when the news comes, stays in front with the input; once the dialog is gone
    // "Nascondi" takes the click.
    void trapReportLeavesDialogsInFront() {
        {
            std::lock_guard lock(engine().vtxData);
            engine().newList = {"10.0.0.7"};
        }
        TTrapReport& report = win_->trapReport();
        QVERIFY(!(report.windowFlags() & Qt::WindowStaysOnTopHint));
        win_->ShowTrapReport();
        QVERIFY(QTest::qWaitForWindowExposed(&report));
        QTRY_COMPARE(QApplication::activeWindow(), &report);
        bool checked = false;
        QTimer::singleShot(0, [&] {
            QWidget* about = QApplication::activeModalWidget();
            [&] {
                QVERIFY(about);
                QCOMPARE(about->windowTitle(), QString("About Box"));
                QTRY_COMPARE(QApplication::activeWindow(), about);
                win_->ShowTrapReport();  // news while the about box is up: beneath it
                QVERIFY(report.isVisible());
                QCOMPARE(QApplication::activeWindow(), about);
                QCOMPARE(QApplication::activeModalWidget(), about);
                checked = true;
            }();
            if (about) about->close();
        });
        win_->findChild<QAction*>("About")->trigger();
        QVERIFY(checked);
        Click(report.findChild<QPushButton*>("Nascondi"), QPoint(5, 5));
        QVERIFY(!report.isVisible());
    }

    // The windows without title-bar buttons ask for a bare title bar in both fields a window
    // manager may read: functions (IceWM) and decorations (openbox).
    void toolWindowsAskForABareTitleBarInBothFields() {
        TNewVerQuery offer(UpdateOffer{2.51, "http://update.invalid/", ""}, win_.get());
        TStartupDialog wizard(win_.get());  // the main window makes its own at the first showing
        for (QWidget* window : std::initializer_list<QWidget*>{&win_->trapReport(), &offer, &wizard,
                                                              &win_->details(), &win_->reportWindow()}) {
            QVERIFY2(AsksForBareTitleBar(window), qPrintable(window->objectName()));
        }
        QVERIFY(!AsksForBareTitleBar(win_.get()));
        const MotifHints hints = BareTitleBarHints();
        QCOMPARE(hints.flags, 0x3u);        // functions and decorations both given
        QCOMPARE(hints.functions, 0x6u);    // move and resize
        QCOMPARE(hints.decorations, 0xAu);  // border and title: no menu, minimise or maximise
    }

    // Texts that were cut or crowded at the windows' first sizes: the node list's and the search
    // window's "MAC / Produttore" column, the fifth row (the maker) of the host-details names,
    // the update offer's build.
    void textsAreWholeAtTheFirstSizes() {
        auto* nodes = win_->findChild<QTableView*>("Nodes");
        QVERIFY2(nodes->horizontalHeader()->length() <= nodes->viewport()->width(),
                 qPrintable(QString("%1 > %2").arg(nodes->horizontalHeader()->length()).arg(nodes->viewport()->width())));
        QVERIFY(HeaderFits(nodes->horizontalHeader(), 9));

        win_->SearchClick();
        auto* results = win_->search().findChild<QTreeWidget*>("SRes");
        QVERIFY(results->header()->length() <= results->viewport()->width());
        QVERIFY(HeaderFits(results->header(), 4));
        win_->search().hide();

        TPCDetails& details = win_->details();
        details.show();
        QVERIFY(QTest::qWaitForWindowExposed(&details));
        QTreeWidget* names = details.names();
        for (const char* type : {"Primary Name", "Alias Name", "Primary Address", "Indirizzo MAC", "Produttore"}) {
            auto* row = new QTreeWidgetItem(names, {type, "a-rather-long-value.vtxlab.example"});
            row->setIcon(0, QIcon(":/icons/value-present.png"));
        }
        const QRect fifth = names->visualItemRect(names->topLevelItem(4));
        QVERIFY2(names->viewport()->rect().contains(fifth), "the maker is hidden until scrolled");
        names->clear();
        details.hide();

        TNewVerQuery offer(UpdateOffer{2.51, "http://update.invalid/", ""}, win_.get());
        QCOMPARE(offer.findChild<QLabel*>("NewVer")->text(), QString("Vantorix 2.51 Build 0"));
        QCOMPARE(offer.findChild<QLabel*>("InstVer")->text(), QString("Vantorix 2.50 Build 35"));
    }

    // Every window of both programs, opened over its owner on either screen, lies inside the
    // screen's available area: title bar and buttons can be reached.
    void everyWindowFitsTheScreenItOpensOn() {
        win_->grafici();  // made when first asked for
        win_->newReportDialog();
        win_->reportWindow();
        TStartupDialog wizard(win_.get());
        TNewVerQuery offer(UpdateOffer{2.51, "http://update.invalid/", ""}, win_.get());
        TMainForm hostorix;
        TConfWin settings(1, 10, &hostorix);
        THostorixAbout about(&hostorix);
        TAddHostWin addHost(*hostorix.monitor(), QString(), std::nullopt, [](bool) {}, &hostorix);
        for (QScreen* screen : QGuiApplication::screens()) {
            for (QWidget* owner : {static_cast<QWidget*>(win_.get()), static_cast<QWidget*>(&hostorix)}) {
                owner->move(screen->availableGeometry().topLeft() + QPoint(20, 20));
                owner->show();
                QVERIFY(QTest::qWaitForWindowExposed(owner));
                QCOMPARE(owner->screen(), screen);
                QVERIFY2(Fits(owner), qPrintable(Describe(owner)));
                for (QWidget* window : OwnWindows(owner)) {
                    window->show();
                    QVERIFY(QTest::qWaitForWindowExposed(window));
                    QVERIFY2(Fits(window), qPrintable(Describe(window)));
                    window->hide();
                }
            }
        }
    }
};

QTEST_MAIN(WindowsTogetherTest)
#include "windows_together_test.moc"
