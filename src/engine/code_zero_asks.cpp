#include "engine/code_zero_asks.h"

namespace vtx {

void CodeZeroAsks::Reset(const std::vector<ScanRange>& ranges) {
    ranges_.clear();
    ranges_.reserve(ranges.size());
    for (const ScanRange& range : ranges) ranges_.push_back({range.first, range.total, {}});
    listed_.clear();
}

void CodeZeroAsks::MarkListed(Ipv4 address) { listed_.insert(address); }

void CodeZeroAsks::MarkInRange(std::size_t range, std::uint32_t offset) {
    if (range >= ranges_.size()) return;
    RangeMarks& marks = ranges_[range];
    if (offset >= marks.total) return;
    if (marks.asked.empty()) marks.asked.resize(marks.total);
    marks.asked[offset] = true;
}

bool CodeZeroAsks::Contains(Ipv4 address) const {
    if (listed_.contains(address)) return true;
    for (const RangeMarks& marks : ranges_) {
        if (marks.asked.empty() || address < marks.first) continue;
        const std::uint32_t offset = address - marks.first;
        if (offset < marks.total && marks.asked[offset]) return true;
    }
    return false;
}

OsEvidence OsEvidenceOfReply(std::uint8_t code, bool askedWithCodeZero) {
    if (code != 0) return OsEvidence::NotWindows;
    return askedWithCodeZero ? OsEvidence::None : OsEvidence::Windows;
}

}  // namespace vtx
