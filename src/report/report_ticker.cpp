#include "report/report_ticker.h"

#include <cstdio>

namespace vtx {

void ReportTicker::Begin(std::int32_t stepsLeft, std::int32_t intervalMinutes) {
    stepsLeft_ = stepsLeft;
    intervalMinutes_ = intervalMinutes;
    secondsToNextStep_ = 1;
    finished_ = false;
    running_ = true;
}

ReportTicker::Action ReportTicker::Tick() {
    if (!running_) return Action::None;
    if (finished_) {
        running_ = false;
        finished_ = false;
        return Action::Finish;
    }
    if (stepsLeft_ == 0) return Action::None;  // the last refresh is still running
    if (--secondsToNextStep_ > 0) return Action::None;
    stepsLeft_ = stepsLeft_ - 1;
    if (stepsLeft_ > 0) secondsToNextStep_ = intervalMinutes_ * 60;
    return Action::StartRefresh;
}

void ReportTicker::StepWritten() {
    if (running_ && stepsLeft_ == 0) finished_ = true;
}

std::string ReportTicker::CountdownText() const {
    char text[16];
    const std::int32_t s = secondsToNextStep_ < 0 ? 0 : secondsToNextStep_;
    std::snprintf(text, sizeof text, "%02d:%02d", s / 60, s % 60);
    return text;
}

}  // namespace vtx
