#pragma once
// The addresses one cycle has asked with echo code 0. The first pass asks with code 30, which a
// Windows stack answers with code 0 and other systems echo back; the later passes ask with code
// 0, which every system answers with code 0. So a reply with code 0 from an address asked with
// code 0 may answer that request and tells nothing about the system.
//
// Kept per cycle under "VTXdata": the cycle marks an address before it sends, the echo receiver
// looks it up when a reply comes. A range's marks take one bit per address, and only once a
// later pass reaches the range.

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/node_model.h"

namespace vtx {

class CodeZeroAsks {
public:
    // A new cycle over these ranges: nothing asked yet.
    void Reset(const std::vector<ScanRange>& ranges);
    // A listed node's address, asked by the refresh phase.
    void MarkListed(Ipv4 address);
    // The address `offset` places into range `range` (an index of the ranges given to Reset),
    // asked by the discovery phase.
    void MarkInRange(std::size_t range, std::uint32_t offset);
    bool Contains(Ipv4 address) const;

private:
    struct RangeMarks {
        Ipv4 first = 0;
        std::uint32_t total = 0;
        std::vector<bool> asked;  // empty until the first mark
    };
    std::vector<RangeMarks> ranges_;
    std::unordered_set<Ipv4> listed_;
};

// What one echo reply says about the system that sent it.
enum class OsEvidence { Windows, NotWindows, None };
OsEvidence OsEvidenceOfReply(std::uint8_t code, bool askedWithCodeZero);

}  // namespace vtx
