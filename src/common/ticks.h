#pragma once
// The millisecond tick counter and the thread identifier the probes stamp into requests.

#include <cstdint>

namespace vtx {

// Milliseconds since the system started (monotonic); wraps after about 49.7 days, like the
// 32-bit field it fills. Compare ticks by unsigned difference, never by order.
std::uint32_t TickCountMs();

// The kernel's identifier of the calling thread.
std::uint32_t CurrentThreadId();

// Names the calling thread as ps, top and perf show it (at most 15 characters are kept).
void NameThisThread(const char* name);

// A source of ticks, so that code that measures time can be driven by tests.
using TickSource = std::uint32_t (*)();

}  // namespace vtx
