// The cycle's pace: the average rate is the configured one even when every sleep oversleeps,
// and a late wake-up never turns into a burst.
#include <gtest/gtest.h>

#include "engine/pacer.h"

namespace vtx {
namespace {

using namespace std::chrono_literals;
using Clock = Pacer::Clock;

TEST(Pacer, OversleepingDoesNotAddUp) {
    Pacer pacer(1000us);
    Clock::time_point now{};
    const Clock::time_point start = now;
    Clock::duration closest = 1h;
    Clock::time_point previous = now;
    for (int i = 0; i < 10000; ++i) {
        if (i > 0) closest = std::min(closest, now - previous);
        previous = now;
        now = pacer.NextAfterSend(now) + 80us;  // every wake-up 80 us late
    }
    // 10,000 requests at 1 ms: the last one goes out at 9.999 s plus one wake-up's lateness.
    EXPECT_LE(previous - start, 9999ms + 80us);
    EXPECT_GE(previous - start, 9999ms);
    EXPECT_GE(closest, 500us) << "never closer than half an interval";
}

TEST(Pacer, ALongStallIsForgivenAndCaughtUpWithoutABurst) {
    Pacer pacer(1000us);
    Clock::time_point now{};
    now = pacer.NextAfterSend(now);
    now += 50ms;  // a send that blocked
    // The debt is cut to one interval and made good at twice the pace, never faster.
    for (int i = 0; i < 4; ++i) {
        const Clock::time_point next = pacer.NextAfterSend(now);
        EXPECT_EQ(next - now, 500us) << "step " << i;
        now = next;
    }
    EXPECT_EQ(pacer.NextAfterSend(now) - now, 1000us) << "then the pace again";
}

TEST(Pacer, ARestartCountsAsADueRequest) {
    Pacer pacer(2000us);
    Clock::time_point now{};
    pacer.Restart(now);  // a skipped address
    EXPECT_EQ(pacer.NextAfterSend(now + 100us) - now, 2000us);
}

}  // namespace
}  // namespace vtx
