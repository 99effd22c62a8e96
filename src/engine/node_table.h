#pragma once
// The node table: rows kept in the order of the current sort key. Rows live on the heap so a
// row keeps its address while others are inserted; a row is removed only while no IP check runs
// (the delete commands and closing the profile make sure of it).
//
// Not thread-safe by itself: every use holds the engine's "VTXdata" lock.

#include <memory>
#include <vector>

#include "engine/node_model.h"

namespace vtx {

// Sort keys: the column the list is sorted by; 0 is the address.
inline constexpr int kSortByAddress = 0;
inline constexpr int kSortKeyCount = 9;

// True when row a sorts before row b under the key (ties broken by address).
bool CompareNodes(const NodeRow& a, const NodeRow& b, int sortKey);

class NodeTable {
public:
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    NodeRow& row(std::size_t index) { return *rows_[index]; }
    const NodeRow& row(std::size_t index) const { return *rows_[index]; }

    // Index of the row with the address, or -1. With sortKey 0 the rows are in address order
    // and the search is binary; otherwise the rows are scanned from the first.
    long FindNode(Ipv4 address, int sortKey) const;

    // Places the row in the order of the key and returns where it went; the row stays at the
    // same address in memory for as long as it is in the table.
    std::size_t Insert(std::unique_ptr<NodeRow> row, int sortKey);
    void Remove(std::size_t index);
    void Clear() { rows_.clear(); }

    // Sorts every row by the key.
    void SortBy(int sortKey);

private:
    std::vector<std::unique_ptr<NodeRow>> rows_;
};

}  // namespace vtx
