#include "common/ui/socket_error_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vtx {

namespace {

// The causes a user meets when a socket is opened; any other keeps the system's own words.
QString CauseText(int errnum) {
    switch (errnum) {
        case EPERM: return "operazione non permessa";
        case EACCES: return "permesso negato";
        case EADDRINUSE: return "indirizzo già in uso";
        case EADDRNOTAVAIL: return "indirizzo non disponibile";
        case EMFILE:
        case ENFILE: return "troppi file aperti";
        case ENOBUFS:
        case ENOMEM: return "memoria insufficiente";
        default:
            return QString("errore %1 (%2)").arg(errnum).arg(QString::fromLocal8Bit(std::strerror(errnum)));
    }
}

// Only the helper holds the right: the text names the one command that grants it, and says so when
// the helper itself is missing.
QString MissingRightText(const std::string& helper) {
    const QString where = QString::fromStdString(helper.empty() ? "vantorix-icmp-helper" : helper);
    const bool missing = ::access(where.toLocal8Bit().constData(), X_OK) != 0;
    const QString how =
        missing ? QString(", e questo non è presente: installarlo in quella posizione (è distribuito con i "
                          "programmi) e concedergli il permesso una volta")
                : QString(" (vantorix, hostorix e vantorix-cli gli chiedono i loro socket). Concedergli il "
                          "permesso una volta");
    return QString(" I socket ICMP raw richiedono il permesso CAP_NET_RAW, che possiede solo il programma "
                   "di supporto %1%2 con 'sudo setcap cap_net_raw+ep %1', oppure avviare il programma "
                   "come root.")
        .arg(where, how);
}

}  // namespace

QString SocketErrorText(const SocketError& error) {
    QString text = QString("La chiamata %1 non è riuscita: %2.")
                       .arg(QString::fromStdString(error.operation), CauseText(error.errnum));
    switch (error.kind) {
        case SocketErrorKind::PermissionDenied:
            text += MissingRightText(error.helper);
            break;
        case SocketErrorKind::AddressInUse:
            text += " La porta locale è occupata, molto probabilmente da un'altra copia del programma in "
                    "esecuzione.";
            break;
        case SocketErrorKind::Other:
            break;
    }
    return text;
}

QString RawSocketsUnavailableText(const SocketError& error) {
    return QString("Vantorix non riesce ad aprire i socket ICMP raw (%1) Finché non ci riesce, nessun "
                   "host può essere trovato e ogni nodo resta OFFLINE.")
        .arg(SocketErrorText(error));
}

}  // namespace vtx
