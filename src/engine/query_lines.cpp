#include "engine/query_lines.h"

#include <algorithm>
#include <cassert>

#include "common/sleep.h"
#include "common/ticks.h"

namespace vtx {

QueryLines::QueryLines(std::vector<std::mutex*> socketMutexes) {
    lines_.reserve(socketMutexes.size());
    for (std::mutex* socketMutex : socketMutexes) lines_.push_back(Line{socketMutex, {}, {}});
    sender_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

QueryLines::~QueryLines() {
    sender_.request_stop();
    if (sender_.joinable()) sender_.join();
}

std::size_t QueryLines::Send(std::span<const Step> steps, Clock::duration pause,
                             std::stop_token stop) {
    if (steps.empty()) return 0;
    const auto query = std::make_shared<Query>();
    query->steps = steps;
    query->pause = pause;
    query->stop = stop;
    // Declared before the lock: it is unregistered (waiting for a run of it on another thread,
    // which takes mutex_) after the lock is released.
    std::stop_callback wake(stop, [this, &query] {
        std::lock_guard lock(mutex_);
        query->done.notify_one();
    });
    std::unique_lock lock(mutex_);
    if (ended_ || stop.stop_requested()) return 0;
    Enqueue(query);
    query->done.wait(lock, [&] {
        return Finished(*query) || (stop.stop_requested() && !query->sending);
    });
    if (!Finished(*query)) Remove(*query);
    return query->next;
}

std::size_t QueryLines::queued() {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const Line& line : lines_) n += line.queue.size();
    return n;
}

void QueryLines::Enqueue(const QueryPtr& query) {
    assert(query->steps[query->next].line_ < lines_.size());
    Line& line = lines_[query->steps[query->next].line_];
    const bool wasEmpty = line.queue.empty();
    line.queue.push_back(query);
    // Behind another step it is not due before that one, for which the sender already wakes.
    if (wasEmpty && std::max(query->notBefore, line.readyAt) < wakeAt_) {
        poked_ = true;
        wakeAt_ = Clock::time_point::min();  // one wake-up is enough
        work_.notify_one();
    }
}

void QueryLines::Remove(const Query& query) {
    auto& queue = lines_[query.steps[query.next].line_].queue;
    const auto found = std::find_if(queue.begin(), queue.end(),
                                    [&query](const QueryPtr& q) { return q.get() == &query; });
    if (found != queue.end()) queue.erase(found);
}

QueryLines::Line* QueryLines::FirstDue(Clock::time_point& due) {
    Line* first = nullptr;
    for (Line& line : lines_) {
        if (line.queue.empty()) continue;
        const auto at = std::max(line.queue.front()->notBefore, line.readyAt);
        if (!first || at < due) {
            first = &line;
            due = at;
        }
    }
    return first;
}

void QueryLines::Run(std::stop_token stop) {
    NameThisThread("vtx-queries");
    LowerTimerSlack();  // a pause of 1 ms: the default slack would add 5 % to every gap
    std::stop_callback wake(stop, [this] {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        work_.notify_one();
    });
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        Clock::time_point due{};
        Line* line = FirstDue(due);
        if (!line || due > Clock::now()) {
            wakeAt_ = line ? due : Clock::time_point::max();
            const auto woken = [this] { return poked_ || stopping_; };
            if (line) {
                work_.wait_until(lock, due, woken);
            } else {
                work_.wait(lock, woken);
            }
            poked_ = false;
            wakeAt_ = Clock::time_point::min();
            continue;
        }
        QueryPtr query = std::move(line->queue.front());
        line->queue.pop_front();
        if (!query->stop.stop_requested()) {
            const Step step = query->steps[query->next];
            query->sending = true;
            lock.unlock();
            {
                std::lock_guard socket(*line->socketMutex);
                step.call_(step.send_);
            }
            const auto ended = Clock::now();
            lock.lock();
            query->sending = false;
            line->readyAt = ended + query->pause;
            ++query->next;
            if (query->next < query->steps.size() && !query->stop.stop_requested()) {
                query->notBefore = ended + query->pause;
                Enqueue(query);
                continue;
            }
        }
        // Its last step sent, or its check stopped (that check's own wake-up may be a moment
        // behind): the caller is told once the lock is free.
        if (query->next < query->steps.size()) query->dropped = true;
        lock.unlock();
        query->done.notify_one();
        query.reset();
        lock.lock();
    }
    // Nothing is sent any more; a query handed over now gets 0 back at once.
    ended_ = true;
    for (Line& line : lines_) {
        for (const QueryPtr& query : line.queue) {
            query->dropped = true;
            query->done.notify_one();
        }
        line.queue.clear();
    }
}

}  // namespace vtx
