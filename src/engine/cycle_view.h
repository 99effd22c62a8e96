#pragma once
// What a refresh cycle shows while it runs. The window implements it on its user-interface
// thread (each call posted there); the command-line program prints what it needs. Every method
// has a do-nothing default, so a view implements only what it shows.

#include <optional>
#include <string>
#include <string_view>

#include "engine/engine_view.h"

namespace vtx {

// Texts of the refresh panel and the status bar that the cycle sets.
enum class CycleText {
    RefreshLabel,  // Label3, over the refresh bar
    ScanLabel,     // Label2, over the discovery bar
    TimeTitle,     // Label11, title of the time display
    Status,        // status bar panel 0
    LastUpdate,    // status bar panel 4
};

enum class EstimateColour { Maroon, Navy, Green };

class CycleView : public EngineView {
public:
    virtual void SetText(CycleText /*which*/, const std::string& /*text*/) {}
    // Maximums of the two bars; their positions are the engine's refreshDone and scanDone.
    virtual void SetBarMaximums(std::uint32_t /*refresh*/, std::uint32_t /*scan*/) {}
    // The time display TLeft: "mm:ss" in its colour; sent only when the text changes.
    virtual void ShowEstimate(const std::string& /*text*/, EstimateColour /*colour*/) {}
    virtual void SetEstimateVisible(bool /*visible*/) {}
    // The commands a cycle disables while it runs (refresh, ranges, menus, toolbar items...).
    virtual void SetCycleControlsEnabled(bool /*enabled*/) {}
    virtual void SetStopEnabled(bool /*enabled*/) {}
    // Host tools and settings dialogs close when a cycle starts; the trap report hides.
    virtual void CloseToolWindows() {}
    virtual void SetTrayAnimation(bool /*running*/) {}
    virtual void ClearLog() {}
    // A sound of the "sounds" folder; played only while sounds are switched on.
    virtual void PlaySound(std::string_view /*file*/) {}
    // The list was sorted by another key (captions and menu marks follow).
    virtual void SortKeyChanged(int /*oldKey*/, int /*newKey*/) {}
    virtual void UpdateSpectrum() {}
    // The trapping found changes and the trap report window is wanted.
    virtual void ShowTrapReport() {}
    // An error message box: the text and the title's string id; the cycle waits for it.
    virtual void ShowError(const std::string& /*text*/, int /*titleId*/) {}
    // The SMTP server refused the user id: ask for another (nothing when the user cancels).
    virtual std::optional<std::string> AskSmtpUser(const std::string& /*current*/) {
        return std::nullopt;
    }
    // Saving the profile at the end of the cycle failed; the file on disk is the previous one.
    virtual void ProfileSaveFailed(const std::string& /*why*/) {}
    // The profile was saved, but the hardware-address records beside it were not.
    virtual void HardwareRecordsSaveFailed(const std::string& /*why*/) {}
    // The reporting step of this cycle could not be written: the report lacks it.
    virtual void ReportStepFailed(const std::string& /*why*/) {}
    // The cycle is over (completed or stopped): the window gives its commands back and restarts
    // its auto-refresh countdown.
    virtual void CycleEnded(bool /*completed*/) {}
    // After a completed cycle with an automatic export due (report pages or profile export).
    virtual void StartAutoExport() {}
};

}  // namespace vtx
