#include "common/blocking_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include "common/resolve.h"

namespace vtx {
namespace {

using namespace std::chrono_literals;

template <class Ready>
bool WaitUntil(Ready ready) {
    for (int i = 0; i < 400; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return ready();
}

TEST(BlockingCallPoolTest, RunsEveryCallOnAtMostItsThreads) {
    std::latch release(1);
    std::atomic<int> running = 0, most = 0, done = 0;
    {
        BlockingCallPool pool(3, 10s);
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(pool.Submit([&] {
                most = std::max(most.load(), ++running);
                release.wait();
                --running;
                ++done;
            }));
        }
        ASSERT_TRUE(WaitUntil([&] { return running == 3; }));
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(pool.threadCount(), 3u);
        EXPECT_EQ(done, 0);
        release.count_down();
    }  // the destructor runs what is queued and waits for the threads
    EXPECT_EQ(done, 10);
    EXPECT_EQ(most, 3);
}

TEST(BlockingCallPoolTest, ThreadsEndWhenIdleAndComeBackForNewWork) {
    BlockingCallPool pool(4, 40ms);
    std::atomic<int> done = 0;
    pool.Submit([&] { ++done; });
    ASSERT_TRUE(WaitUntil([&] { return done == 1 && pool.threadCount() == 0; }));
    pool.Submit([&] { ++done; });
    EXPECT_TRUE(WaitUntil([&] { return done == 2; }));
}

TEST(RunUnlessStoppedTest, GivesTheResultOrNothingAtOnceWhenStopped) {
    std::stop_source never;
    EXPECT_EQ(RunUnlessStopped<int>([] { return 42; }, never.get_token()), 42);

    // A call that outlasts its caller: the stop returns at once and the late answer is dropped.
    std::latch release(1);
    std::atomic<bool> finished = false;
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(30ms);
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    const auto result = RunUnlessStopped<int>(
        [&] {
            release.wait();
            finished = true;
            return 7;
        },
        stop.get_token());
    EXPECT_FALSE(result.has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    stopper.join();
    release.count_down();
    EXPECT_TRUE(WaitUntil([&] { return finished.load(); }));
}

}  // namespace
}  // namespace vtx
