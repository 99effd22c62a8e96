// A report from the main window over the lab's LAN, in the monitor namespace: real refresh
// cycles write the steps while the test runs the report's clock tick by tick; vtx-gone is
// switched off after the first step. At the end the pages open by themselves and show it.

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <filesystem>

#include "common/address.h"
#include "common/run_program.h"
#include "common/ui/registry.h"
#include "mainform/mainwin.h"
#include "report/ui/newrepdlg.h"
#include "session/monitor_session.h"

#include <QLineEdit>

using namespace vtx;
namespace fs = std::filesystem;

namespace {

const QString kGone = "10.199.1.21";

void SetLink(const char* ns, bool up) {
    RunProgram({"ip", "netns", "exec", ns, "ip", "link", "set", "eth0", up ? "up" : "down"});
}

}  // namespace

class ReportWindowTest : public QObject {
    Q_OBJECT

public slots:
    void Opened(const QUrl& url) { opened_ << url; }

private:
    QTemporaryDir dir_;
    QList<QUrl> opened_;

private slots:
    void initTestCase() {
        QDir::setCurrent(dir_.path());
        Registry::SetStorageFolder(dir_.path());
        fs::copy(fs::path(VTX_SHIPPED_DIR) / "Report", fs::path(dir_.path().toStdString()) / "Report",
                 fs::copy_options::recursive);
        QDesktopServices::setUrlHandler("file", this, "Opened");
    }
    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler("file");
        SetLink("vtx-gone", true);
        // Back when it answers, so that the next test finds it as the lab brought it up.
        for (int i = 0; i < 20 && RunProgram({"ping", "-c1", "-W1", kGone.toStdString()}) != 0; ++i) {
        }
    }

    void threeStepsWithAHostSwitchedOff() {
        TMainWin win;
        win.SetSplashMilliseconds(0);
        QVERIFY(win.SetUpEngine());
        ScanEngine& engine = win.session().engine();
        const QString profile = dir_.filePath("lab.vtx");
        win.session().CreateNew(profile.toStdString(), NetworkSettings{});
        win.session().AddRange(*ParseDotted("10.199.1.0"), 256);
        std::string why;
        QCOMPARE(win.session().SaveProfile(why), SaveOutcome::Saved);
        QVERIFY(win.OpenProfileAndStart(profile));
        QTRY_VERIFY_WITH_TIMEOUT(!engine.refreshRunning, 60000);

        // 1 hour every 30 minutes: 3 steps.
        QTimer::singleShot(0, &win, [&win] {
            TNewRepDlg& dialog = win.newReportDialog();
            dialog.hoursEdit()->setText("1");
            dialog.minutesEdit()->setText("30");
            dialog.Start();
        });
        win.NewReportClick();
        QVERIFY(engine.reportRunning);
        for (int step = 0; step < 3; ++step) {
            for (int tick = 0; tick < (step == 0 ? 1 : 30 * 60); ++tick) win.ReportTick();
            QVERIFY(engine.refreshRunning);
            QTRY_VERIFY_WITH_TIMEOUT(!engine.refreshRunning, 60000);
            QCOMPARE(win.session().reportHeader()->stepsDone, step + 1);
            if (step == 0) SetLink("vtx-gone", false);
        }
        win.ReportTick();  // the last step is written: the report ends and its pages open
        QVERIFY(!engine.reportRunning);
        QTRY_COMPARE_WITH_TIMEOUT(opened_.size(), 1, 60000);
        QCOMPARE(opened_[0], QUrl::fromLocalFile(dir_.filePath("Report/index.html")));

        QFile gridFile(dir_.filePath("Report/Report.html"));
        QVERIFY(gridFile.open(QIODevice::ReadOnly));
        const QString grid = QString::fromUtf8(gridFile.readAll());
        QStringList columns;
        auto it = QRegularExpression("color=\"#[0-9A-F]+\">(10\\.199\\.1\\.\\d+)</font>").globalMatch(grid);
        while (it.hasNext()) columns << it.next().captured(1);
        const int k = static_cast<int>(columns.indexOf(kGone));
        QVERIFY(k >= 0);
        const auto cell = [&](int step) {
            const auto at = grid.indexOf(QString("<a name=\"%1-%2\">").arg(step).arg(k));
            return grid.mid(at, 200).contains("images/online.gif") ? "online" : "offline";
        };
        QCOMPARE(QStringList({cell(0), cell(1), cell(2)}), QStringList({"online", "offline", "offline"}));
        QFile page(dir_.filePath("Report/" + kGone + ".html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray text = page.readAll();
        QCOMPARE(text.count("images/on.gif"), 1);
        QCOMPARE(text.count("images/off.gif"), 2);
        QVERIFY(!text.contains("<script>"));
        QVERIFY(QFile::exists(dir_.filePath("Report/images/statsonoffperref.bmp")));
        QTRY_VERIFY_WITH_TIMEOUT(!win.ReportGenerating(), 10000);
    }
};

QTEST_MAIN(ReportWindowTest)
#include "report_window_test.moc"
