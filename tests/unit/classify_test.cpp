#include "engine/classify.h"

#include <gtest/gtest.h>

#include "engine/code_zero_asks.h"
#include "engine_fixtures.h"

namespace vtx {
namespace {

TEST(Classify, DistanceFromTtl) {
    struct Case {
        int ttl;
        const char* text;
        int icon;
    };
    const Case cases[] = {
        {64, "Stessa LAN", icon::kDistanceLan}, {60, "04 Hop", icon::kDistanceHops},
        {128, "Stessa LAN", icon::kDistanceLan}, {120, "08 Hop", icon::kDistanceHops},
        {250, "05 Hop", icon::kDistanceHops},    {30, "02 Hop", icon::kDistanceHops},
        {32, "Stessa LAN", icon::kDistanceLan},  {129, "126 Hop", icon::kDistanceHops},
        {255, "Stessa LAN", icon::kDistanceLan}, {1, "31 Hop", icon::kDistanceHops},
    };
    for (const auto& c : cases) {
        NodeRow row;
        SetDistance(row, HopEstimateFromTtl(static_cast<std::uint8_t>(c.ttl)));
        EXPECT_EQ(row.texts[kColDistanza], c.text) << "TTL " << c.ttl;
        EXPECT_EQ(row.icons[kColDistanza], c.icon) << "TTL " << c.ttl;
        EXPECT_EQ(HopsFromText(row.texts[kColDistanza]),
                  HopEstimateFromTtl(static_cast<std::uint8_t>(c.ttl)));
    }
}

TEST(Classify, OsClassFromCode) {
    EXPECT_STREQ(OsClassFromCode(0).text, "WINDOWS");
    EXPECT_EQ(OsClassFromCode(0).icon, icon::kOsWindows);
    EXPECT_STREQ(OsClassFromCode(30).text, "NON WIN");
    EXPECT_EQ(OsClassFromCode(30).icon, icon::kOsOther);
    EXPECT_STREQ(OsClassFromCode(1).text, "NON WIN");
}

TEST(Classify, ReplyCodeZeroTellsTheClassOnlyWhenNoCodeZeroRequestWentThere) {
    using test::Ip;
    CodeZeroAsks asks;
    // Two overlapping ranges, the second reaching the last address of all.
    asks.Reset({{Ip("10.0.0.0"), 16, {}}, {Ip("10.0.0.8"), 0xFFFFFFFFu - Ip("10.0.0.8") + 1, {}}});
    asks.MarkInRange(0, 3);                        // 10.0.0.3
    asks.MarkInRange(1, 0xFFFFFFFFu - Ip("10.0.0.8"));  // 255.255.255.255
    asks.MarkInRange(0, 16);                       // outside the range: ignored
    asks.MarkInRange(7, 0);                        // no such range: ignored
    asks.MarkListed(Ip("192.168.1.9"));
    const std::pair<const char*, bool> cases[] = {
        {"10.0.0.3", true},     {"10.0.0.4", false},       {"10.0.0.16", false},
        {"10.0.0.2", false},    {"255.255.255.255", true}, {"192.168.1.9", true},
        {"192.168.1.8", false}, {"9.255.255.255", false},
    };
    for (const auto& [address, asked] : cases) EXPECT_EQ(asks.Contains(Ip(address)), asked) << address;

    EXPECT_EQ(OsEvidenceOfReply(30, true), OsEvidence::NotWindows);
    EXPECT_EQ(OsEvidenceOfReply(0, false), OsEvidence::Windows);
    EXPECT_EQ(OsEvidenceOfReply(0, true), OsEvidence::None);

    asks.Reset({});
    EXPECT_FALSE(asks.Contains(Ip("192.168.1.9"))) << "a new cycle forgets the last one's";
}

}  // namespace
}  // namespace vtx
