// The alert channels' window offscreen: every field read back as loaded, "OK" refusing what the
// channels could not use, and "Prova" of the webhook against an endpoint in the test itself.

#include "alerts/ui/alert_channels_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace vtx;

namespace {

const AlertSource kSource{"vantorix", "ufficio"};

// Closes the next message box and keeps its text.
void CloseNextBox(QString* text) {
    QTimer::singleShot(0, [text] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                *text = box->text();
                box->button(QMessageBox::Ok)->click();
                return;
            }
        }
    });
}

// An HTTP endpoint for one request: it takes the whole body (after a "100 Continue" when the
// client asks for one), keeps it and answers 204.
class OneShotEndpoint : public QObject {
public:
    OneShotEndpoint() {
        QVERIFY(server_.listen(QHostAddress::LocalHost));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        });
    }
    QString Url() const { return QString("http://127.0.0.1:%1/hook").arg(server_.serverPort()); }
    QByteArray body;
    bool answered = false;

private:
    void Read(QTcpSocket* socket) {
        received_ += socket->readAll();
        const qsizetype end = received_.indexOf("\r\n\r\n");
        if (end < 0 || answered) return;
        const QByteArray head = received_.left(end).toLower();
        if (head.contains("expect: 100-continue") && !continued_) {
            continued_ = true;
            socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        const QRegularExpressionMatch length =
            QRegularExpression("content-length:\\s*(\\d+)").match(QString::fromLatin1(head));
        const qsizetype want = length.hasMatch() ? length.captured(1).toLongLong() : 0;
        if (received_.size() - (end + 4) < want) return;
        body = received_.mid(end + 4, want);
        answered = true;
        socket->write("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray received_;
    bool continued_ = false;
};

// A port where nobody listens.
quint16 ClosedPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost)) return 9;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

AlertChoices Everything() {
    AlertChoices c;
    c.webhook = {"https://hooks.example/vantorix", "/etc/vtx/hook.token", "/etc/vtx/hook-ca.pem",
                 "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="};
    c.ntfy = {"https://ntfy.sh/casa-rete", "/etc/vtx/ntfy.token", "/etc/vtx/ntfy-ca.pem",
              "sha256//BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB="};
    c.mqtt.host = "192.168.1.5";
    c.mqtt.port = 8884;
    c.mqtt.credentialsFile = "/etc/vtx/mqtt.credentials";
    c.mqtt.caFile = "/etc/vtx/mqtt-ca.pem";
    c.mqtt.topic = "rete/casa";
    c.mqtt.discoveryPrefix = "ha";
    return c;
}

}  // namespace

class AlertChannelsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The test's endpoints are on this machine: never through a proxy of the environment.
        qputenv("NO_PROXY", "*");
        qputenv("no_proxy", "*");
    }

    void readsBackWhatWasLoaded_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("every field") << 0;
        QTest::newRow("nothing chosen") << 1;
    }
    void readsBackWhatWasLoaded() {
        QFETCH(int, which);
        const AlertChoices choices = which == 0 ? Everything() : AlertChoices{};
        TAlertChannelsDialog dialog(nullptr, kSource);
        dialog.Load(Everything());  // what a second Load must replace whole
        dialog.Load(choices);
        QCOMPARE(dialog.Result(), choices);
        QCOMPARE(dialog.findChild<QLineEdit*>("mqttPort")->text(), QString(which == 0 ? "8884" : ""));
    }

    void typedSpacesAreNotTaken() {
        TAlertChannelsDialog dialog(nullptr, kSource);
        dialog.findChild<QLineEdit*>("ntfyUrl")->setText("  https://ntfy.sh/x \t");
        dialog.findChild<QLineEdit*>("mqttHost")->setText(" broker ");
        const AlertChoices result = dialog.Result();
        QCOMPARE(result.ntfy.url, std::string("https://ntfy.sh/x"));
        QCOMPARE(result.mqtt.host, std::string("broker"));
        QVERIFY(!CheckAlertChoices(result));
    }

    void okRefusesWhatTheChannelsCannotUse_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("webhook not http") << "webhookUrl" << "ftp://hooks.example/x";
        QTest::newRow("ntfy without scheme") << "ntfyUrl" << "ntfy.sh/casa";
        QTest::newRow("pin not sha256") << "webhookPin" << "md5//abc";
        QTest::newRow("topic with wildcard") << "mqttTopic" << "rete/#";
        QTest::newRow("prefix ending in /") << "mqttDiscoveryPrefix" << "homeassistant/";
        QTest::newRow("port too high") << "mqttPort" << "70000";
    }
    void okRefusesWhatTheChannelsCannotUse() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        TAlertChannelsDialog dialog(nullptr, kSource);
        dialog.Load(Everything());
        dialog.show();
        dialog.findChild<QLineEdit*>(field)->setText(text);
        QString told;
        CloseNextBox(&told);
        dialog.findChild<QPushButton*>("OK")->click();
        QVERIFY2(!told.isEmpty(), "no message box");
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        // Put right, the same click closes the window.
        dialog.Load(Everything());
        dialog.findChild<QPushButton*>("OK")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void webhookTestReachesTheEndpoint() {
        OneShotEndpoint endpoint;
        TAlertChannelsDialog dialog(nullptr, kSource);
        dialog.findChild<QLineEdit*>("webhookUrl")->setText(endpoint.Url());
        auto* button = dialog.findChild<QPushButton*>("webhookTest");
        auto* answer = dialog.findChild<QLabel*>("webhookAnswer");
        button->click();
        QVERIFY(!button->isEnabled());  // until the answer is in
        QTRY_VERIFY_WITH_TIMEOUT(answer->text().startsWith("Consegnato: "), 15000);
        QVERIFY(button->isEnabled());
        QVERIFY(endpoint.answered);
        QVERIFY2(QString::fromUtf8(endpoint.body).contains(QRegularExpression("\"test\"\\s*:\\s*true")),
                 endpoint.body.constData());
    }

    void webhookTestTellsAFailure_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("nobody listening") << QString("http://127.0.0.1:%1/hook").arg(ClosedPort());
        QTest::newRow("no URL") << QString();
    }
    void webhookTestTellsAFailure() {
        QFETCH(QString, url);
        TAlertChannelsDialog dialog(nullptr, kSource);
        dialog.findChild<QLineEdit*>("webhookUrl")->setText(url);
        auto* button = dialog.findChild<QPushButton*>("webhookTest");
        auto* answer = dialog.findChild<QLabel*>("webhookAnswer");
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(answer->text().startsWith("Non consegnato: "), 15000);
        QVERIFY(answer->text().size() > QString("Non consegnato: ").size());
        QVERIFY(button->isEnabled());
        QVERIFY(dialog.findChild<QLabel*>("ntfyAnswer")->text().isEmpty());
    }

    // An endpoint that takes the connection and never answers: closing the window ends the
    // test at once instead of waiting out its time.
    void closingStopsARunningTest() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto dialog = std::make_unique<TAlertChannelsDialog>(nullptr, kSource);
        dialog->findChild<QLineEdit*>("webhookUrl")
            ->setText(QString("http://127.0.0.1:%1/hook").arg(silent.serverPort()));
        dialog->findChild<QPushButton*>("webhookTest")->click();
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 5000);
        QElapsedTimer timer;
        timer.start();
        dialog.reset();
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        QCoreApplication::processEvents();  // a result posted at the end must find nothing
    }
};

QTEST_MAIN(AlertChannelsDialogTest)
#include "alert_channels_dialog_test.moc"
