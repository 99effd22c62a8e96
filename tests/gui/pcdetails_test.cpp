// The host-details window on loopback (real pings, traceroute, names and port scan), the NetBIOS
// marks, restarting the traceroute, the association dialog's states and the services editor's
// checks.

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "common/socket.h"
#include "hosttools/ui/addmodserv.h"
#include "hosttools/ui/assserv.h"
#include "hosttools/ui/editservices.h"
#include "hosttools/ui/pcdetails.h"
#include "common/ui/message_box.h"

using namespace vtx;

namespace {

QImage Picture(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }
QImage Mark(const char* name) { return Picture(QIcon(QString(":/icons/%1.png").arg(name))); }

// Presses the button of the next message box; gives its text.
QString AnswerBox(QMessageBox::StandardButton answer = QMessageBox::Ok) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            const QString text = box->text();
            box->button(answer)->click();
            return text;
        }
    }
    return {};
}

int ListenOnLoopback(Socket& socket) {
    socket = Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ::bind(socket.fd(), reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(socket.fd(), 8);
    ::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&at), &length);
    return ntohs(at.sin_port);
}

}  // namespace

class PcDetailsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        Q_INIT_RESOURCE(icons);
        QDir::setCurrent(dir_.path());
    }

    void loopbackIsAnalysedInEveryPane() {
        if (::geteuid() != 0) QSKIP("the pings and the traceroute need raw sockets (root)");
        Socket listener;
        const int port = ListenOnLoopback(listener);
        HostDetailsContext context;
        context.services = [port] { return std::vector<ServiceEntry>{{port, "lab", "a listening port"}}; };
        TPCDetails window(context);
        bool checked = false;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(window.trace()->topLevelItemCount() == 1 &&
                                         window.trace()->topLevelItem(0)->text(2) != "resolving..." &&
                                         window.ports()->topLevelItemCount() == 1 &&
                                         window.names()->topLevelItemCount() > 0,
                                     5000);
            QCOMPARE(window.windowTitle(), QString("Scan approfondito: 127.0.0.1"));
            QCOMPARE(window.osText(), QString("NON WINDOWS"));  // the kernel echoes the code
            QCOMPARE(window.trace()->topLevelItem(0)->text(0), QString("-->"));
            QCOMPARE(window.ports()->topLevelItem(0)->text(0), QString::number(port));
            QCOMPARE(Picture(window.ports()->topLevelItem(0)->icon(3)), Mark("value-none"));  // no banner
            QCOMPARE(window.netbios()->topLevelItem(0)->text(1), QString("Inattivo"));

            // A NetBIOS answer for another host changes nothing; its own shows the marks.
            NbtSummary answer;
            std::strcpy(answer.name, "PC5");
            window.NetbiosAnswer(*ParseDotted("10.0.0.9"), answer);
            QCOMPARE(window.netbios()->topLevelItemCount(), 1);
            window.NetbiosAnswer(*ParseDotted("127.0.0.1"), answer);
            QCOMPARE(window.netbios()->topLevelItemCount(), 3);
            QCOMPARE(Picture(window.netbios()->topLevelItem(0)->icon(0)), Mark("value-present"));
            QCOMPARE(window.netbios()->topLevelItem(1)->text(1), QString("(n/a)"));
            QCOMPARE(Picture(window.netbios()->topLevelItem(1)->icon(0)), Mark("value-none"));

            // "Riavvia il TraceRoute" traces again from an empty list.
            window.RestartTraceClick();
            QCOMPARE(window.trace()->topLevelItemCount(), 0);
            QTRY_COMPARE_WITH_TIMEOUT(window.trace()->topLevelItemCount(), 1, 5000);
            checked = true;
            window.findChild<QPushButton*>("Chiudi")->click();
        });
        window.Analyse("127.0.0.1", false);
        QVERIFY(checked);
        QVERIFY(!window.isVisible());
        QVERIFY(window.address().isEmpty());
    }

    void associationDialogStates() {
        TAssServ dialog;
        struct Seen {
            bool programEnabled;
            QString program, arguments;
            bool defaultChosen;
        } seen[3];
        const ProgramAssociation withProgram{"22", "/usr/bin/xterm", "-e ssh $IP"};
        const ProgramAssociation withDefault{"80", "", "http://$IP/"};
        const ProgramAssociation* existing[] = {nullptr, &withProgram, &withDefault};
        for (int i = 0; i < 3; ++i) {
            QTimer::singleShot(0, [&, i] {
                seen[i] = {dialog.programEnabled(), dialog.findChild<QLineEdit*>("ProgramPath")->text(),
                           dialog.findChild<QLineEdit*>("Arguments")->text(),
                           dialog.findChild<QRadioButton*>("DefaultChoice")->isChecked()};
                dialog.reject();
            });
            dialog.Ask("80", "http", existing[i]);
        }
        QVERIFY(seen[0].programEnabled && seen[0].program.isEmpty() && seen[0].arguments == "$IP");
        QVERIFY(seen[1].programEnabled && seen[1].program == "/usr/bin/xterm" && seen[1].arguments == "-e ssh $IP");
        QVERIFY(!seen[2].programEnabled && seen[2].defaultChosen && seen[2].arguments == "http://$IP/");
        // Choosing the default handler empties and greys the program field.
        std::optional<ProgramAssociation> made;
        QTimer::singleShot(0, [&] {
            dialog.findChild<QRadioButton*>("DefaultChoice")->setChecked(true);
            dialog.findChild<QPushButton*>("OK")->click();
        });
        made = dialog.Ask("22", "ssh", &withProgram);
        QVERIFY(made);
        QCOMPARE(made->program, std::string());
        QCOMPARE(made->port, std::string("22"));
    }

    // The entry dialog refuses ports outside 1..65535 (242) and an empty name (243); the editor
    // writes what it holds on "OK".
    void servicesEditorChecksAndSaves() {
        TEditServices editor;
        TAddModServ& entry = editor.entryDialog();
        QStringList said;
        QTimer::singleShot(0, [&] {
            auto* port = entry.findChild<QLineEdit*>("Porta");
            auto* name = entry.findChild<QLineEdit*>("NomeServizio");
            for (const char* text : {"0", "65536", "abc"}) {
                port->setText(text);
                QTimer::singleShot(0, [&] { said << AnswerBox(); });
                entry.OkClick();
            }
            port->setText("8080");
            name->clear();
            QTimer::singleShot(0, [&] { said << AnswerBox(); });
            entry.OkClick();
            name->setText("web2");
            entry.OkClick();
        });
        editor.AddClick();
        QCOMPARE(said, (QStringList{QStr(242), QStr(242), QStr(242), QStr(243)}));
        QCOMPARE(editor.services().size(), std::size_t{1});
        QTimer::singleShot(0, [&] { editor.OkClick(); });
        editor.Edit();
        QCOMPARE(ReadServicesFile(kServicesFileName).entries, editor.services());
    }
};

QTEST_MAIN(PcDetailsTest)
#include "pcdetails_test.moc"
