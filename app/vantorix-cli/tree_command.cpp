#include "tree_command.h"

#include <cstdio>
#include <mutex>

#include "cli_output.h"
#include "cli_profile.h"
#include "cli_signals.h"
#include "cli_view.h"
#include "common/app_folder.h"
#include "common/socket.h"
#include "common/strings.h"
#include "common/utf8_text.h"
#include "engine/settings.h"
#include "hosttools/route_tree.h"
#include "profile/profile_file.h"
#include "scan_command.h"
#include "session/monitor_session.h"

namespace vtx::cli {

namespace {

std::string Json(const TreeNode& node) {
    std::string out = "{\"label\":" + JsonString(node.label) + ",\"image\":" + std::to_string(node.image) +
                      ",\"address\":" + (node.key ? JsonString(FormatDotted(node.key)) : std::string("null")) +
                      ",\"children\":[";
    for (std::size_t i = 0; i < node.children.size(); ++i) out += (i ? "," : "") + Json(*node.children[i]);
    return out + "]}";
}

}  // namespace

int RunTreeCommand(const TreeOptions& o) {
    const bool json = o.json;
    if (!o.home.empty()) ::setenv("VANTORIX_HOME", o.home.c_str(), 1);
    CliView view(false);
    MonitorSession session(view, 0);
    if (const int opened = OpenProfileOrSay(session, o.profile); opened != kExitDone) return opened;
    // A profile just opened holds its nodes as OFFLINE: every node is traced, and one that does
    // not answer adds nothing.
    std::vector<TreeTarget> targets;
    NetworkSettings network;
    {
        ScanEngine& engine = session.engine();
        std::lock_guard lock(engine.vtxData);
        network = engine.network;
        for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
            const NodeRow& row = engine.nodes.row(i);
            targets.push_back({row.record.ip, row.texts[kColHostName]});
        }
    }
    if (auto raw = OpenRawIcmp(30); !raw) {
        std::fprintf(stderr, "vantorix-cli: no raw ICMP socket: %s\n",
                     DescribeSocketError(raw.error()).c_str());
        return kExitNoRawSockets;
    }
    RouteTree tree;
    std::mutex treeMutex;
    // A stop signal ends the walk; the routes traced so far are printed.
    RunTreeWalk(targets, {network.pingCount, network.pingTimeoutMs, 10}, tree, treeMutex, [](Ipv4, int) {},
                [](std::size_t) {}, InterruptToken());
    if (json) {
        std::puts(Json(tree.root()).c_str());
    } else {
        const std::string text = tree.ExportText();
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return Interrupted() ? kExitInterrupted : kExitDone;
}

}  // namespace vtx::cli
