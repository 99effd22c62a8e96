#include "profile/profile_file.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>

#include "common/byte_io.h"
#include "profile/profile_store.h"
#include "engine_fixtures.h"

namespace vtx {
namespace {

namespace fs = std::filesystem;
using test::Ip;

using test::TempFolder;

ProfileData Sample() {
    ProfileData p;
    p.network = {2, 1000, 2, 64, 50, 25, 20, true};
    p.trap.trapNewNode = true;
    p.trap.smtpServer = "mail.lab";
    p.trap.mailAddress = "noc@lab";
    p.ranges = {{Ip("192.168.1.0"), 256}};
    NodeSnapshot a;
    a.ip = Ip("192.168.1.10");
    a.hostName = "alpha.lab";
    a.nbtAnswered = 1;
    a.nbtName = "ALPHA   ";
    a.nbtUser = "MARIO ROSSI";
    a.distance = 0;
    NodeSnapshot b;
    b.ip = Ip("192.168.1.20");
    b.hostName = "-";
    b.distance = 3;
    b.notWindows = 1;
    b.snmpAnswered = 1;
    b.trapOn = 1;
    p.nodes = {a, b};
    p.snmp = SnmpSettings{"1500", "3", {"public", "c2"}, {}};
    return p;
}

TEST(ProfileFile, ByteLayout) {
    const auto bytes = SerializeProfile(Sample());
    ASSERT_EQ(bytes.size(), 232u + 4 + 8 + 4 + 2 * 180 + 12 + 4 + 6 + 4 + 2);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "Vantorix");
    const std::vector<std::uint8_t> version = {0xBA, 0x49, 0x0C, 0x02, 0x2B, 0x07, 0x04, 0x40};
    EXPECT_TRUE(std::equal(version.begin(), version.end(), bytes.begin() + 8));
    EXPECT_EQ(bytes[28], 64) << "blockSize at offset 28";
    EXPECT_EQ(bytes[48], 1) << "trapNewNode at offset 48";
    EXPECT_EQ(bytes[68], 25) << "smtpPort at offset 68";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[72])), "mail.lab");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[168])), "noc@lab");
    const std::vector<std::uint8_t> range = {1, 0, 0, 0, 0x00, 0x01, 0xA8, 0xC0, 0x00, 0x01, 0, 0};
    EXPECT_TRUE(std::equal(range.begin(), range.end(), bytes.begin() + 232));
    const std::size_t node = 232 + 12 + 4;
    EXPECT_EQ(bytes[node], 0x0A) << "192.168.1.10 low byte first";
    EXPECT_EQ(bytes[node + 168], 0) << "distance 0";
    EXPECT_EQ(bytes[node + 180 + 168], 3) << "distance 3";
    EXPECT_EQ(bytes[node + 180 + 172], 1) << "notWindows";
}

TEST(ProfileFile, VersionRules) {
    struct Case {
        double version;
        ProfileError error;
    };
    const Case cases[] = {{2.5035, ProfileError::None},
                          {1.0, ProfileError::None},
                          {2.5036, ProfileError::WrongVersion},
                          {0.9, ProfileError::WrongVersion},
                          {std::nan(""), ProfileError::WrongVersion}};
    for (const auto& c : cases) {
        ProfileData p = Sample();
        p.version = c.version;
        EXPECT_EQ(ParseProfile(SerializeProfile(p)).error, c.error) << c.version;
    }
    const auto bytes = SerializeProfile(Sample());
    auto wrongMagic = bytes;
    wrongMagic[0] = 'X';
    EXPECT_EQ(ParseProfile(wrongMagic).error, ProfileError::NotAProfile);
    // A file that starts as a profile and ends in its header is a damaged profile, and says
    // how much of the header is there; one that starts otherwise is not a profile.
    struct Cut {
        std::size_t length;
        ProfileError error;
        std::size_t headerBytes;
    };
    for (const Cut& c : {Cut{0, ProfileError::NotAProfile, 0}, Cut{5, ProfileError::HeaderCut, 5},
                         Cut{12, ProfileError::HeaderCut, 12}, Cut{100, ProfileError::HeaderCut, 100},
                         Cut{kProfileHeaderSize - 1, ProfileError::HeaderCut, kProfileHeaderSize - 1}}) {
        const ProfileRead read = ParseProfile(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + c.length));
        EXPECT_EQ(read.error, c.error) << c.length;
        EXPECT_EQ(read.headerBytes, c.headerBytes) << c.length;
    }
}

TEST(ProfileStore, LoadShowsTheNodesOfflineAndSavesTheSameBytes) {
    TempFolder folder;
    const fs::path file = folder.path / "Casa.vtx";
    {
        std::ofstream out(file, std::ios::binary);
        const auto bytes = SerializeProfile(Sample());
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
    EXPECT_TRUE(CheckProfileFile(file));
    test::RecordingView view;
    ScanEngine engine(view, 1);
    ASSERT_EQ(OpenProfile(engine, file), ProfileError::None);
    ASSERT_EQ(engine.nodes.size(), 2u);
    const NodeRow& a = engine.nodes.row(0);
    EXPECT_EQ(a.texts[kColStato], "OFFLINE");
    EXPECT_EQ(a.texts[kColDistanza], "Stessa LAN");
    EXPECT_EQ(a.texts[kColNbtName], "ALPHA") << "blanks after the name are cut";
    EXPECT_EQ(a.texts[kColNbtUser], "MARIO");
    EXPECT_EQ(a.record.prevState, NodeState::Unknown);
    const NodeRow& b = engine.nodes.row(1);
    EXPECT_EQ(b.texts[kColDistanza], "03 Hop");
    EXPECT_EQ(b.texts[kColSistOp], "NON WIN");
    EXPECT_EQ(b.texts[kColNbtName], "-") << "no NetBIOS answer";
    EXPECT_EQ(b.texts[kColSnmp], "ON");
    EXPECT_EQ(b.texts[kColTrap], "ON");
    EXPECT_EQ(engine.ranges[0].last(), Ip("192.168.1.255"));
    EXPECT_EQ(engine.ranges[0].counters, (Counters{2, 0, 2}));
    EXPECT_EQ(engine.totals, (Counters{2, 0, 2}));
    EXPECT_EQ(engine.mailQuietRefreshes.load(), 2);
    EXPECT_EQ(engine.snmp.communities, (std::vector<std::string>{"public", "c2"}));

    const fs::path again = folder.path / "Again.vtx";
    ASSERT_TRUE(SaveProfile(engine, again));
    std::ifstream first(file, std::ios::binary), second(again, std::ios::binary);
    const std::string one{std::istreambuf_iterator<char>(first), {}};
    const std::string two{std::istreambuf_iterator<char>(second), {}};
    EXPECT_EQ(one, two) << "save -> load -> save gives identical bytes";
}

TEST(ProfileStore, OlderFileWithoutSnmpBlockKeepsTheSnmpSettings) {
    ProfileData p = Sample();
    p.version = 1.0;
    p.snmp.reset();
    test::RecordingView view;
    ScanEngine engine(view, 1);
    engine.snmp.communities = {"keep-me"};
    const ProfileRead read = ParseProfile(SerializeProfile(p));
    ASSERT_EQ(read.error, ProfileError::None);
    EXPECT_FALSE(read.truncated);
    LoadProfile(engine, read.data);
    EXPECT_EQ(engine.snmp.communities, std::vector<std::string>{"keep-me"});
    EXPECT_EQ(engine.nodes.size(), 2u);
}

TEST(ProfileStore, DamagedFilesLoadWhatIsComplete) {
    const auto good = SerializeProfile(Sample());
    // Cut inside the second node: the first node and the range survive.
    const ProfileRead cut = ParseProfile(std::vector<std::uint8_t>(good.begin(), good.begin() + 232 + 12 + 4 + 200));
    EXPECT_EQ(cut.error, ProfileError::None);
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(cut.data.nodes.size(), 1u);
    EXPECT_EQ(cut.data.ranges.size(), 1u);
    // Counts far beyond the file allocate nothing for them.
    auto huge = good;
    huge[232] = 0xFF;
    huge[233] = 0xFF;
    huge[234] = 0xFF;
    huge[235] = 0x7F;
    const ProfileRead many = ParseProfile(huge);
    EXPECT_TRUE(many.truncated);
    EXPECT_LT(many.data.ranges.size(), 1000u);
    // A community length over 127: the SNMP block is not used.
    ProfileData p = Sample();
    auto bytes = SerializeProfile(p);
    const std::size_t communityLength = bytes.size() - (4 + 6 + 4 + 2);
    bytes[communityLength] = 200;
    const ProfileRead bad = ParseProfile(bytes);
    EXPECT_TRUE(bad.truncated);
    EXPECT_FALSE(bad.data.snmp);
    EXPECT_EQ(bad.data.nodes.size(), 2u);
}

TEST(ProfileStore, SettingsThatWouldBreakACycleFallBackToDefaults) {
    ProfileData p = Sample();
    p.network.blockSize = 0;
    p.network.pingCount = 4000000000u;
    test::RecordingView view;
    ScanEngine engine(view, 1);
    LoadProfile(engine, p);
    EXPECT_EQ(engine.network.blockSize, NetworkSettings{}.blockSize);
    EXPECT_EQ(engine.network.pingCount, NetworkSettings{}.pingCount);
    EXPECT_EQ(engine.network.pingPauseMs, 2u) << "sane values are kept";
}

TEST(ProfileStore, FailedSaveKeepsTheOldFile) {
    TempFolder folder;
    test::RecordingView view;
    ScanEngine engine(view, 1);
    LoadProfile(engine, Sample());
    const fs::path target = folder.path / "Busy.vtx";
    fs::create_directories(target / "in-the-way");  // a folder where the file should go
    auto saved = SaveProfile(engine, target);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(fs::is_directory(target / "in-the-way"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1)
        << "no temporary file left behind";
}

TEST(ProfileFile, PathsBesideTheProfile) {
    EXPECT_EQ(ReportLogPathFor("/home/a/Casa.vtx"), fs::path("/home/a/Casa.vtx-report"));
    EXPECT_EQ(ReportLogPathFor("/home/a/Casa"), fs::path("/home/a/Casa.vtx-report"));
    EXPECT_EQ(ProfileNameFor("/home/a/Casa.vtx"), "Casa");
}

}  // namespace
}  // namespace vtx

namespace vtx {
namespace {

// A profile of 50 trapped nodes in one range, as bytes.
std::vector<std::uint8_t> FiftyNodes() {
    ProfileData p = Sample();
    p.nodes.clear();
    for (int i = 1; i <= 50; ++i) {
        NodeSnapshot n;
        n.ip = Ip("192.168.1.0") + static_cast<Ipv4>(i);
        n.hostName = "-";
        n.trapOn = 1;
        p.nodes.push_back(n);
    }
    return SerializeProfile(p);
}

void PutI32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

constexpr std::size_t kRangeCountAt = kProfileHeaderSize;
constexpr std::size_t kNodeCountAt = kProfileHeaderSize + 4 + 8;

// Damaged files load what is whole and say what they lost; nothing impossible gets in.
TEST(DamagedProfiles, LoadWhatIsWholeAndSaySo) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::size_t ranges, nodes;
        std::int64_t promised;
    } cases[] = {
        {"cut inside node 31", [](auto& b) { b.resize(kNodeCountAt + 4 + 30 * 180 + 77); }, 1, 30, 50},
        {"node count 2^31-1", [](auto& b) { PutI32(b, kNodeCountAt, 0x7FFFFFFF); }, 1, 50, 0x7FFFFFFF},
        {"node count -1", [](auto& b) { PutI32(b, kNodeCountAt, 0xFFFFFFFF); }, 1, 0, -1},
        {"range count 2^31-1", [](auto& b) { PutI32(b, kRangeCountAt, 0x7FFFFFFF); }, 0, 0, 0},
        {"range past the last address",
         [](auto& b) { PutI32(b, kRangeCountAt + 4, 0xFFFFFF00); PutI32(b, kRangeCountAt + 8, 0x7FFFFFFF); },
         0, 50, 50},
        {"range of 10 from 255.255.255.250",
         [](auto& b) { PutI32(b, kRangeCountAt + 4, 0xFFFFFFFA); PutI32(b, kRangeCountAt + 8, 10); },
         0, 50, 50},
    };
    for (const auto& c : cases) {
        auto bytes = FiftyNodes();
        c.damage(bytes);
        const ProfileRead read = ParseProfile(bytes);
        EXPECT_EQ(read.error, ProfileError::None) << c.what;
        EXPECT_TRUE(read.truncated) << c.what;
        EXPECT_EQ(read.data.ranges.size(), c.ranges) << c.what;
        EXPECT_EQ(read.data.nodes.size(), c.nodes) << c.what;
        EXPECT_EQ(read.damage.nodesPromised, c.promised) << c.what;
        for (const auto& range : read.data.ranges) EXPECT_TRUE(IsUsableRange(range.first, range.total));
    }
}

TEST(DamagedProfiles, OpeningKeepsTheOriginalAndMergesDuplicates) {
    TempFolder folder;
    const auto path = folder.path / "home.vtx";
    auto bytes = FiftyNodes();
    bytes.resize(kNodeCountAt + 4 + 30 * 180 + 77);
    // Row 2 lists the address of row 1 again.
    PutI32(bytes, kNodeCountAt + 4 + 180, *ParseDotted("192.168.1.1"));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    test::RecordingView view;
    ScanEngine engine(view, 1);
    const SnmpSettings before = engine.snmp;
    ProfileLoadReport report;
    ASSERT_EQ(OpenProfile(engine, path, &report), ProfileError::None);
    EXPECT_TRUE(report.damaged);
    EXPECT_EQ(report.duplicatesMerged, 1u);
    EXPECT_EQ(engine.nodes.size(), 29u);
    EXPECT_EQ(engine.snmp, before) << "an unreadable SNMP block keeps the settings in force";
    EXPECT_EQ(report.keptAs, folder.path / "home.vtx.damaged");
    EXPECT_NE(DescribeDamage(report, path).find("30 of 50 nodes were read"), std::string::npos);
    ASSERT_TRUE(SaveProfile(engine, path));
    auto kept = ReadWholeFile(report.keptAs);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.value(), bytes) << "the original survives the first save";
}

}  // namespace
}  // namespace vtx
