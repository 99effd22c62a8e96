#pragma once
// Opening a port found open with its associated client program, and a host's shared folders.
// Programs are started with an argument list, never through a shell.

#include <QString>

#include "hosttools/associations_file.h"

class QWidget;

namespace vtx {

// The association's program with the expanded template split into arguments by the usual
// quoting rules; with no program, the expanded text opened by the desktop when it is a URL of a
// scheme a user expects (http, https, ftp, smb, ssh, telnet). Anything else is told in a
// message box over `parent`. False when nothing was started.
bool LaunchAssociation(QWidget* parent, const ProgramAssociation& association, const QString& address,
                       const QString& port);

// The text a URL must be for the default handler, or empty when it is not one we open.
QString UrlForDefaultHandler(const QString& text);

// "\\host\" as the desktop opens it: smb://host/.
void OpenShares(QWidget* parent, const QString& address);

}  // namespace vtx
