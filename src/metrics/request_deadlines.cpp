#include "metrics/request_deadlines.h"

#include <sys/socket.h>

#include <algorithm>

namespace vtx {

RequestDeadlines::RequestDeadlines(std::chrono::milliseconds deadline)
    : deadline_(deadline), enforcer_([this](std::stop_token stop) { Enforce(stop); }) {}

RequestDeadlines::~RequestDeadlines() {
    enforcer_.request_stop();
    enforcer_.join();
}

// A new deadline is never earlier than those already waited for: the enforcer need not wake.
void RequestDeadlines::Watch(const void* connection, int fd) {
    std::lock_guard lock(mutex_);
    waiting_[connection] = {fd, Clock::now() + deadline_};
}

void RequestDeadlines::Answered(const void* connection) {
    std::lock_guard lock(mutex_);
    waiting_.erase(connection);
}

void RequestDeadlines::Closed(const void* connection) {
    std::lock_guard lock(mutex_);
    waiting_.erase(connection);
}

std::uint64_t RequestDeadlines::cutShort() const {
    std::lock_guard lock(mutex_);
    return cutShort_;
}

void RequestDeadlines::Enforce(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        const auto now = Clock::now();
        auto next = now + deadline_;
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            if (it->second.due <= now) {
                ::shutdown(it->second.fd, SHUT_RDWR);
                ++cutShort_;
                it = waiting_.erase(it);
            } else {
                next = std::min(next, it->second.due);
                ++it;
            }
        }
        wakeOnStop_.wait_until(lock, stop, next, [] { return false; });
    }
}

}  // namespace vtx
