#pragma once
// What the host menu starts for a host: Vantorix's analysis, telnet and ftp in a terminal, the
// web browser. Programs are started with argument lists, never through a shell.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace vtx {

// The text handed to telnet, ftp and the browser: the name the list shows when it is a plain
// host name, else the dotted address (a name from a resolver could be read as an option).
QString HostArgument(const QString& shownText, const QString& dottedAddress);

// How a terminal emulator is asked to run a command: its program and arguments.
struct TerminalCommand {
    QString program;
    QStringList arguments;
};
// The first terminal emulator found on the search path, running the command; nothing when none.
std::optional<TerminalCommand> TerminalFor(const QString& command, const QStringList& arguments);

// The actions; each says in a message box what went wrong.
void AnalyseWithVantorix(QWidget* parent, const QString& dottedAddress);
void RunInTerminal(QWidget* parent, const QString& command, const QString& argument);
void OpenWebBrowser(QWidget* parent, const QString& hostText);

}  // namespace vtx
