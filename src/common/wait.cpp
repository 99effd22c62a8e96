#include "common/wait.h"

#include <cstdint>

namespace vtx {

namespace {

std::int64_t TotalMicroseconds(const timeval& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_usec;
}

void SetMicroseconds(timeval& t, std::int64_t us) {
    if (us < 0) us = 0;
    t.tv_sec = static_cast<time_t>(us / 1000000);
    t.tv_usec = static_cast<suseconds_t>(us % 1000000);
}

// poll takes whole milliseconds; round up so that a short rest is still waited, not spun.
int PollMilliseconds(std::int64_t us) {
    if (us <= 0) return 0;
    const std::int64_t ms = (us + 999) / 1000;
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
}

}  // namespace

int SelectRemaining(std::span<pollfd> sockets, timeval& timeout, TickSource ticks) {
    const std::int64_t total = TotalMicroseconds(timeout);
    for (auto& p : sockets) p.revents = 0;
    const std::uint32_t before = ticks();
    const int result = ::poll(sockets.data(), sockets.size(), PollMilliseconds(total));
    const std::uint32_t after = ticks();
    if (result == 0) {
        SetMicroseconds(timeout, 0);
    } else if (after > before) {
        SetMicroseconds(timeout, total - static_cast<std::int64_t>(after - before) * 1000);
    } else {
        SetMicroseconds(timeout, total - 100);
    }
    return result;
}

int SelectRemaining(int socket, timeval& timeout, TickSource ticks) {
    pollfd one{socket, POLLIN, 0};
    return SelectRemaining(std::span<pollfd>(&one, 1), timeout, ticks);
}

bool WaitSliceForReadable(int socket, long& leftUs) {
    constexpr long kStopSliceUs = 200000;
    // SelectRemaining says what the slice used.
    const long sliceUs = leftUs < kStopSliceUs ? leftUs : kStopSliceUs;
    timeval slice{0, static_cast<suseconds_t>(sliceUs)};
    const int ready = SelectRemaining(socket, slice);
    leftUs -= sliceUs - slice.tv_usec;
    return ready > 0;
}

}  // namespace vtx
