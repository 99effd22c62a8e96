// The wizard offscreen: the new-profile checks and class menu, "/p" opening without a click,
// recents, and deleting a profile.

#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <filesystem>

#include <fstream>
#include <functional>

#include "common/ui/registry.h"
#include "profile/profile_file.h"
#include "profile/recents.h"
#include "profile/ui/startup_dialog.h"
#include "profile/ui/add_scan_dialog.h"
#include "mainform/mainwin.h"
#include "session/monitor_session.h"
#include <QComboBox>
#include "report/report_log.h"

using namespace vtx;

namespace {

// Runs the steps one after another once the wizard's modal loop is running.
void Later(std::function<void()> step, int ms = 0) { QTimer::singleShot(ms, step); }

QMessageBox* OpenBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    }
    return nullptr;
}

// Answers the message box that the action opens; gives its text.
QString BoxAfter(std::function<void()> action, QMessageBox::StandardButton answer = QMessageBox::Ok) {
    QString text;
    QTimer::singleShot(0, [&text, answer] {
        if (QMessageBox* box = OpenBox()) {
            text = box->text();
            box->button(answer)->click();
        }
    });
    action();
    return text;
}

void WriteProfile(const QString& path) {
    ProfileData p;
    p.ranges = {{*ParseDotted("192.168.1.0"), 256}};
    const auto bytes = SerializeProfile(p);
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

}  // namespace

class StartupDialogTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void init() {
        QDir::setCurrent(dir_.path());
        Registry::SetStorageFolder(dir_.path());
    }

    void newProfileChecksInOrderThenChoosesTheRange() {
        TStartupDialog wizard;
        QStringList messages;
        Later([&] {
            wizard.findChild<QPushButton*>("NewBtn")->click();
            if (QMessageBox* box = OpenBox()) box->button(QMessageBox::Ok)->click();  // no interfaces
        });
        Later([&] {
            auto* first = wizard.findChild<QLineEdit*>("IPAddr");
            auto* last = wizard.findChild<QLineEdit*>("NetMask");
            auto* name = wizard.findChild<QLineEdit*>("NewVTX");
            auto* next = wizard.findChild<QPushButton*>("NewNext");
            first->clear();
            last->clear();
            messages << BoxAfter([&] { next->click(); });
            first->setText("10.1.300.7");
            messages << BoxAfter([&] { next->click(); });
            QMenu* classes = wizard.findChild<QToolButton*>("ClassPic")->menu();
            emit classes->aboutToShow();
            QVERIFY(classes->actions()[0]->isEnabled());
            classes->actions()[0]->trigger();  // C Class
            QCOMPARE(first->text(), QString("10.1.0.0"));
            QCOMPARE(last->text(), QString("10.1.0.255"));
            name->clear();
            messages << BoxAfter([&] { next->click(); });
            name->setText("piano/primo");
            messages << BoxAfter([&] { next->click(); });
            first->setText("10..1.2");
            emit classes->aboutToShow();
            QVERIFY(!classes->actions()[0]->isEnabled());
            name->setText("Ufficio");
            messages << BoxAfter([&] { next->click(); });  // says what is wrong with it
            first->setText("10.1.0.0");
            // Esc goes back to the start page, and there does nothing; the page keeps its fields.
            QTest::keyClick(name, Qt::Key_Escape);
            QVERIFY(wizard.isVisible() && !next->isVisible());
            QTest::keyClick(&wizard, Qt::Key_Escape);
            QVERIFY(wizard.isVisible());
            wizard.findChild<QPushButton*>("NewBtn")->click();
            QCOMPARE(first->text(), QString("10.1.0.0"));
            QTest::keyClick(name, Qt::Key_Return);  // Enter is "Avanti"
        }, 50);
        const auto choice = wizard.Run();
        QCOMPARE(messages, (QStringList{QString::fromUtf8("Non è stata scelta una interfaccia."),
                                        QString::fromUtf8("Non è stato scelto un indirizzo finale."),
                                        QString::fromUtf8("Non è stato specificato un nome per la sessione."),
                                        QString::fromUtf8("Il nome della sessione non è valido."),
                                        QString::fromUtf8("\"10..1.2\" non è un indirizzo IP valido.")}));
        QCOMPARE(int(choice.kind), int(TStartupDialog::Choice::Kind::New));
        QCOMPARE(choice.path, QDir(dir_.path()).filePath("Ufficio.vtx"));
        QCOMPARE(choice.last - choice.first + 1, 256u);
        QCOMPARE(choice.speedTemplate, QString("LAN 100Mbit"));
        QVERIFY(!QFile::exists(choice.path));  // the test file is gone
    }

    // A new profile with the name of an existing one replaces it only on Yes (the default is No),
    // and then the old report goes with it.
    void anExistingProfileIsReplacedOnlyWhenConfirmed() {
        const QString profile = QDir(dir_.path()).filePath("Casa.vtx");
        const QString log = QString::fromStdString(ReportLogPathFor(profile.toStdString()).string());
        WriteProfile(profile);
        QVERIFY(CreateReportLog(log.toStdString(), 24, 60, 0));
        const QByteArray before = [&] { QFile f(profile); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        TStartupDialog wizard;
        QString question;
        bool defaultIsNo = false;
        bool stayedOnNo = false;
        Later([&] {
            wizard.findChild<QPushButton*>("NewBtn")->click();
            if (QMessageBox* box = OpenBox()) box->button(QMessageBox::Ok)->click();  // no interfaces
        });
        Later([&] {
            wizard.findChild<QPushButton*>("ManualBtn")->click();
            QTest::keyClicks(wizard.findChild<QLineEdit*>("IPAddr"), "10.0.0.0");  // copied to "a IP"
            wizard.findChild<QLineEdit*>("NewVTX")->setText("Casa");
            auto* next = wizard.findChild<QPushButton*>("NewNext");
            QTimer::singleShot(0, [&] {
                if (QMessageBox* box = OpenBox()) {
                    question = box->text();
                    defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
                    QTest::keyClick(box, Qt::Key_Return);
                }
            });
            next->click();
            stayedOnNo = wizard.isVisible() && QFile::exists(log);
            BoxAfter([&] { next->click(); }, QMessageBox::Yes);
        }, 50);
        const auto choice = wizard.Run();
        QVERIFY2(question.contains("Casa"), qPrintable(question));
        QVERIFY(defaultIsNo);
        QVERIFY(stayedOnNo);
        QCOMPARE(int(choice.kind), int(TStartupDialog::Choice::Kind::New));
        QFile kept(profile);  // replaced only by the first save
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);
        QVERIFY(!QFile::exists(log));
    }

    void profileArgumentOpensWithoutAClick() {
        WriteProfile(QDir(dir_.path()).filePath("Casa.vtx"));
        TStartupDialog wizard;
        const auto choice = wizard.Run("Casa.vtx");
        QCOMPARE(int(choice.kind), int(TStartupDialog::Choice::Kind::Open));
        QCOMPARE(choice.path, QDir(dir_.path()).filePath("Casa.vtx"));
        QVERIFY(QFile::exists(QDir(dir_.path()).filePath("recents")));
        QCOMPARE(Registry("SOFTWARE\\Vantorix").ReadString("LastProfile"), choice.path);
    }

    void deleteAsksAndRemovesBothFiles() {
        const QString profile = QDir(dir_.path()).filePath("Vecchio.vtx");
        const QString log = QString::fromStdString(ReportLogPathFor(profile.toStdString()).string());
        WriteProfile(profile);
        QVERIFY(CreateReportLog(log.toStdString(), 24, 60, 0));
        RecentProfiles recents;
        recents.Add(profile.toStdString());
        QVERIFY(recents.Save(QDir(dir_.path()).filePath("recents").toStdString()));
        TStartupDialog wizard;
        QString question;
        bool keptOnNo = false;
        Later([&] {
            wizard.findChild<QPushButton*>("OpenBtn")->click();
            auto* list = wizard.findChild<QListWidget*>("RecList");
            list->setCurrentItem(list->findItems("Vecchio", Qt::MatchExactly).value(0));
            auto* remove = wizard.findChild<QPushButton*>("DeleteBtn");
            BoxAfter([&] { remove->click(); }, QMessageBox::No);
            keptOnNo = QFile::exists(profile) && QFile::exists(log);
            question = BoxAfter([&] { remove->click(); }, QMessageBox::Yes);
            wizard.findChild<QPushButton*>("OpenBack")->click();
            wizard.findChild<QPushButton*>("ExitBtn")->click();
        }, 50);
        const auto choice = wizard.Run();
        QCOMPARE(int(choice.kind), int(TStartupDialog::Choice::Kind::None));
        QVERIFY(keptOnNo);
        QCOMPARE(question, QString::fromUtf8("Confermi l'eliminazione del Profilo 'Vecchio' ?"));
        QVERIFY(!QFile::exists(profile));
        QVERIFY(!QFile::exists(log));
    }

    // A recent profile whose path is not UTF-8 still shows its preview and can be deleted.
    void aPathThatIsNotUtf8IsPreviewedAndDeleted() {
        const std::string profile = QDir(dir_.path()).filePath("Casa").toStdString() + "\xE8.vtx";
        {
            ProfileData p;
            p.ranges = {{*ParseDotted("192.168.1.0"), 256}};
            p.nodes.resize(4);
            const auto bytes = SerializeProfile(p);
            std::ofstream(profile, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        }
        RecentProfiles recents;
        recents.Add(profile);
        QVERIFY(recents.Save(QDir(dir_.path()).filePath("recents").toStdString()));
        TStartupDialog wizard;
        QString count;
        Later([&] {
            wizard.findChild<QPushButton*>("OpenBtn")->click();
            auto* list = wizard.findChild<QListWidget*>("RecList");
            list->setCurrentItem(list->item(0));
            count = wizard.findChild<QLabel*>("TotIP")->text();
            BoxAfter([&] { wizard.findChild<QPushButton*>("DeleteBtn")->click(); }, QMessageBox::Yes);
            wizard.findChild<QPushButton*>("OpenBack")->click();
            wizard.findChild<QPushButton*>("ExitBtn")->click();
        }, 50);
        wizard.Run();
        QCOMPARE(count, QString("4"));
        QVERIFY(!std::filesystem::exists(profile));
    }

    // The interface list makes its first row current when it gets the focus; that is no choice.
    // Each showing starts with none; a row the user picks fills the range, and Enter adds it.
    void scanRangeDialogTakesOnlyTheUsersChoice() {
        TMainWin win;
        win.session().engine().wizardPending = false;
        win.session().engine().ranges = {{*ParseDotted("10.0.0.0"), 256, {}}};
        TAddScanDlg& dialog = win.addScanDialog();
        NetInterface lan;
        lan.address = *ParseDotted("10.0.0.5");
        lan.mask = *ParseDotted("255.0.0.0");
        lan.up = true;
        dialog.SetInterfaces({lan});
        QString message;
        QTimer::singleShot(0, [&] {
            auto* list = dialog.findChild<QListWidget*>("IFaceList");
            list->selectionModel()->clearCurrentIndex();
            QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(list, &focus);
            message = BoxAfter([&] { dialog.AddClick(); });
            list->setCurrentRow(0);
            QCOMPARE(dialog.findChild<QLineEdit*>("NetMask")->text(), QString("10.255.255.255"));
            QTest::keyClick(dialog.findChild<QLineEdit*>("IPAddr"), Qt::Key_Return);
        });
        win.AddScanClick();
        QCOMPARE(message, QString::fromUtf8("Non è stata scelta una interfaccia."));
        const auto& ranges = win.session().engine().ranges;
        QCOMPARE(ranges.size(), std::size_t{2});
        QCOMPARE(ranges[1].total, 16777216u);
        qsizetype chosenAtSecondShowing = -1;
        QTimer::singleShot(0, [&] {
            chosenAtSecondShowing = dialog.findChild<QListWidget*>("IFaceList")->selectedItems().size();
            dialog.reject();
        });
        win.AddScanClick();
        QCOMPARE(chosenAtSecondShowing, 0);
    }

    void scanRangeDialogAddsRangesToTheMainWindow() {
        TMainWin win;
        win.session().engine().wizardPending = false;
        win.session().engine().ranges = {{*ParseDotted("10.0.0.0"), 256, {}}};
        auto addOnce = [&] {
            QTimer::singleShot(0, [&win] {
                TAddScanDlg& dialog = win.addScanDialog();
                dialog.findChild<QPushButton*>("ManualBtn")->click();
                auto* first = dialog.findChild<QLineEdit*>("IPAddr");
                first->setText("192.168.7.1");
                QMenu* classes = dialog.findChild<QToolButton*>("ClassPic")->menu();
                emit classes->aboutToShow();
                classes->actions()[0]->trigger();
                dialog.findChild<QPushButton*>("BitBtn2")->click();
            });
            win.AddScanClick();
        };
        addOnce();
        addOnce();  // the same range twice: two rows
        const auto& ranges = win.session().engine().ranges;
        QCOMPARE(ranges.size(), std::size_t{3});
        QCOMPARE(QString::fromStdString(FormatDotted(ranges[1].first)), QString("192.168.7.0"));
        QCOMPARE(ranges[1].total, 256u);
        auto* chooser = win.findChild<QComboBox*>("ScanSel");
        QCOMPARE(chooser->itemText(2), QString("Da 192.168.7.0 a 192.168.7.255"));
        // Emptied fields: 151, and nothing is added.
        QString message;
        QTimer::singleShot(0, [&win, &message] {
            TAddScanDlg& dialog = win.addScanDialog();
            dialog.findChild<QLineEdit*>("IPAddr")->clear();
            message = BoxAfter([&] { dialog.AddClick(); });
            dialog.reject();
        });
        win.AddScanClick();
        QCOMPARE(message, QString::fromUtf8("Non è stata scelta una interfaccia."));
        QCOMPARE(ranges.size(), std::size_t{3});
    }
};

QTEST_MAIN(StartupDialogTest)
#include "startup_dialog_test.moc"
