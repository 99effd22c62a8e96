#pragma once
// When one cycle sent its echo requests, so that a reply gives the node's round-trip time.
//
// The request of a pass carries the time the pass was built, not the time of its send, so the
// cycle notes each send here, under "VTXdata", just before it sends; the echo receiver reads the
// note when the reply comes. An address asked in several passes keeps its first send (the
// code-30 pass) and its latest one: a reply that echoes code 30 answers the first, any other is
// taken to answer the latest.
//
// A scan range keeps its sends in one array, 16 bytes an address (1 MB for a /16). A range of
// more than 2^20 addresses (a /12) keeps none: its new nodes get their first round-trip time
// in the next cycle, when the refresh phase asks them as listed nodes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/node_model.h"

namespace vtx {

class EchoSendTimes {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uint32_t kLargestTimedRange = 1u << 20;

    // A new cycle over these ranges: nothing sent yet.
    void Reset(const std::vector<ScanRange>& ranges);
    // A send to a listed node (refresh phase).
    void NoteListed(Ipv4 address, Clock::time_point sentAt);
    // A send to the address `offset` places into range `range` (discovery phase).
    void NoteInRange(std::size_t range, std::uint32_t offset, Clock::time_point sentAt);

    // The time from the send the reply answers to its arrival; none when this cycle sent the
    // address nothing before `receivedAt`.
    std::optional<Clock::duration> RoundTrip(Ipv4 address, bool answersFirstPass,
                                             Clock::time_point receivedAt) const;

private:
    struct Sends {
        Clock::time_point first{}, latest{};  // the epoch: not sent
    };
    struct RangeSends {
        Ipv4 first = 0;
        std::uint32_t total = 0;
        std::vector<Sends> sends;  // one per address, made at the range's first send
    };
    static void Note(Sends& sends, Clock::time_point sentAt);
    std::vector<RangeSends> ranges_;
    std::unordered_map<Ipv4, Sends> listed_;
};

}  // namespace vtx
