// The host tools' windows: the host-details window on loopback (real pings, traceroute, names
// and port scan), the NetBIOS marks, restarting the traceroute, the association dialog's states,
// the services editor's checks, the quick analysis, the list search and the ping graph.

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTabWidget>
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
#include "hosttools/ui/analip.h"
#include "hosttools/ui/advtrace.h"
#include <QSlider>
#include "hosttools/ui/graphping.h"
#include "hosttools/ui/ricerca.h"
#include "engine/engine_view.h"
#include "engine/scan_engine.h"
#include "profile/profile_store.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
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

    void quickAnalysisOffersTheMatchingHosts() {
        const QStringList recent = {"server.lan", "10.0.0.5", "Serra", "sun"};
        QCOMPARE(TAnalIP::Matching(recent, "se"), (QStringList{"server.lan"}));  // exact case
        QCOMPARE(TAnalIP::Matching(recent, "S"), (QStringList{"Serra"}));
        TAnalIP window;
        QTimer::singleShot(0, [&] {
            auto* combo = window.findChild<QComboBox*>("HostCombo");
            QCOMPARE(combo->currentText(), QString());  // starts empty
            QTest::keyClicks(combo->lineEdit(), "10.0.0.5");
            QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        });
        QCOMPARE(window.Ask(recent).value_or("-"), QString("10.0.0.5"));

        // The matches that "1" brings are offered in a list that leaves the keys to the field:
        // the combo's own drop-down, which would take them, stays shut.
        TAnalIP typing;
        bool comboListOpened = true, matchesOffered = false;
        QTimer::singleShot(0, [&] {
            auto* combo = typing.findChild<QComboBox*>("HostCombo");
            QTest::keyClicks(combo->lineEdit(), "1");
            comboListOpened = combo->view()->isVisible();
            matchesOffered = combo->lineEdit()->completer() == nullptr &&
                             typing.findChild<QCompleter*>("HostMatches")->popup()->isVisible();
            QTest::keyClicks(combo->lineEdit(), "0.0.0.7");
            QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        });
        QCOMPARE(typing.Ask({"10.0.0.5", "10.0.0.9"}).value_or("-"), QString("10.0.0.7"));
        QVERIFY(!comboListOpened);
        QVERIFY(matchesOffered);
    }

    void searchHidesUncheckedColumnsAndSaysWhenNothingIsFound() {
        SilentEngineView view;
        ScanEngine engine(view, 1);
        NodeSnapshot s;
        s.ip = *ParseDotted("10.0.0.1");
        s.hostName = "fileserver.lan";
        engine.nodes.Insert(RowFromSnapshot(s), engine.sortKey);
        QString picked;
        TRicerca window(engine, [&](const QString& a) { picked = a; });
        window.show();
        auto* text = window.findChild<QLineEdit*>("SearchText");
        QTest::keyClicks(text, "serv");
        QCOMPARE(text->text(), QString("SERV"));  // upper case only
        window.findChild<QCheckBox*>("NetBIOSName")->setChecked(false);
        QTest::keyClick(text, Qt::Key_Return);
        QTreeWidget* results = window.results();
        QCOMPARE(results->topLevelItemCount(), 1);
        QVERIFY(results->isColumnHidden(2));  // "NetBIOS Name" not searched: hidden
        QCOMPARE(results->columnWidth(1), 155);
        emit results->itemClicked(results->topLevelItem(0), 0);
        QCOMPARE(picked, QString("10.0.0.1"));
        // A hardware address typed with '-' finds the node and lights its cell.
        {
            std::lock_guard lock(engine.vtxData);
            engine.nodes.row(0).texts[kColMac] = "3C:D9:2B:0A:00:17 Hewlett Packard";
        }
        text->setText("3C-D9-2B");
        window.Search();
        QCOMPARE(results->topLevelItemCount(), 1);
        QCOMPARE(results->topLevelItem(0)->text(4), QString("3C:D9:2B:0A:00:17 Hewlett Packard"));
        QCOMPARE(results->topLevelItem(0)->background(4).color(), QColor(Qt::yellow));
        text->setText("NOTHING");
        window.Search();
        QCOMPARE(results->topLevelItem(0)->text(0), QString("Testo non trovato"));
    }

    void pingGraphDrawsLoopbackAndExportsOnWhite() {
        if (::geteuid() != 0) QSKIP("the pings need raw sockets (root)");
        TGraphPing window({});
        int pointsAfterClear = -1;
        QString minimum;
        const QString bitmap = dir_.filePath("graph.bmp");
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(window.replyPoints() >= 3, 3000);
            window.findChild<QPushButton*>("Pulisci")->click();
            pointsAfterClear = window.replyPoints() + window.timeoutPoints();
            minimum = window.statText(0);
            QVERIFY(window.ExportBitmap(bitmap));
            window.findChild<QPushButton*>("Chiudi")->click();
        });
        window.Graph("127.0.0.1", 1000);
        QCOMPARE(pointsAfterClear, 0);
        QVERIFY2(minimum.startsWith("Min: 00"), qPrintable(minimum));  // loopback answers within ms
        const QImage picture(bitmap);
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.pixelColor(2, 2), QColor(Qt::white));
        QVERIFY(!window.isVisible());
    }

    // A route with a silent hop: that row is grey with no series, the others keep their order;
    // the chart's scale follows the samples (a lost probe draws the time-out); reopening starts
    // afresh while the thresholds stay.
    void advancedTraceRowsSeriesAndRings() {
        TAdvTrace window({});
        const std::vector<TAdvTrace::RouteRow> route = {
            {"01", {}, "127.0.0.1", "r1"}, {"02", {}, "...", "..."}, {"-->", {}, "127.0.0.1", "resolving..."}};
        int series = -1;
        QColor silent, good, lost;
        QString named;
        double lanTop = 0, lossTop = 0;
        bool labelsCut = true;
        QTimer::singleShot(0, [&] {
            window.findChild<QTabWidget*>()->setCurrentIndex(1);  // the chart, drawn as it grows
            series = window.visibleSeries();
            silent = window.list()->topLevelItem(1)->background(0).color();
            HopStats fast;
            fast.Answer(10);
            window.ShowHop(0, fast);
            good = window.list()->topLevelItem(0)->background(1).color();
            HopStats near;
            near.Answer(3);
            window.ShowHop(2, near);
            window.ChartStep();
            lanTop = window.chartTop();
            QTest::qWait(100);
            HopStats gone;
            gone.Lose();
            window.ShowHop(2, gone);
            window.ChartStep();
            lossTop = window.chartTop();
            lost = window.list()->topLevelItem(2)->background(0).color();
            named = window.list()->topLevelItem(2)->text(2);
            QTest::qWait(100);
            labelsCut = window.timeLabelsCut();  // "1000" whole, not "10…"
            window.mediumBar()->setValue(80);
            window.findChild<QPushButton*>("Chiudi")->click();
        });
        window.Watch("127.0.0.1", route, 1000, [](int) { return QString("dest.lan"); });
        QCOMPARE(series, 2);
        QCOMPARE(silent, QColor(214, 214, 214));
        QCOMPARE(good, QColor(160, 203, 174));
        QCOMPARE(lost, QColor(255, 170, 170));
        QCOMPARE(named, QString("dest.lan"));  // the name the host-details window has now
        QVERIFY2(lanTop >= 10 && lanTop <= 20, qPrintable(QString::number(lanTop)));
        QVERIFY2(lossTop >= 1000, qPrintable(QString::number(lossTop)));
        QVERIFY(!labelsCut);
        int afresh = -1;
        QTimer::singleShot(0, [&] {
            afresh = window.list()->topLevelItem(0)->text(3) == "-" ? 0 : 1;
            window.findChild<QPushButton*>("Chiudi")->click();
        });
        window.Watch("127.0.0.1", route, 1000, [](int) { return QString("-"); });
        QCOMPARE(afresh, 0);
        QCOMPARE(window.mediumBar()->value(), 80);
    }
};

QTEST_MAIN(PcDetailsTest)
#include "pcdetails_test.moc"
