// Every stored list of ours, damaged: what is whole is read, every damaged original is kept
// under a name of its own (a second damage never hides behind the first copy), the same damage
// read twice makes no second copy, and a file whose original cannot be kept is never saved over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "common/file_io.h"
#include "common/services_file.h"
#include "engine_fixtures.h"
#include "hostmonitor/host_file.h"
#include "hosttools/associations_file.h"
#include "profile/profile_store.h"
#include "session/monitor_session.h"
#include "temp_folder.h"

namespace vtx {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void Put(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Get(const fs::path& path) {
    auto read = ReadWholeFile(path);
    return read ? read.value() : Bytes{};
}

Bytes Cut(Bytes bytes, std::size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
}

ProfileData ProfileOf(int nodes) {
    ProfileData p;
    p.ranges.push_back({*ParseDotted("10.1.0.0"), 256});
    for (int i = 1; i <= nodes; ++i) {
        NodeSnapshot n;
        n.ip = *ParseDotted("10.1.0.0") + static_cast<Ipv4>(i);
        n.hostName = "h" + std::to_string(i);
        p.nodes.push_back(n);
    }
    return p;
}

std::vector<ServiceEntry> Services(int count) {
    std::vector<ServiceEntry> list;
    for (int i = 1; i <= count; ++i) list.push_back({20 + i, "svc" + std::to_string(i), "service " + std::to_string(i)});
    return list;
}

// One stored file kind: its whole bytes of n entries, and a read that gives what it found.
struct Kind {
    const char* name;
    const char* file;
    std::function<Bytes(int)> whole;
    std::function<std::size_t(const fs::path&, fs::path& keptAs)> read;  // entries read
};

std::vector<Kind> Kinds() {
    return {
        {"profile", "home.vtx", [](int n) { return SerializeProfile(ProfileOf(n)); },
         [](const fs::path& path, fs::path& keptAs) {
             test::RecordingView view;
             ScanEngine engine(view, 1);
             ProfileLoadReport report;
             EXPECT_EQ(OpenProfile(engine, path, &report), ProfileError::None);
             keptAs = report.keptAs;
             return engine.nodes.size();
         }},
        {"host list", "hostlist.dat",
         [](int n) {
             std::vector<WatchedHostRecord> hosts;
             for (int i = 1; i <= n; ++i) hosts.push_back({static_cast<Ipv4>(0x0A000000 + i), "h", {22, 80}});
             return SerializeHostList(hosts);
         },
         [](const fs::path& path, fs::path& keptAs) {
             const HostListRead read = ReadHostListFile(path);
             keptAs = read.keptAs;
             return read.hosts.size();
         }},
        {"services", "vtxservices.dat", [](int n) { return SerializeServices(Services(n)); },
         [](const fs::path& path, fs::path& keptAs) {
             const ServicesRead read = ReadServicesFile(path);
             keptAs = read.keptAs;
             return read.entries.size();
         }},
        {"associations", "vtxassoc.dat",
         [](int n) {
             AssociationList list;
             for (int i = 1; i <= n; ++i) list.Set({std::to_string(20 + i), "/usr/bin/prog", "$IP"});
             return SerializeAssociations(list);
         },
         [](const fs::path& path, fs::path& keptAs) {
             const AssociationsRead read = ReadAssociationsFile(path);
             keptAs = read.keptAs;
             return read.list.items().size();
         }},
    };
}

TEST(StoredFiles, EveryDamageKeepsItsOwnOriginal) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        test::TempFolder folder;
        const fs::path path = folder.path / kind.file;
        const fs::path first = path.string() + ".damaged";
        const fs::path second = path.string() + ".damaged-2";

        // Five entries, the last one cut: four are read, the original is kept.
        const Bytes damagedOnce = Cut(kind.whole(5), 3);
        Put(path, damagedOnce);
        fs::path keptAs;
        EXPECT_EQ(kind.read(path, keptAs), 4u);
        EXPECT_EQ(keptAs, first);
        EXPECT_EQ(Get(first), damagedOnce);
        // Read again before any save: the copy is named again, not made twice.
        EXPECT_EQ(kind.read(path, keptAs), 4u);
        EXPECT_EQ(keptAs, first);
        EXPECT_FALSE(fs::exists(second));

        // Saved whole, then damaged another way: a second copy beside the first.
        Put(path, kind.whole(4));
        const Bytes damagedTwice = Cut(kind.whole(9), 5);
        Put(path, damagedTwice);
        EXPECT_EQ(kind.read(path, keptAs), 8u);
        EXPECT_EQ(keptAs, second);
        EXPECT_EQ(Get(second), damagedTwice);
        EXPECT_EQ(Get(first), damagedOnce) << "the first copy is never replaced";
    }
}

// A services file cut half-way through its list gives the entries before the cut (the port scan
// still tries them), not an empty list.
TEST(StoredFiles, ACutServicesFileGivesItsWholeEntries) {
    const Bytes whole = SerializeServices(Services(5));
    const ServicesRead read = ParseServices({whole.data(), whole.size() / 2});
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.promised, 5u);
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[1].port, 22);
}

// When no copy can be kept, the damaged profile loads but is never written over: every save
// fails with the reason, and the file stays as it was.
TEST(StoredFiles, AProfileWhoseOriginalCannotBeKeptIsNotSavedOver) {
    test::TempFolder folder;
    const fs::path path = folder.path / "home.vtx";
    Put(path, SerializeProfile(ProfileOf(1)));
    for (int n = 1; n <= 999; ++n) {
        Put(path.string() + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n)), {'x'});
    }
    const Bytes damaged = Cut(SerializeProfile(ProfileOf(6)), 7);
    Put(path, damaged);

    test::RecordingView view;
    MonitorSession session(view, 1);
    ProfileLoadReport report;
    ASSERT_EQ(session.Open(path, &report), ProfileError::None);
    EXPECT_TRUE(report.damaged);
    EXPECT_TRUE(report.keptAs.empty());
    EXPECT_FALSE(report.mayBeSaved());
    EXPECT_NE(DescribeDamage(report, path).find("not be saved over"), std::string::npos);
    std::string why;
    EXPECT_EQ(session.SaveProfile(why), SaveOutcome::Failed);
    EXPECT_NE(why.find("not saved over"), std::string::npos) << why;
    EXPECT_EQ(Get(path), damaged);
}

// When only the hardware-address records cannot be written (a folder stands in their place), the
// save says so and the profile itself is saved.
TEST(StoredFiles, RecordsThatCannotBeWrittenDoNotClaimTheProfileUnsaved) {
    test::TempFolder folder;
    const fs::path path = folder.path / "rete.sedeA";
    Put(path, SerializeProfile(ProfileOf(1)));
    fs::create_directory(folder.path / "rete.sedeA.vtx-mac");
    test::RecordingView view;
    MonitorSession session(view, 1);
    ASSERT_EQ(session.Open(path, nullptr), ProfileError::None);
    fs::remove(path);
    std::string why;
    EXPECT_EQ(session.SaveProfile(why), SaveOutcome::HardwareRecordsFailed);
    EXPECT_NE(why.find("rete.sedeA.vtx-mac"), std::string::npos) << why;
    EXPECT_TRUE(fs::exists(path)) << "the profile is saved";
}

// What is not a profile is refused from its first bytes, at once: a device gives no end of
// bytes, a pipe would block the open, a file that starts as a profile and ends in its header
// is told as damaged.
TEST(StoredFiles, WhatIsNotAProfileIsRefusedAtOnce) {
    test::TempFolder folder;
    const fs::path pipe = folder.path / "pipe.vtx";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path cut = folder.path / "cut.vtx";
    Put(cut, Cut(SerializeProfile(ProfileOf(0)), SerializeProfile(ProfileOf(0)).size() - 40));
    struct Case {
        fs::path path;
        ProfileError error;
    } cases[] = {
        {"/dev/zero", ProfileError::CannotRead},
        {"/dev/urandom", ProfileError::CannotRead},
        {pipe, ProfileError::CannotRead},
        {cut, ProfileError::HeaderCut},
    };
    for (const Case& c : cases) {
        test::RecordingView view;
        ScanEngine engine(view, 1);
        ProfileLoadReport report;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(OpenProfile(engine, c.path, &report), c.error) << c.path;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.path;
        if (c.error == ProfileError::HeaderCut) {
            EXPECT_EQ(report.headerBytes, 40u);
            EXPECT_NE(DescribeHeaderCut(report, c.path).find("after 40 of 232 bytes"), std::string::npos);
        }
    }
    EXPECT_FALSE(fs::exists(cut.string() + ".damaged")) << "a refused file is left alone";
}

}  // namespace
}  // namespace vtx
