// Hostorix in the lab's monitor namespace: it watches the four kinds of host (ping, closed UDP
// port, TCP port only, dead), alerts when one goes down and again when it comes back, takes a
// host handed over by a second start (as Vantorix's "Aggiungi Host a Hostorix" does), tells the
// lab's webhook endpoint of each change (the channel set in a file or in its settings window),
// and the update check of both programs asks the lab's update server.

#include "alerts/alert_choices.h"
#include "alerts/ui/alert_channels_dialog.h"
#include "common/run_program.h"
#include "common/services_file.h"
#include "common/ui/registry.h"
#include "common/ui/single_instance.h"
#include "common/ui/update_offer.h"
#include "hostmonitor/host_file.h"
#include "hostmonitor/ui/mainwin.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUuid>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace vtx;

namespace {

const QString kLabDir = qEnvironmentVariable("VTX_LAB_DIR", "/tmp/vtx-lab");

Ipv4 At(const char* dotted) {
    return *ParseDotted(dotted);
}

void SetLink(const char* ns, bool up) {
    RunProgram({"ip", "netns", "exec", ns, "ip", "link", "set", "eth0", up ? "up" : "down"});
}

void WriteAnswer(const QByteArray& body) {
    QFile file(kLabDir + "/update-answer");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(body);
}

// The lab's webhook endpoint (WEBHOOK_PORT on SMTP_IP) and the documents it was given at a path.
const QString kWebhook = "http://10.199.1.14:8080";

QString UniqueHookPath() {
    return "/hostorix-" + QUuid::createUuid().toString(QUuid::Id128);
}

QList<QJsonObject> Posted(const QString& path) {
    QList<QJsonObject> documents;
    QFile file(kLabDir + "/hooks/8080.jsonl");
    if (!file.open(QIODevice::ReadOnly))
        return documents;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record.value("path").toString() != path)
            continue;
        QJsonObject document = QJsonDocument::fromJson(record.value("body").toString().toUtf8()).object();
        document.insert("content-type", record.value("headers").toObject().value("Content-Type"));
        documents << document;
    }
    return documents;
}

QStringList Addresses(const QJsonValue& nodes) {
    QStringList addresses;
    for (const QJsonValue& node : nodes.toArray())
        addresses << node.toObject().value("address").toString();
    return addresses;
}

// Brings the namespace's link back up however the test ends.
struct LinkBackUp {
    const char* ns;
    ~LinkBackUp() { SetLink(ns, true); }
};

struct CheckResult {
    bool offered = false;
    double version = 0;
    QString download, features;
};

CheckResult RunCheck(UpdateClient client) {
    UpdateCheckRunner runner(client, nullptr, 0);
    QSignalSpy offered(&runner, &UpdateCheckRunner::Offered);
    QSignalSpy finished(&runner, &UpdateCheckRunner::Finished);
    if (!finished.wait(15000))
        return {};
    if (offered.isEmpty())
        return {};
    return {true, offered[0][0].toDouble(), offered[0][1].toString(), offered[0][2].toString()};
}

}  // namespace

class HostorixLabTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<TMainForm> form_;

    std::vector<HostState> States() {
        std::vector<HostState> states;
        for (const MonitoredHost& h : form_->monitor()->Hosts())
            states.push_back(h.state);
        return states;
    }

    // Runs one cycle by hand and gives whether it alerted.
    bool Cycle() {
        QSignalSpy cycles(form_.get(), &TMainForm::CycleFinished);
        form_->RefreshClick();
        if (!cycles.wait(30000))
            return false;
        return cycles[0][0].toBool();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QDir::setCurrent(dir_.path());
        Registry::SetStorageFolder(dir_.path());
        qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
        WriteServicesFile(kServicesFileName,
                          {{22, "ssh", ""}, {80, "http", ""}, {8080, "http-proxy", ""}});
        WriteHostListFile(kHostListFileName, {{At("10.199.1.10"), "plain.vtxlab", {}},
                                              {At("10.199.1.22"), "", {}},
                                              {At("10.199.1.23"), "solo-tcp", {22, 8080}},
                                              {At("10.199.1.24"), "", {80}}});
        Registry settings("SOFTWARE\\Vantorix\\Hostorix");
        settings.WriteString("RefreshTimeOut", "3");
        settings.Flush();
    }

    void watchesTheFourKindsOfHost() {
        form_ = std::make_unique<TMainForm>();
        QSignalSpy cycles(form_.get(), &TMainForm::CycleFinished);
        QVERIFY(form_->Start(std::nullopt));
        QVERIFY(cycles.wait(30000));
        QCOMPARE(cycles[0][0].toBool(), false);  // the first cycle never alerts
        const auto states = States();
        QVERIFY(states == (std::vector<HostState>{HostState::Up, HostState::Up, HostState::Up,
                                                  HostState::Down}));
        // The dead host's TCP check gave up within the cycle's budget of 3 s.
        QVERIFY(form_->monitor()->LastCycle().tcpChecks.count() < 3500);
    }

    void aHostThatGoesDownAlertsAndSoDoesItsReturn() {
        SetLink("vtx-udponly", false);
        QVERIFY(Cycle());
        QVERIFY(States()[1] == HostState::Down);
        QVERIFY(!Cycle());  // no change, no alert
        SetLink("vtx-udponly", true);
        QVERIFY(Cycle());
        QVERIFY(States()[1] == HostState::Up);
    }

    void aSecondStartHandsItsHostOver() {
        SingleInstance instance("Hostorix");
        QVERIFY(instance.IsFirst());
        connect(&instance, &SingleInstance::AddressHandedOver, form_.get(),
                [this](quint32 address) { form_->HandOver(address); });
        // The add-host window opens modally and scans; it is driven from inside its loop.
        bool pressed = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, [&] {
            auto* modal = QApplication::activeModalWidget();
            auto* next = modal ? modal->findChild<QAbstractButton*>("Avanti") : nullptr;
            if (next && next->isEnabled() && !pressed) {
                pressed = true;
                next->click();
            }
        });
        driver.start(100);
        // The second start hands its address over and ends at once; it is waited for on a
        // thread of its own while this one serves the hand-over.
        std::atomic<int> secondStatus{-2};
        std::thread second([&secondStatus] {
            secondStatus = RunProgram({qEnvironmentVariable("VTX_HOSTORIX").toStdString(), "10.199.1.17"});
        });
        QTRY_VERIFY_WITH_TIMEOUT(secondStatus != -2, 10000);
        second.join();
        QCOMPARE(secondStatus.load(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(pressed, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(form_->monitor()->Hosts().size(), 5u, 5000);
        const MonitoredHost added = form_->monitor()->Hosts().back();
        QCOMPARE(added.record.address, At("10.199.1.17"));
        QCOMPARE(added.record.name, std::string("svc.vtxlab"));
        QCOMPARE(added.record.ports, (std::vector<std::uint16_t>{22, 80}));
        // Saved at once: a crash would not lose it.
        QCOMPARE(ReadHostListFile(kHostListFileName).hosts.size(), 5u);
        form_->close();
        form_.reset();
    }

    // "hostorix.vtx-alerts" in the application folder: every cycle in which a host changed state
    // is one document at the webhook, as the host goes and as it comes back; the first cycle and
    // a cycle without change send nothing.
    void theAlertsFileSendsEachChangeToTheWebhook() {
        const QString path = UniqueHookPath();
        {
            QFile file(kHostorixAlertChoicesFile);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(("webhook-url=" + kWebhook + path + "\n").toUtf8());
        }
        LinkBackUp back{"vtx-udponly"};
        form_ = std::make_unique<TMainForm>();
        QSignalSpy first(form_.get(), &TMainForm::CycleFinished);
        QVERIFY(form_->Start(std::nullopt));
        QVERIFY(first.wait(30000));
        SetLink("vtx-udponly", false);
        QVERIFY(Cycle());
        QTRY_COMPARE_WITH_TIMEOUT(Posted(path).size(), 1, 10000);
        QVERIFY(!Cycle());
        SetLink("vtx-udponly", true);
        QVERIFY(Cycle());
        QTRY_COMPARE_WITH_TIMEOUT(Posted(path).size(), 2, 10000);
        QTest::qWait(1000);  // nothing more comes
        const QList<QJsonObject> documents = Posted(path);
        QCOMPARE(documents.size(), 2);
        for (const QJsonObject& document : documents) {
            QCOMPARE(document.value("program").toString(), QString("hostorix"));
            QCOMPARE(document.value("schema").toString(), QString("vantorix-alert/1"));
            QCOMPARE(document.value("content-type").toString(), QString("application/json"));
        }
        QCOMPARE(Addresses(documents[0].value("gone_offline")), QStringList{"10.199.1.22"});
        QCOMPARE(Addresses(documents[0].value("back_online")), QStringList{});
        QCOMPARE(Addresses(documents[1].value("back_online")), QStringList{"10.199.1.22"});
        QCOMPARE(Addresses(documents[1].value("gone_offline")), QStringList{});
        form_->close();
        form_.reset();
        QVERIFY(QFile::remove(kHostorixAlertChoicesFile));
    }

    // Settings, "Avvisi...", the webhook typed, OK: "hostorix.vtx-alerts" is written in the
    // application folder at once (private to its owner), also when the settings window is then
    // left with "Annulla", and the window's next change goes to that webhook.
    void theSettingsWindowSetsTheWebhook() {
        QFile::remove(kHostorixAlertChoicesFile);
        const QString path = UniqueHookPath();
        const QString url = kWebhook + path;
        LinkBackUp back{"vtx-udponly"};
        form_ = std::make_unique<TMainForm>();
        QSignalSpy first(form_.get(), &TMainForm::CycleFinished);
        QVERIFY(form_->Start(std::nullopt));
        QVERIFY(first.wait(30000));

        // The two windows are modal, one over the other: driven from inside their loops. A button
        // opening a window is clicked after the driver's turn (a timer is not called again while
        // its call runs a loop).
        auto later = [](QAbstractButton* button) {
            QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
        };
        enum class Step { OpenAlerts, TypeWebhook, LeaveSettings, Done } step = Step::OpenAlerts;
        QString shownBefore = "?";
        QStringList told;
        QTimer driver;
        connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                told << box->text();
                box->close();
            } else if (auto* alerts = qobject_cast<TAlertChannelsDialog*>(modal);
                       alerts && step == Step::TypeWebhook) {
                step = Step::LeaveSettings;
                auto* field = alerts->findChild<QLineEdit*>("webhookUrl");
                shownBefore = field->text();
                field->setText(url);
                later(alerts->findChild<QPushButton*>("OK"));
            } else if (modal && modal->objectName() == "ConfWin") {
                if (step == Step::OpenAlerts) {
                    step = Step::TypeWebhook;
                    later(modal->findChild<QPushButton*>("Alerts"));
                } else if (step == Step::LeaveSettings) {
                    step = Step::Done;
                    later(modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
                }
            }
        });
        driver.start(50);
        form_->findChild<QAction*>("Settings")->trigger();
        driver.stop();
        QVERIFY(step == Step::Done);
        QVERIFY2(told.isEmpty(), qPrintable(told.join('\n')));
        QCOMPARE(shownBefore, QString());

        QCOMPARE(QFile::permissions(kHostorixAlertChoicesFile),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QFile file(kHostorixAlertChoicesFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        QVERIFY2(lines.contains("webhook-url=" + url), qPrintable(lines.join('\n')));

        SetLink("vtx-udponly", false);
        QVERIFY(Cycle());
        QTRY_COMPARE_WITH_TIMEOUT(Posted(path).size(), 1, 10000);
        const QJsonObject document = Posted(path).first();
        QCOMPARE(document.value("program").toString(), QString("hostorix"));
        QCOMPARE(Addresses(document.value("gone_offline")), QStringList{"10.199.1.22"});
        SetLink("vtx-udponly", true);
        QVERIFY(Cycle());  // the host back before the next test
        form_->close();
        form_.reset();
        QVERIFY(QFile::remove(kHostorixAlertChoicesFile));
    }

    void theUpdateCheckAsksTheLabServer() {
        Registry vantorix("SOFTWARE\\Vantorix");
        vantorix.WriteString("UpdateServer", "update.vtxlab");
        vantorix.WriteString("UpdateProbeAddress", "10.199.1.25");
        vantorix.Flush();
        QFile::remove(kLabDir + "/update-requests");

        WriteAnswer("VTXVersion=2.5035\nURL=http://10.199.1.25/download\n");
        QVERIFY(!RunCheck(UpdateClient::Vantorix).offered);  // not newer
        QFile log(kLabDir + "/update-requests");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), QByteArray("GET /vtxcgis/checkupdate.cgi?language=IT HTTP/1.0\n"
                                           "Connection: Keep-Alive\n"
                                           "User-Agent: Vantorix (compatible; VtX; Windows)\n"
                                           "Host: update.vtxlab:80\n\n----\n"));

        WriteAnswer(
            "VTXVersion=2.51\nURL=http://10.199.1.25/download\nNewFeatURL=http://10.199.1.25/"
            "features\n");
        CheckResult newer = RunCheck(UpdateClient::Vantorix);
        QVERIFY(newer.offered);
        QCOMPARE(newer.version, 2.51);
        QCOMPARE(newer.download, QString("http://10.199.1.25/download"));
        QCOMPARE(newer.features, QString("http://10.199.1.25/features"));

        WriteAnswer(
            "VTXVersion=3\nNewFeatURL=http://10.199.1.25/features\nURL=http://10.199.1.25/"
            "download\n");
        QCOMPARE(RunCheck(UpdateClient::Vantorix).download, QString("http://10.199.1.25/features"));

        WriteAnswer(QByteArray(1000, 'x') + "VTXVersion=3\nURL=http://10.199.1.25/download\n");
        QVERIFY(!RunCheck(UpdateClient::Vantorix).offered);  // keys past 999 bytes are not seen

        WriteAnswer("VTXVersion=1.0\nURL=http://10.199.1.25/download\n");
        QVERIFY(!RunCheck(UpdateClient::Hostorix).offered);
        WriteAnswer("VTXVersion=0.9\nURL=http://10.199.1.25/download\n");
        QCOMPARE(RunCheck(UpdateClient::Hostorix).version, 0.9);

        // The dialog shows the offer and the features page; with "DisableUpdateCheck" it stays
        // shut.
        TNewVerQuery dialog({2.51, "http://10.199.1.25/download", "http://10.199.1.25/features"});
        QCOMPARE(dialog.findChild<QLabel*>("NewVer")->text(), QString("Vantorix 2.51 Build 0"));
        QTRY_VERIFY_WITH_TIMEOUT(
            dialog.findChild<QTextBrowser*>("Features")->toPlainText().contains("Nuovi grafici"),
            10000);
        vantorix.WriteString("DisableUpdateCheck", "1");
        QVERIFY(!OfferUpdate(nullptr, {2.51, "http://10.199.1.25/download", ""}));
        WriteAnswer("VTXVersion=2.5035\nURL=http://10.199.1.25/download\n");
    }
};

QTEST_MAIN(HostorixLabTest)
#include "hostorix_lab_test.moc"
