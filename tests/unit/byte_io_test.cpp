#include "common/byte_io.h"

#include <gtest/gtest.h>

#include <vector>

namespace vtx {
namespace {

TEST(ByteReader, ReadsLittleEndianAndFailsStickyPastTheEnd) {
    const std::vector<std::uint8_t> bytes = {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0x01};
    ByteReader reader(bytes);
    EXPECT_EQ(reader.U32(), 0x12345678u);
    EXPECT_EQ(reader.U16(), 0xFFFEu);
    EXPECT_EQ(reader.U32(), std::nullopt) << "only one byte left";
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.U8(), std::nullopt) << "a failed reader stays failed";
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST(ByteReader, DoubleMatchesTheProfileVersionBytes) {
    ByteWriter writer;
    writer.F64(2.5035);
    const std::vector<std::uint8_t> expected = {0xBA, 0x49, 0x0C, 0x02, 0x2B, 0x07, 0x04, 0x40};
    EXPECT_EQ(writer.bytes(), expected);
    ByteReader reader(expected);
    EXPECT_EQ(reader.F64(), 2.5035);
}

TEST(ByteReader, FixedTextStopsAtNulOrFieldEnd) {
    ByteWriter writer;
    writer.FixedText("ABCDEFGHIJ", 4);  // cut to 3 + NUL
    writer.FixedText("hi", 5);
    writer.FixedText("ab\xC3\xA9", 4);  // "é" does not fit whole: cut before it
    writer.Bytes(std::vector<std::uint8_t>{'x', 'y', 'z'});  // no terminator at all
    EXPECT_EQ(writer.bytes().size(), 16u);
    ByteReader reader(writer.bytes());
    EXPECT_EQ(reader.FixedText(4), "ABC");
    EXPECT_EQ(reader.FixedText(5), "hi");
    EXPECT_EQ(reader.FixedText(4), "ab");
    EXPECT_EQ(reader.FixedText(3), "xyz");
    EXPECT_TRUE(reader.atEnd());
}

TEST(ByteReader, CountThatTheRestCannotHoldIsRefused) {
    struct Case {
        std::uint32_t count;
        std::size_t recordSize;
        std::size_t payload;
        bool accepted;
        const char* why;
    };
    const Case cases[] = {
        {3, 10, 30, true, "exactly enough"},
        {4, 10, 30, false, "one record too many"},
        {0xFFFFFFF0u, 180, 1000, false, "huge count"},
        {0x80000001u, 0, 0, false, "negative as a signed count"},
        {0, 464, 0, true, "empty list"},
    };
    for (const auto& c : cases) {
        ByteWriter writer;
        writer.U32(c.count);
        writer.Bytes(std::vector<std::uint8_t>(c.payload, 0));
        ByteReader reader(writer.bytes());
        EXPECT_EQ(reader.Count(c.recordSize).has_value(), c.accepted) << c.why;
        EXPECT_EQ(reader.failed(), !c.accepted) << c.why;
    }
}

}  // namespace
}  // namespace vtx
