#include <gtest/gtest.h>

#include "temp_folder.h"

#include <filesystem>
#include <fstream>

#include "common/interfaces.h"
#include "profile/new_profile.h"
#include "profile/profile_file.h"
#include "profile/recents.h"
#include "report/profile_preview.h"
#include "report/report_log.h"

namespace vtx {
namespace {

namespace fs = std::filesystem;

using test::TempFolder;

TEST(Wizard, InterfaceFillsItsWholeNetwork) {
    const NetInterface lan{*ParseDotted("192.168.1.37"), *ParseDotted("255.255.255.0"), true, false, 2};
    EXPECT_EQ(FormatDotted(NetworkFirst(lan)), "192.168.1.0");
    EXPECT_EQ(FormatDotted(NetworkLast(lan)), "192.168.1.255");
    EXPECT_EQ(NetworkLast(lan) - NetworkFirst(lan) + 1, 256u);
    const NetInterface wide{*ParseDotted("10.0.0.5"), *ParseDotted("255.0.0.0"), true, false, 3};
    EXPECT_EQ(NetworkLast(wide) - NetworkFirst(wide) + 1, 16777216u);
    const std::vector<NetInterface> all = {
        lan, {0x7F000001, 0xFF000000, true, true, 1}, {0, 0, false, false, 4}};
    EXPECT_EQ(ScannableInterfaces(all).size(), 1u) << "no loopback, no 0.0.0.0";
}

TEST(Wizard, ValidDottedQuadAndClassRanges) {
    for (const char* good : {"10.1.300.7", "1.2.3.4", "192.168.7.1"}) {
        EXPECT_TRUE(ValidDottedQuad(good)) << good;
    }
    for (const char* bad : {"10..1.2", "1.2.3.", ".1.2.3", "1.2.3", "1.2.3.4.5", "1.2.a.4", "1.2.3"}) {
        EXPECT_FALSE(ValidDottedQuad(bad)) << bad;
    }
    EXPECT_EQ(ClassRange("10.1.300.7", AddressClass::C),
              std::make_pair(std::string("10.1.0.0"), std::string("10.1.0.255")));
    EXPECT_EQ(ClassRange("192.168.7.1", AddressClass::B),
              std::make_pair(std::string("192.168.0.0"), std::string("192.168.255.255")));
    EXPECT_EQ(ClassRange("192.168.7.1", AddressClass::A),
              std::make_pair(std::string("192.0.0.0"), std::string("192.255.255.255")));
}

TEST(Wizard, NewProfileChecksInOrder) {
    EXPECT_EQ(CheckNewProfile("", "", ""), 151);
    EXPECT_EQ(CheckNewProfile("10.0.0.0", "", ""), 152);
    EXPECT_EQ(CheckNewProfile("10.0.0.0", "10.0.0.255", ""), 153);
    EXPECT_EQ(CheckNewProfile("10.0.0.0", "10.0.0.255", "ufficio/piano1"), 154);
    EXPECT_EQ(CheckNewProfile("10.0.0.0", "10.0.0.255", ".."), 154);
    EXPECT_EQ(CheckNewProfile("10.0.0.0", "10.0.0.255", "Ufficio Milano"), 0);
    TempFolder folder;
    EXPECT_TRUE(CanCreateProfile(folder.path / "Nuovo.vtx"));
    EXPECT_FALSE(fs::exists(folder.path / "Nuovo.vtx")) << "the test file is removed";
    EXPECT_FALSE(CanCreateProfile(folder.path / "missing-folder" / "Nuovo.vtx"));
}

void WriteProfile(const fs::path& file) {
    ProfileData p;
    p.ranges = {{*ParseDotted("192.168.1.0"), 256}};
    p.nodes.resize(3);
    const auto bytes = SerializeProfile(p);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<long>(bytes.size()));
}

TEST(Wizard, RecentsDropDeletedProfilesAndNeverListAPathTwice) {
    TempFolder folder;
    const fs::path a = folder.path / "Casa.vtx", b = folder.path / "Ufficio.vtx";
    WriteProfile(a);
    WriteProfile(b);
    RecentProfiles recents;
    EXPECT_EQ(recents.Add(a.string()), 0u);
    EXPECT_EQ(recents.Add(b.string()), 1u);
    EXPECT_EQ(recents.Add(a.string()), 0u) << "the same path twice is listed once";
    EXPECT_EQ(recents.items()[0].name, "Casa");
    const fs::path file = folder.path / kRecentsFileName;
    ASSERT_TRUE(recents.Save(file));
    EXPECT_EQ(fs::file_size(file), 4u + 2 * 260u);

    fs::remove(b);
    RecentProfiles again;
    again.Load(file);
    ASSERT_EQ(again.items().size(), 1u) << "the deleted profile is gone";
    EXPECT_EQ(again.items()[0].path, a.string());
    ASSERT_TRUE(again.Save(file));
    EXPECT_EQ(fs::file_size(file), 4u + 260u) << "and forgotten at the next save";
}

TEST(Wizard, PreviewShowsRangesNodesAndTheReportStart) {
    TempFolder folder;
    const fs::path file = folder.path / "Casa.vtx";
    WriteProfile(file);
    auto preview = PreviewProfile(file);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->nodeCount, 3);
    ASSERT_EQ(preview->ranges.size(), 1u);
    EXPECT_EQ(FormatDotted(preview->ranges[0].second), "192.168.1.255");
    EXPECT_FALSE(preview->reportStart);
    ASSERT_TRUE(CreateReportLog(ReportLogPathFor(file), 24, 60, 1781526896));
    EXPECT_EQ(PreviewProfile(file)->reportStart, 1781526896);
}

// A damaged count shows what the file holds; a huge range list is not read into memory.
TEST(Wizard, PreviewCountsTheRecordsPresent) {
    TempFolder folder;
    const fs::path file = folder.path / "Casa.vtx";
    for (const auto& [count, shown] : {std::pair{0xFFFFFFFFu, 0}, {0x7FFFFFFFu, 3}, {2u, 2}}) {
        WriteProfile(file);
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(kProfileHeaderSize + 4 + 8);
        f.write(reinterpret_cast<const char*>(&count), 4);  // little-endian machine
        f.close();
        ASSERT_TRUE(PreviewProfile(file)) << count;
        EXPECT_EQ(PreviewProfile(file)->nodeCount, shown) << count;
    }
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    const std::uint32_t ranges = 0x7FFFFFFF;
    f.seekp(kProfileHeaderSize);
    f.write(reinterpret_cast<const char*>(&ranges), 4);
    f.close();
    ASSERT_TRUE(PreviewProfile(file));
    EXPECT_TRUE(PreviewProfile(file)->ranges.empty());
}

// A recents field without its terminating NUL is not a path the program wrote: it is skipped,
// and the next save does not carry a shortened copy of it.
TEST(Wizard, RecentsSkipAFieldWithoutItsTerminator) {
    TempFolder folder;
    const fs::path good = folder.path / "Casa.vtx";
    WriteProfile(good);
    std::vector<std::uint8_t> bytes = {2, 0, 0, 0};
    std::string full = (folder.path / std::string(300, 'x')).string().substr(0, 260);
    bytes.insert(bytes.end(), full.begin(), full.end());
    std::string path = good.string();
    path.resize(260, '\0');
    bytes.insert(bytes.end(), path.begin(), path.end());
    const fs::path file = folder.path / kRecentsFileName;
    ASSERT_TRUE(WriteFileAtomically(file, bytes));
    RecentProfiles recents;
    recents.Load(file);
    ASSERT_EQ(recents.items().size(), 1u);
    EXPECT_EQ(recents.items()[0].path, good.string());
}

}  // namespace
}  // namespace vtx
