#pragma once
// The refresh-and-discovery cycle: re-ping every node that has not answered yet, ping every
// address of every range not yet in the list, wait for the answers and the IP checks, then save,
// write a report step and trap. One cycle runs at a time on a thread of its own.
//
// Threads: StartRefresh / StartDirect on the user-interface thread (or the CLI's main thread);
// the cycle on its own thread; Stop on a third thread (it blocks until the cycle has ended).
// Everything the window shows goes through the CycleView.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <thread>

#include "common/socket.h"
#include "engine/cycle_view.h"
#include "engine/ip_check.h"
#include "engine/pacer.h"
#include "engine/scan_engine.h"

namespace vtx {

// Sends the cycle's echo requests. Opened at the start of each cycle and closed at the end of
// its discovery phase.
class EchoSender {
public:
    virtual ~EchoSender() = default;
    virtual bool Open() = 0;
    // One request, retried as SendEchoWithRetry does with the given pause.
    virtual void Send(std::span<const std::uint8_t> request, Ipv4 address,
                      std::uint32_t retryPauseMs, std::stop_token stop) = 0;
    virtual void Close() = 0;
};

// A raw ICMP socket with TTL 30, blocking.
class RawEchoSender : public EchoSender {
public:
    explicit RawEchoSender(EngineView& view) : view_(view) {}
    bool Open() override;
    void Send(std::span<const std::uint8_t> request, Ipv4 address, std::uint32_t retryPauseMs,
              std::stop_token stop) override;
    void Close() override;

private:
    EngineView& view_;
    std::unique_ptr<Socket> socket_;
};

// HardwareRecordsFailed: the profile was saved, the hardware-address records beside it were not.
enum class SaveOutcome { Saved, NoFile, Failed, HardwareRecordsFailed };

// What a completed cycle does after its IP checks; supplied by the program around the engine.
class CycleFinisher {
public:
    virtual ~CycleFinisher() = default;
    // Saves the profile; Failed (with the reason) when the file could not be written, NoFile
    // when the profile has no file to be written to, HardwareRecordsFailed (with the reason)
    // when only the records beside it could not be.
    virtual SaveOutcome SaveProfile(std::string& why) = 0;
    // Called only while a report runs; false (with the reason) when the step could not be
    // written: the log stays as it was before the step.
    virtual bool ReportStep(std::string& why) = 0;
    // Builds the trap lists and reports them; true when the alert sound was played.
    virtual bool RunTrapping() = 0;
    // Reads what the cycle's replies taught the system of its neighbours' hardware addresses
    // into the node list (before the profile is saved and the trapping runs).
    virtual void NoteHardwareAddresses() {}
    // True when an automatic export (report pages or profile) is due after this cycle.
    virtual bool AutoExportDue() { return false; }
};

class RefreshCycle {
public:
    RefreshCycle(ScanEngine& engine, IpCheckPool& checks, CycleView& view, CycleFinisher& finisher,
                 EchoSender& sender);
    ~RefreshCycle();

    // Marks every node OFFLINE for the new refresh and starts the cycle; false (nothing done)
    // while a cycle runs.
    bool StartRefresh();
    // Starts the cycle on the rows as they are (right after a profile was opened).
    bool StartDirect();
    // Stops a running cycle and waits until it and its IP checks have ended; from its first
    // moment up to and including the wait for its IP checks a cycle stops at once, and a stopped
    // cycle saves nothing and traps nothing. A cycle already in its final steps (saving,
    // trapping) is not stopped: Stop waits for it to complete. False when there was nothing to
    // stop.
    bool Stop();
    // Waits until no cycle runs (it completed, or a Stop from another thread ended it).
    void Wait();

    bool running() const { return engine_.refreshRunning.load(); }
    bool lastCycleCompleted() const { return lastCompleted_.load(); }
    // Duration of the last completed cycle (ms) and the first estimate it made.
    std::uint32_t lastDurationMs() const { return lastDuration_.load(); }
    std::uint32_t lastFirstEstimateMs() const { return lastEstimate_.load(); }
    // Milliseconds spent in each part of the last completed cycle, and its echo traffic.
    struct Phases {
        std::uint32_t refreshMs = 0, discoveryMs = 0, timeoutWaitMs = 0, checksWaitMs = 0;
        std::uint32_t hardwareUs = 0;  // reading the hardware addresses, in microseconds
        std::uint64_t echoRequests = 0, echoReplies = 0;
    };
    Phases lastPhases() const;
    // Cycles completed since this object was made.
    std::uint64_t completedCycles() const { return completed_.load(); }

private:
    bool Launch();
    void Run(std::stop_token stop);
    void RefreshPhase(const NetworkSettings& s, std::span<std::uint8_t> request,
                      std::stop_token stop);
    void DiscoveryPhase(const NetworkSettings& s, std::span<std::uint8_t> request,
                        std::stop_token stop);
    // False when a stop came first.
    bool WaitForIpChecks(std::stop_token stop);
    void FinalSteps(int rememberedSortKey, std::uint32_t startTick);
    void DecreaseEstimate(std::uint32_t ms);
    void ShowEstimate();
    void SortBy(int key);
    using Clock = std::chrono::steady_clock;
    // Waits until the next request is due; `sentAt` is when the last send began.
    void Pace(Pacer& pacer, Clock::time_point sentAt, std::stop_token stop);
    void ShowPercent(CycleText label, int stringId, std::uint64_t done, std::uint64_t maximum,
                     int& shown);

    ScanEngine& engine_;
    IpCheckPool& checks_;
    CycleView& view_;
    CycleFinisher& finisher_;
    EchoSender& sender_;

    std::mutex controlMutex_;  // StartRefresh / Stop / Wait against each other
    std::jthread thread_;
    std::atomic<bool> stoppable_{false};
    std::atomic<bool> lastCompleted_{false};
    std::atomic<std::uint32_t> lastDuration_{0};
    std::atomic<std::uint32_t> lastEstimate_{0};
    std::atomic<std::uint64_t> completed_{0};
    std::string shownEstimate_;  // cycle thread only
    std::uint32_t refreshMax_ = 1;
    std::uint32_t scanMax_ = 0;
    mutable std::mutex phasesMutex_;
    Phases phases_;
};

}  // namespace vtx
