#pragma once
// Waiting for replies while keeping track of the time left.

#include <poll.h>
#include <sys/time.h>

#include <span>

#include "common/ticks.h"

namespace vtx {

// Waits until one of the sockets is ready or the timeout has gone, and returns what poll
// returned (ready count, 0 for a time-out, -1 for an error). Afterwards `timeout` holds the time
// left: 0 after a time-out; otherwise the total less the elapsed milliseconds measured with the
// tick counter (never below 0), or less 100 microseconds when the counter did not advance, so a
// caller that loops on it over datagrams that are not its own always comes to an end.
int SelectRemaining(std::span<pollfd> sockets, timeval& timeout, TickSource ticks = TickCountMs);

// One readable socket: the common case.
int SelectRemaining(int socket, timeval& timeout, TickSource ticks = TickCountMs);

// One slice (at most 200 ms) of a wait for the socket that a stop request must be able to cut
// short: waits until it is readable or the slice has gone, and lowers `leftUs` by the time used.
// True when the socket is readable.
bool WaitSliceForReadable(int socket, long& leftUs);

}  // namespace vtx
