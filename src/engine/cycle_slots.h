#pragma once
// A value for each address one cycle sends an echo request to: the listed nodes' addresses in a
// map (the refresh phase asks them one by one), each scan range's addresses in one array, made
// when the range gets its first value (the discovery phase walks them in order). Kept under
// "VTXdata" like the rest of the cycle's state.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/node_model.h"

namespace vtx {

template <typename T>
class CycleSlots {
public:
    // A range of more than `largestRange` addresses gets no values: its array would outweigh
    // what the values are worth.
    explicit CycleSlots(std::uint32_t largestRange) : largestRange_(largestRange) {}

    // A new cycle over these ranges: no values yet.
    void Reset(const std::vector<ScanRange>& ranges) {
        ranges_.clear();
        ranges_.reserve(ranges.size());
        for (const ScanRange& range : ranges) ranges_.push_back({range.first, range.total, {}});
        listed_.clear();
    }

    // The value of a listed node's address, made default when new.
    T& Listed(Ipv4 address) { return listed_[address]; }

    // The value of the address `offset` places into range `range` (an index of the ranges given
    // to Reset); null when the pair names no address of those ranges, or the range is too large
    // to have values.
    T* InRange(std::size_t range, std::uint32_t offset) {
        if (range >= ranges_.size()) return nullptr;
        RangeValues& values = ranges_[range];
        if (offset >= values.total || values.total > largestRange_) return nullptr;
        if (values.values.empty()) values.values.resize(values.total);
        return &values.values[offset];
    }

    // Calls visit(value) for every value held for the address: its listed one, and one for each
    // range holding it that has values (ranges may overlap).
    template <typename Visit>
    void ForEach(Ipv4 address, Visit&& visit) const {
        if (const auto found = listed_.find(address); found != listed_.end()) visit(found->second);
        for (const RangeValues& values : ranges_) {
            if (values.values.empty() || address < values.first) continue;
            const std::uint32_t offset = address - values.first;
            if (offset < values.total) visit(values.values[offset]);
        }
    }

private:
    struct RangeValues {
        Ipv4 first = 0;
        std::uint32_t total = 0;
        std::vector<T> values;  // empty until the first value
    };
    std::uint32_t largestRange_;
    std::vector<RangeValues> ranges_;
    std::unordered_map<Ipv4, T> listed_;
};

}  // namespace vtx
