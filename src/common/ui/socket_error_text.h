#pragma once
// The windows' words for a socket that could not be opened. The command-line program and the
// network log keep the English sentences of common/socket.h and engine/engine_runtime.h; these
// say the same in the windows' Italian, the system call's name left as it is.

#include "common/socket.h"

#include <QString>

namespace vtx {

// What failed and why; for a missing raw-socket right, how to grant it.
QString SocketErrorText(const SocketError& error);

// The monitor's echo socket could not be opened: what failed and what it means for the cycles.
QString RawSocketsUnavailableText(const SocketError& error);

}  // namespace vtx
