// The checks' query lines: every query sent once, in the order it reached its line, a line's
// sends at least the pause apart, a query's steps at least the pause apart, each send under its
// socket's mutex; a stop gives the caller back at once and sends nothing more of its query.
#include "engine/query_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace vtx {
namespace {

using namespace std::chrono_literals;
using Clock = QueryLines::Clock;

// What the lines sent: which query, which step, on which line, from when to when.
struct Sent {
    int query;
    int step;
    std::size_t line;
    Clock::time_point began, ended;
};

class Log {
public:
    void Add(Sent sent) {
        std::lock_guard lock(mutex_);
        sent_.push_back(sent);
    }
    std::vector<Sent> All() {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    std::vector<Sent> OfLine(std::size_t line) {
        std::vector<Sent> of;
        for (const Sent& s : All()) {
            if (s.line == line) of.push_back(s);
        }
        return of;
    }

private:
    std::mutex mutex_;
    std::vector<Sent> sent_;
};

// A send that can be held (it then waits, "on the wire", until released) and is logged.
class Gate {
public:
    void Hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    void PassOrWait() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
        --waiting_;
    }
    bool SomeoneWaits() {
        std::lock_guard lock(mutex_);
        return waiting_ > 0;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    int waiting_ = 0;
};

// The sends of one query: one step per line given, each logged, the first held at the gate.
struct Query {
    Query(int id, std::vector<std::size_t> onLines, Log& log, Gate* gate = nullptr) {
        for (std::size_t i = 0; i < onLines.size(); ++i) {
            sends.push_back([=, &log] {
                const auto began = Clock::now();
                if (gate && i == 0) gate->PassOrWait();
                log.Add({id, static_cast<int>(i), onLines[i], began, Clock::now()});
            });
        }
        for (std::size_t i = 0; i < onLines.size(); ++i) steps.emplace_back(onLines[i], sends[i]);
    }
    std::size_t Send(QueryLines& lines, Clock::duration pause, std::stop_token stop = {}) {
        return lines.Send(steps, pause, stop);
    }

    std::vector<std::function<void()>> sends;
    std::vector<QueryLines::Step> steps;
};

template <class Condition>
bool WaitUntil(Condition condition, Clock::duration atMost = 5s) {
    const auto until = Clock::now() + atMost;
    while (!condition()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Gaps between sends of a line: the start of each send from the end of the one before.
Clock::duration ClosestGap(const std::vector<Sent>& sends) {
    Clock::duration closest = 1h;
    for (std::size_t i = 1; i < sends.size(); ++i) {
        closest = std::min(closest, sends[i].began - sends[i - 1].ended);
    }
    return closest;
}

struct QueryLinesTest : ::testing::Test {
    std::mutex nbt, snmp;
    Log log;
};

TEST_F(QueryLinesTest, QueriesLeaveInTheOrderTheyCameAndAtLeastThePauseApart) {
    constexpr auto kPause = 15ms;
    QueryLines lines({&nbt});
    Gate gate;
    gate.Hold();
    // The first query holds the line in its send while five more queue up, one after another.
    Query first(0, {0}, log, &gate);
    std::jthread firstSender([&] { first.Send(lines, kPause); });
    ASSERT_TRUE(WaitUntil([&] { return gate.SomeoneWaits(); }));
    std::vector<std::unique_ptr<Query>> queries;
    std::vector<std::jthread> senders;
    for (int id = 1; id <= 5; ++id) {
        queries.push_back(std::make_unique<Query>(id, std::vector<std::size_t>{0}, log));
        Query& query = *queries.back();
        senders.emplace_back([&query, &lines, kPause] { EXPECT_EQ(query.Send(lines, kPause), 1u); });
        ASSERT_TRUE(WaitUntil([&] { return lines.queued() == static_cast<std::size_t>(id); }));
    }
    gate.Release();
    senders.clear();
    firstSender = {};
    const auto sent = log.All();
    ASSERT_EQ(sent.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sent[static_cast<std::size_t>(i)].query, i);
    EXPECT_GE(ClosestGap(sent), kPause);
}

TEST_F(QueryLinesTest, AQuerysStepsArePausedAndTheLinesKeepTheirOwnPace) {
    constexpr auto kPause = 200ms;
    QueryLines lines({&nbt, &snmp});
    Query both(1, {0, 1}, log);
    const auto start = Clock::now();
    EXPECT_EQ(both.Send(lines, kPause), 2u);
    const auto sent = log.All();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].line, 0u);
    EXPECT_EQ(sent[1].line, 1u);
    EXPECT_GE(sent[1].began - sent[0].ended, kPause) << "the second step waits the pause";
    EXPECT_LT(sent[0].began - start, kPause) << "the first step of an idle line leaves at once";
    // Line 1 has just sent: a query on line 0, paused since longer, does not wait for line 1.
    Query other(2, {0}, log);
    const auto handed = Clock::now();
    EXPECT_EQ(other.Send(lines, kPause), 1u);
    EXPECT_LT(Clock::now() - handed, kPause / 2);
    // A query on line 1 now waits line 1's pause.
    Query third(3, {1}, log);
    EXPECT_EQ(third.Send(lines, kPause), 1u);
    EXPECT_GE(ClosestGap(log.OfLine(1)), kPause);
}

TEST_F(QueryLinesTest, EveryQueryOfManyThreadsIsSentOnceAndInItsThreadsOrder) {
    constexpr int kThreads = 8;
    constexpr int kEach = 40;
    constexpr auto kPause = 100us;
    QueryLines lines({&nbt, &snmp});
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) {
                    Query query(t * kEach + i, {0, 1}, log);
                    EXPECT_EQ(query.Send(lines, kPause), 2u);
                }
            });
        }
    }
    std::map<std::pair<int, int>, int> times;
    for (const Sent& s : log.All()) ++times[{s.query, s.step}];
    ASSERT_EQ(times.size(), static_cast<std::size_t>(kThreads * kEach * 2));
    for (const auto& [which, n] : times) EXPECT_EQ(n, 1) << which.first << "/" << which.second;
    for (std::size_t line : {0u, 1u}) {
        const auto sent = log.OfLine(line);
        EXPECT_GE(ClosestGap(sent), kPause) << "line " << line;
        std::map<int, int> lastOfThread;
        for (const Sent& s : sent) {
            const int thread = s.query / kEach;
            auto [at, fresh] = lastOfThread.try_emplace(thread, s.query);
            if (!fresh) {
                EXPECT_GT(s.query, at->second);
                at->second = s.query;
            }
        }
    }
}

TEST_F(QueryLinesTest, SendsRunUnderTheSocketsMutex) {
    QueryLines lines({&nbt});
    std::unique_lock socket(nbt);  // another user of the socket, mid-send
    Query query(1, {0}, log);
    std::jthread sender([&] { query.Send(lines, 1ms); });
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(log.All().empty());
    socket.unlock();
    sender = {};
    EXPECT_EQ(log.All().size(), 1u);
}

// A pause of a minute: anything that waited for the queue at the pause's pace would time out.
TEST_F(QueryLinesTest, AStopGivesTheCallerBackAtOnceAndDropsWhatWasNotSent) {
    constexpr auto kPause = 60s;
    QueryLines lines({&nbt, &snmp});
    Query first(1, {0}, log);
    EXPECT_EQ(first.Send(lines, kPause), 1u);
    // Queued behind the pause: the stop takes it out of the line.
    std::stop_source stop;
    Query queued(2, {0, 1}, log);
    std::optional<std::size_t> sent;
    std::jthread sender([&] { sent = queued.Send(lines, kPause, stop.get_token()); });
    ASSERT_TRUE(WaitUntil([&] { return lines.queued() == 1; }));
    const auto stoppedAt = Clock::now();
    stop.request_stop();
    sender = {};
    EXPECT_LT(Clock::now() - stoppedAt, 1s);
    EXPECT_EQ(sent, 0u);
    EXPECT_EQ(lines.queued(), 0u);
    // Stopped before it was handed over: nothing is queued.
    Query late(3, {1}, log);
    EXPECT_EQ(late.Send(lines, kPause, stop.get_token()), 0u);
    EXPECT_EQ(log.All().size(), 1u);
}

TEST_F(QueryLinesTest, AStopDuringASendLetsItEndAndDropsTheNextStep) {
    QueryLines lines({&nbt, &snmp});
    Gate gate;
    gate.Hold();
    std::stop_source stop;
    Query query(1, {0, 1}, log, &gate);
    std::optional<std::size_t> sent;
    std::jthread sender([&] { sent = query.Send(lines, 1ms, stop.get_token()); });
    ASSERT_TRUE(WaitUntil([&] { return gate.SomeoneWaits(); }));
    stop.request_stop();
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(sent) << "the caller's send is still running";
    gate.Release();
    sender = {};
    EXPECT_EQ(sent, 1u);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(log.All().size(), 1u);
}

// The sender waits out a minute's pause, or waits for work: either way it ends at once.
TEST_F(QueryLinesTest, DestroyedLinesJoinTheirSenderAtOnce) {
    for (const bool afterASend : {true, false}) {
        auto lines = std::make_unique<QueryLines>(std::vector<std::mutex*>{&nbt, &snmp});
        if (afterASend) {
            Query first(1, {0, 1}, log);
            std::stop_source stop;
            std::jthread sender([&] { first.Send(*lines, 60s, stop.get_token()); });
            ASSERT_TRUE(WaitUntil([&] { return !log.All().empty() && lines->queued() == 1; }));
            stop.request_stop();
        }
        const auto start = Clock::now();
        lines.reset();
        EXPECT_LT(Clock::now() - start, 1s) << afterASend;
    }
}

}  // namespace
}  // namespace vtx
