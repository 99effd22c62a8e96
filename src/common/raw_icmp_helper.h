#pragma once
// The programs' side of the raw-socket helper: a process without the raw-socket right asks the
// helper (vantorix-icmp-helper, found at a fixed place beside the program) for raw ICMP sockets.
// The helper is started on the first request and kept for the life of the process; it ends by
// itself when the process does. Safe to call from any thread: one exchange at a time.

#include <string>

#include "common/result.h"

namespace vtx {

class Socket;
struct SocketError;

// A raw ICMP socket from the helper. PermissionDenied when the helper is missing or has no right
// itself; the error's `helper` then names where it was looked for.
Result<Socket, SocketError> RawIcmpFromHelper();

// Where this program looks for the helper: the first of its fixed places that holds it, else the
// first place (the one to install it in). Empty when the program's own path is unknown.
std::string RawIcmpHelperPath();

}  // namespace vtx
