#include "common/blocking_calls.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/ticks.h"

namespace vtx {

struct BlockingCallPool::State {
    std::size_t maxThreads;
    std::chrono::milliseconds idleExit;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable allEnded;
    std::deque<std::function<void()>> queue;
    std::size_t threads = 0;
    std::size_t idle = 0;
    bool closing = false;
};

BlockingCallPool& BlockingCallPool::Shared() {
    static auto* shared = new BlockingCallPool(kSharedThreads, std::chrono::seconds(10));
    return *shared;
}

BlockingCallPool::BlockingCallPool(std::size_t maxThreads, std::chrono::milliseconds idleExit)
    : state_(std::make_shared<State>()) {
    state_->maxThreads = maxThreads == 0 ? 1 : maxThreads;
    state_->idleExit = idleExit;
}

BlockingCallPool::~BlockingCallPool() {
    std::unique_lock lock(state_->mutex);
    state_->closing = true;
    state_->wake.notify_all();
    state_->allEnded.wait(lock, [this] { return state_->threads == 0; });
}

bool BlockingCallPool::Submit(std::function<void()> call) {
    std::lock_guard lock(state_->mutex);
    state_->queue.push_back(std::move(call));
    // Every queued call beyond the idle threads wants a thread of its own.
    if (state_->queue.size() > state_->idle && state_->threads < state_->maxThreads) {
        try {
            std::thread(Work, state_).detach();
            ++state_->threads;
        } catch (const std::system_error&) {
            if (state_->threads == 0) {
                state_->queue.pop_back();
                return false;
            }
        }
    }
    state_->wake.notify_one();
    return true;
}

std::size_t BlockingCallPool::threadCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->threads;
}

void BlockingCallPool::Work(std::shared_ptr<State> state) {
    NameThisThread("vtx-blocking");
    std::unique_lock lock(state->mutex);
    for (;;) {
        ++state->idle;
        const bool woken = state->wake.wait_for(lock, state->idleExit, [&state] {
            return !state->queue.empty() || state->closing;
        });
        --state->idle;
        if (state->queue.empty()) {
            if (!woken || state->closing) break;
            continue;
        }
        auto call = std::move(state->queue.front());
        state->queue.pop_front();
        lock.unlock();
        call();
        call = nullptr;  // what it holds goes with it, outside the lock
        lock.lock();
    }
    if (--state->threads == 0) state->allEnded.notify_all();
}

}  // namespace vtx
