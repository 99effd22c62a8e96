#pragma once
// One open profile being monitored: the engine state, its running receivers and IP checks, the
// refresh cycle and what follows each cycle (save, report step, trapping). The window and the
// command-line program both drive the engine through this object.
//
// Threads: Open/CreateNew/AddRange only while no cycle runs; the CycleFinisher methods run on the
// cycle thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "alerts/alert_channels.h"
#include "alerts/alert_choices.h"
#include "engine/cycle.h"
#include "engine/engine_runtime.h"
#include "engine/scan_engine.h"
#include "engine/smtp_mailer.h"
#include "profile/profile_file.h"
#include "profile/profile_store.h"
#include "profile/snmp_access_file.h"
#include "report/report_log.h"
#include "report/report_ticker.h"
#include "session/hardware_watch.h"

namespace vtx {

struct SessionOptions {
    EnginePorts ports;
    NameResolver resolver = nullptr;  // the system's reverse lookup
    std::string mailSender = DefaultMailSender();
};

class MonitorSession : public CycleFinisher {
public:
    MonitorSession(CycleView& view, std::uint16_t icmpId, SessionOptions options = {});
    ~MonitorSession() override;

    // Binds the engine's sockets and starts its receivers; which socket failed when it cannot.
    Result<bool, EngineSetupError> Start();

    // Loads the profile file; its error (157, 158) when it is not a loadable profile. The
    // report says what a damaged file lost and where its original is kept.
    ProfileError Open(const std::filesystem::path& path, ProfileLoadReport* report = nullptr);
    // A new, empty profile with the speed template's settings; written at the first save.
    void CreateNew(const std::filesystem::path& path, const NetworkSettings& settings);
    // Adds a scan range of `total` addresses from `first` (no cycle may run).
    void AddRange(Ipv4 first, std::uint32_t total);
    // True when the profile has a range with exactly these first address and total.
    bool HasRange(Ipv4 first, std::uint32_t total);

    ScanEngine& engine() { return engine_; }
    RefreshCycle& cycle() { return *cycle_; }
    EngineRuntime* runtime() { return runtime_.get(); }
    ReportTicker& reportTicker() { return ticker_; }
    const std::filesystem::path& profilePath() const { return profilePath_; }
    const std::filesystem::path& reportLogPath() const { return reportLogPath_; }
    std::string profileName() const { return ProfileNameFor(profilePath_); }
    // The report log's header when the profile has one.
    std::optional<ReportHeader> reportHeader() const;

    // CycleFinisher
    SaveOutcome SaveProfile(std::string& why) override;
    bool ReportStep(std::string& why) override;
    bool RunTrapping() override;
    void NoteHardwareAddresses() override;

    // The mailer used by the trapping (tests put their own in).
    void SetMailer(TrapMailer& mailer) { mailer_ = &mailer; }
    // The alert channels beside the mail (webhook, ntfy, MQTT), as the profile keeps them in
    // "<profile>.vtx-alerts". They start with the first cycle that ends after the profile is
    // opened; what they have to say goes to the view's notices.
    const AlertChoices& alertChoices() const { return keptChoices_; }
    // The window's choice: started now, and kept beside the profile at the next save. Gives the
    // problems of the channels that could not start (the others run).
    std::vector<std::string> SetAlertChoices(const AlertChoices& choices);
    // The command line's choice: started now, for this run only; the profile's file is left
    // as it is.
    std::vector<std::string> UseAlertChoices(const AlertChoices& choices);

private:
    void SetPaths(const std::filesystem::path& path);
    void OpenHardwareRecords(const std::filesystem::path& profile);
    // The SNMP version and v3 security kept beside the profile; what could not be read is said.
    void OpenSnmpAccess(const std::filesystem::path& profile);
    // The alert channels kept beside the profile; started at the end of the next cycle.
    void OpenAlertChoices(const std::filesystem::path& profile);
    std::vector<std::string> StartAlerts(const AlertChoices& choices);
    std::vector<std::string> StartAlertsLocked(const AlertChoices& choices);

    CycleView& view_;
    SessionOptions options_;
    ScanEngine engine_;
    std::unique_ptr<EngineRuntime> runtime_;
    RawEchoSender sender_;
    CurlMailer curlMailer_;
    TrapMailer* mailer_ = &curlMailer_;
    AlertChoices keptChoices_;     // as the profile's file has them, or the window set them
    bool keptChoicesChanged_ = false;  // written at the next save
    std::mutex alertsMutex_;       // the window's thread and the cycle's share the channels
    AlertChoices activeChoices_;   // what the channels run with
    bool alertsPending_ = false;   // start them at the end of the next cycle
    std::unique_ptr<AlertChannels> alerts_;
    ReportTicker ticker_;
    std::unique_ptr<RefreshCycle> cycle_;
    HardwareWatch hardware_;
    std::filesystem::path profilePath_;
    std::filesystem::path reportLogPath_;
    // Set when the open profile must not be written (a damaged file whose original could not
    // be kept aside): every save fails with this reason.
    std::string saveRefusal_;
};

}  // namespace vtx
