// The GETBULK reader: what it answers must be what an SNMPv1 agent answers for the same MIB.
#include "snmp/bulk_agent.h"

#include <gtest/gtest.h>

#include "snmp_fixtures.h"

namespace vtx {
namespace {

using test::RecordedAgent;

Oid O(const std::string& text) {
    return *ParseOid(text);
}

TEST(SnmpBulk, NameJustBefore) {
    EXPECT_EQ(NameJustBefore(O("1.3.6.1.2.1.1.1.0")), O("1.3.6.1.2.1.1.1"));
    EXPECT_EQ(NameJustBefore(O("1.3.6.1.2.1.2.2.1.2.5")),
              O("1.3.6.1.2.1.2.2.1.2.4.4294967295.4294967295.4294967295"));
    EXPECT_FALSE(NameJustBefore(O("1")));
    EXPECT_FALSE(NameJustBefore(Oid(127, 5))) << "no room for the filler";
    EXPECT_FALSE(NameJustBefore({}));
}

// A MIB with a table, a Counter64 column between two others, and a scalar after it.
RecordedAgent Mib() {
    RecordedAgent a;
    a.Number("1.3.6.1.2.1.1.3.0", 7, SnmpValue::Type::TimeTicks);
    a.Number("1.3.6.1.2.1.2.2.1.1.1", 1);
    a.Number("1.3.6.1.2.1.2.2.1.1.2", 2);
    a.Number("1.3.6.1.2.1.2.2.1.2.1", 64, SnmpValue::Type::Counter64);
    a.Number("1.3.6.1.2.1.2.2.1.2.2", 65, SnmpValue::Type::Counter64);
    a.Text("1.3.6.1.2.1.2.2.1.3.1", "eth0");
    a.Text("1.3.6.1.2.1.2.2.1.3.2", "eth1");
    a.Number("1.3.6.1.2.1.4.1.0", 2);
    return a;
}

TEST(SnmpBulk, AnswersAsSnmpVersionOneWouldThroughFewRequests) {
    for (const int size : {1, 2, 3, 25}) {
        RecordedAgent agent = Mib();
        BulkReadingAgent reader(agent, size);
        // Counter64 objects are skipped by GETNEXT and absent to GET.
        auto next = reader.GetNext(O("1.3.6.1.2.1.2.2.1.1.2"));
        ASSERT_TRUE(next) << size;
        EXPECT_EQ(next->name, O("1.3.6.1.2.1.2.2.1.3.1")) << size;
        EXPECT_FALSE(reader.Get(O("1.3.6.1.2.1.2.2.1.2.1"))) << size;
        EXPECT_EQ(reader.LastFailure(), SnmpFailure::ErrorStatus);
        // A GET of an existing name, a missing one, and one past the end of the MIB.
        auto got = reader.Get(O("1.3.6.1.2.1.2.2.1.3.2"));
        ASSERT_TRUE(got) << size;
        EXPECT_EQ(got->value.octets, "eth1");
        EXPECT_FALSE(reader.Get(O("1.3.6.1.2.1.2.2.1.3.3"))) << size;
        EXPECT_FALSE(reader.Get(O("1.3.6.1.9.0"))) << size;
        EXPECT_FALSE(reader.GetNext(O("1.3.6.1.2.1.4.1.0"))) << "endOfMibView, size " << size;
        // What a run brought is not asked again.
        const std::size_t asked = agent.requests;
        EXPECT_TRUE(reader.Get(O("1.3.6.1.2.1.2.2.1.3.2")));
        EXPECT_EQ(agent.requests, asked) << size;
        EXPECT_EQ(reader.Requests(), agent.requests);
    }
}

TEST(SnmpBulk, ExceptionsAndFailuresOfTheAgent) {
    // An agent whose every GETBULK fails: nothing, and the agent's reason.
    class Silent : public SnmpAgent {
    public:
        std::optional<SnmpBinding> Get(const Oid&) override { return std::nullopt; }
        std::optional<SnmpBinding> GetNext(const Oid&) override { return std::nullopt; }
        std::optional<std::vector<SnmpBinding>> GetBulk(const Oid&, int) override {
            return std::nullopt;
        }
        SnmpFailure LastFailure() const override { return SnmpFailure::NoAnswer; }
    } silent;
    BulkReadingAgent quiet(silent, 10);
    EXPECT_FALSE(quiet.GetNext(O("1.3.6.1")));
    EXPECT_EQ(quiet.LastFailure(), SnmpFailure::NoAnswer);

    // An agent that answers runs of Counter64 only, then turns back: the reader gives up
    // after a bounded number of runs instead of going round.
    class Hidden : public SnmpAgent {
    public:
        std::size_t bulks = 0;
        std::optional<SnmpBinding> Get(const Oid&) override { return std::nullopt; }
        std::optional<SnmpBinding> GetNext(const Oid&) override { return std::nullopt; }
        std::optional<std::vector<SnmpBinding>> GetBulk(const Oid& name, int) override {
            ++bulks;
            Oid after = name;
            after.push_back(1);
            return std::vector<SnmpBinding>{{after, {SnmpValue::Type::Counter64, 1, {}, {}}}};
        }
    } hidden;
    BulkReadingAgent reader(hidden, 10);
    EXPECT_FALSE(reader.GetNext(O("1.3.6.1")));
    EXPECT_LE(hidden.bulks, 64u);

    class Backwards : public SnmpAgent {
    public:
        std::optional<SnmpBinding> Get(const Oid&) override { return std::nullopt; }
        std::optional<SnmpBinding> GetNext(const Oid&) override { return std::nullopt; }
        std::optional<std::vector<SnmpBinding>> GetBulk(const Oid& name, int) override {
            return std::vector<SnmpBinding>{{name, {SnmpValue::Type::Integer, 1, {}, {}}}};
        }
    } backwards;
    BulkReadingAgent circling(backwards, 10);
    const auto turn = circling.GetNext(O("1.3.6.1.5"));
    ASSERT_TRUE(turn) << "the turn is answered; the walk sees it go nowhere and ends";
    EXPECT_EQ(turn->name, O("1.3.6.1.5"));
}

}  // namespace
}  // namespace vtx
