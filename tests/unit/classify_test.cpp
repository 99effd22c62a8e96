#include "engine/classify.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vtx
