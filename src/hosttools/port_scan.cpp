#include "hosttools/port_scan.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "common/sleep.h"
#include "common/socket.h"
#include "common/tcp_connect.h"
#include "common/ticks.h"
#include "hosttools/banner.h"

namespace vtx {

namespace {

constexpr int kStopSliceMs = 100;

// One connection of a block on its way: connecting, then (on a banner port) waiting for the
// server's first words.
struct Attempt {
    const ServiceEntry* entry = nullptr;
    Socket socket;
    enum class Phase { Connecting, Reading, Done } phase = Phase::Done;
    std::uint32_t startedMs = 0;
    bool open = false;
    std::optional<std::string> banner;
};

// The connection is open: send the probe of a banner port and start waiting, or finish.
void Opened(Attempt& a, std::uint32_t now) {
    a.open = true;
    const int port = a.entry->port;
    if (!HasBannerStep(port)) {
        a.phase = Attempt::Phase::Done;
        return;
    }
    const std::string probe = BannerProbe(port);
    if (!probe.empty() && ::send(a.socket.fd(), probe.data(), probe.size(), MSG_NOSIGNAL) < 0) {
        a.phase = Attempt::Phase::Done;  // no banner; the port is open all the same
        return;
    }
    a.phase = Attempt::Phase::Reading;
    a.startedMs = now;
}

void ReadBanner(Attempt& a) {
    std::array<char, kBannerReadLimit> buffer{};
    const long n = ::recv(a.socket.fd(), buffer.data(), buffer.size(), 0);
    if (n >= 0) a.banner = BannerFromReply(a.entry->port, {buffer.data(), static_cast<std::size_t>(n)}, n == 0);
    a.phase = Attempt::Phase::Done;
}

class Scan {
public:
    Scan(Ipv4 address, const PortScanSettings& settings, PortScanObserver& observer)
        : address_(address), settings_(settings), observer_(observer) {}

    void RunBlock(const ServiceEntry* first, std::size_t count, std::stop_token stop) {
        if (!SleepFor(std::chrono::milliseconds(settings_.startDelayMs), stop)) return;
        std::array<Attempt, kPortsPerBlock> attempts;
        const std::uint32_t started = TickCountMs();
        for (std::size_t i = 0; i < count; ++i) {
            Attempt& a = attempts[i];
            a.entry = first + i;
            a.socket = StartTcpConnect(address_, a.entry->port);
            a.phase = a.socket.valid() ? Attempt::Phase::Connecting : Attempt::Phase::Done;
            a.startedMs = started;
            Tried();
        }
        Drive(attempts, count, stop);
    }

private:
    // Polls the block's connections until each is done, its time-out has passed, or a stop
    // comes.
    void Drive(std::array<Attempt, kPortsPerBlock>& attempts, std::size_t count, std::stop_token stop) {
        for (;;) {
            if (stop.stop_requested()) return;
            std::array<pollfd, kPortsPerBlock> fds{};
            std::array<Attempt*, kPortsPerBlock> owners{};
            std::size_t waiting = 0;
            const std::uint32_t now = TickCountMs();
            int wait = kStopSliceMs;
            for (std::size_t i = 0; i < count; ++i) {
                Attempt& a = attempts[i];
                if (a.phase == Attempt::Phase::Done) continue;
                const std::uint32_t limit = a.phase == Attempt::Phase::Connecting ? settings_.connectTimeoutMs
                                                                                  : settings_.bannerTimeoutMs;
                const std::uint32_t spent = now - a.startedMs;
                if (spent >= limit) {
                    // No answer in time: a connect that is given up; a server that keeps silent
                    // leaves its port open without banner.
                    Finish(a, stop);
                    continue;
                }
                wait = std::min<int>(wait, static_cast<int>(limit - spent));
                fds[waiting] = {a.socket.fd(), static_cast<short>(a.phase == Attempt::Phase::Connecting ? POLLOUT : POLLIN), 0};
                owners[waiting++] = &a;
            }
            if (waiting == 0) return;
            if (::poll(fds.data(), waiting, std::max(wait, 1)) < 0 && errno != EINTR) return;
            const std::uint32_t after = TickCountMs();
            for (std::size_t k = 0; k < waiting; ++k) {
                if (fds[k].revents == 0) continue;
                Attempt& a = *owners[k];
                if (a.phase == Attempt::Phase::Connecting) {
                    if (TcpConnected(a.socket)) Opened(a, after);
                } else {
                    ReadBanner(a);
                }
                if (a.phase != Attempt::Phase::Reading) Finish(a, stop);
            }
        }
    }

    // The attempt is over: an open port gets its row (unless the scan was stopped meanwhile) and
    // the connection is closed once.
    void Finish(Attempt& a, const std::stop_token& stop) {
        a.phase = Attempt::Phase::Done;
        if (a.open && !stop.stop_requested()) Report(a);
        a.open = false;
        a.socket.close();
    }

    void Tried() { observer_.PortTried(tried_.fetch_add(1) + 1); }

    void Report(const Attempt& a) {
        OpenPort row{a.entry->port, std::to_string(a.entry->port), a.entry->name, a.entry->description, a.banner};
        std::lock_guard lock(results_);
        observer_.PortOpen(row);
        if (row.port == 80 && row.banner) {
            if (auto os = OsFromServerBanner(*row.banner)) observer_.ServerOs(*os);
        }
    }

    Ipv4 address_;
    PortScanSettings settings_;
    PortScanObserver& observer_;
    std::atomic<std::size_t> tried_{0};
    std::mutex results_;  // the results lock: one row at a time
};

}  // namespace

PortScanSettings PortScanSettingsFor(std::uint32_t pingPauseMs, std::uint32_t pingTimeoutMs) {
    PortScanSettings settings;
    settings.startDelayMs = 38 * pingPauseMs;
    settings.connectTimeoutMs = pingTimeoutMs;
    settings.bannerTimeoutMs = pingTimeoutMs;
    return settings;
}

bool RunPortScan(Ipv4 address, const std::vector<ServiceEntry>& services,
                 const PortScanSettings& settings, PortScanObserver& observer, std::stop_token stop) {
    Scan scan(address, settings, observer);
    {
        const std::vector<Block> blocks = Blocks(services.size());
        std::vector<std::jthread> workers;
        workers.reserve(blocks.size());
        for (const Block& block : blocks) {
            workers.emplace_back([&scan, &services, block](std::stop_token own) {
                scan.RunBlock(services.data() + block.first, block.count, own);
            });
            if (block.pauseAfter) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        observer.WorkersStarted();
        // A stop of the scan is a stop of every worker; the workers are joined here either way.
        std::stop_callback stopWorkers(stop, [&workers] {
            for (auto& w : workers) w.request_stop();
        });
        for (auto& w : workers) w.join();
    }
    return !stop.stop_requested();
}

}  // namespace vtx
