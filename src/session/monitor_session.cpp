#include "session/monitor_session.h"

#include "alerts/alert_news.h"

#include <algorithm>
#include <ctime>

#include "engine/trapping.h"
#include "profile/profile_store.h"

namespace vtx {

MonitorSession::MonitorSession(CycleView& view, std::uint16_t icmpId, SessionOptions options)
    : view_(view), options_(std::move(options)), engine_(view, icmpId), sender_(view) {}

MonitorSession::~MonitorSession() {
    if (cycle_) cycle_->Stop();
    cycle_.reset();
    runtime_.reset();
}

Result<bool, EngineSetupError> MonitorSession::Start() {
    auto started = EngineRuntime::Start(engine_, options_.ports, options_.resolver);
    if (!started) return started.error();
    runtime_ = std::move(started.value());
    cycle_ = std::make_unique<RefreshCycle>(engine_, runtime_->checks(), view_, *this, sender_);
    return true;
}

void MonitorSession::SetPaths(const std::filesystem::path& path) {
    profilePath_ = path;
    reportLogPath_ = path.empty() ? path : ReportLogPathFor(path);
}

ProfileError MonitorSession::Open(const std::filesystem::path& path, ProfileLoadReport* report) {
    ProfileLoadReport local;
    ProfileLoadReport& said = report ? *report : local;
    const ProfileError error = OpenProfile(engine_, path, &said);
    if (error == ProfileError::None) {
        SetPaths(path);
        saveRefusal_.clear();
        if (!said.mayBeSaved()) {
            saveRefusal_ = path.string() + " is damaged and its original could not be kept (" +
                           said.keepError + "); it is not saved over";
        }
        OpenHardwareRecords(path);
        OpenSnmpAccess(path);
        OpenAlertChoices(path);
    }
    return error;
}

void MonitorSession::CreateNew(const std::filesystem::path& path,
                               const NetworkSettings& settings) {
    engine_.ClearTables();
    engine_.network = settings;
    engine_.trap = TrapSettings{};
    engine_.mailQuietRefreshes = 2;
    SetPaths(path);
    saveRefusal_.clear();
    OpenHardwareRecords(path);
    OpenAlertChoices(path);
}

void MonitorSession::OpenSnmpAccess(const std::filesystem::path& profile) {
    const std::filesystem::path path = SnmpAccessPath(profile);
    SnmpAccessRead read = ReadSnmpAccessFile(path);
    for (const std::string& problem : read.problems) view_.Notice(path.string() + ": " + problem);
    std::lock_guard lock(engine_.vtxData);
    engine_.snmp.access = std::move(read.access);
}

void MonitorSession::OpenAlertChoices(const std::filesystem::path& profile) {
    const std::filesystem::path path = AlertChoicesPath(profile);
    AlertChoicesRead read = ReadAlertChoicesFile(path);
    for (const std::string& problem : read.problems) view_.Notice(path.string() + ": " + problem);
    std::lock_guard lock(alertsMutex_);
    if (alerts_) alerts_->Stop(false);
    alerts_.reset();
    keptChoices_ = read.choices;
    keptChoicesChanged_ = false;
    activeChoices_ = keptChoices_;
    alertsPending_ = activeChoices_.Any();
}

std::vector<std::string> MonitorSession::StartAlerts(const AlertChoices& choices) {
    std::lock_guard lock(alertsMutex_);
    return StartAlertsLocked(choices);
}

std::vector<std::string> MonitorSession::StartAlertsLocked(const AlertChoices& choices) {
    activeChoices_ = choices;
    alertsPending_ = false;
    // The window waits on this: what the old channels still hold is dropped, not waited for.
    if (alerts_) alerts_->Stop(false);
    alerts_.reset();
    if (!choices.Any()) return {};
    alerts_ = std::make_unique<AlertChannels>(AlertSource{"vantorix", profileName()},
                                              [this](const std::string& text) { view_.Notice(text); });
    return alerts_->Start(choices);
}

std::vector<std::string> MonitorSession::SetAlertChoices(const AlertChoices& choices) {
    keptChoices_ = choices;
    keptChoicesChanged_ = true;
    return StartAlerts(choices);
}

std::vector<std::string> MonitorSession::UseAlertChoices(const AlertChoices& choices) {
    return StartAlerts(choices);
}

void MonitorSession::OpenHardwareRecords(const std::filesystem::path& profile) {
    const HardwareRecordsRead read = hardware_.Open(engine_, view_, profile);
    if (read.error) view_.Notice(HardwareRecordsPath(profile).string() + ": " + read.Describe());
}

void MonitorSession::AddRange(Ipv4 first, std::uint32_t total) {
    std::lock_guard lock(engine_.vtxData);
    engine_.ranges.push_back({first, total, {}});
    // Nodes already listed that fall in the new range are not moved: a node counts for the
    // first range holding it, and the new range is the last.
}

bool MonitorSession::HasRange(Ipv4 first, std::uint32_t total) {
    std::lock_guard lock(engine_.vtxData);
    return std::any_of(engine_.ranges.begin(), engine_.ranges.end(), [&](const ScanRange& range) {
        return range.first == first && range.total == total;
    });
}

std::optional<ReportHeader> MonitorSession::reportHeader() const {
    if (reportLogPath_.empty()) return std::nullopt;
    return ReadReportHeader(reportLogPath_);
}

SaveOutcome MonitorSession::SaveProfile(std::string& why) {
    if (profilePath_.empty()) return SaveOutcome::NoFile;
    if (!saveRefusal_.empty()) {
        why = saveRefusal_;
        return SaveOutcome::Failed;
    }
    auto saved = vtx::SaveProfile(engine_, profilePath_);
    if (!saved) {
        why = saved.error().message;
        return SaveOutcome::Failed;
    }
    SnmpAccess access;
    {
        std::lock_guard lock(engine_.vtxData);
        access = engine_.snmp.access;
    }
    if (auto snmp = SaveSnmpAccessFile(SnmpAccessPath(profilePath_), access); !snmp) {
        why = snmp.error().message;
        return SaveOutcome::Failed;
    }
    if (keptChoicesChanged_) {
        if (auto alerts = SaveAlertChoicesFile(AlertChoicesPath(profilePath_), keptChoices_); !alerts) {
            why = alerts.error().message;
            return SaveOutcome::Failed;
        }
        keptChoicesChanged_ = false;
    }
    auto macs = hardware_.Save();
    if (!macs) {
        why = macs.error().message;
        return SaveOutcome::HardwareRecordsFailed;
    }
    return SaveOutcome::Saved;
}

bool MonitorSession::ReportStep(std::string& why) {
    auto written =
        vtx::ReportStep(engine_, reportLogPath_, static_cast<std::int32_t>(std::time(nullptr)));
    if (!written) {
        why = written.error().message;
        return false;
    }
    ticker_.StepWritten();
    return true;
}

void MonitorSession::NoteHardwareAddresses() {
    hardware_.Observe(engine_, view_, static_cast<std::int64_t>(std::time(nullptr)));
}

bool MonitorSession::RunTrapping() {
    const bool alertPlayed = vtx::RunTrapping(engine_, view_, *mailer_, options_.mailSender);
    std::lock_guard lock(alertsMutex_);
    if (alertsPending_) {
        for (const std::string& problem : StartAlertsLocked(activeChoices_)) view_.Notice(problem);
    }
    if (alerts_) {
        // The quiet cycles after a profile is opened tell only a device swapped meanwhile.
        const bool quiet = engine_.mailQuietRefreshes != 0;
        alerts_->Deliver(CollectAlertNews(engine_, profileName(),
                                          static_cast<std::int64_t>(std::time(nullptr)), quiet));
    }
    return alertPlayed;
}

}  // namespace vtx
