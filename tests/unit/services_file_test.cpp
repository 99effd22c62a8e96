#include "common/services_file.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

#include <filesystem>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "common/file_io.h"

namespace vtx {
namespace {

namespace fs = std::filesystem;

using test::TempFolder;

std::vector<ServiceEntry> MakeEntries(int count) {
    std::vector<ServiceEntry> entries;
    for (int i = 0; i < count; ++i) {
        const int port = 1 + (i * 7919) % 65535;
        entries.push_back({port, "svc" + std::to_string(i),
                           i % 3 == 0 ? "" : "Servizio numero " + std::to_string(i) + " è ok"});
    }
    std::vector<ServiceEntry> ordered;
    for (auto& e : entries) InsertInPortOrder(ordered, e);
    return ordered;
}

TEST(ServicesFile, TwoHundredFiveEntriesSurviveWriteAndRead) {
    TempFolder folder;
    const auto entries = MakeEntries(205);
    const fs::path file = folder.path / kServicesFileName;
    ASSERT_TRUE(WriteServicesFile(file, entries));
    const auto read = ReadServicesFile(file);
    EXPECT_FALSE(read.error);
    EXPECT_EQ(read.entries, entries);
}

TEST(ServicesFile, ByteLayoutOfOneEntryAndOfAnEmptyList) {
    const std::vector<std::uint8_t> expected = {1, 0, 0, 0,  80, 0, 0, 0, 5, 0, 0, 0, 'h', 't',
                                                't', 'p', 0, 2, 0, 0, 0, 'W', 0};
    EXPECT_EQ(SerializeServices({{80, "http", "W"}}), expected);
    EXPECT_EQ(SerializeServices({}), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(ServicesFile, SamePortKeepsBothInArrivalOrder) {
    std::vector<ServiceEntry> list;
    InsertInPortOrder(list, {8080, "b", ""});
    InsertInPortOrder(list, {21, "a", ""});
    InsertInPortOrder(list, {8080, "c", ""});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "a");
    EXPECT_EQ(list[1].name, "b");
    EXPECT_EQ(list[2].name, "c");
}

TEST(ServicesFile, DamagedBytesGiveWhatWasReadAndAnError) {
    const auto good = SerializeServices(MakeEntries(3));
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::size_t entries;
        const char* why;
    };
    std::vector<Case> cases;
    cases.push_back({{good.begin(), good.end() - 3}, 2, "cut inside the last entry"});
    cases.push_back({{0x01, 0x00}, 0, "count cut short"});
    ByteWriter huge;
    huge.U32(1000000);
    cases.push_back({huge.bytes(), 0, "count larger than the file"});
    ByteWriter zeroLength;
    zeroLength.U32(1);
    zeroLength.I32(80);
    zeroLength.U32(0);
    zeroLength.Bytes(std::vector<std::uint8_t>(20, 'x'));
    cases.push_back({zeroLength.bytes(), 0, "name length 0"});
    ByteWriter longName;
    longName.U32(1);
    longName.I32(80);
    longName.U32(101);
    longName.Bytes(std::vector<std::uint8_t>(120, 'x'));
    cases.push_back({longName.bytes(), 0, "name length above 100"});
    for (const auto& c : cases) {
        const auto read = ParseServices(c.bytes);
        EXPECT_TRUE(read.error) << c.why;
        EXPECT_EQ(read.entries.size(), c.entries) << c.why;
    }
}

TEST(ServicesFile, MissingFileIsAnEmptyListWithoutError) {
    TempFolder folder;
    const auto read = ReadServicesFile(folder.path / "none.dat");
    EXPECT_TRUE(read.entries.empty());
    EXPECT_FALSE(read.error);
}

TEST(ServicesFile, OverlongTextsAreCutToWhatTheFileCanHold) {
    const std::vector<ServiceEntry> entries = {{1, std::string(150, 'n'), std::string(400, 'd')}};
    const auto read = ParseServices(SerializeServices(entries));
    ASSERT_FALSE(read.error);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].name.size(), kMaxServiceName);
    EXPECT_EQ(read.entries[0].description.size(), kMaxServiceDescription);
}

TEST(ServicesFile, AFieldWithoutItsNulHoldsOneByteLess) {
    // A name field of 100 bytes with no NUL in it: the text is the 99 bytes that a file can
    // hold, so it writes back and reads again unchanged.
    std::vector<std::uint8_t> bytes = {1, 0, 0, 0, 22, 0, 0, 0, 100, 0, 0, 0};
    bytes.insert(bytes.end(), 100, 'n');
    bytes.insert(bytes.end(), {2, 0, 0, 0, 'd', 0});
    const auto read = ParseServices(bytes);
    ASSERT_FALSE(read.error);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].name, std::string(kMaxServiceName, 'n'));
    EXPECT_EQ(ParseServices(SerializeServices(read.entries)).entries, read.entries);
}

TEST(ServicesFile, ShippedListIsReadableAndOrdered) {
    const auto read = ReadServicesFile(fs::path(VTX_SHIPPED_DIR) / kServicesFileName);
    EXPECT_FALSE(read.error);
    EXPECT_GE(read.entries.size(), 150u);
    for (std::size_t i = 1; i < read.entries.size(); ++i) {
        EXPECT_LE(read.entries[i - 1].port, read.entries[i].port);
    }
    const auto http = std::find_if(read.entries.begin(), read.entries.end(),
                                   [](const ServiceEntry& e) { return e.port == 80; });
    ASSERT_NE(http, read.entries.end());
    EXPECT_EQ(http->name, "http");
}

}  // namespace
}  // namespace vtx
