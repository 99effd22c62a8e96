#pragma once
// SIGINT and SIGTERM for the commands that run until stopped. main() blocks both signals in every
// thread; a watcher takes them with sigtimedwait on a thread of its own.

#include <functional>
#include <stop_token>
#include <thread>

namespace vtx::cli {

// Calls `onSignal` on the watcher's thread for every SIGINT or SIGTERM until the watcher is
// stopped (it looks at its stop token every 200 ms). The returned thread is the watcher.
std::jthread WatchSignals(std::function<void()> onSignal);

}  // namespace vtx::cli
