#include "engine/cycle.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "common/date_text.h"
#include "common/echo_request.h"
#include "common/icmp_filter.h"
#include "common/sleep.h"
#include "common/socket.h"
#include "common/strings.h"
#include "common/ticks.h"
#include "engine/echo_prober.h"
#include "engine/estimate.h"
#include "engine/os_probe.h"

namespace vtx {

namespace {

constexpr int kEngineTtl = 30;


std::string Format(int stringId, int value) {
    char text[160];
    std::snprintf(text, sizeof text, Str(stringId), value);
    return text;
}

bool Sleep(std::uint32_t ms, std::stop_token stop) {
    return SleepFor(std::chrono::milliseconds(ms), stop);
}

std::uint32_t Since(std::uint32_t tick) { return TickCountMs() - tick; }

}  // namespace

// ---------------------------------------------------------------------------------------------

bool RawEchoSender::Open() {
    auto opened = OpenIcmpSender(kEngineTtl);  // the echo receiver reads the answers
    if (!opened) return false;
    socket_ = std::make_unique<Socket>(std::move(opened.value()));
    return true;
}

void RawEchoSender::Send(std::span<const std::uint8_t> request, Ipv4 address,
                         std::uint32_t retryPauseMs, std::stop_token stop) {
    if (socket_) SendEchoWithRetry(*socket_, request, address, retryPauseMs, view_, stop);
}

void RawEchoSender::Close() { socket_.reset(); }

// ---------------------------------------------------------------------------------------------

RefreshCycle::RefreshCycle(ScanEngine& engine, IpCheckPool& checks, CycleView& view,
                           CycleFinisher& finisher, EchoSender& sender)
    : engine_(engine), checks_(checks), view_(view), finisher_(finisher), sender_(sender) {}

RefreshCycle::~RefreshCycle() { Stop(); }

bool RefreshCycle::StartRefresh() {
    std::lock_guard control(controlMutex_);
    if (engine_.refreshRunning) return false;
    {
        std::lock_guard lock(engine_.vtxData);
        for (std::size_t i = 0; i < engine_.nodes.size(); ++i) {
            NodeRow& row = engine_.nodes.row(i);
            row.record.prevState = row.record.curState;
            row.record.curState = NodeState::Offline;
            row.texts[kColStato] = text::kOffline;
            row.icons[kColStato] = row.record.prevState == NodeState::Offline ? icon::kOfflineStill
                                                                               : icon::kOfflineNow;
            row.itemIcon = icon::kNodeWaiting;
        }
        const auto n = static_cast<std::int32_t>(engine_.nodes.size());
        engine_.totals.online = 0;
        engine_.totals.offline = n;
        for (auto& range : engine_.ranges) {
            range.counters.online = 0;
            range.counters.offline = range.counters.listed;
        }
    }
    view_.UpdateCounters();
    engine_.repaintRequest = true;
    return Launch();
}

bool RefreshCycle::StartDirect() {
    std::lock_guard control(controlMutex_);
    if (engine_.refreshRunning) return false;
    return Launch();
}

bool RefreshCycle::Launch() {
    if (thread_.joinable()) thread_.join();  // the previous cycle has ended; release it
    engine_.refreshRunning = true;
    // Stoppable from the first moment: a stop that comes before the cycle has set itself up
    // ends it at its first check.
    stoppable_ = true;
    thread_ = std::jthread([this](std::stop_token stop) {
        NameThisThread("vtx-cycle");
        Run(stop);
    });
    return true;
}

void RefreshCycle::Wait() {
    // Polls rather than joins, so that a Stop from another thread is never kept waiting.
    while (engine_.refreshRunning) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

bool RefreshCycle::Stop() {
    std::lock_guard control(controlMutex_);
    if (!thread_.joinable() || !engine_.refreshRunning) return false;
    if (!stoppable_) {
        thread_.join();  // already in its final steps: let it complete
        return false;
    }
    view_.SetText(CycleText::TimeTitle, Str(172));
    view_.SetText(CycleText::Status, Str(173));
    view_.SetEstimateVisible(false);
    view_.SetStopEnabled(false);
    view_.Log(" * STOP: Starting STOP...");
    view_.Log(" * STOP: Stop of DiscoveryThread Completed");
    thread_.request_stop();
    thread_.join();
    if (lastCompleted_) return false;  // it finished before it saw the request
    engine_.msLeft = 0;
    ShowEstimate();
    engine_.StopAcceptingReplies();
    while (const auto left = engine_.ActiveChecks()) {
        char line[80];
        std::snprintf(line, sizeof line, " * STOP: Waiting for IP Checks to Terminate (%03u left)",
                      left);
        view_.Log(line);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    view_.SetText(CycleText::RefreshLabel, Str(174));
    view_.SetText(CycleText::ScanLabel, Str(175));
    engine_.refreshDone = 0;
    engine_.scanDone = 0;
    view_.SetText(CycleText::TimeTitle, Str(176));
    view_.SetCycleControlsEnabled(true);
    view_.SetText(CycleText::Status, Str(170));
    view_.SetTrayAnimation(false);
    view_.Log(" * STOP: Stop Completed");
    view_.CycleEnded(false);
    engine_.refreshRunning = false;
    view_.UpdateSpectrum();
    view_.PlaySound("sounds/stop.wav");
    return true;
}

RefreshCycle::Phases RefreshCycle::lastPhases() const {
    std::lock_guard lock(phasesMutex_);
    return phases_;
}

void RefreshCycle::ShowEstimate() {
    const std::uint32_t ms = engine_.msLeft;
    const std::string text = EstimateText(ms);
    if (text == shownEstimate_) return;
    shownEstimate_ = text;
    view_.ShowEstimate(text, EstimateColourOf(ms));
}

void RefreshCycle::DecreaseEstimate(std::uint32_t ms) {
    const std::uint32_t left = engine_.msLeft;
    engine_.msLeft = left > ms ? left - ms : 0;
    ShowEstimate();
}

void RefreshCycle::SortBy(int key) {
    int old;
    {
        std::lock_guard lock(engine_.vtxData);
        old = engine_.sortKey;
        engine_.sortKey = key;
        engine_.nodes.SortBy(key);
    }
    view_.SortKeyChanged(old, key);
    engine_.repaintRequest = true;
}

// Sleeps until the pacer's next due time.
void RefreshCycle::Pace(Pacer& pacer, Clock::time_point sentAt, std::stop_token stop) {
    SleepUntil(pacer.NextAfterSend(sentAt, Clock::now()), stop);
}

void RefreshCycle::ShowPercent(CycleText label, int stringId, std::uint64_t done,
                               std::uint64_t maximum, int& shown) {
    const int percent = PercentRounded(done, maximum);
    if (percent == shown) return;
    shown = percent;
    view_.SetText(label, Format(stringId, percent));
}

void RefreshCycle::Run(std::stop_token stop) {
    lastCompleted_ = false;
    LowerTimerSlack();
    if (stop.stop_requested()) return;
    {
        std::lock_guard lock(engine_.vtxData);
        engine_.codeZeroAsks.Reset(engine_.ranges);
        engine_.echoSends.Reset(engine_.ranges);
        engine_.acceptReplies = true;
    }
    if (engine_.mailQuietRefreshes > 0) --engine_.mailQuietRefreshes;
    const std::uint32_t startTick = TickCountMs();
    checks_.BeginCycle(stop);
    view_.SetTrayAnimation(true);
    view_.CloseToolWindows();

    int remembered;
    NetworkSettings s;
    std::uint64_t n, r, t = 0;
    {
        std::lock_guard lock(engine_.vtxData);
        remembered = engine_.sortKey;
        // Whatever path the settings came by, the cycle runs only with values it can run with.
        s = ClampNetworkSettings(engine_.network);
    }
    if (remembered != kSortByAddress) SortBy(kSortByAddress);
    view_.ClearLog();
    view_.SetCycleControlsEnabled(false);
    view_.SetStopEnabled(true);
    stoppable_ = true;
    view_.SetText(CycleText::Status, Str(162));

    const bool canSend = sender_.Open();
    {
        std::lock_guard lock(engine_.vtxData);
        n = engine_.nodes.size();
        r = engine_.ranges.size();
        for (const auto& range : engine_.ranges) t += range.total;
    }
    std::array<std::uint8_t, kEngineEchoLength> request{};
    BuildEchoRequest(request, 0, engine_.engineIcmpId, kFirstPassCode);

    refreshMax_ = static_cast<std::uint32_t>(std::max<std::uint64_t>(n * s.pingCount, 1));
    scanMax_ = static_cast<std::uint32_t>(t * s.pingCount);
    engine_.refreshDone = 0;
    engine_.scanDone = 0;
    view_.SetBarMaximums(refreshMax_, scanMax_);
    view_.SetText(CycleText::RefreshLabel, Format(163, 0));
    view_.SetText(CycleText::ScanLabel, Str(164));

    engine_.msLeft = FirstEstimateMs(s, n, r, t);
    lastEstimate_ = engine_.msLeft.load();
    shownEstimate_.clear();
    ShowEstimate();
    view_.SetEstimateVisible(true);
    view_.SetText(CycleText::TimeTitle, Str(165));

    Phases phases;
    const std::uint64_t requestsBefore = engine_.echoRequestsSent;
    const std::uint64_t repliesBefore = engine_.echoRepliesSeen;
    std::uint32_t mark = TickCountMs();
    view_.Log(" * Start of Refresh of Visible List");
    if (canSend) RefreshPhase(s, request, stop);
    engine_.refreshDone = refreshMax_;
    view_.SetText(CycleText::RefreshLabel, Str(166));
    view_.Log(" * End of Refresh of Visible List");
    phases.refreshMs = Since(mark);
    Sleep(s.refreshScanPauseMs, stop);
    DecreaseEstimate(s.refreshScanPauseMs);
    if (stop.stop_requested()) return sender_.Close();

    mark = TickCountMs();
    view_.Log(" * Start of Network Discovery Scan");
    view_.Log(" * Total IP Addresses to Ping: " + std::to_string(t));
    view_.SetText(CycleText::ScanLabel, Format(167, 0));
    if (canSend) DiscoveryPhase(s, request, stop);
    view_.SetText(CycleText::ScanLabel, Str(168));
    sender_.Close();
    if (stop.stop_requested()) return;
    phases.discoveryMs = Since(mark);

    mark = TickCountMs();
    view_.Log(" * End of Network Discovery Scan");
    view_.Log(" * Waiting Timeout");
    for (std::uint32_t i = 0; i < s.pingTimeoutMs / 100; ++i) {
        if (!Sleep(100, stop)) return;
        DecreaseEstimate(100);
    }
    phases.timeoutWaitMs = Since(mark);

    // The window's Stop button goes off here, but a stop from the program itself (closing on a
    // signal) still reaches the wait for the IP checks: the checks end their lookups at once.
    mark = TickCountMs();
    view_.SetStopEnabled(false);
    view_.SetText(CycleText::TimeTitle, Str(169));
    view_.SetEstimateVisible(false);
    if (!WaitForIpChecks(stop)) return;
    // From here on the cycle completes: a stop now waits for it.
    stoppable_ = false;
    if (stop.stop_requested()) return;
    // A reply that arrived just before replies were refused may have started one more check.
    engine_.StopAcceptingReplies();
    if (!WaitForIpChecks(stop)) return;
    phases.checksWaitMs = Since(mark);
    phases.echoRequests = engine_.echoRequestsSent - requestsBefore;
    phases.echoReplies = engine_.echoRepliesSeen - repliesBefore;
    {
        std::lock_guard lock(phasesMutex_);
        phases_ = phases;
    }
    FinalSteps(remembered, startTick);
}

void RefreshCycle::RefreshPhase(const NetworkSettings& s, std::span<std::uint8_t> request,
                                std::stop_token stop) {
    const std::uint32_t b = EstimateStepMs(s);
    std::uint32_t sent = 0;
    Pacer pacer{std::chrono::milliseconds(s.pingPauseMs)};
    int shown = 0;
    std::size_t rows;
    {
        std::lock_guard lock(engine_.vtxData);
        rows = engine_.nodes.size();
    }
    for (std::uint32_t pass = 0; pass < s.pingCount; ++pass) {
        if (pass > 0) {
            if (!Sleep(s.rangePauseMs, stop)) return;
            pacer.Restart(Clock::now());
            BuildEchoRequest(request, 0, engine_.engineIcmpId, 0);
        }
        for (std::size_t i = 0; i < rows; ++i) {
            if (stop.stop_requested()) return;
            std::optional<Ipv4> target;
            {
                std::lock_guard lock(engine_.vtxData);
                if (i < engine_.nodes.size() &&
                    engine_.nodes.row(i).texts[kColStato] == text::kOffline) {
                    target = engine_.nodes.row(i).record.ip;
                    if (pass > 0) engine_.codeZeroAsks.MarkListed(*target);
                    engine_.echoSends.NoteListed(*target, Clock::now());
                }
            }
            if (target) {
                engine_.LogIfVisible("-> Ping Request to ", FormatDotted(*target));
                ++sent;
                ++engine_.echoRequestsSent;
                const auto sentAt = Clock::now();
                sender_.Send(request, *target, s.pingPauseMs, stop);
                Pace(pacer, sentAt, stop);
            }
            DecreaseEstimate(s.pingPauseMs + b);
            ++engine_.refreshDone;
            ShowPercent(CycleText::RefreshLabel, 163, engine_.refreshDone, refreshMax_, shown);
            if (sent == s.blockSize) {
                if (!Sleep(s.blockPauseMs, stop)) return;
                pacer.Restart(Clock::now());
                sent = 0;
            }
        }
    }
}

void RefreshCycle::DiscoveryPhase(const NetworkSettings& s, std::span<std::uint8_t> request,
                                  std::stop_token stop) {
    const std::uint32_t a = DiscoveryPaceMs(s);
    const std::uint32_t b = EstimateStepMs(s);
    std::vector<ScanRange> ranges;
    {
        std::lock_guard lock(engine_.vtxData);
        ranges = engine_.ranges;
    }
    Pacer pacer{std::chrono::milliseconds(a)};
    int shown = 0;
    for (std::uint32_t pass = 0; pass < s.pingCount; ++pass) {
        BuildEchoRequest(request, 0, engine_.engineIcmpId, pass == 0 ? kFirstPassCode : 0);
        for (std::size_t ri = 0; ri < ranges.size(); ++ri) {
            const Ipv4 first = ranges[ri].first;
            const std::uint32_t total = ranges[ri].total;
            view_.Log(" * Scan Number: " + std::to_string(ri + 1) + " From IP: " +
                      FormatDotted(first) + " Total IPs: " + std::to_string(total));
            if (!Sleep(s.rangePauseMs, stop)) return;
            pacer.Restart(Clock::now());
            DecreaseEstimate(s.rangePauseMs);
            std::uint32_t j = 0;
            while (j < total) {
                for (std::uint32_t k = 0; k < s.blockSize && j < total; ++k) {
                    if (stop.stop_requested()) return;
                    const Ipv4 address = first + j;
                    const bool send = IsHostOctet(address) && [&] {
                        std::lock_guard lock(engine_.vtxData);
                        if (engine_.FindNode(address) >= 0) return false;
                        if (pass > 0) engine_.codeZeroAsks.MarkInRange(ri, j);
                        engine_.echoSends.NoteInRange(ri, j, Clock::now());
                        return true;
                    }();
                    Clock::time_point sentAt{};
                    if (send) {
                        engine_.LogIfVisible("-> Ping Request to ", FormatDotted(address));
                        ++engine_.echoRequestsSent;
                        sentAt = Clock::now();
                        sender_.Send(request, address, a, stop);
                    }
                    ++j;
                    ++engine_.scanDone;
                    ShowPercent(CycleText::ScanLabel, 167, engine_.scanDone, scanMax_, shown);
                    if (send) {
                        Pace(pacer, sentAt, stop);
                    } else {
                        pacer.Restart(Clock::now());
                    }
                    DecreaseEstimate(a + b);
                }
                if (!Sleep(s.blockPauseMs, stop)) return;
                pacer.Restart(Clock::now());
                DecreaseEstimate(s.blockPauseMs);
            }
        }
    }
}

bool RefreshCycle::WaitForIpChecks(std::stop_token stop) {
    while (const auto left = engine_.ActiveChecks()) {
        char line[72];
        std::snprintf(line, sizeof line, " * Waiting for IP Checks to Terminate (%03u left)", left);
        view_.Log(line);
        if (!Sleep(100, stop)) return false;
        DecreaseEstimate(100);
    }
    return true;
}

void RefreshCycle::FinalSteps(int rememberedSortKey, std::uint32_t startTick) {
    view_.Log(" * Refresh and Scan Completed");
    const auto hardwareStart = Clock::now();
    finisher_.NoteHardwareAddresses();
    {
        std::lock_guard lock(phasesMutex_);
        phases_.hardwareUs = static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - hardwareStart).count());
    }
    std::string why;
    switch (finisher_.SaveProfile(why)) {
        case SaveOutcome::Saved:
            view_.Log(" * Profile Saved");
            break;
        case SaveOutcome::NoFile:
            break;  // a sweep without a profile file: nothing to save, nothing to claim
        case SaveOutcome::Failed:
            view_.Log(" ! Profile NOT Saved: " + why);
            view_.ProfileSaveFailed(why);
            break;
        case SaveOutcome::HardwareRecordsFailed:
            view_.Log(" * Profile Saved");
            view_.Log(" ! MAC addresses NOT Saved: " + why);
            view_.HardwareRecordsSaveFailed(why);
            break;
    }
    if (engine_.reportRunning) {
        if (finisher_.ReportStep(why)) {
            view_.Log(" * Reporting-Step Completed");
        } else {
            view_.Log(" ! Reporting-Step Lost: " + why);
            view_.ReportStepFailed(why);
        }
    }
    const bool alertPlayed = finisher_.RunTrapping();
    view_.Log(" * Trapping Completed");
    if (!alertPlayed) view_.PlaySound("sounds/ready.wav");
    engine_.lastRefreshTime = static_cast<std::int64_t>(std::time(nullptr));
    view_.SetTrayAnimation(false);
    view_.SetCycleControlsEnabled(true);
    view_.SetText(CycleText::Status, Str(170));

    engine_.msLeft = 0;
    ShowEstimate();
    view_.SetText(CycleText::TimeTitle, Str(171));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char updated[96];
    std::snprintf(updated, sizeof updated, Str(195), local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    view_.SetText(CycleText::LastUpdate, updated);
    engine_.msLeft = Since(startTick);
    lastDuration_ = engine_.msLeft.load();
    ShowEstimate();
    view_.SetEstimateVisible(true);

    if (rememberedSortKey != kSortByAddress) SortBy(rememberedSortKey);
    ++completed_;
    lastCompleted_ = true;
    view_.CycleEnded(true);
    engine_.refreshRunning = false;
    view_.UpdateSpectrum();
    if (finisher_.AutoExportDue()) view_.StartAutoExport();
}

}  // namespace vtx
