#include "hosttools/ui/launch.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "common/strings.h"
#include "common/ui/message_box.h"

namespace vtx {

namespace {

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

QString UrlForDefaultHandler(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    static const QStringList kSchemes = {"http", "https", "ftp", "smb", "ssh", "telnet"};
    if (!url.isValid() || url.host().isEmpty() || !kSchemes.contains(url.scheme().toLower())) return {};
    return url.toString();
}

bool LaunchAssociation(QWidget* parent, const ProgramAssociation& association, const QString& address,
                       const QString& port) {
    const QString arguments = QString::fromStdString(
        ExpandArguments(association.arguments, address.toStdString(), port.toStdString()));
    const QString program = QString::fromStdString(association.program);
    BusyCursor busy;
    if (program.isEmpty()) {
        const QString url = UrlForDefaultHandler(arguments);
        if (url.isEmpty()) {
            ShowMessage(parent,
                        QString("\"%1\" non è un indirizzo che si possa aprire (http, https, ftp, smb, "
                                "ssh o telnet): indicare un programma per questa porta.")
                            .arg(arguments),
                        kTitleWarning, QMessageBox::Warning);
            return false;
        }
        return QDesktopServices::openUrl(QUrl(url));
    }
    if (!QProcess::startDetached(program, QProcess::splitCommand(arguments))) {
        ShowMessage(parent, QString("Impossibile avviare %1.").arg(program), kTitleWarning, QMessageBox::Warning);
        return false;
    }
    return true;
}

void OpenShares(QWidget*, const QString& address) {
    BusyCursor busy;
    QDesktopServices::openUrl(QUrl(QString("smb://%1/").arg(address)));
}

}  // namespace vtx
