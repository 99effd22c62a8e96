#include "common/ui/socket_error_text.h"

#include <cerrno>

#include <QtTest>

// The windows word a socket failure in Italian; the system call's name and the command that
// grants the raw-socket right stay as they are, so the user can type it.
class SocketErrorTextTest : public QObject {
    Q_OBJECT

private slots:
    void eachFailureIsToldInTheWindowsLanguage() {
        using vtx::SocketErrorKind;
        struct Case {
            const char* why;
            vtx::SocketError error;
            QStringList says;
        };
        const Case cases[] = {
            {"a helper that is not there must be installed first",
             {SocketErrorKind::PermissionDenied, EPERM, "socket(raw ICMP)", "/nonexistent/vantorix-icmp-helper"},
             {"La chiamata socket(raw ICMP) non è riuscita: operazione non permessa.", "CAP_NET_RAW",
              "non è presente", "'sudo setcap cap_net_raw+ep /nonexistent/vantorix-icmp-helper'"}},
            {"a helper in place only lacks the right",
             {SocketErrorKind::PermissionDenied, EACCES, "socket(raw ICMP)", "/bin/sh"},
             {"permesso negato.", "gli chiedono i loro socket", "'sudo setcap cap_net_raw+ep /bin/sh'"}},
            {"a port taken by another copy",
             {SocketErrorKind::AddressInUse, EADDRINUSE, "bind(UDP)", ""},
             {"La chiamata bind(UDP) non è riuscita: indirizzo già in uso.", "porta locale è occupata"}},
            {"an uncommon cause keeps its number",
             {SocketErrorKind::Other, 9999, "socket(UDP)", ""},
             {"La chiamata socket(UDP) non è riuscita: errore 9999"}},
        };
        for (const Case& c : cases) {
            const QString text = vtx::SocketErrorText(c.error);
            for (const QString& part : c.says) QVERIFY2(text.contains(part), qPrintable(c.why + (": " + text)));
            QVERIFY2(!text.contains("failed") && !text.contains("Grant"), qPrintable(text));
        }
        const QString raw = vtx::RawSocketsUnavailableText(cases[0].error);
        QVERIFY(raw.startsWith("Vantorix non riesce ad aprire i socket ICMP raw (La chiamata socket(raw ICMP)"));
        QVERIFY(raw.endsWith("ogni nodo resta OFFLINE."));
    }
};

QTEST_GUILESS_MAIN(SocketErrorTextTest)
#include "socket_error_text_test.moc"
