#pragma once
// The state of a running report and its one-second ticker: when the countdown reaches 0 a
// reporting refresh starts; after the last step the report finishes and its pages are shown.
// Driven by Tick(), so that it needs no timer of its own; user-interface thread only, except
// StepWritten, which the cycle thread calls (hence the atomics).

#include <atomic>
#include <cstdint>
#include <string>

namespace vtx {

class ReportTicker {
public:
    enum class Action {
        None,          // nothing to do this second (or only the countdown moved)
        StartRefresh,  // start a refresh cycle for the next step
        Finish,        // the report is over: stop ticking, show the generated pages
    };

    // A new report: the first step falls due one second from now.
    void Begin(std::int32_t stepsLeft, std::int32_t intervalMinutes);
    Action Tick();
    // The cycle wrote a reporting step; after the last one the report is finished.
    void StepWritten();

    bool running() const { return running_; }
    bool finished() const { return finished_; }
    std::int32_t stepsLeft() const { return stepsLeft_; }
    std::int32_t secondsToNextStep() const { return secondsToNextStep_; }
    // "mm:ss" of the seconds to the next step.
    std::string CountdownText() const;

private:
    std::atomic<bool> running_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::int32_t> stepsLeft_{0};
    std::int32_t intervalMinutes_ = 0;
    std::int32_t secondsToNextStep_ = 0;
};

}  // namespace vtx
