#pragma once
// The lines of the IP checks' queries: one line per query socket (NetBIOS, SNMP), all served by
// one sender thread. A check hands over its queries and waits, once, until they have left; the
// sender sends each line's queries in the order they reached it, every one at least its pause
// after the end of the line's previous send. The checks so cost one wake-up each, instead of
// queuing on the socket's mutex and sleeping the pause while holding it.
//
// A query of several steps (the NetBIOS query, then the SNMP one) moves from line to line: a
// step joins the back of its line once the step before it has been sent, and leaves no earlier
// than the pause after that send.
//
// Every send runs on the sender thread under its socket's mutex (other users of the socket
// take it too), never under the lines' own lock. A check whose stop is requested gets back at
// once: what it had not sent yet is dropped (a step being sent ends first, which takes
// microseconds). Every Send has returned before the lines are destroyed (their callers are
// stopped and joined first); the destructor ends the sender at once, whatever it waits for.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

namespace vtx {

class QueryLines {
public:
    using Clock = std::chrono::steady_clock;

    // One step of a query: the send to run on a line. The callable is the caller's and must
    // outlive the call of Send it is given to.
    class Step {
    public:
        template <class Send>
        Step(std::size_t line, Send& send)
            : line_(line), call_([](void* f) { (*static_cast<Send*>(f))(); }), send_(&send) {}

    private:
        friend class QueryLines;
        std::size_t line_;
        void (*call_)(void*);
        void* send_;
    };

    // Line i sends under *socketMutexes[i].
    explicit QueryLines(std::vector<std::mutex*> socketMutexes);
    QueryLines(const QueryLines&) = delete;
    QueryLines& operator=(const QueryLines&) = delete;
    ~QueryLines();

    // Sends the steps in order, each on its line, and returns once all have been sent or at a
    // stop: how many were sent. Each step leaves at least `pause` after the end of its line's
    // previous send and after the end of the step before it; the pause after the last step
    // holds for the line's next query.
    std::size_t Send(std::span<const Step> steps, Clock::duration pause, std::stop_token stop);

    // Steps waiting in the lines now, not counting one being sent.
    std::size_t queued();

private:
    struct Query {
        std::span<const Step> steps;
        Clock::duration pause{};
        std::size_t next = 0;            // the first step not yet sent
        Clock::time_point notBefore{};   // of step `next`
        std::stop_token stop;            // the check's
        bool sending = false;            // step `next` is being sent, outside the lock
        bool dropped = false;            // the sender dropped the rest (its stop)
        std::condition_variable done;
    };
    // Shared by the caller and the sender, which so may tell it after letting go of mutex_:
    // the caller wakes to a free lock.
    using QueryPtr = std::shared_ptr<Query>;
    struct Line {
        std::mutex* socketMutex;
        std::deque<QueryPtr> queue;
        Clock::time_point readyAt{};  // the end of the last send plus its pause
    };

    void Run(std::stop_token stop);
    // Puts the query's next step at the back of its line, waking the sender when that step may
    // be due before the sender means to wake; under mutex_.
    void Enqueue(const QueryPtr& query);
    // Takes a stopped query's queued step out of its line; under mutex_.
    void Remove(const Query& query);
    // The line whose front step is due first, with the time it is due; none when all are empty.
    Line* FirstDue(Clock::time_point& due);
    bool Finished(const Query& query) const { return query.dropped || query.next == query.steps.size(); }

    std::mutex mutex_;
    std::condition_variable work_;  // the sender: a step due sooner than it meant to wake, or its stop
    std::vector<Line> lines_;
    // When the sender wakes by itself: the earliest due step at its last look, never (max)
    // with every line empty, and min while it is awake (it looks again before it waits).
    Clock::time_point wakeAt_ = Clock::time_point::min();
    bool poked_ = false;  // woken before wakeAt_
    bool stopping_ = false;
    bool ended_ = false;
    std::jthread sender_;  // last: started once everything above exists
};

}  // namespace vtx
