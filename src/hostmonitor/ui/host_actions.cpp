#include "hostmonitor/ui/host_actions.h"

#include "common/ui/message_box.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace vtx {

namespace {

constexpr char kTitle[] = "Hostorix";

void Tell(QWidget* parent, const QString& text) {
    ShowMessageTitled(parent, kTitle, text, QMessageBox::Warning);
}

}  // namespace

QString HostArgument(const QString& shownText, const QString& dottedAddress) {
    static const QRegularExpression plainName("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,252}$");
    return plainName.match(shownText).hasMatch() ? shownText : dottedAddress;
}

std::optional<TerminalCommand> TerminalFor(const QString& command, const QStringList& arguments) {
    // Each terminal's way of being given a command line as separate arguments.
    const struct {
        const char* program;
        QStringList before;
    } terminals[] = {
        {"x-terminal-emulator", {"-e"}},
        {"gnome-terminal", {"--maximize", "--"}},
        {"konsole", {"-e"}},
        {"xfce4-terminal", {"--maximize", "-x"}},
        {"qterminal", {"-e"}},
        {"xterm", {"-maximized", "-e"}},
    };
    for (const auto& t : terminals) {
        const QString found = QStandardPaths::findExecutable(t.program);
        if (found.isEmpty())
            continue;
        return TerminalCommand{found, t.before + QStringList{command} + arguments};
    }
    return std::nullopt;
}

void AnalyseWithVantorix(QWidget* parent, const QString& dottedAddress) {
    const QString sibling = QDir(QCoreApplication::applicationDirPath()).filePath("vantorix");
    const QString program =
        QFileInfo(sibling).isExecutable() ? sibling : QStandardPaths::findExecutable("vantorix");
    if (program.isEmpty() || !QProcess::startDetached(program, {dottedAddress})) {
        Tell(parent, "Impossibile avviare Vantorix: il programma non è stato trovato.");
    }
}

void RunInTerminal(QWidget* parent, const QString& command, const QString& argument) {
    const QString program = QStandardPaths::findExecutable(command);
    if (program.isEmpty()) {
        Tell(parent, QString("Il programma \"%1\" non è installato.").arg(command));
        return;
    }
    const auto terminal = TerminalFor(program, {argument});
    if (!terminal) {
        Tell(parent,
             "Nessun emulatore di terminale trovato (x-terminal-emulator, gnome-terminal, konsole, "
             "xfce4-terminal, qterminal, xterm).");
        return;
    }
    if (!QProcess::startDetached(terminal->program, terminal->arguments)) {
        Tell(parent, QString("Impossibile avviare %1.").arg(terminal->program));
    }
}

void OpenWebBrowser(QWidget* parent, const QString& hostText) {
    const QUrl url(QString("http://%1").arg(hostText), QUrl::StrictMode);
    if (!url.isValid() || !QDesktopServices::openUrl(url)) {
        Tell(parent, QString("Impossibile aprire il browser web per %1.").arg(url.toString()));
    }
}

}  // namespace vtx
