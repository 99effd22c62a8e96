// The network settings dialog: templates, fields and sliders in step, Applica and Annulla.

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "common/ui/registry.h"
#include "mainform/mainwin.h"
#include "mainform/netconf.h"
#include "snmp/ui/snmp_access_dialog.h"
#include "snmp/ui/snmpcnf.h"
#include <QListWidget>
#include "session/monitor_session.h"

using namespace vtx;

class NetConfTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase() { Registry::SetStorageFolder(dir_.path()); }

    void templateFillsTheFieldsAndMovesTheSliders() {
        TNetConf dialog;
        dialog.Load(NetworkSettings{});
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    QCOMPARE(box->text(), QString("Scegliere prima un template dalla lista sulla sinistra."));
                    box->button(QMessageBox::Ok)->click();
                }
            }
        });
        dialog.SetTemplate();  // nothing chosen yet
        dialog.findChild<QComboBox*>("TempConf")->setCurrentText("LAN 100Mbit");
        dialog.SetTemplate();
        const int expected[] = {2, 1000, 2, 64, 50, 25, 20};
        for (int i = 0; i < TNetConf::kFields; ++i) {
            QCOMPARE(dialog.field(i)->text(), QString::number(expected[i]));
            QCOMPARE(dialog.slider(i)->value(), expected[i]);
        }
    }

    void aFieldThatIsNotANumberKeepsTheSettingInForce() {
        TNetConf dialog;
        NetworkSettings settings;  // block pause 80
        dialog.Load(settings);
        dialog.field(6)->setText("abc");
        emit dialog.field(6)->textEdited("abc");
        QCOMPARE(dialog.slider(6)->value(), 80);
        dialog.field(0)->setText("4");
        emit dialog.field(0)->textEdited("4");
        QCOMPARE(dialog.slider(0)->value(), 4);
        dialog.slider(2)->setValue(33);
        QCOMPARE(dialog.field(2)->text(), QString("33"));
        NetworkSettings applied = settings;
        dialog.Apply(applied);
        QCOMPARE(applied.blockPauseMs, 80u);
        QCOMPARE(applied.pingCount, 4u);
        QCOMPARE(applied.pingPauseMs, 33u);
    }

    void annullaLeavesTheSettingsAsTheyWere() {
        TMainWin win;
        ScanEngine& engine = win.session().engine();
        engine.wizardPending = false;
        const NetworkSettings before = engine.network;
        QTimer::singleShot(0, [&win] {
            win.netConf().field(0)->setText("5");
            win.netConf().findChild<QPushButton*>("Annulla")->click();
        });
        win.NetConfClick();
        QVERIFY(engine.network == before);
        QTimer::singleShot(0, [&win] {
            win.netConf().field(0)->setText("5");
            win.netConf().findChild<QPushButton*>("Applica")->click();
        });
        win.NetConfClick();
        QCOMPARE(engine.network.pingCount, 5u);
    }

    // "Applica" with fields outside their sliders' ranges moves them into range, says so and
    // stays open; the next "Applica" stores what the fields now show.
    void applicaBringsFieldsIntoRangeVisibly() {
        TMainWin win;
        ScanEngine& engine = win.session().engine();
        engine.wizardPending = false;
        QString said;
        bool stayedOpen = false;
        QTimer::singleShot(0, [&] {
            TNetConf& dialog = win.netConf();
            dialog.field(0)->setText("0");
            dialog.field(2)->setText("9999");
            QTimer::singleShot(0, [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                        said = box->text();
                        box->button(QMessageBox::Ok)->click();
                    }
                }
            });
            dialog.findChild<QPushButton*>("Applica")->click();
            stayedOpen = dialog.isVisible();
            QCOMPARE(dialog.field(0)->text(), QString("1"));
            QCOMPARE(dialog.slider(2)->value(), 200);
            dialog.findChild<QPushButton*>("Applica")->click();
        });
        win.NetConfClick();
        QVERIFY(stayedOpen);
        QVERIFY2(said.contains("Pinga ogni PC") && said.contains("Pausa tra Ping"), qPrintable(said));
        QCOMPARE(engine.network.pingCount, 1u);
        QCOMPARE(engine.network.pingPauseMs, 200u);
    }

    void snmpOkOnAnEmptyListLeavesTheDefaultCommunity() {
        TSNMPConf dialog;
        dialog.Load(SnmpSettings{"abc", "2", {"public", "c2"}, {}});
        dialog.list()->setCurrentRow(0);
        dialog.DeleteCommunity();
        dialog.list()->setCurrentRow(0);
        dialog.DeleteCommunity();
        QCOMPARE(dialog.list()->count(), 0);
        const SnmpSettings emptied = dialog.Result();
        QCOMPARE(emptied.communities, std::vector<std::string>{"vorpek"});
        QCOMPARE(emptied.timeoutText, std::string("abc"));  // kept as typed
        QCOMPARE(emptied.TimeoutMs(), 1000);
        dialog.AddCommunity();
        QCOMPARE(dialog.Result().communities, std::vector<std::string>{"<NewString>"});
    }

    // The in-place editor takes at most 31 bytes (a community travels in 32), counted in UTF-8.
    void snmpEditorTakesAtMost31Bytes() {
        TSNMPConf dialog;
        dialog.Load(SnmpSettings{"1000", "2", {"public"}, {}});
        dialog.show();
        dialog.list()->editItem(dialog.list()->item(0));
        auto* editor = dialog.list()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->clear();
        QTest::keyClicks(editor, QString(40, 'x'));
        QCOMPARE(editor->text().size(), 31);
        editor->clear();
        editor->insert(QString(15, QChar(0xE8)));  // two bytes each: 30
        editor->insert(QString(QChar(0xE8)));       // 32: refused
        editor->insert("x");                         // 31
        QCOMPARE(editor->text(), QString(15, QChar(0xE8)) + "x");
    }

    // The SNMP version and v3 security, from the settings menu: a v3 user without its
    // passphrase is refused in the window's words; what "OK" takes outlives the SNMP settings
    // dialog's "OK", and the profile's save keeps it beside the profile, private.
    void snmpVersionAndSecurityFromTheMenu() {
        TMainWin win;
        ScanEngine& engine = win.session().engine();
        engine.wizardPending = false;
        QAction* item = nullptr;
        for (QAction* action : win.findChildren<QAction*>())
            if (action->objectName() == "SnmpAccess") item = action;
        QVERIFY(item);
        QString refusal;
        QTimer::singleShot(0, [&] {
            TSnmpAccessDialog& dialog = win.snmpAccessDialog();
            dialog.findChild<QComboBox*>("SnmpVersion")->setCurrentText("3");
            dialog.findChild<QLineEdit*>("V3User")->setText("ops");
            auto* auth = dialog.findChild<QLineEdit*>("AuthPass");
            QCOMPARE(auth->echoMode(), QLineEdit::Password);
            auth->setText("short");
            QTimer::singleShot(0, [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                        refusal = box->text();
                        box->button(QMessageBox::Ok)->click();
                    }
                }
            });
            dialog.findChild<QPushButton*>("OK")->click();
            QVERIFY(dialog.isVisible());
            auth->setText("authentic-pass");
            dialog.findChild<QLineEdit*>("PrivPass")->setText("private-pass");
            dialog.findChild<QPushButton*>("OK")->click();
        });
        item->trigger();
        QCOMPARE(refusal, QString("La passphrase di autenticazione deve avere almeno 8 caratteri."));
        QCOMPARE(engine.snmp.access.version, SnmpVersion::V3);
        QCOMPARE(engine.snmp.access.privPass, std::string("private-pass"));

        QTimer::singleShot(0, [&win] { win.snmpConf().findChild<QPushButton*>("OK")->click(); });
        win.SnmpSettingsClick(false);
        QCOMPARE(engine.snmp.access.user, std::string("ops"));

        const QString profile = dir_.filePath("v3.vtx");
        win.session().CreateNew(profile.toStdString(), engine.network);
        std::string why;
        QCOMPARE(win.session().SaveProfile(why), SaveOutcome::Saved);
        const auto kept = ReadSnmpAccessFile(SnmpAccessPath(profile.toStdString()));
        QVERIFY(kept.problems.empty());
        QVERIFY(kept.access == engine.snmp.access);
        QCOMPARE(QFile::permissions(profile + "-snmp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
};

QTEST_MAIN(NetConfTest)
#include "netconf_test.moc"
