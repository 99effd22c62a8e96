#pragma once
// SIGTERM, SIGINT and SIGHUP (a desktop session that ends, systemctl stop, kill, a closed
// terminal) end a window program in order, as the user's own close would: its work is asked to
// stop, and once it is idle the window is closed (saving what a close saves) and the program
// leaves every event loop with status 0.
//
// Threads: the handlers only write a byte to a socket; everything else runs on the
// user-interface thread.

#include <QWidget>

#include <functional>

namespace vtx {

// `stopWork` runs once on the first signal and must not block (start a thread for a stop that
// waits); `idle` is asked every 50 ms until it allows the close. Call once per program.
void CloseOnStopSignals(QWidget& window, std::function<void()> stopWork, std::function<bool()> idle);

}  // namespace vtx
