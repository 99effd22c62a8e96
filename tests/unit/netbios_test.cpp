#include "engine/netbios.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/receivers.h"
#include "engine_fixtures.h"

namespace vtx {
namespace {

TEST(Netbios, QueryForStarIsTheFiftyBytes) {
    std::vector<std::uint8_t> expected = {0x04, 0x00, 0x00, 0x10, 0x00, 0x01, 0, 0, 0, 0, 0, 0,
                                          0x20, 'C', 'K'};
    for (int i = 0; i < 30; ++i) expected.push_back('A');
    expected.insert(expected.end(), {0x00, 0x00, 0x21, 0x00, 0x01});
    const auto query = BuildNbstatQuery();
    EXPECT_EQ(std::vector<std::uint8_t>(query.begin(), query.end()), expected);
}

TEST(Netbios, NameEncodingPadsAndUppercases) {
    const auto encoded = EncodeNetbiosName("pc1", 0x20);
    const std::string letters(encoded.begin() + 1, encoded.begin() + 33);
    // "PC1" + 12 blanks + suffix 0x20: P=0x50 -> FA, C=0x43 -> ED, 1=0x31 -> DB, 0x20 -> CA.
    std::string expected = "FAEDDB";
    for (int i = 0; i < 13; ++i) expected += "CA";
    EXPECT_EQ(letters, expected);
    EXPECT_EQ(encoded[0], 32);
    EXPECT_EQ(encoded[33], 0);
}

// An NBSTAT answer with the given name table, and `tail` bytes after it.
std::vector<std::uint8_t> Answer(
    const std::vector<std::tuple<std::string, std::uint8_t, bool>>& names, std::size_t tail,
    std::optional<std::uint8_t> numNames = std::nullopt) {
    std::vector<std::uint8_t> d(57, 0);
    d[0] = 0x04;
    d[2] = 0x84;
    d[56] = numNames.value_or(static_cast<std::uint8_t>(names.size()));
    for (const auto& [name, type, unique] : names) {
        std::string field = name;
        field.resize(15, ' ');
        d.insert(d.end(), field.begin(), field.end());
        d.push_back(type);
        d.push_back(unique ? 0x04 : 0x84);
        d.push_back(0x00);
    }
    d.insert(d.end(), tail, 0xAB);
    return d;
}

TEST(Netbios, SummaryTakesNameUserAndFileServer) {
    const auto datagram = Answer({{"PC1", 0x00, true},
                                  {"WORKGROUP", 0x00, false},
                                  {"PC1", 0x03, true},
                                  {"USER1", 0x03, true},
                                  {"PC1", 0x20, true}},
                                 46);
    const NbtSummary s = ParseNbstat(datagram);
    EXPECT_EQ(std::string(s.name), "PC1           ") << "14 characters, blanks kept";
    EXPECT_EQ(std::string(s.user), "USER1         ") << "the last type-03 name wins";
    EXPECT_EQ(s.fileServer, 1);
}

TEST(Netbios, TableIsReadOnlyWhenSomethingFollowsIt) {
    struct Case {
        std::vector<std::uint8_t> datagram;
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {Answer({{"ABCDEFGHIJKLMNO", 0x00, true}}, 1), "ABCDEFGHIJKLMN", "15 characters cut to 14"},
        {Answer({{"ABCDEFGHIJKLM\xC3\xA9", 0x00, true}}, 1), "ABCDEFGHIJKLM",
         "a character across the cut is left out whole"},
        {Answer({}, 0, 0), "(n/a)", "57 bytes"},
        {Answer({{"PC1", 0x00, true}}, 0), "(n/a)", "ends exactly at the table's end"},
        {Answer({{"PC1", 0x00, true}}, 10, 200), "(n/a)", "NUM_NAMES beyond the data"},
        {std::vector<std::uint8_t>(20, 0), "(n/a)", "short datagram"},
        {{}, "(n/a)", "empty datagram"},
    };
    for (const auto& c : cases) {
        const NbtSummary s = ParseNbstat(c.datagram);
        EXPECT_EQ(std::string(s.name), c.name) << c.why;
        if (std::string(c.name) == "(n/a)") {
            EXPECT_EQ(std::string(s.user), "(n/a)") << c.why;
        }
    }
}

TEST(Netbios, ReceiverWritesTheAnswerIntoTheNode) {
    test::RecordingView view;
    ScanEngine engine(view, 1);
    engine.nodes.Insert(test::LoadedRow("10.0.0.5"), kSortByAddress);
    const auto datagram = Answer({{"PC1", 0x00, true}, {"MARIO ROSSI", 0x03, true}}, 46);

    HandleNbtDatagram(engine, test::Ip("10.0.0.5"), 4000, datagram, 137);
    EXPECT_EQ(engine.nodes.row(0).texts[kColNbtName], "-") << "not from the NetBIOS port";
    EXPECT_TRUE(view.Logged("<- NetBios Corrupt Packet from 10.0.0.5"));

    HandleNbtDatagram(engine, test::Ip("10.0.0.5"), 137, datagram, 137);
    const NodeRow& row = engine.nodes.row(0);
    EXPECT_EQ(row.texts[kColNbtName], "PC1");
    EXPECT_EQ(row.texts[kColNbtUser], "MARIO") << "cut at the first blank";
    EXPECT_EQ(row.icons[kColNbtName], icon::kValuePresent);
    EXPECT_EQ(row.record.nbtAnswered, 1);
    EXPECT_STREQ(row.record.nbtName, "PC1");
    EXPECT_TRUE(view.Logged("<- NetBios Response from 10.0.0.5"));

    HandleNbtDatagram(engine, test::Ip("10.0.0.5"), 137, Answer({}, 0), 137);
    EXPECT_EQ(engine.nodes.row(0).texts[kColNbtName], "(n/a)") << "answer without a table";
    EXPECT_EQ(engine.nodes.row(0).record.nbtAnswered, 1);
}

TEST(ReceiverBackoff, FastDuringBurstsThenSettlesAt200) {
    std::uint32_t backoff = kFirstBackoffMs;
    EXPECT_EQ(GrowBackoff(backoff, 10), 500u) << "above 200: stays";
    backoff = 0;  // a datagram arrived
    std::vector<std::uint32_t> sleeps;
    for (int i = 0; i < 25; ++i) {
        sleeps.push_back(backoff);
        backoff = GrowBackoff(backoff, 30);
    }
    EXPECT_EQ(sleeps[0], 0u);
    EXPECT_EQ(sleeps[1], 30u);
    EXPECT_EQ(sleeps.back(), 210u) << "settles at 200 or just above";
}

}  // namespace
}  // namespace vtx
