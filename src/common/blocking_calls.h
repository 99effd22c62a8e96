#pragma once
// A few long-lived threads for calls that block and cannot be interrupted (the system's
// resolver). Threads are made when calls wait and none is idle, up to a limit, and end after a
// while without work, so a burst of lookups costs a handful of threads, not one per lookup.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace vtx {

class BlockingCallPool {
public:
    static constexpr std::size_t kSharedThreads = 24;

    // The process's pool, shared by every lookup; it lives until the process ends, so a call
    // that outlives its caller never runs into a destroyed pool.
    static BlockingCallPool& Shared();

    BlockingCallPool(std::size_t maxThreads, std::chrono::milliseconds idleExit);
    // Runs what is queued, then waits for the threads to end.
    ~BlockingCallPool();
    BlockingCallPool(const BlockingCallPool&) = delete;
    BlockingCallPool& operator=(const BlockingCallPool&) = delete;

    // Queues the call. False when there is no thread to run it and none can be made: the
    // caller then runs it itself.
    bool Submit(std::function<void()> call);

    std::size_t threadCount() const;

private:
    struct State;
    static void Work(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

}  // namespace vtx
