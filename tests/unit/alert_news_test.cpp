// The news the alert channels send: chosen by the trap mail's rules, and its JSON document.
#include "alerts/alert_news.h"

#include <gtest/gtest.h>

#include "engine/trapping.h"
#include "engine_fixtures.h"

namespace vtx {
namespace {

std::unique_ptr<NodeRow> Row(const char* dotted, NodeState before, NodeState now, bool trap,
                             const char* name = "-", const char* mac = "-") {
    auto row = test::LoadedRow(dotted);
    row->record.prevState = before;
    row->record.curState = now;
    row->texts[kColTrap] = trap ? "ON" : "-";
    row->texts[kColHostName] = name;
    row->texts[kColMac] = mac;
    row->texts[kColStato] = now == NodeState::Online ? "ONLINE" : "OFFLINE";
    return row;
}

struct AlertNewsTest : ::testing::Test {
    test::RecordingView view;
    ScanEngine engine{view, 1};

    void SetUp() override {
        engine.nodes.Insert(Row("10.0.0.2", NodeState::New, NodeState::Online, false, "nas.lan",
                                "00:11:32:0A:0B:0C Synology Incorporated"),
                            0);
        engine.nodes.Insert(Row("10.0.0.3", NodeState::Online, NodeState::Offline, true), 0);
        engine.nodes.Insert(Row("10.0.0.4", NodeState::Offline, NodeState::Online, false), 0);
        engine.nodes.Insert(Row("10.0.0.5", NodeState::Offline, NodeState::Online, true, "pc\"5\n"), 0);
        engine.macChanges.push_back({"10.0.0.1", "00:11:22:33:44:55", "66:77:88:99:AA:BB", ""});
        BuildTrapLists(engine);
    }
};

TEST_F(AlertNewsTest, TheTrapMailsRules) {
    AlertNews news = CollectAlertNews(engine, "casa", 0, false);
    EXPECT_TRUE(news.newNodes.empty()) << "new nodes only when they are notified";
    EXPECT_EQ(news.goneOffline, (std::vector<AlertNode>{{"10.0.0.3", "", ""}}));
    EXPECT_EQ(news.backOnline, (std::vector<AlertNode>{{"10.0.0.5", "pc\"5\n", ""}})) << "trapped only";
    EXPECT_EQ(news.macChanged.size(), 1u);
    EXPECT_EQ(news.states, (std::vector<AlertState>{{"10.0.0.3", "", false}, {"10.0.0.5", "pc\"5\n", true}}))
        << "every trapped node's state, news or not";

    engine.trap.notifyNewNode = true;
    news = CollectAlertNews(engine, "casa", 0, false);
    EXPECT_EQ(news.newNodes, (std::vector<AlertNode>{{"10.0.0.2", "nas.lan", "Synology Incorporated"}}));

    news = CollectAlertNews(engine, "casa", 0, true);
    EXPECT_TRUE(news.newNodes.empty() && news.backOnline.empty() && news.goneOffline.empty())
        << "a quiet cycle tells only hardware changes";
    EXPECT_FALSE(news.Empty());
    engine.macChanges.clear();
    EXPECT_TRUE(CollectAlertNews(engine, "casa", 0, true).Empty());
}

TEST_F(AlertNewsTest, JsonDocument) {
    engine.trap.notifyNewNode = true;
    const AlertNews news = CollectAlertNews(engine, "ca\"sa", 1766041200, false);
    EXPECT_EQ(AlertNewsJson(news),
              "{\"schema\":\"vantorix-alert/1\",\"program\":\"vantorix\",\"profile\":\"ca\\\"sa\","
              "\"cycle_time\":1766041200,\"cycle_time_text\":\"2025-12-18T07:00:00Z\","
              "\"new\":[{\"address\":\"10.0.0.2\",\"name\":\"nas.lan\",\"maker\":\"Synology Incorporated\"}],"
              "\"back_online\":[{\"address\":\"10.0.0.5\",\"name\":\"pc\\\"5\\u000a\",\"maker\":null}],"
              "\"gone_offline\":[{\"address\":\"10.0.0.3\",\"name\":null,\"maker\":null}],"
              "\"mac_changed\":[{\"address\":\"10.0.0.1\",\"old\":\"00:11:22:33:44:55\","
              "\"new\":\"66:77:88:99:AA:BB\",\"maker\":null}]}");
}

}  // namespace
}  // namespace vtx
