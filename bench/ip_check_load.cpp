// Runs N IP checks in one go, as a cycle in which N nodes answer would, with the real engine
// sockets and hop probes on loopback-only addresses (127.1.x.x), and reports whether they all
// finished, how long they took, the peak thread count and the peak resident memory.
//
//   ip_check_load [N=20000] [pingPauseMs=1]
//
// Name lookups answer from a table here, so that the run sends nothing to a name server.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "engine/echo_reply.h"
#include "engine/engine_runtime.h"

namespace {

using namespace vtx;
using namespace std::chrono_literals;

long StatusValue(const char* wanted) {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == wanted) {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

std::optional<std::string> NoName(Ipv4) { return std::nullopt; }

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int pause = argc > 2 ? std::atoi(argv[2]) : 1;
    SilentEngineView view;
    ScanEngine engine(view, 1);
    engine.network.pingPauseMs = static_cast<std::uint32_t>(pause);
    engine.ranges.push_back({0x7F010000, 65536, {}});
    // Local ports chosen by the system; the queries go to closed loopback ports.
    auto runtime = EngineRuntime::Start(engine, {0, 0, 137, 161}, NoName);
    if (!runtime) {
        std::fprintf(stderr, "cannot start the engine\n");
        return 1;
    }
    engine.acceptReplies = true;
    const auto start = std::chrono::steady_clock::now();
    long peakThreads = 0;
    for (int i = 0; i < count; ++i) {
        // TTL 61: an estimate of 3 hops, so every check also runs a hop probe.
        HandleEchoReply(engine, runtime.value()->checks(), 0x7F010001 + static_cast<Ipv4>(i),
                        i % 2 ? 61 : 64, 30);
    }
    while (engine.ActiveChecks() > 0) {
        peakThreads = std::max(peakThreads, StatusValue("Threads:"));
        std::this_thread::sleep_for(50ms);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::size_t unfinished = 0;
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        if (engine.nodes.row(i).texts[kColSnmp] == "?") ++unfinished;
    }
    std::printf("checks=%d finished=%zu seconds=%.1f pool_peak_threads=%zu process_peak_threads=%ld "
                "peak_rss_kb=%ld\n",
                count, engine.nodes.size() - unfinished, seconds,
                runtime.value()->checks().peakThreadCount(), peakThreads, StatusValue("VmHWM:"));
    return unfinished == 0 ? 0 : 1;
}
