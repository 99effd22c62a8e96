// The main window offscreen: sorting, deleting, ranges, the auto-refresh field, the spectrum,
// settings defaults and closing, the alert channels kept beside the profile, on an engine filled
// by hand (no network).

#include <functional>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QToolBar>
#include "alerts/ui/alert_channels_dialog.h"
#include "profile/ui/startup_dialog.h"
#include "hosttools/ui/pcdetails.h"
#include "export/ui/autoexp.h"

#include "common/ui/registry.h"
#include "mainform/mainwin.h"
#include "report/profile_html.h"
#include "mainform/node_model.h"
#include "mainform/activity_bars.h"
#include "mainform/trapconf.h"
#include "mainform/trapreport.h"
#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include "profile/profile_store.h"
#include "session/monitor_session.h"

using namespace vtx;

namespace {

class SilentSounds : public SoundPlayer {
public:
    void Play(const QString& file) override { played << file; }
    QStringList played;
};

// Presses a button of the next message box (a test would hang on an unanswered one).
void AnswerNextBox(QMessageBox::StandardButton answer = QMessageBox::Ok) {
    QTimer::singleShot(0, [answer] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                if (box->button(answer)) {
                    box->button(answer)->click();
                } else {
                    box->close();
                }
                return;
            }
        }
    });
}

// Acts once on the alert channels' window when it is the modal one (it runs its own loop), and
// closes any message box on the way, keeping its text. The act runs after the timer's turn: a
// timer is not called again while its call runs a loop (a box the act opens).
class AlertsWindowDriver : public QObject {
public:
    explicit AlertsWindowDriver(std::function<void(TAlertChannelsDialog&)> act) : act_(std::move(act)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (auto* dialog = qobject_cast<TAlertChannelsDialog*>(QApplication::activeModalWidget());
                dialog && !acted) {
                acted = true;
                QTimer::singleShot(0, dialog, [this, dialog] { act_(*dialog); });
            } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told << box->text();
                box->close();
            }
        });
        timer_.start(20);
    }
    bool acted = false;
    QStringList told;

private:
    std::function<void(TAlertChannelsDialog&)> act_;
    QTimer timer_;
};

}  // namespace

class MainWinTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<TMainWin> win_;

    ScanEngine& engine() { return win_->session().engine(); }

    void AddNode(const char* dotted, const char* stato, const char* host, const char* distance) {
        NodeSnapshot s;
        s.ip = *ParseDotted(dotted);
        s.hostName = host;
        s.distance = std::atoi(distance);
        auto row = RowFromSnapshot(s);
        row->texts[kColStato] = stato;
        std::lock_guard lock(engine().vtxData);
        engine().nodes.Insert(std::move(row), engine().sortKey);
        engine().totals.listed += 1;
        (std::string(stato) == "ONLINE" ? engine().totals.online : engine().totals.offline) += 1;
    }

    QString Caption(int column) {
        return win_->model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    QString Cell(int row, int column) {
        return win_->model().data(win_->model().index(row, column), Qt::DisplayRole).toString();
    }

private slots:
    void init() {
        Registry::SetStorageFolder(dir_.path());
        win_ = std::make_unique<TMainWin>(std::make_unique<SilentSounds>());
        engine().wizardPending = false;  // these tests fill the engine themselves
        win_->SetSplashMilliseconds(0);
        engine().ranges = {{*ParseDotted("10.0.0.0"), 256, {}}, {*ParseDotted("10.0.1.0"), 256, {}}};
        AddNode("10.0.0.9", "OFFLINE", "-", "0");
        AddNode("10.0.0.3", "ONLINE", "beta", "2");
        AddNode("10.0.1.7", "ONLINE", "Alpha", "0");
        win_->model().Reload();
    }
    void cleanup() { win_.reset(); }

    void sortingSwapsCaptionsAndOrders() {
        QCOMPARE(Caption(0), QString("Indirizzo IP >"));
        win_->SortByColumn(2, true);
        QCOMPARE(Caption(0), QString("Indirizzo IP"));
        QCOMPARE(Caption(2), QString("Distanza >"));
        QCOMPARE(Cell(2, 0), QString("10.0.0.3"));  // the two-hop node last
        win_->SortByColumn(4, false);
        QCOMPARE(Cell(0, 4), QString("Alpha"));
        QCOMPARE(Cell(2, 4), QString("-"));
        win_->SortByColumn(7, false);
        QCOMPARE(Caption(7), QString("SNMP>"));
        engine().refreshRunning = true;
        AnswerNextBox();
        win_->SortByColumn(1, true);
        QCOMPARE(Caption(7), QString("SNMP>"));  // refused during a refresh
        engine().refreshRunning = false;
    }

    // A profile that cannot be saved is told once per cause (naming the file), not at every save.
    void saveFailureIsToldOncePerCause() {
        const QString path = dir_.filePath("locked.vtx");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        win_->session().CreateNew(path.toStdString(), NetworkSettings{});
        int boxes = 0;
        QString said;
        auto countNextBox = [&] {
            QTimer::singleShot(0, [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                        ++boxes;
                        said = box->text();
                        box->close();
                    }
                }
            });
        };
        countNextBox();
        win_->SaveProfileClick();
        countNextBox();
        win_->SaveProfileClick();
        QTest::qWait(50);
        QCOMPARE(boxes, 1);
        QVERIFY2(said.contains("locked.vtx") && said.contains("read-only"), qPrintable(said));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
    }

    void deleteCommandsAndTheirCounters() {
        win_->DeleteNodes(TMainWin::DeleteWhat::AllOffline);
        QCOMPARE(win_->model().rowCount(), 2);
        QCOMPARE(engine().totals, (Counters{2, 2, 0}));
        engine().refreshRunning = true;
        win_->DeleteNodes(TMainWin::DeleteWhat::All);
        QCOMPARE(win_->model().rowCount(), 2);  // nothing during a refresh
        engine().refreshRunning = false;
        win_->DeleteNodes(TMainWin::DeleteWhat::All);
        QCOMPARE(win_->model().rowCount(), 0);
        QCOMPARE(engine().totals, (Counters{0, 0, 0}));
    }

    void rangesDeleteUntilOneIsLeft() {
        auto* scans = win_->findChild<QTreeWidget*>("Scans");
        win_->FillRanges();
        scans->setCurrentItem(scans->topLevelItem(1));
        AnswerNextBox(QMessageBox::Yes);
        win_->DeleteRangeClick();
        QCOMPARE(engine().ranges.size(), std::size_t{1});
        QCOMPARE(win_->model().rowCount(), 2);  // 10.0.1.7 went with its range
        scans->setCurrentItem(scans->topLevelItem(0));
        AnswerNextBox();
        win_->DeleteRangeClick();
        QCOMPARE(engine().ranges.size(), std::size_t{1});  // the last range stays
    }

    void autoRefreshFieldAndSpectrum() {
        for (const char* text : {"0", "abc"}) {
            win_->SetAutoRefreshText(text);
            QCOMPARE(win_->autoRefreshSeconds(), 60);
        }
        win_->SetAutoRefreshText("10");
        QCOMPARE(win_->autoRefreshSeconds(), 600);
        QCOMPARE(Spectrum::StepValue(12, false), 9);
        QCOMPARE(Spectrum::StepValue(30, true), 16);
        win_->spectrum().Push(Spectrum::StepValue(12, false));
        QCOMPARE(win_->spectrum().newest(), 9);
    }

    void soundsAndGridAreOnWithoutRegistryValues() {
        QVERIFY(win_->soundsOn());
        QVERIFY(win_->gridLines());
    }

    void closingDuringARefreshIsRefused() {
        win_->show();
        engine().refreshRunning = true;
        AnswerNextBox();
        QVERIFY(!win_->close());
        QVERIFY(win_->isVisible());
        engine().refreshRunning = false;
        QVERIFY(win_->close());
        QVERIFY(Registry("SOFTWARE\\Vantorix").Contains("UseSounds"));  // settings written on close
    }

    void trapReportShowsNamesOrAddressesAndSelectsTheNode() {
        {
            std::lock_guard lock(engine().vtxData);
            engine().newList = {"10.0.1.7"};
            engine().goneOfflineList = {"10.0.0.9"};
        }
        win_->ShowTrapReport();
        TTrapReport& report = win_->trapReport();
        const int threeLists = report.height();
        QVERIFY(!report.list(3)->isVisible());  // no address changed hands: three lists
        QCOMPARE(report.count(0), QString("1"));
        QCOMPARE(report.count(1), QString("0"));
        QCOMPARE(report.list(0)->headerItem()->text(0), QString("Host"));
        QCOMPARE(report.list(0)->topLevelItem(0)->text(0), QString("Alpha"));  // its host name
        QCOMPARE(report.list(2)->topLevelItem(0)->text(0), QString("10.0.0.9"));  // "-": the address
        emit report.list(2)->itemClicked(report.list(2)->topLevelItem(0), 0);
        QCOMPARE(win_->model().AddressAt(win_->findChild<QTableView*>("Nodes")->currentIndex().row()),
                 QString("10.0.0.9"));
        report.findChild<QPushButton*>("Nascondi")->click();
        QCOMPARE(report.list(0)->topLevelItemCount(), 0);
        QVERIFY(!report.isVisible());

        // An address that changed hands: a fourth list, the host and the change.
        {
            std::lock_guard lock(engine().vtxData);
            engine().macChanges = {{"10.0.1.7", "00:1B:21:00:00:07", "3C:D9:2B:00:00:07", "Hewlett Packard"}};
        }
        win_->ShowTrapReport();
        QVERIFY(report.list(3)->isVisible());
        QVERIFY(report.height() > threeLists);
        QCOMPARE(report.count(3), QString("1"));
        QCOMPARE(report.list(3)->topLevelItem(0)->text(0), QString("Alpha"));
        QCOMPARE(report.list(3)->topLevelItem(0)->text(1),
                 QString("00:1B:21:00:00:07 -> 3C:D9:2B:00:00:07 (Hewlett Packard)"));
        report.findChild<QPushButton*>("Nascondi")->click();
        {
            std::lock_guard lock(engine().vtxData);
            engine().macChanges.clear();
        }
    }

    void trapSettingsLoadAndStore() {
        TrapSettings settings;
        settings.smtpServer = "mail.lab";
        win_->trapConf().Load(settings);
        win_->trapConf().findChild<QLineEdit*>("SmtpPort")->setText("ab");
        win_->trapConf().findChild<QCheckBox*>("TrapNewNode")->setChecked(true);
        TrapSettings stored;
        win_->trapConf().Store(stored);
        QCOMPARE(stored.smtpPort, 25);  // not a number
        QVERIFY(stored.trapNewNode);
        QCOMPARE(stored.smtpServer, std::string("mail.lab"));
    }

    void trayAnimatesDuringACycleAndRestsAfter() {
        win_->SetTrayAnimation(true);
        QCOMPARE(win_->trayFrame(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(win_->trayFrame() != 1, 1000);
        win_->SetTrayAnimation(false);
        QCOMPARE(win_->trayFrame(), 0);
    }

    void tabMenuOpensAndFlashesTheTab() {
        auto* tabs = win_->findChild<QTabWidget*>("OptionBar");
        win_->FlashTab(2);
        QCOMPARE(tabs->currentIndex(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(tabs->tabBar()->tabTextColor(2), QColor(Qt::red), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(tabs->tabBar()->tabTextColor(2), QColor(), 3000);  // 8 ticks
    }

    // The quick host scan records the host and opens its analysis (closed here once it may be).
    void quickScanRecordsTheResolvedHost() {
        auto* field = win_->findChild<QComboBox*>("IndIP");
        field->setEditText("127.0.0.1");
        auto* closer = new QTimer(win_.get());
        QString analysed;
        connect(closer, &QTimer::timeout, [&] {
            auto* close = win_->details().findChild<QPushButton*>("Chiudi");
            if (!win_->details().isVisible() || !close->isEnabled()) return;
            analysed = win_->details().address();
            closer->stop();
            close->click();
        });
        closer->start(50);
        win_->QuickScanGo();
        QCOMPARE(analysed, QString("127.0.0.1"));
        QTRY_COMPARE(win_->recentHosts(), QStringList{"127.0.0.1"});
        win_->show();
        QVERIFY(win_->close());
        QCOMPARE(Registry("Software\\Vantorix\\MRUHosts").ReadString("MRU1"), QString("127.0.0.1"));
    }

    // A refresh keeps the user's node selected (even when rows moved before it) and leaves both
    // scroll positions alone; a node that went is no longer selected.
    void refreshKeepsSelectionAndScrollPositions() {
        auto* nodes = win_->findChild<QTableView*>("Nodes");
        win_->resize(win_->minimumSize());
        win_->show();
        for (int i = 20; i < 80; ++i) AddNode(qPrintable(QString("10.0.1.%1").arg(i)), "ONLINE", "-", "0");
        win_->CycleEnded(true);
        nodes->selectRow(2);  // 10.0.1.7
        nodes->horizontalScrollBar()->setValue(nodes->horizontalScrollBar()->maximum());
        nodes->verticalScrollBar()->setValue(3);
        const int across = nodes->horizontalScrollBar()->value();
        QVERIFY(across > 0);
        AddNode("10.0.0.1", "ONLINE", "-", "0");  // sorts before it
        win_->CycleEnded(true);
        QCOMPARE(win_->model().AddressAt(nodes->selectionModel()->selectedRows().value(0).row()), QString("10.0.1.7"));
        QCOMPARE(nodes->horizontalScrollBar()->value(), across);
        QCOMPARE(nodes->verticalScrollBar()->value(), 3);
        win_->DeleteNodes(TMainWin::DeleteWhat::Selected);
        QVERIFY(nodes->selectionModel()->selectedRows().isEmpty());
    }

    // A cycle's end enables the commands again; every toolbar item has its icon and tooltip.
    void commandsAfterACycleAndToolbarLooks() {
        win_->SetCycleControlsEnabled(false);
        QVERIFY(!win_->findChild<QAction*>("Salva")->isEnabled());
        win_->SetCycleControlsEnabled(true);
        QVERIFY(win_->findChild<QAction*>("Salva")->isEnabled());
        QVERIFY(win_->findChild<QPushButton*>("GrFBtn")->isEnabled());  // the statistics are there
        const auto items = win_->findChild<QToolBar*>("ToolBar")->actions();
        for (QAction* a : items) {
            if (a->isSeparator()) continue;
            QVERIFY2(!a->icon().isNull() && !a->toolTip().isEmpty(), qPrintable(a->objectName()));
        }
    }

    // Enter in the trap settings applies; the port takes the submission ports; 0 and ports above
    // 65535 are refused with a word and the dialog stays.
    void trapSettingsEnterAppliesAndPortsUpTo65535() {
        TTrapConf& dialog = win_->trapConf();
        QString said;
        QTimer::singleShot(0, [&] {
            auto* port = dialog.findChild<QLineEdit*>("SmtpPort");
            port->clear();
            QTest::keyClicks(port, "700000");
            QCOMPARE(port->text(), QString("70000"));
            QTimer::singleShot(0, [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                        said = box->text();
                        box->close();
                    }
                }
            });
            QTest::keyClick(port, Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            port->setText("587");
            QTest::keyClick(dialog.findChild<QLineEdit*>("SmtpServer"), Qt::Key_Return);
        });
        win_->TrapConfClick();
        QVERIFY(said.contains("65535"));
        QCOMPARE(engine().trap.smtpPort, 587);
    }

    // Closing the profile leaves nothing of its last cycle behind the wizard.
    void closingTheProfileResetsTheCycleDisplay() {
        win_->SetCycleText(CycleText::RefreshLabel, "Scan degli IP in lista completato.");
        win_->SetBarMaximums(10, 10);
        engine().refreshDone = 10;
        win_->ShowEstimate("12:34", EstimateColour::Green);
        win_->findChild<QTabWidget*>("OptionBar")->setCurrentIndex(2);
        QTimer::singleShot(0, [this] { win_->wizard().findChild<QPushButton*>("ExitBtn")->click(); });
        win_->CloseProfile();
        QCOMPARE(win_->findChild<QLabel*>("Label3")->text(), QString("Scan degli IP in lista"));
        QCOMPARE(win_->findChild<QProgressBar*>("RefBar")->value(), 0);
        QCOMPARE(win_->findChild<QLabel*>("TLeft")->text(), QString("00:00"));
        QCOMPARE(win_->findChild<QTabWidget*>("OptionBar")->currentIndex(), 0);
    }

    // "Esportazione automatica": the window's choice (its folder's trailing "/" taken away) is
    // kept in the registry, and two seconds after a completed refresh the node list is in the
    // named file.
    void autoExportWritesTheListAfterARefresh() {
        QTemporaryDir out;
        QTimer::singleShot(0, [&] {
            TAutoExpWnd& window = win_->autoExportWindow();
            window.findChild<QCheckBox*>("Enabled")->setChecked(true);
            window.findChild<QComboBox*>("Method")->setCurrentIndex(2);  // XML file
            auto* folder = window.findChild<QLineEdit*>("Folder");
            folder->setText(out.path() + "/");
            emit folder->editingFinished();
            window.findChild<QLineEdit*>("FileName")->setText("nodi-$profile.xml");
            window.findChild<QPushButton*>("OK")->click();
        });
        win_->AutoExportClick();
        QCOMPARE(QString::fromStdString(win_->autoExportSettings().folder), out.path());
        QCOMPARE(Registry("SOFTWARE\\Vantorix").ReadString("ProfileAutoExportEnabled"), QString("1"));
        QCOMPARE(Registry("SOFTWARE\\Vantorix").ReadString("ProfileAutoExportMethod"), QString("2"));
        win_->session().CreateNew(dir_.filePath("casa.vtx").toStdString(), NetworkSettings{});
        AddNode("10.0.0.5", "ONLINE", "evil<&>", "0");
        win_->CycleEnded(true);
        const QString file = out.filePath("nodi-casa.xml");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 5000);
        QFile xml(file);
        QVERIFY(xml.open(QIODevice::ReadOnly));
        const QByteArray text = xml.readAll();
        QVERIFY(text.contains("<IPAddress>10.0.0.5</IPAddress>"));
        QVERIFY(text.contains("<HostName>evil&lt;&amp;&gt;</HostName>"));
    }

    // "Graphic HTML": the page and its four chart pictures in the folder named, the charts of all
    // ranges (the chooser goes back to them).
    void graphicHtmlWritesThePageAndItsCharts() {
        QTemporaryDir out;
        const QString folder = out.filePath("Rete01_export");
        win_->FillRanges();
        win_->findChild<QComboBox*>("ScanSel")->setCurrentIndex(1);
        QTimer driver;
        connect(&driver, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(folder);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        driver.start(50);
        win_->ExpHTMLClick();
        driver.stop();
        QFile page(folder + "/Rete01_export.html");
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(page.readAll().contains("<td bgcolor=\"#99CCFF\">10.0.0.3</td>"));
        for (const char* name : kStatsPictures) {
            const QImage chart(folder + "/images/" + name, "BMP");
            QCOMPARE(chart.size(), QSize(289, 193));
        }
        QCOMPARE(win_->findChild<QComboBox*>("ScanSel")->currentIndex(), 0);
    }

    // "Configurazione Avvisi" from the menu: the webhook typed there is written beside the
    // profile ("<profile>.vtx-alerts", private to its owner) by the next "Salva", and a window
    // opening the profile shows it again. Taken away, it stays away after the next opening.
    void alertChannelsAreKeptBesideTheProfile() {
        const QString profile = dir_.filePath("avvisi.vtx");
        const QString file = dir_.filePath("avvisi.vtx-alerts");
        const QString url = "http://127.0.0.1:9/vantorix/avvisi";
        win_->session().CreateNew(profile.toStdString(), NetworkSettings{});
        auto* alertsItem = win_->findChild<QAction*>("AlertChannels");
        auto* saveItem = win_->findChild<QAction*>("Salva");
        QVERIFY(alertsItem && saveItem && saveItem->isEnabled());
        {
            QString before = "?";
            AlertsWindowDriver driver([&](TAlertChannelsDialog& dialog) {
                auto* field = dialog.findChild<QLineEdit*>("webhookUrl");
                before = field->text();
                field->setText(url);
                dialog.findChild<QPushButton*>("OK")->click();
            });
            alertsItem->trigger();
            QVERIFY(driver.acted);
            QVERIFY2(driver.told.isEmpty(), qPrintable(driver.told.join('\n')));
            QCOMPARE(before, QString());
        }
        QVERIFY(!QFile::exists(file));  // not before the profile is saved
        saveItem->trigger();
        QVERIFY(QFile::exists(profile));
        QCOMPARE(QFile::permissions(file),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        auto lines = [&file] {
            QFile text(file);
            return text.open(QIODevice::ReadOnly) ? QString::fromUtf8(text.readAll()).split('\n') : QStringList();
        };
        QVERIFY2(lines().contains("webhook-url=" + url), qPrintable(lines().join('\n')));

        // Another window opens the profile: the webhook is there; it is taken away and saved.
        {
            TMainWin again(std::make_unique<SilentSounds>());
            again.SetSplashMilliseconds(0);
            QVERIFY(again.OpenProfileAndStart(profile));
            QString shown;
            AlertsWindowDriver driver([&](TAlertChannelsDialog& dialog) {
                auto* field = dialog.findChild<QLineEdit*>("webhookUrl");
                shown = field->text();
                field->clear();
                dialog.findChild<QPushButton*>("OK")->click();
            });
            again.findChild<QAction*>("AlertChannels")->trigger();
            QVERIFY(driver.acted);
            QCOMPARE(shown, url);
            again.findChild<QAction*>("Salva")->trigger();
        }
        QVERIFY2(lines().contains("webhook-url="), qPrintable(lines().join('\n')));
        QVERIFY(win_->OpenProfileAndStart(profile));
        QString shown = "?";
        AlertsWindowDriver driver([&](TAlertChannelsDialog& dialog) {
            shown = dialog.findChild<QLineEdit*>("webhookUrl")->text();
            dialog.findChild<QPushButton*>("Annulla")->click();
        });
        alertsItem->trigger();
        QVERIFY(driver.acted);
        QCOMPARE(shown, QString());
    }

    void iconsAreDrawn() {
        const QVariant icon = win_->model().data(win_->model().index(0, 1), Qt::DecorationRole);
        QVERIFY(!icon.value<QIcon>().pixmap(16, 16).isNull());
    }
};

QTEST_MAIN(MainWinTest)
#include "mainwin_test.moc"
