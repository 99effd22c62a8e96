#include "engine/ip_check.h"

#include <chrono>
#include <system_error>

#include "common/ticks.h"
#include "engine/classify.h"

namespace vtx {

namespace {

using namespace std::chrono_literals;

// Waits for a slot of the semaphore, giving up when a stop is requested.
template <class Semaphore>
bool AcquireUnlessStopped(Semaphore& semaphore, std::stop_token stop) {
    while (!semaphore.try_acquire_for(100ms)) {
        if (stop.stop_requested()) return false;
    }
    return true;
}

class CheckSteps {
public:
    CheckSteps(ScanEngine& engine, IpCheckProbes& probes, QueryLines& lines, NodeRow& row,
               std::stop_token stop)
        : engine_(engine), probes_(probes), lines_(lines), row_(row), stop_(stop) {
        std::lock_guard lock(engine_.vtxData);
        address_ = row_.record.ip;
        settings_ = ClampNetworkSettings(engine_.network);
        communities_ = engine_.snmp.communities;
        snmpVersion_ = engine_.snmp.access.version;
    }

    void Run() {
        dotted_ = FormatDotted(address_);
        engine_.LogIfVisible("-> IP Check of ", dotted_);
        MarkChecking();
        if (!stop_.stop_requested()) DecideOsClass();
        if (!stop_.stop_requested()) SendQueries();
        bool postponed = false;
        if (settings_.preciseHopCount && !stop_.stop_requested()) postponed = !MeasureHopsNow();
        if (!stop_.stop_requested()) LookUpName();
        if (postponed && !stop_.stop_requested()) MeasureHopsWaiting();
        Finish();
    }

private:
    template <class Change>
    void Write(Change change) {
        {
            std::lock_guard lock(engine_.vtxData);
            change(row_);
        }
        engine_.repaintRequest = true;
    }

    int EstimateNow() {
        std::lock_guard lock(engine_.vtxData);
        return HopsFromText(row_.texts[kColDistanza]);
    }

    void MarkChecking() {
        Write([](NodeRow& row) {
            row.itemIcon = icon::kNodeChecking;
            for (int column : {kColNbtName, kColNbtUser, kColSnmp}) {
                row.texts[column] = text::kChecking;
            }
            row.icons[kColNbtName] = icon::kValueChecking;
            row.icons[kColSnmp] = icon::kValueChecking;
            row.record.nbtAnswered = 0;
        });
    }

    // A new node whose reply may have answered a code-0 request: one code-30 echo decides. With
    // no reply to it either, the node is classed as a reply with code 0 would class it.
    void DecideOsClass() {
        {
            std::lock_guard lock(engine_.vtxData);
            if (!row_.record.osUndecided) return;
        }
        engine_.LogIfVisible("-> Ping Request to ", dotted_);
        const auto code = probes_.FirstPassReplyCode(address_, settings_.pingTimeoutMs, stop_);
        Write([&code](NodeRow& row) { SettleOsClass(row, code.value_or(0) == 0); });
    }

    static void SettleOsClass(NodeRow& row, bool windows) {
        if (!row.record.osUndecided) return;
        SetOsClass(row, windows);
        row.record.osUndecided = 0;
    }

    // The NetBIOS query, then the SNMP one at least the pause later, each on its socket's line
    // at least the pause after the query before it there.
    void SendQueries() {
        auto nbt = [this] { probes_.SendNbtQuery(address_); };
        auto snmp = [this] { probes_.SendSnmpQuery(address_, communities_, snmpVersion_); };
        const QueryLines::Step steps[] = {{kNbtLine, nbt}, {kSnmpLine, snmp}};
        const std::size_t sent =
            lines_.Send(steps, std::chrono::milliseconds(settings_.pingPauseMs), stop_);
        if (sent > 0) engine_.LogIfVisible("-> NetBIOS Query to ", dotted_);
        if (sent > 1) engine_.LogIfVisible("-> SNMP Query to ", dotted_);
    }

    void SetHops(int hops) {
        Write([hops](NodeRow& row) { SetDistance(row, hops); });
    }

    // Measures at once when a probe slot is free; false when the probe has to wait.
    bool MeasureHopsNow() {
        const int estimate = EstimateNow();
        if (estimate == 0) {
            SetHops(0);
            return true;
        }
        if (!engine_.pHopCQueue.try_acquire()) return false;
        const int hops = probes_.PreciseHopCount(address_, estimate, stop_);
        engine_.pHopCQueue.release();
        SetHops(hops);
        return true;
    }

    void MeasureHopsWaiting() {
        const int estimate = EstimateNow();
        int hops = 0;
        if (estimate != 0) {
            if (!AcquireUnlessStopped(engine_.pHopCQueue, stop_)) return;
            hops = probes_.PreciseHopCount(address_, estimate, stop_);
            engine_.pHopCQueue.release();
        }
        SetHops(hops);
    }

    void LookUpName() {
        if (!AcquireUnlessStopped(engine_.dnsQueue, stop_)) return;
        Write([](NodeRow& row) { row.icons[kColHostName] = icon::kValueChecking; });
        const ReverseName found = probes_.ReverseLookup(address_, stop_);
        engine_.dnsQueue.release();
        Write([&found](NodeRow& row) {
            // Without an answer the row keeps the name it shows (and its icon).
            if (found.answered) row.texts[kColHostName] = found.name ? *found.name : text::kNone;
            row.icons[kColHostName] = row.texts[kColHostName] != text::kNone ? icon::kValuePresent : icon::kValueNone;
        });
    }

    void Finish() {
        Write([](NodeRow& row) {
            SettleOsClass(row, true);  // cut short by a stop
            if (row.texts[kColNbtName] == text::kChecking) {
                row.texts[kColNbtName] = text::kNone;
                row.texts[kColNbtUser] = text::kNone;
                row.icons[kColNbtName] = icon::kValueNone;
            }
            if (row.texts[kColSnmp] == text::kChecking) {
                row.texts[kColSnmp] = text::kNone;
                row.icons[kColSnmp] = icon::kValueNone;
            }
            // A lookup cut short by a stop leaves no "?" behind either.
            if (row.texts[kColHostName] == text::kChecking) {
                row.texts[kColHostName] = text::kNone;
                row.icons[kColHostName] = icon::kValueNone;
            }
            row.itemIcon =
                row.record.prevState == NodeState::New ? icon::kNodeNew : icon::kNodeNormal;
        });
    }

    ScanEngine& engine_;
    IpCheckProbes& probes_;
    QueryLines& lines_;
    NodeRow& row_;
    std::stop_token stop_;
    Ipv4 address_ = 0;
    std::string dotted_;
    NetworkSettings settings_;
    std::vector<std::string> communities_;
    SnmpVersion snmpVersion_ = SnmpVersion::V1;
};

}  // namespace

void IpCheck(ScanEngine& engine, IpCheckProbes& probes, QueryLines& lines, NodeRow& row,
             std::stop_token stop) {
    CheckSteps(engine, probes, lines, row, stop).Run();
}

std::vector<std::mutex*> CheckLineMutexes(ScanEngine& engine) {
    return {&engine.nbtMutex, &engine.snmpMutex};  // in the order of CheckLine
}

IpCheckPool::IpCheckPool(ScanEngine& engine, IpCheckProbes& probes, std::size_t maxThreads)
    : engine_(engine),
      probes_(probes),
      maxThreads_(maxThreads == 0 ? 1 : maxThreads),
      lines_(CheckLineMutexes(engine)) {}

IpCheckPool::~IpCheckPool() {
    for (auto& thread : threads_) thread.request_stop();
    wake_.notify_all();
    threads_.clear();  // joins
}

void IpCheckPool::StartIpCheck(NodeRow& row) {
    engine_.IncActiveChecks();
    std::lock_guard lock(mutex_);
    queue_.push_back(&row);
    if (queue_.size() > idle_ && threads_.size() < maxThreads_) {
        try {
            threads_.emplace_back([this](std::stop_token stop) { Work(stop); });
            peak_ = std::max(peak_, threads_.size());
            return;
        } catch (const std::system_error&) {
            // The system has no thread to give: the queued check waits for a running thread,
            // or, when there is none at all, is given up so that the cycle does not wait forever.
            if (threads_.empty()) {
                queue_.pop_back();
                engine_.DecActiveChecks();
                return;
            }
        }
    }
    wake_.notify_one();
}

void IpCheckPool::SetStopToken(std::stop_token stop) {
    std::lock_guard lock(mutex_);
    cycleStop_ = stop;
}

void IpCheckPool::BeginCycle(std::stop_token stop) {
    SetStopToken(stop);
    probes_.BeginCycle();
}

std::size_t IpCheckPool::threadCount() {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

std::size_t IpCheckPool::peakThreadCount() {
    std::lock_guard lock(mutex_);
    return peak_;
}

void IpCheckPool::Work(std::stop_token poolStop) {
    NameThisThread("vtx-ipcheck");
    for (;;) {
        NodeRow* row = nullptr;
        std::stop_token cycleStop;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            wake_.wait(lock, poolStop, [this] { return !queue_.empty(); });
            --idle_;
            if (queue_.empty()) return;  // stopped with nothing left to finish
            row = queue_.front();
            queue_.pop_front();
            cycleStop = cycleStop_;
        }
        // The check stops when either the cycle or the whole pool is stopped.
        std::stop_source checkStop;
        std::stop_callback fromPool(poolStop, [&checkStop] { checkStop.request_stop(); });
        std::stop_callback fromCycle(cycleStop, [&checkStop] { checkStop.request_stop(); });
        IpCheck(engine_, probes_, lines_, *row, checkStop.get_token());
        engine_.DecActiveChecks();
        engine_.repaintRequest = true;
    }
}

}  // namespace vtx
