#include "hosttools/route_tree.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <thread>

#include "common/echo_request.h"
#include "common/icmp_filter.h"
#include "common/icmp_wait.h"
#include "common/resolve.h"
#include "common/socket.h"
#include "common/ticks.h"
#include "common/utf8_text.h"
#include "hosttools/host_probes.h"

namespace vtx {

namespace {

std::string Prefix(int hop) {
    char text[16];
    std::snprintf(text, sizeof text, "[%02d]", hop);
    return text;
}

std::string Label(int hop, Ipv4 address, const std::string& name, std::uint32_t ms) {
    return Prefix(hop) + " " + FormatDotted(address) + " (" + (name.empty() ? "-" : name) + ") " + std::to_string(ms) +
           " msec";
}

// Children stay in ascending key order, unknown hops (key 0) after all others.
bool Before(std::uint32_t a, std::uint32_t b) { return a != 0 && (b == 0 || a < b); }

TreeNode* AddChild(TreeNode& parent, std::unique_ptr<TreeNode> child) {
    child->parent = &parent;
    const auto at = std::find_if(parent.children.begin(), parent.children.end(),
                                 [&](const auto& c) { return Before(child->key, c->key); });
    return parent.children.insert(at, std::move(child))->get();
}

void Write(const TreeNode& node, int depth, std::string& out) {
    out += std::string(static_cast<std::size_t>(depth), '\t') + node.label + "\r\n";
    for (const auto& child : node.children) Write(*child, depth + 1, out);
}

}  // namespace

RouteTree::RouteTree() { Clear(); }

void RouteTree::Clear() {
    root_ = std::make_unique<TreeNode>();
    root_->label = "localhost";
    root_->image = 0;
}

int RouteTree::Merge(const std::vector<RouteHop>& route, const std::vector<std::string>& names,
                     const std::string& nodeName) {
    TreeNode* current = root_.get();
    for (std::size_t h = 0; h < route.size(); ++h) {
        const RouteHop& hop = route[h];
        const bool last = h + 1 == route.size();
        const std::uint32_t key = hop.address;
        auto found = std::find_if(current->children.begin(), current->children.end(),
                                  [key](const auto& c) { return c->key == key; });
        if (found != current->children.end()) {
            if (last) (*found)->image = current == root_.get() ? 5 : 2;
            current = found->get();
            continue;
        }
        auto node = std::make_unique<TreeNode>();
        node->key = key;
        const int index = static_cast<int>(h);
        if (hop.address == 0) {
            node->label = Prefix(index) + " ... (-)";
            node->image = 6;
        } else {
            const std::string name = last ? nodeName : (h < names.size() ? names[h] : std::string());
            node->label = Label(index, hop.address, PrintableText(name), hop.ms);
            node->image = last ? (current == root_.get() ? 5 : 2) : 1;
        }
        current = AddChild(*current, std::move(node));
    }
    return static_cast<int>(route.size()) - 1;
}

std::string RouteTree::ExportText() const {
    std::string out;
    Write(*root_, 0, out);
    return out;
}

std::optional<std::vector<RouteHop>> TraceRouteToNode(Ipv4 address, std::uint32_t pingCount, std::uint32_t timeoutMs,
                                                      std::stop_token stop) {
    // Reachability first: a node that answers none of the requests gets no route.
    {
        const auto id = static_cast<std::uint16_t>(CurrentThreadId() & 0xFFFF);
        auto opened = OpenIcmpReader(64, {.identifier = id});
        if (!opened) return std::nullopt;
        std::array<std::uint8_t, kEngineEchoLength> request{};
        bool reachable = false;
        for (std::uint16_t s = 0; s < pingCount && !reachable; ++s) {
            BuildEchoRequest(request, s, id, 0);
            SendFresh(opened.value(), address, request);
            const EchoAnswer answer = AwaitEchoAnswer(opened.value(), {id, s, false, false}, timeoutMs, stop);
            if (answer.kind == EchoAnswer::Kind::Stopped) return std::nullopt;
            reachable = answer.kind == EchoAnswer::Kind::Replied;
        }
        if (!reachable) return std::nullopt;
    }
    TraceSettings trace;
    trace.timeoutMs = timeoutMs;
    trace.pingCount = pingCount;
    trace.startDelayMs = 0;
    std::vector<RouteHop> route;
    const TraceOutcome outcome = RunTraceRoute(
        address, trace,
        [&route](const TraceHop& hop) { route.push_back({hop.silent ? 0 : hop.address, hop.elapsedMs}); }, stop);
    if (!outcome.reached || stop.stop_requested()) return std::nullopt;
    return route;
}

bool RunTreeWalk(const std::vector<TreeTarget>& targets, const TreeWalkSettings& settings, RouteTree& tree,
                 std::mutex& treeMutex, const std::function<void(Ipv4, int)>& merged,
                 const std::function<void(std::size_t)>& completed, std::stop_token stop) {
    std::size_t next = 0;
    std::size_t done = 0;
    std::mutex nextMutex;
    auto work = [&](std::stop_token own) {
        for (;;) {
            std::size_t i;
            {
                std::lock_guard lock(nextMutex);
                if (next >= targets.size() || own.stop_requested()) return;
                i = next++;
            }
            const TreeTarget& target = targets[i];
            const auto route = TraceRouteToNode(target.address, settings.pingCount, settings.timeoutMs, own);
            if (own.stop_requested()) return;
            // The routers' names, looked up outside the tree's lock so that workers overlap.
            std::vector<std::string> names;
            if (route) {
                for (std::size_t h = 0; h + 1 < route->size(); ++h) {
                    const Ipv4 hop = (*route)[h].address;
                    const auto name = hop ? LookUpUnlessStopped(ReverseLookup, hop, own) : std::nullopt;
                    names.push_back(name.value_or(""));
                }
            }
            if (own.stop_requested()) return;
            std::lock_guard lock(treeMutex);
            if (route) merged(target.address, tree.Merge(*route, names, target.hostName));
            completed(++done);
        }
    };
    {
        std::vector<std::jthread> workers;
        const int count = std::max(1, std::min<int>(settings.workers, static_cast<int>(targets.size())));
        for (int w = 0; w < count; ++w) workers.emplace_back(work);
        std::stop_callback stopWorkers(stop, [&workers] {
            for (auto& w : workers) w.request_stop();
        });
        for (auto& w : workers) w.join();
    }
    return !stop.stop_requested() && done == targets.size();
}

}  // namespace vtx
