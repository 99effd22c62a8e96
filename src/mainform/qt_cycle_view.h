#pragma once
// The engine's view in the window: every call from an engine thread is posted to the
// user-interface thread and carried out there by the main window. Calls whose answer the engine
// needs (an error box it waits on, a new SMTP user id) block until the window has answered.

#include <QObject>

#include <atomic>

#include "engine/cycle_view.h"

namespace vtx {

class TMainWin;

class QtCycleView : public CycleView {
public:
    explicit QtCycleView(TMainWin& window) : window_(&window) {}

    // The log window's visibility, mirrored so that engine threads can read it.
    void SetLogVisible(bool visible) { logVisible_ = visible; }

    bool LogVisible() const override { return logVisible_; }
    void Log(std::string_view line) override;
    void UpdateCounters() override;
    void RawSocketsUnavailable(const SocketError& error) override;
    void SetText(CycleText which, const std::string& text) override;
    void SetBarMaximums(std::uint32_t refresh, std::uint32_t scan) override;
    void ShowEstimate(const std::string& text, EstimateColour colour) override;
    void SetEstimateVisible(bool visible) override;
    void SetCycleControlsEnabled(bool enabled) override;
    void SetStopEnabled(bool enabled) override;
    void ClearLog() override;
    void PlaySound(std::string_view file) override;
    void SortKeyChanged(int oldKey, int newKey) override;
    void UpdateSpectrum() override;
    void ShowTrapReport() override;
    void ShowError(const std::string& text, int titleId) override;
    std::optional<std::string> AskSmtpUser(const std::string& current) override;
    void ProfileSaveFailed(const std::string& why) override;
    void HardwareRecordsSaveFailed(const std::string& why) override;
    void ReportStepFailed(const std::string& why) override;
    void CycleEnded(bool completed) override;
    void SetTrayAnimation(bool running) override;
    void NbtSummaryArrived(Ipv4 source, const NbtSummary& summary) override;

private:
    template <class F>
    void Post(F action);
    template <class F>
    void Run(F action);  // waits for it

    // The window owns this view and destroys the session (every engine thread) before it, so
    // the window outlives every call made here.
    TMainWin* const window_;
    std::atomic<bool> logVisible_{false};
};

}  // namespace vtx
