// The main window's "Report" page offscreen: a new report from the dialog, its clock driven
// tick by tick, its steps written as the refresh cycle writes them, the pages viewed, exported
// and deleted, and the refusals. The work folder is a copy of the shipped one.

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <filesystem>

#include "common/ui/registry.h"
#include "mainform/mainwin.h"
#include "profile/profile_store.h"
#include "report/report_log.h"
#include "report/ui/genreport.h"
#include "report/ui/newrepdlg.h"
#include "session/monitor_session.h"

using namespace vtx;
namespace fs = std::filesystem;

namespace {

class SilentSounds : public SoundPlayer {
public:
    void Play(const QString&) override {}
};

// Answers the message boxes as they come; their texts are kept.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                texts << box->text();
                if (QAbstractButton* b = box->button(answer_)) {
                    b->click();
                } else {
                    box->close();
                }
            }
        });
        timer_.start(20);
    }
    QStringList texts;

private:
    QMessageBox::StandardButton answer_;
    QTimer timer_;
};

// Fills the next file dialog with the name and accepts it.
class FileDialogFiller : public QObject {
public:
    explicit FileDialogFiller(QString name) : name_(std::move(name)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name_);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        timer_.start(20);
    }

private:
    QString name_;
    QTimer timer_;
};

}  // namespace

class ReportPageTest : public QObject {
    Q_OBJECT

public slots:
    void Opened(const QUrl& url) { opened_ << url; }

private:
    QTemporaryDir dir_;
    QString home_;
    std::unique_ptr<TMainWin> win_;
    QList<QUrl> opened_;

    ScanEngine& engine() { return win_->session().engine(); }
    QString Text(const char* name) { return win_->findChild<QLabel*>(name)->text(); }
    QPushButton* Button(const char* name) { return win_->findChild<QPushButton*>(name); }

    void SetOnline(std::initializer_list<const char*> online) {
        std::lock_guard lock(engine().vtxData);
        for (std::size_t i = 0; i < engine().nodes.size(); ++i) {
            NodeRow& row = engine().nodes.row(i);
            row.texts[kColStato] = "OFFLINE";
            for (const char* dotted : online) {
                if (row.caption == dotted) row.texts[kColStato] = "ONLINE";
            }
        }
    }

    // "Crea Nuovo Report" with the two fields; the dialog is answered by `then`.
    void StartReport(const QString& hours, const QString& minutes) {
        QTimer::singleShot(0, this, [this, hours, minutes] {
            TNewRepDlg& dialog = win_->newReportDialog();
            dialog.hoursEdit()->setText(hours);
            dialog.minutesEdit()->setText(minutes);
            dialog.Start();
        });
        win_->NewReportClick();
    }

private slots:
    void initTestCase() {
        QDesktopServices::setUrlHandler("file", this, "Opened");
        home_ = dir_.filePath("home");
        QDir().mkpath(home_);
        fs::copy(fs::path(VTX_SHIPPED_DIR) / "Report", fs::path(home_.toStdString()) / "Report",
                 fs::copy_options::recursive);
        QDir::setCurrent(home_);
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("file"); }

    void init() {
        Registry::SetStorageFolder(dir_.path());
        opened_.clear();
        win_ = std::make_unique<TMainWin>(std::make_unique<SilentSounds>());
        engine().wizardPending = false;
        win_->SetSplashMilliseconds(0);
        win_->session().CreateNew((home_ + "/Rete01.vtx").toStdString(), NetworkSettings{});
        win_->session().AddRange(*ParseDotted("10.0.0.0"), 256);
        for (const char* dotted : {"10.0.0.3", "10.0.0.9"}) {
            NodeSnapshot s;
            s.ip = *ParseDotted(dotted);
            s.hostName = "-";
            std::lock_guard lock(engine().vtxData);
            engine().nodes.Insert(RowFromSnapshot(s), engine().nodes.size());
        }
        fs::remove(win_->session().reportLogPath());
        win_->ShowReportOfProfile();
    }
    void cleanup() {
        QTRY_VERIFY(!win_->ReportGenerating());
        win_.reset();
    }

    void newReportChecksItsValues() {
        BoxAnswerer boxes;
        TNewRepDlg& dialog = win_->newReportDialog();
        QTimer::singleShot(0, this, [&] {
            QCOMPARE(dialog.endLabel()->text().size(), 16);  // "dd/mm/yyyy hh:mm"
            QVERIFY(!dialog.folderButton()->isEnabled());
            for (const auto& [hours, minutes] : {std::pair{"0", "60"}, {"24", "-5"}, {"24", "0"}}) {
                dialog.hoursEdit()->setText(hours);
                dialog.minutesEdit()->setText(minutes);
                dialog.Start();
                QVERIFY(dialog.isVisible());
            }
            dialog.hoursEdit()->setText("24");
            dialog.minutesEdit()->setText("1");
            dialog.Start();  // shorter than the 90 s the refresh takes
            // Automatic export without a folder: nothing happens, not even a message.
            dialog.minutesEdit()->setText("60");
            dialog.autoExportBox()->setChecked(true);
            QVERIFY(dialog.folderButton()->isEnabled());
            dialog.Start();
            QVERIFY(dialog.isVisible());
            dialog.autoExportBox()->setChecked(false);
            dialog.reject();
        });
        engine().msLeft = 90000;
        win_->NewReportClick();
        QCOMPARE(boxes.texts.size(), 4);
        QCOMPARE(boxes.texts[0], QString("Entrambi i valori devono essere maggiori di zero."));
        QCOMPARE(boxes.texts[3], QString("L'intervallo tra i Refresh specificato (60 sec)\n"
                                         "è minore del tempo attuale di Refresh (90 sec)"));
        QVERIFY(!win_->session().reportHeader());
        QVERIFY(!engine().reportRunning);
    }

    // 1 hour every 7 minutes: 9 steps, the first one second after "Inizia".
    void aReportRunsItsStepsAndShowsItsPages() {
        engine().msLeft = 0;
        StartReport("1", "7");
        const auto header = win_->session().reportHeader();
        QVERIFY(header);
        QCOMPARE(header->stepsLeft, 9);
        QCOMPARE(header->intervalMinutes, 7);
        QVERIFY(engine().reportRunning);
        QCOMPARE(Text("ReportStepsLeft"), QString("9"));
        QCOMPARE(Text("ReportCountdown"), QString("00:01"));
        QCOMPARE(Text("StatusPanel5"), QString("Report in corso"));
        QVERIFY(!win_->findChild<QLabel*>("ReportRunning")->isHidden());
        QVERIFY(Button("FRefresh")->isHidden());
        QVERIFY(!Button("CreaNuovoReport")->isEnabled());
        QVERIFY(Button("BitBtn8")->isEnabled());
        QVERIFY(!Button("DelReport")->isEnabled());
        QCOMPARE(win_->findChild<QTabWidget*>()->tabBar()->tabTextColor(2), QColor(Qt::red));
        QCOMPARE(win_->findChild<QProgressBar*>("ReportBar")->maximum(), 9);

        // Each step: the ticker's refresh falls due, and the cycle writes its step at its end.
        // 10.0.0.9 is switched off after the first step.
        for (int step = 0; step < 9; ++step) {
            const int ticks = step == 0 ? 1 : 7 * 60;
            for (int t = 0; t < ticks; ++t) win_->ReportTick();
            QCOMPARE(Text("ReportStepsLeft"), QString::number(8 - step));
            SetOnline(step == 0 ? std::initializer_list<const char*>{"10.0.0.3", "10.0.0.9"}
                                : std::initializer_list<const char*>{"10.0.0.3"});
            { std::string why; QVERIFY(win_->session().ReportStep(why)); }
        }
        QCOMPARE(Text("ReportCountdown"), QString("00:00"));
        QCOMPARE(win_->findChild<QProgressBar*>("ReportBar")->value(), 9);
        win_->ReportTick();  // the last step is written: the pages are made and shown
        QVERIFY(!engine().reportRunning);
        QVERIFY(Button("DelReport")->isEnabled());
        QVERIFY(!Button("FRefresh")->isHidden());
        QVERIFY(win_->findChild<QLabel*>("ReportRunning")->isHidden());
        QTRY_COMPARE(opened_.size(), 1);
        QCOMPARE(opened_[0], QUrl::fromLocalFile(home_ + "/Report/index.html"));
        QCOMPARE(win_->reportWindow().phaseText(), QString("Generazione Report Completata"));
        QFile page(home_ + "/Report/10.0.0.9.html");
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray nine = page.readAll();
        QCOMPARE(nine.count("images/on.gif"), 1);
        QCOMPARE(nine.count("images/off.gif"), 8);
        QVERIFY(QFile::exists(home_ + "/Report/images/statsonoffperref.bmp"));
        QTRY_VERIFY_WITH_TIMEOUT(!win_->reportWindow().isVisible(), 3000);
    }

    void exportViewAndDeleteAnExistingReport() {
        SetOnline({"10.0.0.3"});
        QVERIFY(CreateReportLog(win_->session().reportLogPath(), 24, 60, 1000));
        QVERIFY(ReportStep(engine(), win_->session().reportLogPath(), 4600));
        win_->ShowReportOfProfile();  // as opening the profile does
        QVERIFY(!Button("CreaNuovoReport")->isEnabled());
        QVERIFY(Button("BitBtn1")->isEnabled());
        QCOMPARE(win_->findChild<QProgressBar*>("ReportBar")->value(), 10);
        QCOMPARE(Text("ReportStart").size(), 16);

        {
            BoxAnswerer boxes;
            engine().refreshRunning = true;
            win_->ViewReportClick();
            win_->ExportReportClick();
            engine().refreshRunning = false;
            QCOMPARE(boxes.texts, QStringList({"Aspettare che il Refresh sia terminato.",
                                               "Aspettare che il Refresh e lo Scan siano terminati."}));
        }
        const QString target = dir_.filePath("EsportaReport");
        {
            FileDialogFiller filler(target);
            win_->ExportReportClick();
        }
        QTRY_COMPARE(opened_.size(), 1);
        QCOMPARE(opened_[0], QUrl::fromLocalFile(target));
        for (const char* file : {"index.html", "Report.html", "10.0.0.3.html", "images/logo.jpg",
                                 "images/statsstatus.bmp", "vtx.css"}) {
            QVERIFY2(QFile::exists(target + "/" + file), file);
        }
        QTRY_VERIFY(!win_->ReportGenerating());
        {
            BoxAnswerer boxes;
            const QString taken = dir_.filePath("taken");
            QFile(taken).open(QIODevice::WriteOnly);
            FileDialogFiller filler(taken);
            win_->ExportReportClick();
            QCOMPARE(boxes.texts, QStringList({"Impossibile creare tale Directory!"}));
        }
        {
            BoxAnswerer boxes(QMessageBox::Yes);
            win_->DeleteReportClick();
        }
        QVERIFY(!win_->session().reportHeader());
        QVERIFY(!QFile::exists(home_ + "/Report/index.html"));
        QVERIFY(QFile::exists(home_ + "/Report/images/logo.jpg"));
        QVERIFY(Button("CreaNuovoReport")->isEnabled());
        QVERIFY(!Button("BitBtn8")->isEnabled());
        QCOMPARE(Text("ReportStart"), QString("n/a"));
        {
            BoxAnswerer boxes;
            win_->ViewReportClick();
            QCOMPARE(boxes.texts, QStringList({"Non esiste alcun report!\nPer crearne uno cliccare sul "
                                               "pulsante 'Crea Nuovo Report'"}));
        }
    }

    // A damaged log still gives the pages of its whole steps, and the user is told.
    void aDamagedLogIsShownAsFarAsItIsWhole() {
        SetOnline({"10.0.0.3"});
        const fs::path log = win_->session().reportLogPath();
        QVERIFY(CreateReportLog(log, 24, 60, 1000));
        QVERIFY(ReportStep(engine(), log, 4600));
        QVERIFY(ReportStep(engine(), log, 8200));
        fs::resize_file(log, fs::file_size(log) - 10);
        const auto before = fs::file_size(log);
        win_->ShowReportOfProfile();
        BoxAnswerer boxes;
        win_->ViewReportClick();
        QTRY_COMPARE(opened_.size(), 1);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts[0].contains("contiene 1 Refresh integri su 2"));
        QCOMPARE(fs::file_size(log), before);
    }

    // With automatic export, the pages follow each step into the chosen folder.
    void automaticExportAfterAStep() {
        const QString target = dir_.filePath("auto");
        QDir().mkpath(target);
        QTimer::singleShot(0, this, [this, target] {
            TNewRepDlg& dialog = win_->newReportDialog();
            dialog.autoExportBox()->setChecked(true);
            FileDialogFiller filler(target);
            dialog.folderButton()->click();
            QCOMPARE(dialog.folderEdit()->text(), target);
            dialog.Start();
        });
        engine().msLeft = 0;
        win_->NewReportClick();
        QVERIFY(engine().reportRunning);
        win_->ReportTick();
        SetOnline({"10.0.0.3"});
        { std::string why; QVERIFY(win_->session().ReportStep(why)); }
        win_->CycleEnded(true);
        QVERIFY(!Button("BitBtn8")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target + "/Report.html"), 5000);
        QTRY_VERIFY(Button("BitBtn8")->isEnabled());
        QVERIFY(QFile::exists(target + "/images/statssnmp.bmp"));
        QVERIFY(opened_.isEmpty());
        engine().reportRunning = false;
    }
};

QTEST_MAIN(ReportPageTest)
#include "report_page_test.moc"
