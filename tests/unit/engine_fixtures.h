#pragma once
// Helpers shared by the engine's tests: a view that records what the engine says, and a quick
// way to put rows and ranges into an engine.

#include <mutex>
#include <string>
#include <vector>

#include "engine/cycle_view.h"
#include "engine/echo_reply.h"
#include "engine/engine_runtime.h"
#include "engine/scan_engine.h"

namespace vtx::test {

class RecordingView : public CycleView {
public:
    bool LogVisible() const override { return true; }
    void Log(std::string_view line) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    }
    void UpdateCounters() override {
        std::lock_guard lock(mutex);
        ++counterUpdates;
    }
    void RawSocketsUnavailable(const SocketError& error) override {
        std::lock_guard lock(mutex);
        rawSocketMessages.push_back(RawSocketHelp(error));
    }
    bool Logged(const std::string& line) {
        std::lock_guard lock(mutex);
        for (const auto& l : lines) {
            if (l == line) return true;
        }
        return false;
    }

    std::mutex mutex;
    std::vector<std::string> lines;
    int counterUpdates = 0;
    std::vector<std::string> rawSocketMessages;
};

// Records the rows whose IP check would start, without running any.
class RecordingStarter : public IpCheckStarter {
public:
    void StartIpCheck(NodeRow& row) override { started.push_back(&row); }
    std::vector<NodeRow*> started;
};

inline Ipv4 Ip(const char* dotted) { return *ParseDotted(dotted); }

// A row as a profile load leaves it: Unknown before, offline now.
inline std::unique_ptr<NodeRow> LoadedRow(const char* dotted) {
    auto row = std::make_unique<NodeRow>();
    row->caption = dotted;
    row->record.ip = Ip(dotted);
    row->record.prevState = NodeState::Unknown;
    row->record.curState = NodeState::Offline;
    row->texts = {"OFFLINE", "Stessa LAN", "WINDOWS", "-", "-", "-", "-", "-"};
    return row;
}

inline void AddRange(ScanEngine& engine, const char* first, std::uint32_t total) {
    engine.ranges.push_back({Ip(first), total, {}});
}

}  // namespace vtx::test
