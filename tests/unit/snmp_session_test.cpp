#include "snmp/snmp_context.h"
#include "snmp/snmp_texts.h"
#include "snmp_fixtures.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

using test::ChildTexts;
using test::RecordedConnector;
using test::RecordingObserver;
using test::Root;

constexpr auto kCounter = SnmpValue::Type::Counter;

SnmpRun RunAgainst(RecordedConnector& connector, SnmpTree& tree, RecordingObserver& observer,
                   std::vector<std::string> communities = {"public"}, SnmpAccess access = {}) {
    std::stop_source stop;
    return RunSnmpSession({"10.0.0.1", std::move(communities), 1000, 2, std::move(access)},
                          connector, tree, observer, stop.get_token());
}

TEST(SnmpTexts, TimesSizesAndNames) {
    EXPECT_EQ(UpTimeText(8640000 + 360000 * 2 + 6000 * 3 + 450),
              "1 giorni, 2 ore, 3 minuti, 4 secondi");
    EXPECT_EQ(SecondsText(3725), "0 giorni, 1 ore, 2 minuti, 5 secondi");
    EXPECT_EQ(CompletedText(45), "SNMP Scan Completato in 0.045 secondi.");
    EXPECT_EQ(CompletedText(12005), "SNMP Scan Completato in 12.005 secondi.");
    EXPECT_EQ(SizeText(1024), "1024 bytes");
    EXPECT_EQ(SizeText(1025), "1.00 Kb");
    EXPECT_EQ(SizeText(1048577), "1.00 Mb");
    EXPECT_EQ(SizeText(3000000.0 * 1024), "2929.69 Mb");
    EXPECT_EQ(SizeText(-5), "0 bytes");
    EXPECT_EQ(InterfaceTypeName(23), "unrecognized");
    EXPECT_EQ(InterfaceTypeName(0), "unrecognized");
    EXPECT_EQ(InterfaceTypeName(99), "unrecognized");
    EXPECT_EQ(RtoAlgorithmName(1), "Other");
    EXPECT_EQ(RtoAlgorithmName(4), "Van Jacobson's Algorithm");
    EXPECT_EQ(RtoAlgorithmName(5), "Other");
    EXPECT_EQ(LanManagerTitle(0), "LAN Manager");
    EXPECT_EQ(LanManagerTitle(0x09), "LAN Manager WORKSTATION - PRIMARY DC");
    EXPECT_EQ(StatLine("Default TTL:", "64"), "Default TTL:                        64");
    // Outside text: cut at NUL, Latin-1 read as such, control characters shown as '?', capped.
    EXPECT_EQ(ShownOctets(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(ShownOctets("Velocit\xE0"), "Velocit\xC3\xA0");
    EXPECT_EQ(ShownOctets("a\x1b[2Jb\x07"), "a?[2Jb?");
    EXPECT_EQ(ShownOctets(std::string(70000, 'x')).size(), kMaxShownOctets);
}

TEST(SnmpSession, OnlyTheSecondCommunityAnswersAndNoSysName) {
    RecordedConnector connector;
    connector.accepted = {"second"};
    connector.agent.Text("1.3.6.1.2.1.1.1.0", "Lab agent");
    SnmpTree tree;
    RecordingObserver observer;
    const SnmpRun run = RunAgainst(connector, tree, observer, {"first", "second"});
    EXPECT_EQ(run.outcome, SnmpOutcome::Completed);
    EXPECT_EQ(connector.tried, (std::vector<std::string>{"first", "second"}));
    const auto at =
        std::find(observer.statuses.begin(), observer.statuses.end(), "Lettura MIB di Sistema");
    ASSERT_NE(at, observer.statuses.begin());
    EXPECT_EQ(*(at - 1), "Tentativo di connessione in corso...");
    EXPECT_EQ(
        ChildTexts(tree, *Root(tree, "Dettagli Sistema")),
        (std::vector<std::string>{"Descrizione:      Lab agent", "Community String: second"}));
    EXPECT_EQ(observer.icons.back(), kIconCompleted);
    EXPECT_TRUE(observer.answered.value_or(false));
}

TEST(SnmpSession, NoCommunityAnswersOrNoneToTry) {
    for (const auto& communities :
         {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c"}}) {
        RecordedConnector connector;
        SnmpTree tree;
        RecordingObserver observer;
        EXPECT_EQ(RunAgainst(connector, tree, observer, communities).outcome, SnmpOutcome::Failed);
        EXPECT_EQ(connector.tried, communities);
        EXPECT_EQ(observer.statuses.back(), "Connessione SNMP non riuscita");
        EXPECT_EQ(observer.icons.back(), kIconFailed);
        EXPECT_FALSE(observer.answered.value_or(true));
    }
}

// A small agent: system group, three interfaces announced but two rows, one network and two
// routes (one on an interface, one on none), a listening and an established TCP connection.
RecordedConnector SmallAgent() {
    RecordedConnector c;
    c.accepted = {"public"};
    auto& a = c.agent;
    a.Text("1.3.6.1.2.1.1.1.0", "Router");
    a.Text("1.3.6.1.2.1.1.5.0", "r1");
    a.Text("1.3.6.1.2.1.1.4.0", "noc");
    a.Text("1.3.6.1.2.1.1.6.0", "rack 1");
    a.Number("1.3.6.1.2.1.1.3.0", 360000, SnmpValue::Type::TimeTicks);
    a.Number("1.3.6.1.2.1.4.1.0", 1);
    a.Number("1.3.6.1.2.1.2.1.0", 3);
    // Interface 1: loopback. Interface 2: Ethernet at 10 Mbit/s, whose ifInOctets GET fails.
    a.Number("1.3.6.1.2.1.2.2.1.1.1", 1);
    a.Text("1.3.6.1.2.1.2.2.1.2.1", "lo");
    a.Number("1.3.6.1.2.1.2.2.1.3.1", 24);
    a.Number("1.3.6.1.2.1.2.2.1.1.2", 2);
    a.Text("1.3.6.1.2.1.2.2.1.2.2", "");
    a.Number("1.3.6.1.2.1.2.2.1.3.2", 6);
    a.Number("1.3.6.1.2.1.2.2.1.5.2", 10000000, SnmpValue::Type::Gauge);
    a.Number("1.3.6.1.2.1.2.2.1.4.2", 1500);
    a.values[*ParseOid("1.3.6.1.2.1.2.2.1.6.2")] = {
        SnmpValue::Type::OctetString, 0, "\x00\x11\x22\xAA\xBB\xCC", {}};
    a.values[*ParseOid("1.3.6.1.2.1.2.2.1.6.2")].octets =
        std::string("\x00\x11\x22\xAA\xBB\xCC", 6);
    a.Number("1.3.6.1.2.1.2.2.1.8.2", 1);
    a.Number("1.3.6.1.2.1.2.2.1.9.2", 100, SnmpValue::Type::TimeTicks);
    a.Number("1.3.6.1.2.1.2.2.1.10.2", 5, kCounter);
    a.failingGets.insert(*ParseOid("1.3.6.1.2.1.2.2.1.10.2"));
    // Networks and routes.
    a.Address("1.3.6.1.2.1.4.20.1.1.10.0.0.1", {10, 0, 0, 1});
    a.Number("1.3.6.1.2.1.4.20.1.2.10.0.0.1", 2);
    a.Address("1.3.6.1.2.1.4.20.1.3.10.0.0.1", {255, 255, 255, 0});
    a.Address("1.3.6.1.2.1.4.21.1.1.0.0.0.0", {0, 0, 0, 0});
    a.Number("1.3.6.1.2.1.4.21.1.2.0.0.0.0", 2);
    a.Address("1.3.6.1.2.1.4.21.1.7.0.0.0.0", {10, 0, 0, 254});
    a.Number("1.3.6.1.2.1.4.21.1.8.0.0.0.0", 4);
    a.Number("1.3.6.1.2.1.4.21.1.9.0.0.0.0", 3);
    a.Number("1.3.6.1.2.1.4.21.1.10.0.0.0.0", 3725);
    a.Address("1.3.6.1.2.1.4.21.1.11.0.0.0.0", {0, 0, 0, 0});
    a.Address("1.3.6.1.2.1.4.21.1.1.10.9.0.0", {10, 9, 0, 0});
    a.Number("1.3.6.1.2.1.4.21.1.2.10.9.0.0", 7);
    a.Address("1.3.6.1.2.1.4.21.1.11.10.9.0.0", {255, 255, 0, 0});
    // TCP: a listener on 22 and a connection.
    a.Number("1.3.6.1.2.1.6.4.0", static_cast<std::uint32_t>(-1));
    a.Number("1.3.6.1.2.1.6.13.1.1.0.0.0.0.22.0.0.0.0.0", 2);
    a.Address("1.3.6.1.2.1.6.13.1.2.0.0.0.0.22.0.0.0.0.0", {0, 0, 0, 0});
    a.Number("1.3.6.1.2.1.6.13.1.3.0.0.0.0.22.0.0.0.0.0", 22);
    a.Number("1.3.6.1.2.1.6.13.1.1.10.0.0.1.22.10.0.0.9.40000", 5);
    a.Address("1.3.6.1.2.1.6.13.1.2.10.0.0.1.22.10.0.0.9.40000", {10, 0, 0, 1});
    a.Number("1.3.6.1.2.1.6.13.1.3.10.0.0.1.22.10.0.0.9.40000", 22);
    a.Address("1.3.6.1.2.1.6.13.1.4.10.0.0.1.22.10.0.0.9.40000", {10, 0, 0, 9});
    a.Number("1.3.6.1.2.1.6.13.1.5.10.0.0.1.22.10.0.0.9.40000", 40000);
    // Host resources: memory, a drive.
    a.Number("1.3.6.1.2.1.25.2.2.0", 523760);
    a.Number("1.3.6.1.4.1.77.1.2.24.0", 1);
    a.Text("1.3.6.1.4.1.77.1.2.25.1.1.5.97.100.109.105.110", "admin");
    a.Number("1.3.6.1.2.1.25.2.3.1.1.1", 1);
    a.ObjectId("1.3.6.1.2.1.25.2.3.1.2.1", "1.3.6.1.2.1.25.2.1.4");
    a.Text("1.3.6.1.2.1.25.2.3.1.3.1", "/");
    a.Number("1.3.6.1.2.1.25.2.3.1.4.1", 4096);
    a.Number("1.3.6.1.2.1.25.2.3.1.5.1", 1000);
    a.Number("1.3.6.1.2.1.25.2.3.1.6.1", 250);
    return c;
}

TEST(SnmpSession, MibTwoSectionsOfASmallAgent) {
    RecordedConnector connector = SmallAgent();
    SnmpTree tree;
    RecordingObserver observer;
    ASSERT_EQ(RunAgainst(connector, tree, observer).outcome, SnmpOutcome::Completed);
    EXPECT_EQ(
        ChildTexts(tree, *Root(tree, "Dettagli Sistema")),
        (std::vector<std::string>{
            "Descrizione:      Router", "Community String: public", "Nome:             r1",
            "Contatto:         noc", "Locazione:        rack 1",
            "Up Time:          0 giorni, 1 ore, 0 minuti, 0 secondi", "Router:           SI"}));
    const LineId interfaces = *Root(tree, "Interfacce di Rete");
    // Three announced, two rows: the walk ends after the second; networks and routes follow.
    ASSERT_EQ(ChildTexts(tree, interfaces),
              (std::vector<std::string>{"Totale Interfacce: 3", "Interfaccia 01: lo",
                                        "Interfaccia 02: No Name"}));
    const LineId lo = tree.Children(interfaces)[1];
    EXPECT_EQ(ChildTexts(tree, lo), (std::vector<std::string>{"Tipo:             Local Loopback"}));
    const LineId eth = tree.Children(interfaces)[2];
    // The failed ifInOctets GET drops the rest of the row (no Input/Output lines); the network
    // and the route on this interface are added under it afterwards.
    EXPECT_EQ(ChildTexts(tree, eth),
              (std::vector<std::string>{
                  "Tipo:             Ethernet - CSMA/CD", "Velocità:         10 Mbps",
                  "MTU:              1500 byte", "Indirizzo Fisico: 001122AABBCC",
                  "Stato:            Attiva",
                  "Up Time:          0 giorni, 0 ore, 0 minuti, 1 secondi", "Dettagli Input/Output",
                  "IP Address: 10.0.0.1        - Subnet Mask: 255.255.255.0  ", "Routes"}));
    const LineId routes = *Root(tree, "Routes");
    ASSERT_EQ(tree.Children(routes).size(), 2u);
    const LineId viaEth = tree.Children(routes)[0];
    EXPECT_EQ(ChildTexts(tree, viaEth),
              (std::vector<std::string>{"Interfaccia 02: No Name", "Next Hop: 10.0.0.254",
                                        "Type:     Remote", "Protocol: Network Management Protocol",
                                        "Up Time:  0 giorni, 1 ore, 2 minuti, 5 secondi"}));
    // A route whose interface is unknown: only under the root, without an interface copy.
    EXPECT_TRUE(tree.Children(tree.Children(routes)[1]).empty());
    const LineId tcp = *tree.FindChild(*Root(tree, "Protocols Statistics"), "TCP  Statistics");
    EXPECT_EQ(ChildTexts(tree, tree.Children(tcp)[0]),
              (std::vector<std::string>{
                  "Status        Local Address  : Port   <->   Remote Address : Port",
                  "Listen        0.0.0.0        :   22   <->   *",
                  "Established   10.0.0.1       :   22   <->   10.0.0.9       :40000"}));
    EXPECT_EQ(ChildTexts(tree, tcp)[1], StatLine("Max Total Connections:", "Dynamic"));
    const LineId info = *Root(tree, "System Information");
    EXPECT_EQ(ChildTexts(tree, info)[0], "Memory Size:         512 MB");
    const LineId drives = *tree.FindChild(info, "Drives");
    EXPECT_EQ(ChildTexts(tree, tree.Children(drives)[0]),
              (std::vector<std::string>{
                  "Type:               Fixed Disk", "Size:               3.91 Mb",
                  "Free:               75% -> 2.93 Mb", "Used:               25% -> 1000.00 Kb"}));
}

TEST(SnmpSession, AccountsOfZeroEndTheChain) {
    RecordedConnector connector = SmallAgent();
    connector.agent.Number("1.3.6.1.4.1.77.1.2.24.0", 0);
    connector.agent.Number("1.3.6.1.2.1.25.2.2.0", 524288);
    SnmpTree tree;
    RecordingObserver observer;
    ASSERT_EQ(RunAgainst(connector, tree, observer).outcome, SnmpOutcome::Completed);
    EXPECT_EQ(ChildTexts(tree, *Root(tree, "System Information")),
              (std::vector<std::string>{"Memory Size:         513 MB"}));
}

// An agent without the LAN Manager MIB (net-snmp as it installs): its sections are left out, the
// Host Resources ones follow; devices and processes are found where the agent numbers them.
TEST(SnmpSession, WithoutLanManagerTheHostResourcesFollow) {
    RecordedConnector connector = SmallAgent();
    connector.agent.values.erase(*ParseOid("1.3.6.1.4.1.77.1.2.24.0"));
    connector.agent.Number("1.3.6.1.2.1.25.3.2.1.1.196608", 196608);
    connector.agent.ObjectId("1.3.6.1.2.1.25.3.2.1.2.196608", "1.3.6.1.2.1.25.3.1.3");
    connector.agent.Text("1.3.6.1.2.1.25.3.2.1.3.196608", "GenuineIntel: Core");
    connector.agent.Number("1.3.6.1.2.1.25.3.2.1.5.196608", 2);
    connector.agent.Number("1.3.6.1.2.1.25.4.2.1.1.412", 412);
    connector.agent.Text("1.3.6.1.2.1.25.4.2.1.2.412", "snmpd");
    SnmpTree tree;
    RecordingObserver observer;
    ASSERT_EQ(RunAgainst(connector, tree, observer).outcome, SnmpOutcome::Completed);
    const LineId info = *Root(tree, "System Information");
    EXPECT_FALSE(tree.FindChild(info, "Accounts"));
    EXPECT_TRUE(tree.FindChild(info, "Drives"));
    EXPECT_EQ(ChildTexts(tree, *tree.FindChild(info, "Devices")),
              (std::vector<std::string>{"Processor: GenuineIntel: Core"}));
    EXPECT_EQ(ChildTexts(tree, *tree.FindChild(info, "Processes")), (std::vector<std::string>{"snmpd"}));
}

TEST(SnmpSession, WalksEndOnAnswersThatDoNotMoveForward) {
    // An agent whose GETNEXT always answers with the name it was asked for (a loop), or with a
    // smaller one: each walk ends at once, and the session ends.
    class Circling : public SnmpAgent {
    public:
        Circling(bool backwards, std::size_t& nexts) : backwards_(backwards), nexts_(nexts) {}
        std::optional<SnmpBinding> Get(const Oid& n) override {
            if (n == Oid{1, 3, 6, 1, 2, 1, 1, 1, 0})
                return SnmpBinding{n, {SnmpValue::Type::OctetString, 0, "x", {}}};
            return SnmpBinding{n, {SnmpValue::Type::Integer, 1, {}, {}}};
        }
        std::optional<SnmpBinding> GetNext(const Oid& n) override {
            ++nexts_;
            Oid answer = n;
            if (backwards_ && !answer.empty())
                answer.back() = answer.back() > 0 ? answer.back() - 1 : 0;
            return SnmpBinding{answer, {SnmpValue::Type::Integer, 1, {}, {}}};
        }

    private:
        bool backwards_;
        std::size_t& nexts_;
    };
    class Connector : public SnmpConnector {
    public:
        explicit Connector(bool backwards) : backwards_(backwards) {}
        std::unique_ptr<SnmpAgent> Open(const std::string&, const std::string&, std::uint32_t, int,
                                        std::stop_token) override {
            return std::make_unique<Circling>(backwards_, nexts);
        }
        std::size_t nexts = 0;  // outlives the agents the session closes

    private:
        bool backwards_;
    };
    for (const bool backwards : {false, true}) {
        Connector connector(backwards);
        SnmpTree tree;
        RecordingObserver observer;
        std::stop_source stop;
        const SnmpRun run = RunSnmpSession({"10.0.0.1", {"public"}, 1000, 2, {}}, connector, tree,
                                           observer, stop.get_token());
        EXPECT_EQ(run.outcome, SnmpOutcome::Completed);
        EXPECT_GT(connector.nexts, 0u) << backwards;
        EXPECT_LT(connector.nexts, 20u) << backwards;
    }
}

TEST(SnmpTree, TabbedExport) {
    SnmpTree tree;
    const LineId root = tree.Add(kTreeTop, "root", 0);
    const LineId child = tree.Add(root, "child", 0);
    tree.Add(child, "grandchild", 0);
    EXPECT_EQ(tree.TabbedText(), "root\r\n\tchild\r\n\t\tgrandchild\r\n");
    EXPECT_EQ(
        tree.Json(),
        R"([{"text":"root","icon":0,"children":[{"text":"child","icon":0,"children":[{"text":"grandchild","icon":0}]}]}])");
}

}  // namespace
}  // namespace vtx

namespace vtx {
namespace {

TEST(SnmpSession, ThroughBulkRunsTheTreeIsTheSameWithFarFewerRequests) {
    RecordedConnector v1 = SmallAgent();
    v1.agent.failingGets.clear();
    RecordedConnector v2 = SmallAgent();
    v2.agent.failingGets.clear();
    SnmpTree tree1, tree2;
    RecordingObserver seen1, seen2;
    const SnmpRun run1 = RunAgainst(v1, tree1, seen1);
    SnmpAccess access;
    access.version = SnmpVersion::V2c;
    access.bulkSize = 10;
    const SnmpRun run2 = RunAgainst(v2, tree2, seen2, {"public"}, access);
    ASSERT_EQ(run1.outcome, SnmpOutcome::Completed);
    ASSERT_EQ(run2.outcome, SnmpOutcome::Completed);
    EXPECT_EQ(tree2.TabbedText(), tree1.TabbedText());
    EXPECT_EQ(v1.agent.bulkRequests, 0u) << "SNMPv1 asks as it always did";
    EXPECT_GT(v2.agent.bulkRequests, 0u);
    EXPECT_EQ(run2.requests, v2.agent.requests) << "the count is what went to the agent";
    // Most of this small agent's requests are GETs of objects it does not have, one request
    // either way; the lab's agent shows the gain of a real MIB.
    EXPECT_LT(run2.requests, run1.requests);
}

TEST(SnmpSession, ConnectionFailuresSayWhy) {
    struct Case {
        SnmpVersion version;
        bool answersSnmp;
        std::string status;
    };
    const Case cases[] = {
        {SnmpVersion::V1, true, "Connessione SNMP non riuscita"},
        {SnmpVersion::V2c, true,
         "Connessione SNMP non riuscita: l'agente non accetta le Community String"},
        {SnmpVersion::V2c, false, "Connessione SNMP non riuscita: nessuna risposta entro il timeout"},
        {SnmpVersion::V3, true,
         "Connessione SNMP non riuscita: impostazioni SNMPv3 incomplete (Versione SNMP e sicurezza)"},
    };
    for (const Case& c : cases) {
        RecordedConnector connector = SmallAgent();
        connector.answersSnmp = c.answersSnmp;
        SnmpTree tree;
        RecordingObserver observer;
        SnmpAccess access;
        access.version = c.version;
        const SnmpRun run = RunAgainst(connector, tree, observer, {"wrong"}, access);
        EXPECT_EQ(run.outcome, SnmpOutcome::Failed);
        ASSERT_FALSE(observer.statuses.empty());
        EXPECT_EQ(observer.statuses.back(), c.status);
        if (c.version == SnmpVersion::V3) {
            EXPECT_TRUE(connector.tried.empty()) << "nothing is sent without a user";
        }
    }
}

}  // namespace
}  // namespace vtx
