#pragma once
// A whole deadline for each HTTP request a connection sends: from the moment the connection is
// accepted (or its previous answer was sent) until its request is whole. A client that sends a
// byte now and then keeps an idle time-out from ever firing; this one it cannot stretch. When the
// deadline passes, the connection's socket is shut down, which makes the server close it.
//
// The server's thread calls Watch, Answered and Closed; a thread of its own enforces the deadline.
// A socket is shut down only while its connection is known to be open (Closed is told before the
// server closes the socket), under the same lock.

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <unordered_map>

namespace vtx {

class RequestDeadlines {
public:
    explicit RequestDeadlines(std::chrono::milliseconds deadline);
    ~RequestDeadlines();
    RequestDeadlines(const RequestDeadlines&) = delete;
    RequestDeadlines& operator=(const RequestDeadlines&) = delete;

    // A connection (any key that names it) waits for a request on socket `fd` from now on.
    void Watch(const void* connection, int fd);
    // Its request is whole and being answered: no deadline until it waits again.
    void Answered(const void* connection);
    // It is about to be closed.
    void Closed(const void* connection);

    std::uint64_t cutShort() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Waiting {
        int fd;
        Clock::time_point due;
    };
    void Enforce(std::stop_token stop);

    const std::chrono::milliseconds deadline_;
    mutable std::mutex mutex_;
    std::condition_variable_any wakeOnStop_;  // the enforcer sleeps to the next deadline or a stop
    std::unordered_map<const void*, Waiting> waiting_;
    std::uint64_t cutShort_ = 0;
    std::jthread enforcer_;
};

}  // namespace vtx
