#pragma once
// What the engine says, printed: the network log on standard error with --log, errors and
// warnings always on standard error. Called from the engine's threads.

#include <cstdio>
#include <mutex>
#include <string>

#include "engine/cycle_view.h"

namespace vtx::cli {

class CliView : public CycleView {
public:
    explicit CliView(bool showLog) : showLog_(showLog) {}

    bool LogVisible() const override { return showLog_; }
    void Log(std::string_view line) override;
    void UpdateCounters() override {}
    void RawSocketsUnavailable(const SocketError& error) override;
    void Notice(const std::string& text) override;
    void ShowError(const std::string& text, int titleId) override;
    void ProfileSaveFailed(const std::string& why) override;
    void HardwareRecordsSaveFailed(const std::string& why) override;

    void ReportStepFailed(const std::string& why) override;
    bool saveFailed() const { return saveFailed_; }
    bool reportStepLost() const { return reportStepLost_; }

private:
    void Print(const std::string& text);

    const bool showLog_;
    std::mutex mutex_;
    bool saveFailed_ = false;
    bool reportStepLost_ = false;
};

}  // namespace vtx::cli
