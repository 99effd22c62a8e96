// Hostorix's host list file (the record layout, damaged files read as far as they are whole), the
// settings' numbers, and the cycle's rules: change detection, the shared TCP budget, moving hosts.

#include <gtest/gtest.h>

#include <fstream>

#include "hostmonitor/host_file.h"
#include "hostmonitor/host_watch.h"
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
        // A file that simply stops says so, whether it stops in an address, a name or the ports.
        EXPECT_EQ(read.fault, HostListFault::EndsInside) << cut;
        EXPECT_EQ(read.faultAt, cut >= 14 ? 2u : 1u) << cut;
    }
    // A name without its zero byte within 400 bytes, and a count no file could hold.
    std::vector<std::uint8_t> endless = {1, 0, 0, 0, 10, 0, 0, 1};
    endless.insert(endless.end(), 500, 'x');
    EXPECT_EQ(ParseHostList(endless).fault, HostListFault::NameTooLong);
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

TEST(HostList, ADamagedFileIsKeptAsItWas) {
    test::TempFolder folder;
    const auto path = folder.path / kHostListFileName;
    auto bytes = SerializeHostList({{*ParseDotted("10.0.0.1"), "a", {22}}, {*ParseDotted("10.0.0.2"), "b", {}}});
    bytes.resize(bytes.size() - 2);
    ASSERT_TRUE(WriteFileAtomically(path, bytes));
    const HostListRead read = ReadHostListFile(path);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.hosts.size(), 1u);
    ASSERT_EQ(read.keptAs, path.string() + ".damaged");
    ASSERT_TRUE(WriteHostListFile(path, read.hosts));  // the save at exit
    EXPECT_EQ(ReadWholeFile(read.keptAs).value(), bytes);
}

TEST(HostorixSettings, NumbersWithDefaults) {
    EXPECT_EQ(SettingNumber("", 1), 1);
    EXPECT_EQ(SettingNumber("abc", 5), 5);
    EXPECT_EQ(SettingNumber("12", 1), 12);
    EXPECT_EQ(SettingNumber("-1", 0), -1);
    EXPECT_EQ(SettingNumber("3x", 10), 10);
    EXPECT_EQ(SettingNumber("99999999999", 10), 10);
}


TEST(HostWatch, ChangesAlertFromTheSecondCycle) {
    std::vector<MonitoredHost> hosts(3);
    hosts[0].state = HostState::Up;                 // read from the file: no previous state
    hosts[1].state = HostState::Down;
    hosts[1].previous = HostState::Up;              // added while down: alerts at once
    hosts[2].state = HostState::Down;
    EXPECT_EQ(DetectChanges(hosts), std::vector<std::size_t>{1});
    EXPECT_EQ(hosts[0].previous, HostState::Up);
    EXPECT_TRUE(DetectChanges(hosts).empty());      // nothing changed since
    hosts[2].state = HostState::Up;                 // coming back up counts too
    EXPECT_EQ(DetectChanges(hosts), std::vector<std::size_t>{2});
}

TEST(HostWatch, TcpChecksShareOneBudget) {
    // Three checks that would hang: the first takes the whole budget, the others are stopped at
    // once; the cycle waits the budget in all, not per check.
    std::chrono::milliseconds clock{0};
    std::vector<std::size_t> stopped;
    std::vector<std::chrono::milliseconds> offered;
    const auto spent = WaitWithBudget(
        3, std::chrono::milliseconds(10000),
        [&](std::size_t, std::chrono::milliseconds left) {
            offered.push_back(left);
            clock += left;
            return false;
        },
        [&](std::size_t i) { stopped.push_back(i); }, [&] { return clock; });
    EXPECT_EQ(spent, std::chrono::milliseconds(10000));
    EXPECT_EQ(offered, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(10000),
                                                                std::chrono::milliseconds(0),
                                                                std::chrono::milliseconds(0)}));
    EXPECT_EQ(stopped, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(HostWatch, MovingAndHandOver) {
    auto names = [](const std::vector<MonitoredHost>& hosts) {
        std::string out;
        for (const auto& h : hosts) out += h.record.name;
        return out;
    };
    std::vector<MonitoredHost> hosts(4);
    for (int i = 0; i < 4; ++i) hosts[static_cast<std::size_t>(i)].record.name = std::string(1, static_cast<char>('a' + i));
    EXPECT_EQ(MoveHost(hosts, 3, 1), 1u);  // d dropped on b: before it
    EXPECT_EQ(names(hosts), "adbc");
    EXPECT_EQ(MoveHost(hosts, 0, 4), 3u);  // a dropped on empty space: the end
    EXPECT_EQ(names(hosts), "dbca");
    MoveHost(hosts, 2, 2);                 // on itself: unchanged
    EXPECT_EQ(names(hosts), "dbca");
    EXPECT_EQ(HandOverAddress("10.0.0.7"), *ParseDotted("10.0.0.7"));
    EXPECT_EQ(HandOverAddress("pippo"), 0xFFFFFFFFu);
}
