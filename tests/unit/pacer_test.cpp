// The cycle's pace: the average rate is the configured one when sleeps oversleep a little, and
// a late wake-up never brings two requests closer than 0.95 interval.
#include <gtest/gtest.h>

#include "engine/pacer.h"

namespace vtx {
namespace {

using namespace std::chrono_literals;
using Clock = Pacer::Clock;

// Sends 10,000 requests at 1 ms, every wake-up `late` after the time asked for; gives the time
// from the first request to the last and the closest two requests came.
struct Sweep {
    Clock::duration span;
    Clock::duration closest;
};
Sweep SweepWithLateWakeUps(Clock::duration late) {
    Pacer pacer(1000us);
    Clock::time_point now{};
    const Clock::time_point start = now;
    Clock::duration closest = 1h;
    Clock::time_point previous = now;
    for (int i = 0; i < 10000; ++i) {
        if (i > 0) closest = std::min(closest, now - previous);
        previous = now;
        now = pacer.NextAfterSend(now) + late;
    }
    return {previous - start, closest};
}

TEST(Pacer, SmallOversleepsDoNotAddUpAndLargeOnesNeverMakeABurst) {
    // Late by less than 5 % of the interval: the schedule holds to the last request.
    const Sweep small = SweepWithLateWakeUps(40us);
    EXPECT_LE(small.span, 9999ms + 40us);
    EXPECT_GE(small.span, 9999ms);
    EXPECT_EQ(small.closest, 1000us) << "a steady lateness keeps the gaps whole";
    // Late by 8 %: the waits are shortened by 5 % at most, so the requests stay 950 us apart
    // and the sweep takes 3 % longer, not a burst.
    const Sweep large = SweepWithLateWakeUps(80us);
    EXPECT_EQ(large.closest, 1030us);
    EXPECT_LE(large.span, 9999 * 1030us + 80us);
}

TEST(Pacer, ALongStallIsForgivenAndCaughtUpWithoutABurst) {
    Pacer pacer(1000us);
    Clock::time_point now{};
    now = pacer.NextAfterSend(now);
    now += 50ms;  // a send that blocked
    // The debt is cut to one interval and made good 50 us per request, never faster; then the
    // pace is whole again.
    int shortened = 0;
    for (int i = 0; i < 100; ++i) {
        const Clock::time_point next = pacer.NextAfterSend(now);
        if (i < 40) {
            EXPECT_EQ(next - now, 950us) << "step " << i;
        } else {
            EXPECT_EQ(next - now, 1000us) << "step " << i;
        }
        shortened += next - now < 1000us;
        now = next;
    }
    EXPECT_EQ(shortened, 40);
}

TEST(Pacer, GapsCountFromTheSendsStartUnlessASendStalled) {
    Pacer pacer(1000us);
    Clock::time_point began{};
    // Sends that take 60 us each (a local link's answer delivered within the send) keep the
    // schedule: each is due 1 ms after the last began.
    for (int i = 0; i < 50; ++i) {
        const Clock::time_point next = pacer.NextAfterSend(began, began + 60us);
        EXPECT_EQ(next - began, 1000us) << "send " << i;
        began = next;
    }
    // A send held up for 900 us may have left at its end: the next waits 0.95 interval from
    // there, though the schedule is behind.
    const Clock::time_point stalledEnd = began + 900us;
    const Clock::time_point next = pacer.NextAfterSend(began, stalledEnd);
    EXPECT_EQ(next - stalledEnd, 950us);
}

TEST(Pacer, ARestartCountsAsADueRequest) {
    Pacer pacer(2000us);
    Clock::time_point now{};
    pacer.Restart(now);  // a skipped address
    EXPECT_EQ(pacer.NextAfterSend(now + 100us) - now, 2000us);
}

}  // namespace
}  // namespace vtx
