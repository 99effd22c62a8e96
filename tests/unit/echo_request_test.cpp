#include "common/echo_request.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vtx {
namespace {

TEST(EchoRequest, FortyByteExampleIsByteExact) {
    std::array<std::uint8_t, 40> request{};
    ASSERT_TRUE(BuildEchoRequest(request, 0, 0x1234, 30, 0));
    std::vector<std::uint8_t> expected = {0x08, 0x1E, 0x00, 0x00, 0x34, 0x12, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x00};
    for (int i = 0; i < 7; ++i) expected.insert(expected.end(), {0xEF, 0xBE, 0xAD, 0xDE});
    // Checksum: words 1E08 + 1234 + 7 * (BEEF + DEAD) = B7F80, folded 7F8B, complemented 8074,
    // stored low byte first (on the wire: 0x7480, the standard checksum).
    expected[2] = 0x74;
    expected[3] = 0x80;
    EXPECT_EQ(std::vector<std::uint8_t>(request.begin(), request.end()), expected);
}

TEST(EchoRequest, FieldsAreLowByteFirstAndPatternCutAtTheEnd) {
    std::array<std::uint8_t, 19> request{};
    ASSERT_TRUE(BuildEchoRequest(request, 0x0102, 0xA1B2, 0, 0x11223344));
    EXPECT_EQ(request[4], 0xB2);
    EXPECT_EQ(request[5], 0xA1);
    EXPECT_EQ(request[6], 0x02);
    EXPECT_EQ(request[7], 0x01);
    EXPECT_EQ((std::array<std::uint8_t, 4>{request[8], request[9], request[10], request[11]}),
              (std::array<std::uint8_t, 4>{0x44, 0x33, 0x22, 0x11}));
    // 7 pattern bytes: one full group, then the first three of the next.
    const std::array<std::uint8_t, 7> tail = {0xEF, 0xBE, 0xAD, 0xDE, 0xEF, 0xBE, 0xAD};
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), request.begin() + 12));
    EXPECT_EQ(InternetChecksum(request), 0) << "odd-length request verifies over itself";
}

TEST(EchoRequest, ShortBufferIsRefused) {
    std::array<std::uint8_t, 11> request{};
    EXPECT_FALSE(BuildEchoRequest(request, 0, 1, 0, 0));
    EXPECT_EQ(request, (std::array<std::uint8_t, 11>{}));
}

TEST(InternetChecksum, KnownValuesIncludingOddLength) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint16_t expected;
        const char* why;
    };
    const Case cases[] = {
        {{}, 0xFFFF, "empty sums to 0"},
        {{0x01}, static_cast<std::uint16_t>(~0x0001), "odd byte counts as the low half"},
        {{0x01, 0x02, 0x03}, static_cast<std::uint16_t>(~(0x0201 + 0x0003)), "odd tail"},
        {{0xFF, 0xFF, 0x01, 0x00}, static_cast<std::uint16_t>(~0x0001), "carry folded"},
    };
    for (const auto& c : cases) EXPECT_EQ(InternetChecksum(c.bytes), c.expected) << c.why;
}

TEST(InternetChecksum, RequestOverItsOwnChecksumIsZero) {
    for (std::uint8_t code : {0, 30}) {
        std::array<std::uint8_t, kEngineEchoLength> request{};
        ASSERT_TRUE(BuildEchoRequest(request, 77, 0xBEEF, code));
        EXPECT_EQ(InternetChecksum(request), 0);
    }
}

}  // namespace
}  // namespace vtx
