#include "engine/scan_engine.h"

#include <chrono>
#include <thread>

#include "common/address.h"

namespace vtx {

ScanEngine::ScanEngine(EngineView& view, std::uint16_t icmpId)
    : snmp(SnmpSettings::Defaults(DefaultCommunity())), engineIcmpId(icmpId), view_(view) {}

long ScanEngine::FindNode(const std::string& dotted, bool takeLock) {
    const auto address = ParseDotted(dotted);
    if (!address) return -1;
    if (!takeLock) return FindNode(*address);
    std::lock_guard lock(vtxData);
    return FindNode(*address);
}

std::size_t ScanEngine::RangeOf(Ipv4 address) const {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].first <= address && address <= ranges[i].last()) return i;
    }
    return 0;
}

void ScanEngine::CountNewNode(Ipv4 address) {
    totals.listed = static_cast<std::int32_t>(nodes.size());
    totals.online += 1;
    if (!ranges.empty()) {
        Counters& range = ranges[RangeOf(address)].counters;
        range.listed += 1;
        range.online += 1;
    }
}

void ScanEngine::CountBackOnline(Ipv4 address) {
    totals.online += 1;
    totals.offline -= 1;
    if (!ranges.empty()) {
        Counters& range = ranges[RangeOf(address)].counters;
        range.online += 1;
        range.offline -= 1;
    }
}

void ScanEngine::WaitForIpChecks() {
    while (ActiveChecks() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::size_t ScanEngine::RemoveNodes(
    const std::function<bool(std::size_t, const NodeRow&)>& remove) {
    WaitForIpChecks();
    std::size_t removed = 0;
    std::lock_guard lock(vtxData);
    for (std::size_t i = nodes.size(); i-- > 0;) {
        const NodeRow& row = nodes.row(i);
        if (!remove(i, row)) continue;
        const bool online = row.texts[kColStato] == text::kOnline;
        Counters* counters[2] = {&totals,
                                 ranges.empty() ? nullptr : &ranges[RangeOf(row.record.ip)].counters};
        for (Counters* c : counters) {
            if (!c) continue;
            c->listed -= 1;
            (online ? c->online : c->offline) -= 1;
        }
        nodes.Remove(i);
        ++removed;
    }
    return removed;
}

void ScanEngine::ClearTables() {
    WaitForIpChecks();
    std::lock_guard lock(vtxData);
    nodes.Clear();
    ranges.clear();
    totals = {};
    // What was seen of the closed profile's nodes is not the next profile's.
    lastSeen.clear();
    lastRoundTrip.clear();
}

void ScanEngine::StopAcceptingReplies() {
    std::lock_guard lock(vtxData);
    acceptReplies = false;
}

void ScanEngine::IncActiveChecks() {
    std::lock_guard lock(totIPthreadMutex);
    ++activeIpChecks_;
}

void ScanEngine::DecActiveChecks() {
    std::lock_guard lock(totIPthreadMutex);
    if (activeIpChecks_ > 0) --activeIpChecks_;
}

std::uint32_t ScanEngine::ActiveChecks() {
    std::lock_guard lock(totIPthreadMutex);
    return activeIpChecks_;
}

void ScanEngine::LogIfVisible(std::string_view marker, const std::string& address) {
    if (!view_.LogVisible()) return;
    std::string line(marker);
    line += address;
    view_.Log(line);
}

}  // namespace vtx
