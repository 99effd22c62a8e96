#include "common/ticks.h"

#include <pthread.h>

#include <cstddef>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace vtx {

std::uint32_t TickCountMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(::syscall(SYS_gettid)); }

void NameThisThread(const char* name) {
    char kept[16] = {};
    for (std::size_t i = 0; i + 1 < sizeof kept && name[i] != '\0'; ++i) kept[i] = name[i];
    ::pthread_setname_np(::pthread_self(), kept);
}

}  // namespace vtx
