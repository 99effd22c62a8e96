// Hostorix's host list file: the record layout, damaged files read as far as they are whole, and
// the settings' numbers.

#include <gtest/gtest.h>

#include <fstream>

#include "hostmonitor/host_file.h"
#include "temp_folder.h"

using namespace vtx;

TEST(HostList, RecordBytes) {
    const std::vector<WatchedHostRecord> hosts = {{*ParseDotted("192.168.0.10"), "srv", {80, 443}},
                                                  {*ParseDotted("10.0.0.1"), "", {}}};
    const auto bytes = SerializeHostList(hosts);
    const std::vector<std::uint8_t> expected = {2,    0,    0,    0,                         // count
                                                0xC0, 0xA8, 0x00, 0x0A, 's', 'r', 'v', 0,    // srv
                                                2,    0,    0x50, 0,    0xBB, 1,             // 80, 443
                                                10,   0,    0,    1,    0,    0,    0};      // 7 bytes
    EXPECT_EQ(bytes, expected);
    const HostListRead back = ParseHostList(bytes);
    EXPECT_FALSE(back.error);
    EXPECT_EQ(back.hosts, hosts);
}

TEST(HostList, DamagedFilesGiveTheWholeHosts) {
    const std::vector<WatchedHostRecord> hosts = {{*ParseDotted("10.0.0.1"), "a", {22}},
                                                  {*ParseDotted("10.0.0.2"), "b", {80, 8080}}};
    const auto bytes = SerializeHostList(hosts);
    for (std::size_t cut = 4; cut < bytes.size(); ++cut) {
        const HostListRead read = ParseHostList({bytes.data(), cut});
        ASSERT_TRUE(read.error) << cut;
        EXPECT_EQ(read.hosts.size(), cut >= 14 ? 1u : 0u) << cut;
    }
    // A name without its zero byte within 400 bytes, and a count no file could hold.
    std::vector<std::uint8_t> endless = {1, 0, 0, 0, 10, 0, 0, 1};
    endless.insert(endless.end(), 500, 'x');
    EXPECT_TRUE(ParseHostList(endless).error);
    const std::vector<std::uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFF};
    const HostListRead none = ParseHostList(huge);
    EXPECT_TRUE(none.error);
    EXPECT_TRUE(none.hosts.empty());
}

TEST(HostList, MissingFileAndEmptyList) {
    test::TempFolder folder;
    const auto path = folder.path / kHostListFileName;
    const HostListRead missing = ReadHostListFile(path);
    EXPECT_FALSE(missing.error);
    EXPECT_TRUE(missing.hosts.empty());
    ASSERT_TRUE(WriteHostListFile(path, {}));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), std::string(4, '\0'));
}

TEST(HostorixSettings, NumbersWithDefaults) {
    EXPECT_EQ(SettingNumber("", 1), 1);
    EXPECT_EQ(SettingNumber("abc", 5), 5);
    EXPECT_EQ(SettingNumber("12", 1), 12);
    EXPECT_EQ(SettingNumber("-1", 0), -1);
    EXPECT_EQ(SettingNumber("3x", 10), 10);
    EXPECT_EQ(SettingNumber("99999999999", 10), 10);
}
