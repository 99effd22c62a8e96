#include "common/sleep.h"

#include <condition_variable>
#include <mutex>

namespace vtx {

bool SleepFor(std::chrono::microseconds time, std::stop_token stop) {
    if (stop.stop_requested()) return false;
    if (time.count() <= 0) return true;
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    return !cv.wait_for(lock, stop, time, [] { return false; });
}

}  // namespace vtx
