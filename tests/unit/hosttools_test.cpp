// The host analysis' toolkit-free parts: the block split, the banner step's parsing, the OS
// test, the associations file and argument templates, the name rows, and a real port scan on
// loopback.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "common/socket.h"
#include "hosttools/associations_file.h"
#include "hosttools/banner.h"
#include "hosttools/host_names.h"
#include "hosttools/host_probes.h"
#include "hosttools/ping_sampler.h"
#include "hosttools/hop_monitor.h"
#include "hosttools/route_tree.h"
#include "hosttools/port_scan.h"
#include "hosttools/node_search.h"
#include "engine/engine_view.h"
#include "engine/scan_engine.h"
#include "profile/profile_store.h"
#include "temp_folder.h"

using namespace vtx;

TEST(PortScanPlan, BlocksOfNine) {
    struct Case {
        std::size_t entries, full;
        bool partial;
        std::size_t workers;
    };
    for (const Case c : {Case{205, 22, true, 23}, Case{18, 2, false, 2}, Case{0, 0, false, 0},
                         Case{9, 1, false, 1}, Case{10, 1, true, 2}}) {
        const BlockPlan plan = PlanBlocks(c.entries);
        EXPECT_EQ(plan.fullBlocks, c.full) << c.entries;
        EXPECT_EQ(plan.partialBlock, c.partial) << c.entries;
        EXPECT_EQ(plan.workers(), c.workers) << c.entries;
        const std::vector<Block> blocks = Blocks(c.entries);
        ASSERT_EQ(blocks.size(), c.workers) << c.entries;
        std::size_t covered = 0, pauses = 0;
        for (const Block& b : blocks) {
            EXPECT_EQ(b.first, covered);
            covered += b.count;
            pauses += b.pauseAfter;
        }
        EXPECT_EQ(covered, c.entries);
        // One pause, after the middle full block; none when there is no full block.
        EXPECT_EQ(pauses, c.full > 0 ? 1u : 0u) << c.entries;
        if (c.full > 0) {
            EXPECT_TRUE(blocks[c.full / 2].pauseAfter);
        }
    }
}

TEST(Banner, FromEachKindOfReply) {
    struct Case {
        int port;
        std::string received;
        bool closed;
        std::optional<std::string> banner;
    };
    const Case cases[] = {
        {21, "220 Service ready\r\n230 more\r\n", false, "220 Service ready\r"},  // CR stays
        {22, "SSH-2.0-OpenSSH_9.2\r\n", false, "SSH-2.0-OpenSSH_9.2\r"},
        {13, "no line feed", false, "no line feed"},
        {25, "", true, ""},  // closed at once: empty, but information
        {80, "", true, std::nullopt},
        {443, "", true, std::nullopt},
        {80, "HTTP/1.0 404 Not Found\r\nServer: Apache (Debian)", false, "Server: Apache (Debian)"},
        {80, "HTTP/1.0 404 Not Found\r\nServer: nginx\r\nDate: x\r\n", false, "Server: nginx\r"},
        {443, "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n", false, std::nullopt},
        {80, "HTTP/1.0 200 OK\r\nserver: lower case\r\n", false, std::nullopt},  // exact case only
        {8080, "Server: x\n", false, std::nullopt},                                // no banner step
        {21, std::string("220 a\0hidden\n", 13), false, "220 a"},                 // a NUL ends the text
        {21, "220 \x1b]0;owned\x07\xff\n", false, "220 ?]0;owned?\xEF\xBF\xBD"},  // shown safely
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BannerFromReply(c.port, c.received, c.closed), c.banner) << c.port << " " << c.received;
    }
    EXPECT_EQ(BannerFromReply(21, std::string(800, 'x'), false)->size(), kBannerReadLimit);
}

TEST(Banner, OperatingSystemFromTheServerLine) {
    EXPECT_EQ(OsFromServerBanner("Server: Apache/1.3.27 (Unix) (Red-Hat/Linux)"), "Red-Hat/Linux");
    EXPECT_EQ(OsFromServerBanner("Server: Apache (Debian)"), "Debian");
    EXPECT_EQ(OsFromServerBanner("Server: odd (unclosed"), "unclosed");
    EXPECT_EQ(OsFromServerBanner("Server: Microsoft-IIS/5.0"), std::nullopt);
}

TEST(Banner, HttpProbeBytes) {
    EXPECT_EQ(BannerProbe(80),
              "GET /QwiblRul3z.html HTTP/1.0\nConnection: Keep-Alive\n"
              "User-Agent: Mozilla/4.73 [en] (X11; I; Linux 2.2.15-4mdk i686)\n\n\n");
    EXPECT_EQ(BannerProbe(443).substr(0, 28), "GET /stokazzo.html HTTP/1.0\n");
    EXPECT_EQ(BannerProbe(21), "");
}

TEST(OsTest, FirstReplyToACodedRequestDecidesAndTheServerOverrides) {
    OsTest lost;
    // The first request was lost: later replies to code-0 requests (pings 2-4, the trace's
    // destination) leave the label open.
    EXPECT_EQ(lost.Decide(PingRequestCode(1), 0), std::nullopt);
    EXPECT_EQ(lost.Decide(0, 0), std::nullopt);
    EXPECT_EQ(lost.state(), HostOs::Unknown);
    OsTest windows;
    EXPECT_EQ(windows.Decide(PingRequestCode(0), 0), HostOs::Windows);
    EXPECT_EQ(windows.Decide(PingRequestCode(0), 30), std::nullopt) << "decided once";
    OsTest linux;
    EXPECT_EQ(linux.Decide(PingRequestCode(0), 30), HostOs::NotWindows);
    linux.Override();
    EXPECT_EQ(linux.Decide(PingRequestCode(0), 0), std::nullopt);
    EXPECT_STREQ(OsLabelText(HostOs::NotWindows), "NON WINDOWS");
}

TEST(Traceroute, RowTexts) {
    TraceHop hop{3, false, false, *ParseDotted("10.0.0.1"), 12};
    EXPECT_EQ(TraceCaption(hop), "03");
    EXPECT_EQ(TraceAddressText(hop), "10.0.0.1");
    EXPECT_EQ(TraceTimeText(hop), "12 ms");
    hop.destination = true;
    EXPECT_EQ(TraceCaption(hop), "-->");
    const TraceHop silent{7, true};
    EXPECT_EQ(TraceAddressText(silent), "...");
    EXPECT_EQ(TraceTimeText(silent), ".. ms");
}

TEST(Associations, FileRoundTripAndDamage) {
    AssociationList list;
    list.Set({"80", "", "http://$IP:$PORT/"});
    list.Set({"23", "/usr/bin/xterm", "-e telnet $IP $PORT"});
    list.Set({"80", "/usr/bin/firefox", "$IP"});  // replaces, moves to the end
    ASSERT_EQ(list.items().size(), 2u);
    EXPECT_EQ(list.Find("80")->program, "/usr/bin/firefox");
    EXPECT_EQ(list.Find("21"), nullptr);
    const auto bytes = SerializeAssociations(list);
    ASSERT_EQ(bytes.size(), 4 + 2 * kAssociationRecordSize);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[4], 23);                    // port, little-endian
    EXPECT_EQ(bytes[4 + 4], '/');               // path at offset 4
    EXPECT_EQ(bytes[4 + 264], '-');             // template at offset 264
    EXPECT_EQ(bytes[4 + 4 + 259], 0);           // the path's field ends with zeros
    const AssociationsRead back = ParseAssociations(bytes);
    EXPECT_FALSE(back.error);
    EXPECT_EQ(back.list.items(), list.items());

    // Cut inside the second record: the first is kept and the damage told.
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + 4 + kAssociationRecordSize + 100);
    const AssociationsRead partial = ParseAssociations(cut);
    ASSERT_EQ(partial.list.items().size(), 1u);
    EXPECT_EQ(partial.list.items()[0].port, "23");
    ASSERT_TRUE(partial.error);
    std::vector<std::uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_TRUE(ParseAssociations(huge).error);  // no allocation for a count the file cannot hold
}

TEST(Associations, MissingFileIsCreatedEmpty) {
    test::TempFolder folder;
    const auto path = folder.path / kAssociationsFileName;
    const AssociationsRead read = ReadAssociationsFile(path);
    EXPECT_FALSE(read.error);
    EXPECT_TRUE(read.list.items().empty());
    std::ifstream file(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(content, std::string(4, '\0'));
}

TEST(Associations, ArgumentTemplates) {
    EXPECT_EQ(ExpandArguments("$IP $PORT", "10.0.0.5", "8080"), "10.0.0.5 8080");
    EXPECT_EQ(ExpandArguments("$PORT $PORT", "10.0.0.5", "8080"), "8080 $PORT");
    EXPECT_EQ(ExpandArguments("$IP$IP", "10.0.0.5", "80"), "10.0.0.5$IP");
    EXPECT_EQ(ExpandArguments("http://$IP:$PORT/", "10.0.0.5", "80"), "http://10.0.0.5:80/");
}

TEST(HostNames, RowsForWhatTheLookupsGave) {
    const Ipv4 address = *ParseDotted("10.0.0.5");
    const auto none = NameRowsFor(address, std::nullopt, {});
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0].type, "Primary Name");
    EXPECT_EQ(none[0].value, "nessuno");
    EXPECT_FALSE(none[1].found);

    const auto full = NameRowsFor(address, HostEntry{"pc5.lan", {"www", "ftp\x1b[2J"}},
                                  {address, *ParseDotted("10.0.0.6")});
    ASSERT_EQ(full.size(), 5u);
    EXPECT_EQ(full[2].value, "ftp?[2J");  // names are shown as plain text
    EXPECT_EQ(full[3].type, "Primary Address");
    EXPECT_EQ(full[4].type, "IP Address");
    EXPECT_EQ(full[4].value, "10.0.0.6");

    const auto noAddresses = NameRowsFor(address, HostEntry{"pc5.lan", {}}, {});
    ASSERT_EQ(noAddresses.size(), 3u);
    EXPECT_EQ(noAddresses[1].value, "nessuno");
    EXPECT_EQ(noAddresses[2].value, "10.0.0.5");
}

namespace {

class Collector : public PortScanObserver {
public:
    void PortTried(std::size_t tried) override { triedMax = std::max(triedMax.load(), tried); }
    void PortOpen(const OpenPort& row) override {
        std::lock_guard lock(mutex);
        open.push_back(row.port);
    }
    void ServerOs(const std::string&) override {}
    std::atomic<std::size_t> triedMax{0};
    std::mutex mutex;
    std::vector<int> open;
};

// A listening socket on loopback; its port.
int Listen(Socket& socket) {
    socket = Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (::bind(socket.fd(), reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(socket.fd(), 16) != 0 ||
        ::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        return 0;
    }
    return ntohs(at.sin_port);
}

}  // namespace

// A real scan on loopback: exactly the listening ports are listed (twice when listed twice), a
// closed port is not, and every entry is tried.
TEST(PortScan, ListsTheOpenPortsOfLoopback) {
    Socket a, b, closed;
    const int portA = Listen(a);
    const int portB = Listen(b);
    const int portClosed = Listen(closed);
    ASSERT_TRUE(portA && portB && portClosed);
    closed.close();
    std::vector<ServiceEntry> services;
    for (int i = 0; i < 10; ++i) InsertInPortOrder(services, {portClosed, "closed", ""});
    InsertInPortOrder(services, {portA, "a", "first"});
    InsertInPortOrder(services, {portB, "b", ""});
    InsertInPortOrder(services, {portB, "b", "again"});
    Collector seen;
    PortScanSettings settings;
    settings.startDelayMs = 0;
    EXPECT_TRUE(RunPortScan(*ParseDotted("127.0.0.1"), services, settings, seen, {}));
    std::sort(seen.open.begin(), seen.open.end());
    std::vector<int> expected = {portA, portB, portB};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen.open, expected);
    EXPECT_EQ(seen.triedMax, services.size());
}

// A stop ends the scan promptly even while every connection is still waiting, and no row comes
// after it. The waiting connections: a loopback listener whose accept queue is full drops
// further SYNs, as a filtered port does.
TEST(PortScan, StopEndsItPromptly) {
    Socket full;
    const int port = Listen(full);
    ASSERT_TRUE(port);
    ::listen(full.fd(), 0);
    std::vector<Socket> queued;
    for (int i = 0; i < 4; ++i) {
        Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(s.fd(), reinterpret_cast<sockaddr*>(&to), sizeof to);
        queued.push_back(std::move(s));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<ServiceEntry> services(40, ServiceEntry{port, "x", ""});
    Collector seen;
    PortScanSettings settings;
    settings.startDelayMs = 0;
    settings.connectTimeoutMs = 60000;
    std::stop_source stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunPortScan(*ParseDotted("127.0.0.1"), services, settings, seen, stop.get_token()));
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(seen.open.empty());
}

TEST(PingGraph, StatisticsTexts) {
    PingStats stats(1000);
    EXPECT_EQ(stats.MinText(), "Min: 1000");  // the time-out until an answer comes
    for (std::uint32_t rtt : {3u, 5u, 4u}) stats.Answer(rtt);
    EXPECT_EQ(stats.MinText(), "Min: 003");
    EXPECT_EQ(stats.MaxText(), "Max: 005");
    EXPECT_EQ(stats.AvgText(), "Avg: 004");
    PingStats truncated;
    for (std::uint32_t rtt : {4u, 5u, 5u, 5u, 5u}) truncated.Answer(rtt);  // 4.8
    EXPECT_EQ(truncated.AvgText(), "Avg: 004");
    truncated.timeouts = 3;
    EXPECT_EQ(truncated.TimeoutText(), "TOut: 03");
}

// The sampler on loopback: one request at a time, numbered from 0, each answered; a stop ends it.
TEST(PingGraph, SamplesLoopbackUntilStopped) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs raw sockets (root)";
    std::vector<PingSample> samples;
    std::stop_source stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.request_stop();
    });
    PingStats last;
    EXPECT_TRUE(RunPingSampler(*ParseDotted("127.0.0.1"), 1000,
                               [&](const PingSample& s, const PingStats& stats) {
                                   samples.push_back(s);
                                   last = stats;
                               },
                               stop.get_token()));
    stopper.join();
    ASSERT_GE(samples.size(), 3u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i].request, i);
        EXPECT_EQ(samples[i].kind, PingSample::Kind::Reply);
    }
    EXPECT_EQ(last.answered, samples.size());
    EXPECT_EQ(last.timeouts, 0u);
}

TEST(ListSearch, FindsByTheCheckedFieldsWhateverTheCase) {
    SilentEngineView view;
    ScanEngine engine{view, 1};
    auto add = [&](const char* ip, const char* host, const char* nbtName, const char* nbtUser) {
        NodeSnapshot s;
        s.ip = *ParseDotted(ip);
        s.hostName = host;
        auto row = RowFromSnapshot(s);
        row->texts[kColNbtName] = nbtName;
        row->texts[kColNbtUser] = nbtUser;
        engine.nodes.Insert(std::move(row), engine.sortKey);
    };
    add("10.0.0.1", "fileserver.lan", "FS1", "admin");
    add("10.0.0.2", "-", "PC2", "serveradmin");
    add("10.0.0.3", "printer.lan", "-", "-");
    engine.nodes.row(2).texts[kColMac] = "3C:D9:2B:0A:00:17 Hewlett Packard";
    auto addresses = [](const std::vector<SearchHit>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits) out.push_back(h.address);
        return out;
    };
    EXPECT_EQ(addresses(SearchNodes(engine, "SERV", {})), (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(addresses(SearchNodes(engine, "SERV", {false, false, true})), std::vector<std::string>{"10.0.0.2"});
    EXPECT_EQ(addresses(SearchNodes(engine, "SERV", {true, false, false})), std::vector<std::string>{"10.0.0.1"});
    // By hardware address (either separator) or maker; not when that field is off.
    for (const char* text : {"3C:D9:2B", "3C-D9-2B", "HEWLETT"}) {
        EXPECT_EQ(addresses(SearchNodes(engine, text, {})), std::vector<std::string>{"10.0.0.3"}) << text;
    }
    EXPECT_TRUE(SearchNodes(engine, "HEWLETT", {true, true, true, false}).empty());
    EXPECT_TRUE(SearchNodes(engine, "", {}).empty());
    EXPECT_TRUE(SearchNodes(engine, "NOTHING", {}).empty());
}

TEST(AdvancedTrace, QualityAndStatistics) {
    struct Case {
        std::uint32_t ms, medium, bad;
        HopQuality quality;
    };
    for (const Case c : {Case{49, 50, 150, HopQuality::Good}, Case{50, 50, 150, HopQuality::Medium},
                         Case{149, 50, 150, HopQuality::Medium}, Case{150, 50, 150, HopQuality::Bad},
                         // medium above bad: below medium good, else bad
                         Case{199, 200, 100, HopQuality::Good}, Case{200, 200, 100, HopQuality::Bad}}) {
        EXPECT_EQ(QualityOf(c.ms, c.medium, c.bad), c.quality) << c.ms << " " << c.medium << " " << c.bad;
    }
    HopStats stats;
    stats.Answer(4);
    stats.Answer(5);
    stats.Answer(5);  // 14 / 3 = 4.67
    EXPECT_EQ(stats.average, 4u);
    EXPECT_EQ(stats.minimum, 4u);
    EXPECT_EQ(stats.maximum, 5u);
    stats.Lose();
    EXPECT_FALSE(stats.last);
    EXPECT_TRUE(stats.lastLost);
    EXPECT_EQ(stats.lost, 1u);
    EXPECT_EQ(stats.answered, 3u);
}

TEST(RouteTree, MergesRoutesAsTheViewShowsThem) {
    const Ipv4 router = *ParseDotted("10.0.1.1");
    const Ipv4 b = *ParseDotted("10.0.2.20"), a = *ParseDotted("10.0.2.10"), lan = *ParseDotted("10.0.1.5");
    RouteTree tree;
    // Two nodes behind the same router: one router node, its children in address order.
    EXPECT_EQ(tree.Merge({{router, 1}, {b, 3}}, {"gw.lan"}, "b.lan"), 1);
    EXPECT_EQ(tree.Merge({{router, 2}, {a, 4}}, {"gw.lan"}, "-"), 1);
    // A node on this network: a direct child of the root, [00], image 5.
    EXPECT_EQ(tree.Merge({{lan, 0}}, {}, "pc5.lan"), 0);
    // A silent second hop: an unknown-hop node with the prefix of hop index 1, after the others.
    const Ipv4 far = *ParseDotted("10.0.9.9");
    tree.Merge({{router, 1}, {0, 0}, {far, 7}}, {"gw.lan", ""}, "far.lan");
    // The router's own route ends at it: it keeps its label and gets the end-node image.
    tree.Merge({{router, 1}}, {}, "gw.lan");
    const TreeNode& root = tree.root();
    ASSERT_EQ(root.children.size(), 2u);
    const TreeNode& gw = *root.children[0];
    EXPECT_EQ(gw.label, "[00] 10.0.1.1 (gw.lan) 1 msec");
    EXPECT_EQ(gw.image, 5);
    ASSERT_EQ(gw.children.size(), 3u);
    EXPECT_EQ(gw.children[0]->label, "[01] 10.0.2.10 (-) 4 msec");
    EXPECT_EQ(gw.children[0]->image, 2);
    EXPECT_EQ(gw.children[1]->key, b);
    EXPECT_EQ(gw.children[2]->label, "[01] ... (-)");
    EXPECT_EQ(gw.children[2]->image, 6);
    EXPECT_EQ(gw.children[2]->children[0]->label, "[02] 10.0.9.9 (far.lan) 7 msec");
    EXPECT_EQ(root.children[1]->label, "[00] 10.0.1.5 (pc5.lan) 0 msec");
    EXPECT_EQ(root.children[1]->image, 5);
    EXPECT_EQ(tree.ExportText(),
              "localhost\r\n\t[00] 10.0.1.1 (gw.lan) 1 msec\r\n\t\t[01] 10.0.2.10 (-) 4 msec\r\n"
              "\t\t[01] 10.0.2.20 (b.lan) 3 msec\r\n\t\t[01] ... (-)\r\n\t\t\t[02] 10.0.9.9 (far.lan) 7 msec\r\n"
              "\t[00] 10.0.1.5 (pc5.lan) 0 msec\r\n");
}
