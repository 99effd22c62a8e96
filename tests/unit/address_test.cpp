#include "common/address.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vtx {
namespace {

TEST(Address, ParsesAndFormatsDottedText) {
    struct Case {
        const char* text;
        std::optional<Ipv4> expected;
        const char* why;
    };
    const Case cases[] = {
        {"192.168.1.7", 3232235783u, "the hand-over example"},
        {"0.0.0.0", 0u, "lowest"},
        {"255.255.255.255", 0xFFFFFFFFu, "highest"},
        {" 10.0.0.1\n", 0x0A000001u, "blanks around are allowed"},
        {"10.1.300.7", std::nullopt, "octet above 255"},
        {"10.1.2", std::nullopt, "three parts"},
        {"10.1.2.3.4", std::nullopt, "five parts"},
        {"10..2.3", std::nullopt, "empty part"},
        {"10.1.2.3x", std::nullopt, "trailing text"},
        {"-1.2.3.4", std::nullopt, "sign"},
        {"0010.1.2.3", std::nullopt, "four digits"},
        {"", std::nullopt, "empty"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseDotted(c.text), c.expected) << c.why;
        if (c.expected) {
            EXPECT_EQ(ParseDotted(FormatDotted(*c.expected)), c.expected) << c.why;
        }
    }
    EXPECT_EQ(FormatDotted(3232235783u), "192.168.1.7");
}

TEST(Address, ComparesUnsignedByNumber) {
    std::vector<Ipv4> list = {*ParseDotted("10.0.0.1"), *ParseDotted("9.255.255.255"),
                              *ParseDotted("200.1.1.1"), *ParseDotted("128.0.0.0")};
    std::sort(list.begin(), list.end());
    std::vector<std::string> texts;
    for (auto a : list) texts.push_back(FormatDotted(a));
    EXPECT_EQ(texts, (std::vector<std::string>{"9.255.255.255", "10.0.0.1", "128.0.0.0",
                                                "200.1.1.1"}));
}

TEST(Address, HostOctetExcludesZeroAndBroadcast) {
    EXPECT_FALSE(IsHostOctet(*ParseDotted("192.168.1.0")));
    EXPECT_FALSE(IsHostOctet(*ParseDotted("192.168.1.255")));
    EXPECT_TRUE(IsHostOctet(*ParseDotted("192.168.1.1")));
    EXPECT_TRUE(IsHostOctet(*ParseDotted("192.168.1.254")));
    EXPECT_TRUE(IsHostOctet(*ParseDotted("10.0.255.1")));
}

}  // namespace
}  // namespace vtx
