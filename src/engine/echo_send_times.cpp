#include "engine/echo_send_times.h"

namespace vtx {

void EchoSendTimes::Note(Sends& sends, Clock::time_point sentAt) {
    if (sends.first == Clock::time_point{}) sends.first = sentAt;
    sends.latest = sentAt;
}

void EchoSendTimes::Reset(const std::vector<ScanRange>& ranges) {
    ranges_.clear();
    ranges_.reserve(ranges.size());
    for (const ScanRange& range : ranges) ranges_.push_back({range.first, range.total, {}});
    listed_.clear();
}

void EchoSendTimes::NoteListed(Ipv4 address, Clock::time_point sentAt) { Note(listed_[address], sentAt); }

void EchoSendTimes::NoteInRange(std::size_t range, std::uint32_t offset, Clock::time_point sentAt) {
    if (range >= ranges_.size()) return;
    RangeSends& of = ranges_[range];
    if (offset >= of.total || of.total > kLargestTimedRange) return;
    if (of.sends.empty()) of.sends.resize(of.total);
    Note(of.sends[offset], sentAt);
}

std::optional<EchoSendTimes::Clock::duration> EchoSendTimes::RoundTrip(
    Ipv4 address, bool answersFirstPass, Clock::time_point receivedAt) const {
    // Of the sends the address had (overlapping ranges may hold two), the nearest one before
    // the reply. A send noted after the reply came (the cycle asked again while the reply
    // waited for the lock) is not the one it answers: the first send stands in for it.
    std::optional<Clock::time_point> answered;
    auto consider = [&](const Sends& sends) {
        Clock::time_point sentAt = answersFirstPass ? sends.first : sends.latest;
        if (sentAt > receivedAt) sentAt = sends.first;
        if (sentAt == Clock::time_point{} || sentAt > receivedAt) return;
        if (!answered || sentAt > *answered) answered = sentAt;
    };
    if (const auto found = listed_.find(address); found != listed_.end()) consider(found->second);
    for (const RangeSends& of : ranges_) {
        if (of.sends.empty() || address < of.first) continue;
        const std::uint32_t offset = address - of.first;
        if (offset < of.total) consider(of.sends[offset]);
    }
    if (!answered) return std::nullopt;
    return receivedAt - *answered;
}

}  // namespace vtx
