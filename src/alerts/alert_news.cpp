#include "alerts/alert_news.h"

#include <ctime>

#include "common/utf8_text.h"
#include "engine/node_model.h"
#include "hwaddr/mac_column.h"

namespace vtx {

namespace {

// A node row as news; nothing when the address is no longer listed.
std::optional<AlertNode> NodeOf(ScanEngine& engine, const std::string& address,
                                bool trappedOnly) {
    const long index = engine.FindNode(address, false);  // the caller holds "VTXdata"
    if (index < 0) return std::nullopt;
    const NodeRow& row = engine.nodes.row(static_cast<std::size_t>(index));
    if (trappedOnly && row.texts[kColTrap] != text::kOn) return std::nullopt;
    AlertNode node{row.caption, row.texts[kColHostName], SplitMacColumn(row.texts[kColMac]).vendor};
    if (node.name == text::kNone || node.name == text::kChecking) node.name.clear();
    return node;
}

void AddNodes(ScanEngine& engine, const std::vector<std::string>& addresses, bool trappedOnly,
              std::vector<AlertNode>& into) {
    for (const std::string& address : addresses) {
        if (auto node = NodeOf(engine, address, trappedOnly)) into.push_back(std::move(*node));
    }
}

std::string NodesJson(const std::vector<AlertNode>& nodes) {
    std::string json = "[";
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        json += std::string(i ? "," : "") + "{\"address\":" + JsonString(nodes[i].address) +
                ",\"name\":" + JsonOrNull(nodes[i].name) + ",\"maker\":" + JsonOrNull(nodes[i].maker) + "}";
    }
    return json + "]";
}

std::string UtcText(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

bool AlertNews::Empty() const {
    return newNodes.empty() && backOnline.empty() && goneOffline.empty() && macChanged.empty();
}

AlertNews CollectAlertNews(ScanEngine& engine, const std::string& profile, std::int64_t cycleTime,
                           bool macsOnly) {
    AlertNews news;
    news.program = "vantorix";
    news.profile = profile;
    news.cycleTime = cycleTime;
    std::lock_guard lock(engine.vtxData);
    if (!macsOnly) {
        if (engine.trap.notifyNewNode) AddNodes(engine, engine.newList, false, news.newNodes);
        AddNodes(engine, engine.backOnlineList, true, news.backOnline);
        AddNodes(engine, engine.goneOfflineList, true, news.goneOffline);
    }
    for (const auto& change : engine.macChanges)
        news.macChanged.push_back({change.address, change.before, change.now, change.vendor});
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        const NodeRow& row = engine.nodes.row(i);
        if (row.texts[kColTrap] != text::kOn) continue;
        std::string name = row.texts[kColHostName];
        if (name == text::kNone || name == text::kChecking) name.clear();
        news.states.push_back({row.caption, std::move(name), row.texts[kColStato] == text::kOnline});
    }
    return news;
}

std::string AlertNewsTestJson(const AlertNews& news) {
    std::string json = AlertNewsJson(news);
    json.insert(json.size() - 1, ",\"test\":true");
    return json;
}

std::string AlertNewsJson(const AlertNews& news) {
    std::string json = "{\"schema\":" + JsonString(kAlertSchema) + ",\"program\":" +
                       JsonString(news.program) + ",\"profile\":" + JsonString(news.profile) +
                       ",\"cycle_time\":" + std::to_string(news.cycleTime) +
                       ",\"cycle_time_text\":" + JsonString(UtcText(news.cycleTime));
    json += ",\"new\":" + NodesJson(news.newNodes);
    json += ",\"back_online\":" + NodesJson(news.backOnline);
    json += ",\"gone_offline\":" + NodesJson(news.goneOffline);
    json += ",\"mac_changed\":[";
    for (std::size_t i = 0; i < news.macChanged.size(); ++i) {
        const AlertMacChange& c = news.macChanged[i];
        json += std::string(i ? "," : "") + "{\"address\":" + JsonString(c.address) +
                ",\"old\":" + JsonString(c.before) + ",\"new\":" + JsonString(c.now) +
                ",\"maker\":" + JsonOrNull(c.maker) + "}";
    }
    return json + "]}";
}

}  // namespace vtx
