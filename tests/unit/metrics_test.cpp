#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/classify.h"
#include "engine_fixtures.h"
#include "metrics/exposition.h"
#include "metrics/host_metrics.h"
#include "metrics/metrics_server.h"
#include "metrics/monitor_metrics.h"

namespace vtx {
namespace {

using namespace std::chrono_literals;

TEST(ExpositionTest, LabelValuesKeepInsideTheirQuotes) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain.vtxlab", "plain.vtxlab"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"back\\slash", "back\\\\slash"},
        {"two\nlines", "two\\nlines"},
        {"<script>alert(1)</script>", "<script>alert(1)</script>"},
        {"evil\x1b]0;owned\x07\r\t", "evil?]0;owned???"},
        {"bad \xff\xc0\xaf byte", "bad \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd byte"},
        {"caff\xc3\xa8", "caff\xc3\xa8"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeLabelValue(c.in), c.out) << c.in;
    // HELP texts escape the backslash and the line feed only.
    EXPECT_EQ(EscapeHelpText("a \"b\" \\ c\nd"), "a \"b\" \\\\ c\\nd");
}

TEST(ExpositionTest, SampleValues) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},          {1, "1"},         {0.093, "0.093"}, {1797428115, "1797428115"},
        {-2.5, "-2.5"},    {1e-3, "0.001"},  {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {INFINITY, "+Inf"}, {-INFINITY, "-Inf"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatSampleValue(value), text);
}

TEST(ExpositionTest, ListenAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"10.199.1.2:9464", true}, {"0.0.0.0:9464", true}, {"127.0.0.1:65535", true},
        {"223.255.255.255:1", true},
        {"127.0.0.1:65536", false}, {"127.0.0.1:", false}, {"127.0.0.1", false},
        {"localhost:9464", false}, {":9464", false},      {"127.0.0.1:94a", false},
        {"127.0.0.1:-1", false},    {"1.2.3.4:099999", false},
        // A port nobody could be told, addresses no server listens on, blanks.
        {"0.0.0.0:0", false},       {"10.199.1.2:0", false},  {"224.0.0.1:9464", false},
        {"239.255.255.250:9464", false}, {"240.0.0.1:9464", false},
        {"255.255.255.255:9464", false}, {" 10.199.1.2:9464", false},
        {"10.199.1.2 :9464", false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(ParseListenAddress(text).has_value(), ok) << text;
    const auto parsed = ParseListenAddress("10.199.1.2:9464");
    EXPECT_EQ(FormatDotted(parsed->address), "10.199.1.2");
    EXPECT_EQ(parsed->port, 9464);
}

// The format's structure: each family's HELP and TYPE once, before its samples, which follow
// together; counters end in _total. Gives the samples by their line's text up to the value.
std::map<std::string, std::string> CheckedSamples(const std::string& text) {
    std::map<std::string, std::string> samples;
    std::set<std::string> families;
    std::string current, line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (line.starts_with("# HELP ")) {
            current = line.substr(7, line.find(' ', 7) - 7);
            EXPECT_TRUE(families.insert(current).second) << "twice: " << current;
            continue;
        }
        if (line.starts_with("# TYPE ")) {
            EXPECT_EQ(line.substr(7, current.size()), current);
            EXPECT_EQ(line.ends_with(" counter"), current.ends_with("_total")) << line;
            continue;
        }
        const std::size_t space = line.rfind(' ');
        const std::string series = line.substr(0, space);
        EXPECT_EQ(series.substr(0, series.find('{')), current) << line;
        EXPECT_TRUE(samples.emplace(series, line.substr(space + 1)).second) << "twice: " << line;
    }
    return samples;
}

struct MonitorMetricsTest : ::testing::Test {
    test::RecordingView view;
    ScanEngine engine{view, 1};

    void SetUp() override {
        auto up = test::LoadedRow("10.0.0.1");
        up->texts = {"ONLINE", "Stessa LAN", "NON WIN", "nas\"1\".lan", "NAS1", "-", "-", "ON",
                     "00:1B:21:0A:00:10 Intel Corporate"};
        auto far = test::LoadedRow("10.0.2.7");
        far->texts = {"ONLINE", DistanceText(2), "WINDOWS", "-", "-", "-", "-", "-", "-"};
        auto down = test::LoadedRow("10.0.0.9");
        down->texts = {"OFFLINE", "?", "?", "-", "-", "-", "-", "-", "-"};
        engine.nodes.Insert(std::move(up), kSortByAddress);
        engine.nodes.Insert(std::move(far), kSortByAddress);
        engine.nodes.Insert(std::move(down), kSortByAddress);
        engine.ranges.push_back({test::Ip("10.0.0.1"), 254, {3, 2, 1}});
        engine.newList = {"10.0.2.7"};
        engine.goneOfflineList = {"10.0.0.9"};
        engine.trapMailsSent = 2;
        engine.trapMailsFailed = 1;
        engine.lastRefreshTime = 1797428115;
        engine.goneOfflineTotal = 5;
        engine.lastSeen[test::Ip("10.0.0.1")] = 1797428100;
        engine.lastRoundTrip[test::Ip("10.0.0.1")] = 0.000734;
        engine.lastRoundTrip[test::Ip("10.0.0.9")] = 0.25;  // answered an earlier cycle only
    }
};

TEST_F(MonitorMetricsTest, NodesRangesAndCycleFigures) {
    CycleTally tally;
    tally.durationMs = 1194;
    tally.firstEstimateMs = 1418;
    tally.phases.discoveryMs = 93;
    tally.phases.echoRequests = 13;
    tally.phases.echoReplies = 11;
    tally.completed = 2;
    const auto samples = CheckedSamples(MonitorMetricsText(engine, tally, "casa"));
    const std::map<std::string, std::string> expected = {
        {"vantorix_node_up{profile=\"casa\",address=\"10.0.0.1\"}", "1"},
        {"vantorix_node_up{profile=\"casa\",address=\"10.0.0.9\"}", "0"},
        {"vantorix_node_info{profile=\"casa\",address=\"10.0.0.1\",hostname=\"nas\\\"1\\\".lan\","
         "netbios=\"NAS1\",os=\"NON WIN\",distance=\"Stessa LAN\",mac=\"00:1B:21:0A:00:10\","
         "vendor=\"Intel Corporate\"}", "1"},
        {"vantorix_node_info{profile=\"casa\",address=\"10.0.0.9\",hostname=\"\",netbios=\"\","
         "os=\"?\",distance=\"?\",mac=\"\",vendor=\"\"}", "1"},
        {"vantorix_node_hops{profile=\"casa\",address=\"10.0.0.1\"}", "0"},
        {"vantorix_node_hops{profile=\"casa\",address=\"10.0.2.7\"}", "2"},
        {"vantorix_node_trapped{profile=\"casa\",address=\"10.0.0.1\"}", "1"},
        {"vantorix_node_trapped{profile=\"casa\",address=\"10.0.2.7\"}", "0"},
        {"vantorix_range_nodes{profile=\"casa\",range=\"10.0.0.1-10.0.0.254\",state=\"online\"}", "2"},
        {"vantorix_range_nodes{profile=\"casa\",range=\"10.0.0.1-10.0.0.254\",state=\"listed\"}", "3"},
        {"vantorix_last_cycle_changes{profile=\"casa\",change=\"new\"}", "1"},
        {"vantorix_last_cycle_changes{profile=\"casa\",change=\"gone_offline\"}", "1"},
        {"vantorix_last_cycle_changes{profile=\"casa\",change=\"back_online\"}", "0"},
        {"vantorix_last_cycle_duration_seconds{profile=\"casa\"}", "1.194"},
        {"vantorix_last_cycle_first_estimate_seconds{profile=\"casa\"}", "1.418"},
        {"vantorix_last_cycle_discovery_seconds{profile=\"casa\"}", "0.093"},
        {"vantorix_last_cycle_echo_requests{profile=\"casa\"}", "13"},
        {"vantorix_last_cycle_echo_replies{profile=\"casa\"}", "11"},
        {"vantorix_last_cycle_end_timestamp_seconds{profile=\"casa\"}", "1797428115"},
        {"vantorix_cycles_total{profile=\"casa\"}", "2"},
        {"vantorix_trap_mail_total{profile=\"casa\",result=\"sent\"}", "2"},
        {"vantorix_changes_total{profile=\"casa\",change=\"gone_offline\"}", "5"},
        {"vantorix_changes_total{profile=\"casa\",change=\"mac_changed\"}", "0"},
        {"vantorix_node_last_seen_timestamp_seconds{profile=\"casa\",address=\"10.0.0.1\"}", "1797428100"},
        {"vantorix_node_echo_rtt_seconds{profile=\"casa\",address=\"10.0.0.1\"}", "0.000734"},
        {"vantorix_trap_mail_total{profile=\"casa\",result=\"failed\"}", "1"},
        {"vantorix_build_info{version=\"2.50.35\",program=\"scan\",profile=\"casa\"}", "1"},
    };
    for (const auto& [series, value] : expected) {
        const auto found = samples.find(series);
        ASSERT_NE(found, samples.end()) << series;
        EXPECT_EQ(found->second, value) << series;
    }
    // A distance of "?" has no count to give; a node not seen in this run has no last-seen time.
    EXPECT_EQ(samples.count("vantorix_node_hops{profile=\"casa\",address=\"10.0.0.9\"}"), 0u);
    EXPECT_EQ(samples.count("vantorix_node_last_seen_timestamp_seconds{profile=\"casa\",address=\"10.0.0.9\"}"), 0u);
    // A node that did not answer the last cycle has no round-trip time, whatever it had before.
    EXPECT_EQ(samples.count("vantorix_node_echo_rtt_seconds{profile=\"casa\",address=\"10.0.0.9\"}"), 0u);
    EXPECT_EQ(samples.count("vantorix_node_echo_rtt_seconds{profile=\"casa\",address=\"10.0.2.7\"}"), 0u);

    // Only the trapped node (10.0.0.1) has series of its own; the ranges and cycle stay.
    const auto trapped = CheckedSamples(MonitorMetricsText(engine, tally, "casa", NodeSeries::Trapped));
    std::set<std::string> addresses;
    for (const auto& [series, value] : trapped) {
        const auto at = series.find("address=\"");
        if (at != std::string::npos) addresses.insert(series.substr(at + 9, series.find('"', at + 9) - at - 9));
    }
    EXPECT_EQ(addresses, std::set<std::string>{"10.0.0.1"});
    EXPECT_EQ(trapped.count("vantorix_range_nodes{profile=\"casa\",range=\"10.0.0.1-10.0.0.254\",state=\"listed\"}"), 1u);
}

TEST(HostMetricsTest, CriterionAndCheckTimeOfEachHost) {
    auto host = [](const char* address, const char* name, HostState state, UpCriterion by, int ms) {
        MonitoredHost h{{test::Ip(address), name, {}}, state, std::nullopt};
        h.upBy = by;
        h.decidedAfter = std::chrono::milliseconds(ms);
        return h;
    };
    const std::vector<MonitoredHost> hosts = {
        host("10.0.0.1", "router", HostState::Up, UpCriterion::Icmp, 12),
        host("10.0.0.2", "a \"b\"\nc", HostState::Up, UpCriterion::Udp, 30),
        host("10.0.0.3", "", HostState::Up, UpCriterion::Tcp, 1250),
        host("10.0.0.4", "dead", HostState::Down, UpCriterion::None, 12000),
    };
    HostWatchTally tally;
    tally.cycles = 3;
    tally.lastCycle.total = std::chrono::milliseconds(12000);
    const auto samples = CheckedSamples(HostMetricsText(hosts, tally));
    const std::map<std::string, std::string> expected = {
        {"hostorix_host_up{address=\"10.0.0.1\"}", "1"},
        {"hostorix_host_up{address=\"10.0.0.4\"}", "0"},
        {"hostorix_host_up_by{address=\"10.0.0.1\",criterion=\"icmp\"}", "1"},
        {"hostorix_host_up_by{address=\"10.0.0.1\",criterion=\"udp\"}", "0"},
        {"hostorix_host_up_by{address=\"10.0.0.2\",criterion=\"udp\"}", "1"},
        {"hostorix_host_up_by{address=\"10.0.0.3\",criterion=\"tcp\"}", "1"},
        {"hostorix_host_up_by{address=\"10.0.0.4\",criterion=\"icmp\"}", "0"},
        {"hostorix_host_up_by{address=\"10.0.0.4\",criterion=\"tcp\"}", "0"},
        {"hostorix_host_info{address=\"10.0.0.2\",name=\"a \\\"b\\\"\\nc\"}", "1"},
        {"hostorix_host_info{address=\"10.0.0.3\",name=\"\"}", "1"},
        {"hostorix_host_check_seconds{address=\"10.0.0.3\"}", "1.25"},
        {"hostorix_host_check_seconds{address=\"10.0.0.4\"}", "12"},
        {"hostorix_cycles_total", "3"},
        {"hostorix_last_cycle_duration_seconds", "12"},
    };
    for (const auto& [series, value] : expected) {
        const auto found = samples.find(series);
        ASSERT_NE(found, samples.end()) << series;
        EXPECT_EQ(found->second, value) << series;
    }
}

// --- the server, asked over loopback with libcurl ---

struct Reply {
    long status = 0;
    std::string body, contentType, contentEncoding;
};

std::size_t Header(char* data, std::size_t size, std::size_t count, void* reply) {
    const std::string line(data, size * count);
    if (line.starts_with("Content-Encoding: ")) {
        static_cast<Reply*>(reply)->contentEncoding = line.substr(18, line.find('\r') - 18);
    }
    return size * count;
}

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// `encodings` is the Accept-Encoding to send (none when null); libcurl undoes a gzip answer.
Reply Ask(std::uint16_t port, const std::string& path, const char* method = "GET",
          const char* encodings = nullptr) {
    Reply reply;
    CURL* curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    struct curl_slist* headers = nullptr;
    if (encodings != nullptr) {
        // Sent as given; libcurl decodes what it can.
        headers = curl_slist_append(headers, (std::string("Accept-Encoding: ") + encodings).c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 1L);
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    }
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        if (type != nullptr) reply.contentType = type;
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return reply;
}

TEST(MetricsServerTest, ServesTheLastPublishedTextAtMetricsOnly) {
    auto started = MetricsServer::Start({test::Ip("127.0.0.1"), 0});
    ASSERT_TRUE(started) << started.error();
    MetricsServer& server = *started.value();
    ASSERT_NE(server.port(), 0);

    Reply before = Ask(server.port(), "/metrics");
    EXPECT_EQ(before.status, 200);  // nothing completed yet: no samples
    EXPECT_EQ(before.body, "");

    server.Publish("vantorix_cycles_total 1\n");
    // Big enough to go out in many writes while the next text is published.
    std::string large;
    for (int i = 0; i < 60000; ++i) large += "vantorix_node_up{address=\"10.0." + std::to_string(i) + "\"} 1\n";
    const Reply first = Ask(server.port(), "/metrics");
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.contentType, kExpositionContentType);
    EXPECT_EQ(first.body, "vantorix_cycles_total 1\n");
    server.Publish(large);
    EXPECT_EQ(Ask(server.port(), "/metrics").body, large);
    // Compressed for a scraper that takes gzip, as Prometheus does; plain for one that refuses it.
    const std::pair<const char*, const char*> encodings[] = {
        {"gzip", "gzip"}, {"identity, gzip;q=0.5", "gzip"}, {"gzip;q=0", ""}, {"deflate", ""}};
    for (const auto& [asked, given] : encodings) {
        const Reply reply = Ask(server.port(), "/metrics", "GET", asked);
        EXPECT_EQ(reply.contentEncoding, given) << asked;
        EXPECT_EQ(reply.body, large) << asked;
    }

    const std::pair<const char*, const char*> others[] = {
        {"/", "GET"}, {"/metrics/", "GET"}, {"/metrics?x=1", "POST"}, {"/metrics", "PUT"},
        {"/metrics", "DELETE"}, {"/../etc/passwd", "GET"}};
    for (const auto& [path, method] : others) {
        EXPECT_EQ(Ask(server.port(), path, method).status, 404) << method << " " << path;
    }
    // A query string is not part of the path: GET /metrics?x=1 is the metrics.
    EXPECT_EQ(Ask(server.port(), "/metrics?x=1").status, 200);
    EXPECT_GE(server.scrapes(), 4u);

    // The port is taken now: a second server says so.
    auto second = MetricsServer::Start({test::Ip("127.0.0.1"), server.port()});
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "cannot serve the metrics on 127.0.0.1:" + std::to_string(server.port()) +
                                  ": Address already in use");
}

// A TCP connection to the server from a loopback address of its own choosing.
int ConnectFrom(const char* source, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendText(int fd, const std::string& text) {
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// Whether the server closed the connection (or reset it) within the time.
bool ClosedWithin(int fd, std::chrono::milliseconds time) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(time.count())) <= 0) return false;
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// Clients that send a request a byte at a time cannot keep a scraper out: one address holds a
// few connections only, and a request that is not whole within its deadline is cut off however
// often its client sends a byte.
TEST(MetricsServerTest, TricklingClientsCannotKeepAScraperOut) {
    auto started = MetricsServer::Start({test::Ip("127.0.0.1"), 0});
    ASSERT_TRUE(started) << started.error();
    MetricsServer& server = *started.value();
    server.Publish("vantorix_cycles_total 1\n");
    std::vector<int> slow;
    for (int i = 0; i < 20; ++i) {
        const int fd = ConnectFrom("127.0.0.1", server.port());
        if (fd >= 0 && SendText(fd, "GET /metrics HTTP/1.1\r\n")) slow.push_back(fd);
    }
    const auto start = std::chrono::steady_clock::now();
    // The scraper, from another address, is answered at once.
    const int scraper = ConnectFrom("127.0.0.2", server.port());
    ASSERT_GE(scraper, 0);
    ASSERT_TRUE(SendText(scraper, "GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    std::string reply(64, '\0');
    pollfd ready{scraper, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 2000), 1);
    reply.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::recv(scraper, reply.data(), reply.size(), 0))));
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    ::close(scraper);

    // One header byte a second keeps an idle time-out away, not the deadline.
    std::vector<bool> closed(slow.size(), false);
    while (std::chrono::steady_clock::now() - start < 8s) {
        for (std::size_t i = 0; i < slow.size(); ++i) {
            if (closed[i]) continue;
            closed[i] = !SendText(slow[i], "X") || ClosedWithin(slow[i], 0ms);
        }
        std::this_thread::sleep_for(1s);
    }
    for (std::size_t i = 0; i < slow.size(); ++i) {
        EXPECT_TRUE(closed[i] || ClosedWithin(slow[i], 100ms)) << "connection " << i << " is still open";
        ::close(slow[i]);
    }
}

}  // namespace
}  // namespace vtx
