#include "engine/snmp_probe.h"

#include <gtest/gtest.h>

#include "engine/receivers.h"
#include "engine_fixtures.h"

namespace vtx {
namespace {

TEST(SnmpProbe, RequestSizesAndLengthBytes) {
    const auto c1 = BuildSnmpPresenceRequest("c1");
    const auto c22 = BuildSnmpPresenceRequest("c22");
    EXPECT_EQ(c1.size(), 36u);
    EXPECT_EQ(c22.size(), 37u);
    EXPECT_EQ(c1[1], 0x22);
    EXPECT_EQ(c22[1], 0x23);
    const std::vector<std::uint8_t> expected = {
        0x30, 0x22, 0x02, 0x01, 0x00, 0x04, 0x02, 'c',  '1',  0xA0, 0x19, 0x02,
        0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C,
        0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x05, 0x00};
    EXPECT_EQ(c1, expected);
    EXPECT_EQ(BuildSnmpPresenceRequest(std::string(40, 'x')).size(), 31u + 34u) << "cut to 31";
}

TEST(SnmpProbe, EachCommunityIsSentInOrderAndNoneWhenTheListIsEmpty) {
    auto agent = OpenUdpBound(0, false);
    auto engine = OpenUdpBound(0, true);
    ASSERT_TRUE(agent && engine);
    const std::uint16_t port = LocalPort(agent.value());
    const Ipv4 loopback = test::Ip("127.0.0.1");

    SendSnmpProbe(engine.value(), loopback, {}, port);
    SendSnmpProbe(engine.value(), loopback, {"c1", "c22"}, port);
    std::uint8_t buffer[128];
    Ipv4 from = 0;
    EXPECT_EQ(ReceiveFrom(agent.value(), buffer, from), 36) << "the empty list sent nothing";
    EXPECT_EQ(ReceiveFrom(agent.value(), buffer, from), 37);
}

// A GetResponse as an agent sends it, with the given error status.
std::vector<std::uint8_t> Response(std::uint8_t errorStatus) {
    return {0x30, 0x1B, 0x02, 0x01, 0x00, 0x04, 0x02, 'c', '1', 0xA2, 0x12, 0x02, 0x01, 0x01,
            0x02, 0x01, errorStatus, 0x02, 0x01, 0x00, 0x30, 0x07, 0x30, 0x05, 0x06, 0x01, 0x2B,
            0x05, 0x00};
}

TEST(SnmpProbe, ResponseShape) {
    EXPECT_TRUE(IsSnmpResponse(Response(0)));
    EXPECT_TRUE(IsSnmpResponse(Response(5))) << "an error answer is still an agent";
    EXPECT_FALSE(IsSnmpResponse(BuildSnmpPresenceRequest("c1"))) << "a request";
    auto cut = Response(0);
    cut.resize(12);
    EXPECT_FALSE(IsSnmpResponse(cut));
    EXPECT_FALSE(IsSnmpResponse(std::vector<std::uint8_t>{0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(IsSnmpResponse({}));
}

TEST(SnmpProbe, VersionTwoCAndThreeRequests) {
    auto v2c = BuildSnmpPresenceRequest("c1", SnmpVersion::V2c);
    auto v1 = BuildSnmpPresenceRequest("c1");
    ASSERT_EQ(v2c.size(), v1.size());
    EXPECT_EQ(v2c[4], 0x01) << "the version's byte";
    v2c[4] = 0x00;
    EXPECT_EQ(v2c, v1) << "and nothing else";
    const auto discovery = BuildSnmpDiscoveryRequest();
    EXPECT_EQ(discovery.size(), 72u);
    EXPECT_EQ(discovery[1], 70u);
    EXPECT_FALSE(IsSnmpResponse(discovery)) << "a request";
}

// The Report the lab's snmpd (net-snmp 5.9) sends back to the discovery: usmStatsUnknownEngineIDs.
const std::vector<std::uint8_t> kDiscoveryReport = {
    0x30, 0x6C, 0x02, 0x01, 0x03, 0x30, 0x0E, 0x02, 0x01, 0x01, 0x02, 0x03, 0x00, 0xFF, 0xE3, 0x04,
    0x01, 0x00, 0x02, 0x01, 0x03, 0x04, 0x22, 0x30, 0x20, 0x04, 0x11, 0x80, 0x00, 0x1F, 0x88, 0x80,
    0xB9, 0xC0, 0xD9, 0x66, 0x60, 0xCA, 0x24, 0x6B, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x01, 0x02,
    0x02, 0x00, 0xA4, 0x04, 0x00, 0x04, 0x00, 0x04, 0x00, 0x30, 0x33, 0x04, 0x11, 0x80, 0x00, 0x1F,
    0x88, 0x80, 0xB9, 0xC0, 0xD9, 0x66, 0x60, 0xCA, 0x24, 0x6B, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
    0xA8, 0x1C, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x11, 0x30, 0x0F, 0x06,
    0x0A, 0x2B, 0x06, 0x01, 0x06, 0x03, 0x0F, 0x01, 0x01, 0x04, 0x00, 0x41, 0x01, 0x0F};

TEST(SnmpProbe, VersionThreeReportIsAnAnswer) {
    EXPECT_TRUE(IsSnmpResponse(kDiscoveryReport));
    for (std::size_t cut : {std::size_t{20}, std::size_t{60}, kDiscoveryReport.size() - 1}) {
        const std::vector<std::uint8_t> part(kDiscoveryReport.begin(),
                                             kDiscoveryReport.begin() + static_cast<long>(cut));
        EXPECT_FALSE(IsSnmpResponse(part)) << cut;
    }
}

TEST(SnmpProbe, ReceiverMarksKnownNodesOn) {
    test::RecordingView view;
    ScanEngine engine(view, 1);
    engine.nodes.Insert(test::LoadedRow("10.0.0.5"), kSortByAddress);
    HandleSnmpDatagram(engine, test::Ip("10.0.0.5"), 5000, Response(0), 161);
    EXPECT_EQ(engine.nodes.row(0).texts[kColSnmp], "-") << "not from the SNMP port";
    HandleSnmpDatagram(engine, test::Ip("10.0.0.5"), 161, std::vector<std::uint8_t>{1, 2}, 161);
    EXPECT_EQ(engine.nodes.row(0).texts[kColSnmp], "-") << "not SNMP";
    HandleSnmpDatagram(engine, test::Ip("10.0.0.6"), 161, Response(0), 161);
    HandleSnmpDatagram(engine, test::Ip("10.0.0.5"), 161, Response(16), 161);
    EXPECT_EQ(engine.nodes.row(0).texts[kColSnmp], "ON");
    EXPECT_EQ(engine.nodes.row(0).icons[kColSnmp], icon::kValuePresent);
    EXPECT_TRUE(view.Logged("<- SNMP Response from 10.0.0.5"));
    EXPECT_FALSE(view.Logged("<- SNMP Response from 10.0.0.6"));
}

}  // namespace
}  // namespace vtx
