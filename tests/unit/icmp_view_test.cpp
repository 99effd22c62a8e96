#include "common/icmp_view.h"

#include <gtest/gtest.h>

#include <vector>

namespace vtx {
namespace {

std::vector<std::uint8_t> IpHeader(std::uint8_t ihlWords, std::uint8_t ttl, Ipv4 source,
                                   Ipv4 destination) {
    std::vector<std::uint8_t> h(ihlWords * 4u, 0);
    h[0] = static_cast<std::uint8_t>(0x40 | ihlWords);
    h[8] = ttl;
    h[9] = 1;
    for (int i = 0; i < 4; ++i) {
        h[12 + i] = static_cast<std::uint8_t>(source >> (24 - 8 * i));
        h[16 + i] = static_cast<std::uint8_t>(destination >> (24 - 8 * i));
    }
    return h;
}

std::vector<std::uint8_t> Icmp(std::uint8_t type, std::uint8_t code, std::uint16_t id,
                               std::uint16_t seq) {
    return {type, code, 0, 0, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
            static_cast<std::uint8_t>(seq), static_cast<std::uint8_t>(seq >> 8)};
}

std::vector<std::uint8_t> Join(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(IcmpView, EchoReplyWithOptionsInTheIpHeader) {
    const Ipv4 host = *ParseDotted("10.0.0.5");
    const auto datagram = Join(IpHeader(6, 128, host, 1), Icmp(kIcmpEchoReply, 30, 0x1234, 7));
    const auto view = ReadIcmpDatagram(datagram);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->source, host);
    EXPECT_EQ(view->ttl, 128);
    EXPECT_EQ(view->type, kIcmpEchoReply);
    EXPECT_EQ(view->code, 30);
    EXPECT_EQ(view->identifier, 0x1234);
    EXPECT_EQ(view->sequence, 7);
    EXPECT_FALSE(view->quoted);
}

TEST(IcmpView, TimeExceededQuotesTheExpiredRequest) {
    const Ipv4 router = *ParseDotted("10.0.1.1");
    const Ipv4 target = *ParseDotted("10.0.2.9");
    const auto quoted = Join(IpHeader(5, 1, 2, target), Icmp(kIcmpEchoRequest, 0, 0xBEEF, 3));
    const auto datagram =
        Join(Join(IpHeader(5, 64, router, 2), Icmp(kIcmpTimeExceeded, 0, 0, 0)), quoted);
    const auto view = ReadIcmpDatagram(datagram);
    ASSERT_TRUE(view && view->quoted);
    EXPECT_EQ(view->source, router);
    EXPECT_EQ(view->quoted->destination, target);
    EXPECT_EQ(view->quoted->type, kIcmpEchoRequest);
    EXPECT_EQ(view->quoted->identifier, 0xBEEF);
    EXPECT_EQ(view->quoted->sequence, 3);
}

TEST(IcmpView, DamagedDatagramsGiveNoViewOrNoQuote) {
    const auto good = Join(IpHeader(5, 64, 1, 2), Icmp(kIcmpEchoReply, 0, 1, 1));
    EXPECT_FALSE(ReadIcmpDatagram({good.data(), 27})) << "ICMP header cut short";
    EXPECT_FALSE(ReadIcmpDatagram({good.data(), 10})) << "IP header cut short";
    auto bigIhl = good;
    bigIhl[0] = 0x4F;  // 60-byte header in a 28-byte datagram
    EXPECT_FALSE(ReadIcmpDatagram(bigIhl));
    auto tinyIhl = good;
    tinyIhl[0] = 0x41;
    EXPECT_FALSE(ReadIcmpDatagram(tinyIhl));
    const auto cutQuote = Join(Join(IpHeader(5, 64, 1, 2), Icmp(kIcmpTimeExceeded, 0, 0, 0)),
                               IpHeader(5, 1, 2, 3));
    const auto view = ReadIcmpDatagram(cutQuote);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->quoted) << "quoted request without its ICMP header";
}

}  // namespace
}  // namespace vtx
