#pragma once
// The hierarchical view: the routes from this machine to the profile's nodes, traced ten at a
// time and merged into one tree whose root is "localhost" (routers inside, nodes as leaves,
// silent hops as "..." nodes).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "common/address.h"

namespace vtx {

struct RouteHop {
    Ipv4 address = 0;  // 0: a hop that did not answer ("...")
    std::uint32_t ms = 0;
};

struct TreeNode {
    std::string label;
    int image = 1;           // 0 root, 1 router, 2 node behind a router, 5 node on this network, 6 unknown hop
    std::uint32_t key = 0;   // the address as a number; 0 for the root and unknown hops
    TreeNode* parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children;  // ascending key, key 0 last
};

class RouteTree {
public:
    RouteTree();
    const TreeNode& root() const { return *root_; }
    void Clear();

    // Merges a route that reached its node. `names` gives each router hop's name (empty: none),
    // in route order; `nodeName` is the node's host name as the list shows it. Returns the hop
    // index of the node (its distance: 0 is the same network).
    int Merge(const std::vector<RouteHop>& route, const std::vector<std::string>& names, const std::string& nodeName);

    // One line per node, parents first: a tab per level below the root, the label, CR LF.
    std::string ExportText() const;

private:
    std::unique_ptr<TreeNode> root_;
};

// Traces the route to one node: up to `pingCount` reachability probes, then TTL 1..35 (a hop
// silent for more than `pingCount` time-outs becomes "..."). Nothing when the node did not answer
// or the route did not reach it; nothing as well when stopped.
std::optional<std::vector<RouteHop>> TraceRouteToNode(Ipv4 address, std::uint32_t pingCount, std::uint32_t timeoutMs,
                                                      std::stop_token stop);

struct TreeTarget {
    Ipv4 address = 0;
    std::string hostName;  // as the node list shows it
};

struct TreeWalkSettings {
    std::uint32_t pingCount = 2;
    std::uint32_t timeoutMs = 1000;
    int workers = 10;
};

// Traces every target, at most `workers` at once, and merges each reached route into the tree
// under `treeMutex`; `merged(address, hopIndex)` runs under that lock after each merge, and
// `completed(count)` after every target (merged or not). Name lookups run outside the lock.
// True when every target was done (not stopped).
bool RunTreeWalk(const std::vector<TreeTarget>& targets, const TreeWalkSettings& settings, RouteTree& tree,
                 std::mutex& treeMutex, const std::function<void(Ipv4, int)>& merged,
                 const std::function<void(std::size_t)>& completed, std::stop_token stop);

}  // namespace vtx
