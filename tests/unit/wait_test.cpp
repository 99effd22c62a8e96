#include "common/wait.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace vtx {
namespace {

struct SocketPair {
    int fds[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM, 0, fds), 0); }
    ~SocketPair() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
};

long Micros(const timeval& t) { return t.tv_sec * 1000000L + t.tv_usec; }

TEST(SelectRemaining, EarlyReturnLeavesTheTimeLeft) {
    SocketPair pair;
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(::write(pair.fds[1], "x", 1), 1);
    });
    timeval timeout{1, 0};
    EXPECT_EQ(SelectRemaining(pair.fds[0], timeout), 1);
    writer.join();
    EXPECT_NEAR(Micros(timeout), 700000, 60000);
}

TEST(SelectRemaining, TimeOutLeavesZero) {
    SocketPair pair;
    timeval timeout{0, 50000};
    EXPECT_EQ(SelectRemaining(pair.fds[0], timeout), 0);
    EXPECT_EQ(Micros(timeout), 0);
}

// Ticks that never move: the wait still uses up 100 microseconds per ready datagram, so a loop
// over foreign datagrams ends.
std::uint32_t FrozenTicks() { return 5000; }

std::uint32_t g_tick = 0;
std::uint32_t SteppingTicks() {
    const std::uint32_t now = g_tick;
    g_tick += 400;  // every read advances 400 ms
    return now;
}

TEST(SelectRemaining, TickRulesWhenReady) {
    SocketPair pair;
    ASSERT_EQ(::write(pair.fds[1], "x", 1), 1);

    timeval frozen{0, 150};
    EXPECT_EQ(SelectRemaining(pair.fds[0], frozen, FrozenTicks), 1);
    EXPECT_EQ(Micros(frozen), 50) << "no tick advance: 100 us taken";
    EXPECT_EQ(SelectRemaining(pair.fds[0], frozen, FrozenTicks), 1);
    EXPECT_EQ(Micros(frozen), 0) << "never below 0";

    timeval stepping{1, 0};
    g_tick = 0;
    EXPECT_EQ(SelectRemaining(pair.fds[0], stepping, SteppingTicks), 1);
    EXPECT_EQ(Micros(stepping), 600000);
    g_tick = 0;
    timeval small{0, 300000};
    EXPECT_EQ(SelectRemaining(pair.fds[0], small, SteppingTicks), 1);
    EXPECT_EQ(Micros(small), 0) << "elapsed beyond the total gives 0";
}

}  // namespace
}  // namespace vtx
