#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fstream>

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include "hwaddr/hardware_records.h"
#include "profile/profile_file.h"
#include "hwaddr/maker_registry.h"
#include "hwaddr/neighbour_table.h"
#include "engine_fixtures.h"
#include "hwaddr/mac_column.h"
#include "session/hardware_watch.h"
#include "temp_folder.h"

namespace vtx {
namespace {

HardwareAddress Mac(const char* text) { return *ParseHardwareAddress(text); }
using test::Ip;

TEST(HardwareAddress, ReadAndWritten) {
    EXPECT_EQ(FormatHardwareAddress(Mac("00:1b:21:a:0B:0c")), "00:1B:21:0A:0B:0C");
    EXPECT_EQ(Mac("3c-d9-2b-00-00-01"), Mac("3C:D9:2B:00:00:01"));
    for (const char* bad : {"", "00:1B:21:0A:0B", "00:1B:21:0A:0B:0C:0D", "00:1B-21:0A:0B:0C",
                            "001:B2:10:A0:B0:C0", "00:1B:21:0A:0B:0G", "00:1B:21:0A:0B:0C "}) {
        EXPECT_FALSE(ParseHardwareAddress(bad)) << bad;
    }
    EXPECT_TRUE(IsLocallyAdministered(Mac("02:42:AC:11:00:02")));
    EXPECT_TRUE(IsLocallyAdministered(Mac("DA:A1:19:00:00:01")));
    EXPECT_FALSE(IsLocallyAdministered(Mac("B8:27:EB:00:00:01")));
    EXPECT_EQ(HardwarePrefix(Mac("70:B3:D5:F2:FA:BC"), 36), 0x70B3D5F2Fu);
}

// Three lists as ieee-data writes them, with a quoted name holding a comma and a quote.
TEST(MakerRegistry, LongestPrefixFirstAndLocallyAdministeredSaysSo) {
    MakerRegistry registry;
    EXPECT_EQ(registry.AddList("Registry,Assignment,Organization Name,Organization Address\n"
                               "MA-L,001B21,Intel Corporate,Lot 8 Penang MY\r\n"
                               "MA-L,70B3D5,IEEE Registration Authority,Piscataway US\n"
                               "MA-L,B827EB,Raspberry Pi Foundation,Cambridge GB\n"
                               "MA-L,3CD92B,\"Hewlett Packard, \"\"HP\"\"\",Palo Alto US\n"
                               "MA-L,ZZZZZZ,Broken,\n"
                               "MA-L,00000,Too short,\n",
                               24),
              4u);
    EXPECT_EQ(registry.AddList("MA-S,70B3D5F2F,TELEPLATFORMS,\"Polbina st., 3/1 Moscow RU\"\n", 36), 1u);
    EXPECT_EQ(registry.AddList("MA-M,70B3D5F,Some M block,\n", 28), 1u);
    registry.Finish();
    EXPECT_EQ(registry.prefixCount(), 6u);
    const std::pair<const char*, const char*> cases[] = {
        {"00:1B:21:12:34:56", "Intel Corporate"},
        {"3C:D9:2B:00:00:01", "Hewlett Packard, \"HP\""},
        {"70:B3:D5:F2:F0:01", "TELEPLATFORMS"},  // the 36-bit block inside the 28- and 24-bit ones
        {"70:B3:D5:F1:00:01", "Some M block"},
        {"70:B3:D5:01:00:01", "IEEE Registration Authority"},
        {"00:1B:22:00:00:01", ""},
    };
    for (const auto& [mac, maker] : cases) EXPECT_EQ(registry.MakerOf(Mac(mac)), maker) << mac;
    EXPECT_EQ(MakerText(registry, Mac("02:1B:21:12:34:56")), "amministrato localmente");
    EXPECT_EQ(MakerText(registry, Mac("B8:27:EB:00:00:01")), "Raspberry Pi Foundation");
}

TEST(MakerRegistry, AMissingFolderGivesNoMakersAndNamesTheLists) {
    test::TempFolder folder;
    std::ofstream(folder.path / "oui.csv") << "MA-L,001B21,Intel Corporate,\n";
    std::ofstream(folder.path / "mam.csv") << "\x8f\x01\xc3(zz\n\x7f,,\n";
    MakerListsRead read;
    const MakerRegistry registry = MakerRegistry::Load(folder.path, &read);
    EXPECT_EQ(read.missing, (std::vector<std::string>{"oui36.csv", "iab.csv"}));
    EXPECT_EQ(read.unreadable, (std::vector<std::string>{"mam.csv"}));
    EXPECT_EQ(registry.MakerOf(Mac("00:1B:21:00:00:01")), "Intel Corporate");
}

// Builds one rtnetlink message: header, body, then each attribute (type, payload).
std::vector<std::uint8_t> Message(std::uint16_t type, std::vector<std::uint8_t> body,
                                  std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> attributes = {}) {
    // Little-endian, as the machine is.
    auto put = [](std::vector<std::uint8_t>& to, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) to.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    for (auto& [kind, payload] : attributes) {
        put(body, static_cast<std::uint32_t>(4 + payload.size()), 2);
        put(body, kind, 2);
        for (const std::uint8_t b : payload) body.push_back(b);
        while (body.size() % 4) body.push_back(0);
    }
    std::vector<std::uint8_t> message;
    put(message, static_cast<std::uint32_t>(16 + body.size()), 4);
    put(message, type, 2);
    put(message, 0, 2);   // flags
    put(message, 0, 4);   // sequence
    put(message, 0, 4);   // port
    for (const std::uint8_t b : body) message.push_back(b);
    return message;
}

std::vector<std::uint8_t> NeighbourBody(std::uint8_t family, std::uint16_t state) {
    std::vector<std::uint8_t> body(12);
    body[0] = family;
    body[8] = static_cast<std::uint8_t>(state & 0xFF);
    body[9] = static_cast<std::uint8_t>(state >> 8);
    return body;
}

TEST(NeighbourTable, DumpMessagesGiveUsableIpv4EntriesOnly) {
    const std::vector<std::uint8_t> ip = {10, 199, 1, 10};
    const std::vector<std::uint8_t> mac = {0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C};
    std::vector<std::uint8_t> buffer;
    auto add = [&buffer](const std::vector<std::uint8_t>& m) { buffer.insert(buffer.end(), m.begin(), m.end()); };
    add(Message(RTM_NEWNEIGH, NeighbourBody(AF_INET, NUD_REACHABLE), {{NDA_DST, ip}, {NDA_LLADDR, mac}}));
    add(Message(RTM_NEWNEIGH, NeighbourBody(AF_INET, NUD_FAILED), {{NDA_DST, {10, 199, 1, 11}}, {NDA_LLADDR, mac}}));
    add(Message(RTM_NEWNEIGH, NeighbourBody(AF_INET, NUD_INCOMPLETE), {{NDA_DST, {10, 199, 1, 12}}}));
    add(Message(RTM_NEWNEIGH, NeighbourBody(AF_INET6, NUD_STALE), {{NDA_DST, std::vector<std::uint8_t>(16, 1)}, {NDA_LLADDR, mac}}));
    add(Message(RTM_NEWNEIGH, NeighbourBody(AF_INET, NUD_STALE), {{NDA_DST, {10, 199, 1, 13}}, {NDA_LLADDR, {1, 2, 3}}}));
    add(Message(NLMSG_DONE, {0, 0, 0, 0}));
    const NeighbourDumpPart part = ParseNeighbourMessages(buffer);
    ASSERT_EQ(part.neighbours.size(), 1u);
    EXPECT_EQ(part.neighbours[0].address, Ip("10.199.1.10"));
    EXPECT_EQ(FormatHardwareAddress(part.neighbours[0].hardware), "00:1B:21:0A:0B:0C");
    EXPECT_TRUE(part.done);
    // The kernel's error answer gives its errno; a code no kernel sends is a protocol error.
    for (const auto& [code, error] : std::vector<std::pair<std::int32_t, int>>{
             {-EPERM, EPERM}, {0, 0}, {INT32_MIN, EPROTO}, {5, EPROTO}}) {
        std::vector<std::uint8_t> body(4);
        for (int i = 0; i < 4; ++i) body[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(code) >> (8 * i));
        const auto answer = ParseNeighbourMessages(Message(NLMSG_ERROR, body));
        EXPECT_TRUE(answer.done);
        EXPECT_EQ(answer.error, error) << code;
    }
    // Cut anywhere, the buffer gives what was whole and never reads past its end.
    for (std::size_t n = 0; n < buffer.size(); ++n) {
        const auto cut = ParseNeighbourMessages(std::span(buffer.data(), n));
        EXPECT_LE(cut.neighbours.size(), 1u);
    }
}

TEST(NeighbourTable, TheKernelsTableCanBeRead) {
    const auto table = ReadNeighbourTable();
    ASSERT_TRUE(table) << table.error();
    EXPECT_TRUE(std::is_sorted(table.value().begin(), table.value().end(),
                               [](const Neighbour& a, const Neighbour& b) { return a.address < b.address; }));
}

TEST(HardwareRecords, SightingsRecordNewAddressesAndTellChanges) {
    std::vector<HardwareRecord> records;
    const Neighbour printer{Ip("10.0.0.5"), Mac("3C:D9:2B:00:00:01")};
    const Neighbour camera{Ip("10.0.0.9"), Mac("B8:27:EB:00:00:09")};
    EXPECT_TRUE(RecordSightings(records, {camera, printer}, 100).empty()) << "first sight";
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].address, Ip("10.0.0.5")) << "kept in address order";
    EXPECT_TRUE(RecordSightings(records, {printer}, 200).empty());
    EXPECT_EQ(records[0].lastSeen, 200);
    EXPECT_EQ(records[0].firstSeen, 100);
    const Neighbour taken{Ip("10.0.0.5"), Mac("02:42:AC:11:00:02")};
    const auto changes = RecordSightings(records, {taken}, 300);
    EXPECT_EQ(changes, (std::vector<HardwareChange>{{taken.address, printer.hardware, taken.hardware}}));
    EXPECT_EQ(FindHardwareRecord(records, taken.address)->hardware, taken.hardware);
    EXPECT_EQ(FindHardwareRecord(records, taken.address)->firstSeen, 300);
    EXPECT_EQ(FindHardwareRecord(records, Ip("10.0.0.6")), nullptr);
}

// The hardware records follow the report log's name: profiles whose names differ only after a
// dot each have their own files.
TEST(HardwareRecords, NamedBesideTheProfileAsTheReportLogIs) {
    const struct {
        const char* profile;
        const char* records;
        const char* log;
    } cases[] = {
        {"/srv/casa.vtx", "/srv/casa.vtx-mac", "/srv/casa.vtx-report"},
        {"/srv/rete.sedeA", "/srv/rete.sedeA.vtx-mac", "/srv/rete.sedeA.vtx-report"},
        {"/srv/rete.sedeB", "/srv/rete.sedeB.vtx-mac", "/srv/rete.sedeB.vtx-report"},
        {"/srv/casa", "/srv/casa.vtx-mac", "/srv/casa.vtx-report"},
        {"/srv/casa.bak", "/srv/casa.vtx-mac", "/srv/casa.vtx-report"},
        {"/srv/v1.2/rete", "/srv/v1.2/rete.vtx-mac", "/srv/v1.2/rete.vtx-report"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HardwareRecordsPath(c.profile), c.records) << c.profile;
        EXPECT_EQ(ReportLogPathFor(c.profile), c.log) << c.profile;
    }
}

TEST(HardwareRecords, WrittenAndReadBackAndDamageKeepsTheWholeLines) {
    test::TempFolder folder;
    const auto path = HardwareRecordsPath(folder.path / "casa.vtx");
    EXPECT_EQ(path.filename(), "casa.vtx-mac");
    const HardwareRecordsRead none = ReadHardwareRecords(path);
    EXPECT_FALSE(none.error);
    EXPECT_TRUE(none.mayBeSaved()) << "no file yet: an empty list";
    const std::vector<HardwareRecord> records = {
        {Ip("10.0.0.5"), Mac("3C:D9:2B:00:00:01"), 100, 200}, {Ip("10.0.0.9"), Mac("B8:27:EB:00:00:09"), 150, 150}};
    ASSERT_TRUE(WriteHardwareRecords(path, records));
    const HardwareRecordsRead back = ReadHardwareRecords(path);
    EXPECT_FALSE(back.error);
    EXPECT_EQ(back.records, records);

    const std::string text = FormatHardwareRecords(records);
    const std::pair<std::string, std::size_t> damaged[] = {
        {text.substr(0, text.size() - 5), 1},                                    // cut in its last line
        {text + "10.0.0.300 3C:D9:2B:00:00:01 1 2\n", 2},                        // a bad address
        {text + "10.0.0.7 3C:D9:2B:00:00:01 9 2\n", 2},                          // last before first
        {text + "10.0.0.5 00:00:00:00:00:01 1 2\n", 2},                          // a second line for .5
    };
    for (const auto& [bytes, whole] : damaged) {
        const auto read = ParseHardwareRecords(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        EXPECT_TRUE(read.error) << bytes;
        EXPECT_EQ(read.records.size(), whole) << bytes;
    }
    // Harmless: lines ending in CR LF (an editor's), and a line written twice.
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string twice = text + text.substr(text.find('\n') + 1, text.find('\n', text.find('\n') + 1) - text.find('\n'));
    for (const std::string& bytes : {crlf, twice}) {
        const auto read = ParseHardwareRecords(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        EXPECT_FALSE(read.error) << bytes;
        EXPECT_EQ(read.records, records) << bytes;
    }
    const std::string foreign = "Vantorix profile\n";
    EXPECT_TRUE(ParseHardwareRecords(std::span(reinterpret_cast<const std::uint8_t*>(foreign.data()), foreign.size())).error);
    std::ofstream(path, std::ios::app) << "garbage";
    const HardwareRecordsRead kept = ReadHardwareRecords(path);
    EXPECT_TRUE(kept.error);
    EXPECT_EQ(kept.records, records);
    EXPECT_FALSE(kept.keptAs.empty()) << "the damaged original is kept aside";
    EXPECT_TRUE(kept.mayBeSaved());
}

// A cycle's reading: the column of online LAN nodes from the table, "-" behind a router, the
// records kept beside the profile, and a change of hands logged and listed.
TEST(HardwareWatch, CycleFillsTheColumnKeepsTheRecordsAndTellsChanges) {
    test::TempFolder folder;
    std::ofstream(folder.path / "oui.csv") << "MA-L,001B21,Intel Corporate,\nMA-L,3CD92B,Hewlett Packard,\n";
    test::RecordingView view;
    ScanEngine engine(view, 1);
    for (const char* dotted : {"10.0.0.5", "10.0.0.6", "10.0.0.7", "10.0.9.9"}) {
        auto row = test::LoadedRow(dotted);
        row->texts[kColStato] = "ONLINE";
        row->texts[kColMac] = "-";
        engine.nodes.Insert(std::move(row), kSortByAddress);
    }
    engine.nodes.row(2).texts[kColStato] = "OFFLINE";        // 10.0.0.7
    engine.nodes.row(3).texts[kColDistanza] = "02 Hop";      // 10.0.9.9, behind a router
    HardwareWatch watch(folder.path);
    const auto profile = folder.path / "casa.vtx";
    EXPECT_FALSE(watch.Open(engine, view, profile).error);
    EXPECT_TRUE(view.Logged(" ! MAC makers not known: " + folder.path.string() + " lacks mam.csv, oui36.csv, iab.csv"));
    const std::vector<Neighbour> table = {{Ip("10.0.0.5"), Mac("00:1B:21:00:00:05")},
                                          {Ip("10.0.0.6"), Mac("06:00:00:00:00:06")},
                                          {Ip("10.0.0.7"), Mac("00:1B:21:00:00:07")},
                                          {Ip("10.0.9.9"), Mac("00:1B:21:00:00:99")}};
    watch.Apply(engine, view, table, 100);
    EXPECT_EQ(engine.nodes.row(0).texts[kColMac], "00:1B:21:00:00:05 Intel Corporate");
    EXPECT_EQ(engine.nodes.row(1).texts[kColMac], "06:00:00:00:00:06 amministrato localmente");
    EXPECT_EQ(engine.nodes.row(2).texts[kColMac], "-") << "offline in this cycle";
    EXPECT_EQ(engine.nodes.row(3).texts[kColMac], "-") << "behind a router";
    EXPECT_TRUE(engine.macChanges.empty());
    ASSERT_TRUE(watch.Save());

    // Reopened: the kept address shows at once; then another device answers for 10.0.0.5.
    HardwareWatch again(folder.path);
    engine.nodes.row(0).texts[kColMac] = "-";
    again.Open(engine, view, profile);
    EXPECT_EQ(engine.nodes.row(0).texts[kColMac], "00:1B:21:00:00:05 Intel Corporate");
    again.Apply(engine, view, {{Ip("10.0.0.5"), Mac("3C:D9:2B:00:00:05")}}, 200);
    ASSERT_EQ(engine.macChanges.size(), 1u);
    EXPECT_EQ(engine.macChanges[0].address, "10.0.0.5");
    EXPECT_EQ(engine.macChanges[0].before, "00:1B:21:00:00:05");
    EXPECT_EQ(engine.macChanges[0].vendor, "Hewlett Packard");
    EXPECT_TRUE(view.Logged(" * MAC changed for 10.0.0.5: 00:1B:21:00:00:05 -> 3C:D9:2B:00:00:05 (Hewlett Packard)"));
    EXPECT_EQ(SplitMacColumn(engine.nodes.row(0).texts[kColMac]).vendor, "Hewlett Packard");
    EXPECT_EQ(SplitMacColumn(engine.nodes.row(1).texts[kColMac]).mac, "06:00:00:00:00:06");
    EXPECT_EQ(SplitMacColumn("-").mac, "");
}

}  // namespace
}  // namespace vtx
