#pragma once
// Hostorix's watch over its hosts: the list under one lock, the receiver that turns any answer
// of a host into "up" at any time, and the refresh cycle (sweep of pings and closed-port UDP
// probes, then the TCP checks of the hosts still unanswered within one shared budget, then the
// change detection that raises the alert).
//
// Threads: the caller's (the window's); the receiver, from Open() to destruction; per cycle one
// cycle thread, one sweep thread and one thread per TCP check. The view is told from those
// threads and must hand what it is told to its own thread.

#include "common/icmp_filter.h"
#include "common/result.h"
#include "common/socket.h"
#include "hostmonitor/host_watch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace vtx {

inline constexpr std::uint16_t kHostorixUdpPort = 12037;
inline constexpr std::size_t kHostorixEchoLength = 32;
inline constexpr std::uint8_t kHostorixEchoCode = 30;

struct HostMonitorTiming {
    std::uint32_t probePauseMs = 10;    // after each UDP probe and each echo request
    std::uint32_t lateAnswerMs = 1000;  // the sweep's grace for late answers
};

class HostMonitorView {
public:
    virtual ~HostMonitorView() = default;
    // The host at this position of the list now has this state (any thread).
    virtual void HostStateChanged(std::size_t index, HostState state) = 0;
    // The cycle entered busy (a non-empty list).
    virtual void CycleBusy() = 0;
    // The cycle ended: the positions of the hosts that changed state (any: the alert), and an
    // address handed over during it.
    virtual void CycleEnded(const std::vector<std::size_t>& changed,
                            std::optional<Ipv4> pending) = 0;
};

struct CycleFigures {
    std::chrono::milliseconds sweep{0}, tcpChecks{0}, total{0};
    std::size_t tcpCheckThreads = 0;
};

class HostMonitor {
public:
    // Binds the UDP port and starts the receiver. Fails when the port is taken or raw sockets
    // are not allowed.
    static Result<std::unique_ptr<HostMonitor>, SocketError> Open(
        HostMonitorView& view, std::uint16_t udpPort = kHostorixUdpPort,
        HostMonitorTiming timing = {});
    ~HostMonitor();
    HostMonitor(const HostMonitor&) = delete;
    HostMonitor& operator=(const HostMonitor&) = delete;

    // The list. Changes are refused (false) while a cycle runs.
    std::vector<MonitoredHost> Hosts() const;
    bool SetHosts(std::vector<MonitoredHost> hosts);
    bool AddHost(MonitoredHost host);
    bool ReplaceHost(std::size_t index, MonitoredHost host);
    bool RemoveHost(std::size_t index);
    std::optional<std::size_t> MoveHost(std::size_t from, std::size_t to);
    bool Contains(Ipv4 address) const;

    bool Busy() const { return busy_; }
    // Starts a refresh cycle with the TCP budget; false (nothing done) while one runs.
    bool StartCycle(std::chrono::seconds tcpBudget);
    // Waits for the running cycle, if any, to end (its view calls made).
    void WaitForCycle();
    // Stops the running cycle (its sweep and TCP checks end within a wait slice) and every later
    // one at once; for a program that is asked to end. Any thread.
    void Halt() { halt_.request_stop(); }
    // An address handed over by a second start: while a cycle runs it is kept (a later one
    // replaces it) and delivered by CycleEnded; true when it was kept, false to handle it now.
    bool KeepWhileBusy(Ipv4 address);
    // The command line's address: kept for the end of the next cycle, busy or not.
    void KeepForNextCycle(Ipv4 address);
    CycleFigures LastCycle() const;

    // The UDP socket all probes leave from; the add-host scan shares it (never during a cycle).
    const Socket& udpSocket() const { return udp_; }

private:
    struct TcpCheck;
    struct Entry {
        MonitoredHost host;
        std::shared_ptr<TcpCheck> check;  // running, or none
    };

    HostMonitor(HostMonitorView& view, Socket udp, Socket receive, HostMonitorTiming timing);
    // What the receiver takes: echo replies to the sweep with this identifier (none before the
    // first sweep, 0) and the port-unreachable answers to the UDP probes of udp_.
    IcmpInterest OwnAnswers(std::uint16_t sweepIdentifier) const;
    void Receive(std::stop_token stop);
    void Accept(Ipv4 from, UpCriterion criterion);
    std::chrono::milliseconds SinceCycleStart() const;
    void RunCycle(std::chrono::milliseconds budget, std::stop_token stop);
    void Sweep(std::stop_token stop);
    std::vector<std::shared_ptr<TcpCheck>> StartTcpChecks(std::chrono::milliseconds budget);
    void RunTcpCheck(std::size_t index, const std::shared_ptr<TcpCheck>& check,
                     std::uint32_t deadlineMs);
    bool WaitForCheck(const std::shared_ptr<TcpCheck>& check, std::chrono::milliseconds limit,
                      std::stop_token stop);
    // Stops the check and forgets it, unless the receiver already did.
    void StopCheck(std::size_t index, const std::shared_ptr<TcpCheck>& check);
    void SetState(std::size_t index, HostState state);
    std::optional<Ipv4> TakePending();

    HostMonitorView& view_;
    HostMonitorTiming timing_;
    Socket udp_;
    Socket receive_;
    mutable std::mutex lock_;  // the list, every state and running check, the pending address
    std::vector<Entry> hosts_;
    std::condition_variable checkEnded_;
    std::optional<Ipv4> pending_;
    CycleFigures figures_;
    std::atomic<bool> busy_{false};
    std::atomic<bool> cycleRunning_{false};
    std::atomic<std::uint32_t> cycleId_{0};  // 0 before the first sweep, else 0x10000 | identifier
    std::atomic<std::chrono::steady_clock::rep> cycleStart_{0};  // when this cycle started
    std::stop_source halt_;
    std::jthread cycle_;
    std::jthread receiver_;
};

// The 32-byte echo request of the host monitor (code 30).
std::vector<std::uint8_t> HostorixEchoRequest(std::uint16_t identifier);
// One echo request (identifier 1) to ourselves, so that a receiving raw socket is receiving
// before the first answer it waits for.
void PrimeIcmpReceiver(const Socket& raw);

}  // namespace vtx
