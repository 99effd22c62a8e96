#include "common/cycle_resolver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "common/dns_ptr.h"
#include "common/resolver_files.h"
#include "common/socket.h"

namespace vtx {
namespace {

using namespace std::chrono_literals;

Ipv4 Ip(const char* dotted) { return ParseDotted(dotted).value(); }

TEST(ResolverFilesTest, HostsSourcesOfTheFirstHostsLine) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"passwd: files\nhosts:          files dns\n", {"files", "dns"}},
        {"hosts: files mdns4_minimal [NOTFOUND=return] dns myhostname\n",
         {"files", "mdns4_minimal", "dns", "myhostname"}},
        {"hosts:files [ !UNAVAIL=return ]dns # comment\nhosts: ldap\n", {"files", "dns"}},
        {"# hosts: ldap\n  hosts:\tdns\n", {"dns"}},
        {"networks: files\n", {}},
        {"", {}},
    };
    for (const auto& [text, sources] : cases) EXPECT_EQ(HostsSources(text), sources) << text;
}

TEST(ResolverFilesTest, HostsFileGivesTheFirstNameOfTheFirstLine) {
    const auto names = ReadHostsNames(
        "127.0.0.1\tlocalhost\n"
        "# 10.0.0.1 commented.lan\n"
        "10.0.0.1 first.lan alias.lan # trailing\n"
        "10.0.0.1 second.lan\n"
        "::1 ip6-localhost\n"
        "10.0.0.2\n"
        "10.0.0.300 broken.lan\n"
        "  10.0.0.3   spaced.lan\r\n"
        "10.0.0.4 odd\x1b]0;x\x07.lan");
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(names.at(Ip("10.0.0.1")), "first.lan");
    EXPECT_EQ(names.at(Ip("10.0.0.3")), "spaced.lan");
    EXPECT_EQ(names.at(Ip("10.0.0.4")), "odd\x1b]0;x\x07.lan") << "as the C library gives it";
    EXPECT_FALSE(names.contains(Ip("10.0.0.2")));
}

// An answer to PtrQuery, built by hand: the question, then the given answer records.
std::vector<std::uint8_t> Reply(const std::vector<std::uint8_t>& query, std::uint8_t flags2,
                                std::vector<std::vector<std::uint8_t>> answers, bool truncated = false) {
    std::vector<std::uint8_t> reply = query;
    reply[2] = static_cast<std::uint8_t>(0x81 | (truncated ? 0x02 : 0));  // answer, RD
    reply[3] = flags2;                                                     // RA | rcode
    reply[7] = static_cast<std::uint8_t>(answers.size());
    for (const auto& rdata : answers) {
        const std::uint8_t header[] = {0xC0, 12, 0, 12, 0, 1, 0, 0, 0, 60,
                                       0, static_cast<std::uint8_t>(rdata.size())};
        reply.insert(reply.end(), std::begin(header), std::end(header));
        reply.insert(reply.end(), rdata.begin(), rdata.end());
    }
    return reply;
}

std::vector<std::uint8_t> Name(std::initializer_list<std::string> labels) {
    std::vector<std::uint8_t> out;
    for (const auto& label : labels) {
        out.push_back(static_cast<std::uint8_t>(label.size()));
        out.insert(out.end(), label.begin(), label.end());
    }
    out.push_back(0);
    return out;
}

TEST(DnsPtrTest, QuestionAndAnswers) {
    const Ipv4 address = Ip("192.168.1.10");
    const auto query = PtrQuery(address, 0xBEEF);
    EXPECT_EQ(ReverseZoneName(address), "10.1.168.192.in-addr.arpa");
    ASSERT_EQ(query.size(), 12u + 27u + 4u);
    EXPECT_EQ(query[0], 0xBE);
    EXPECT_EQ(query[2], 0x01) << "recursion desired";

    using Kind = PtrAnswer::Kind;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> reply;
        Kind kind;
        std::string name;
    };
    auto otherId = Reply(query, 0x80, {Name({"pc", "lan"})});
    otherId[1] ^= 1;
    auto otherQuestion = Reply(PtrQuery(Ip("192.168.1.11"), 0xBEEF), 0x80, {Name({"pc", "lan"})});
    auto loop = Reply(query, 0x80, {{0xC0, 0x00}});
    loop.back() = static_cast<std::uint8_t>(loop.size() - 2);  // a pointer to itself
    const Case cases[] = {
        {"a name", Reply(query, 0x80, {Name({"pc", "lan"})}), Kind::Name, "pc.lan"},
        {"the first valid of two", Reply(query, 0x80, {Name({"bad name", "lan"}), Name({"ok_1", "lan"})}),
         Kind::Name, "ok_1.lan"},
        {"only a name a host may carry", Reply(query, 0x80, {Name({"evil\x1b]0;x\x07", "lan"})}),
         Kind::NoName, ""},
        {"a leading dash", Reply(query, 0x80, {Name({"-x", "lan"})}), Kind::NoName, ""},
        {"no such name", Reply(query, 0x83, {}), Kind::NoName, ""},
        {"no record", Reply(query, 0x80, {}), Kind::NoName, ""},
        {"server failure", Reply(query, 0x82, {}), Kind::Failed, ""},
        {"refused", Reply(query, 0x85, {}), Kind::Failed, ""},
        {"truncated", Reply(query, 0x80, {}, true), Kind::Truncated, ""},
        {"another identifier", otherId, Kind::NotOurs, ""},
        {"another question", otherQuestion, Kind::NotOurs, ""},
        {"our own question back", query, Kind::NotOurs, ""},
        {"a header only", std::vector<std::uint8_t>(query.begin(), query.begin() + 5), Kind::NotOurs, ""},
        {"a compression loop", loop, Kind::Failed, ""},
        {"cut in the answer", [&] { auto r = Reply(query, 0x80, {Name({"pc", "lan"})}); r.resize(r.size() - 3); return r; }(),
         Kind::Failed, ""},
    };
    for (const auto& c : cases) {
        const PtrAnswer answer = ReadPtrAnswer(c.reply, address, 0xBEEF);
        EXPECT_EQ(answer.kind, c.kind) << c.what;
        EXPECT_EQ(answer.name, c.name) << c.what;
    }
}

// A name server on loopback that answers each question with what `answer` makes of it.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)> answer,
                            std::uint16_t port = 0)
        : socket_(OpenUdpBound(port, false).value()), port_(LocalPort(socket_)), answer_(std::move(answer)) {
        thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
    }
    std::uint16_t port() const { return port_; }
    int questions() const { return questions_; }

private:
    void Serve(std::stop_token stop) {
        while (!stop.stop_requested()) {
            pollfd ready{socket_.fd(), POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            std::uint8_t buffer[512];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const auto got = ::recvfrom(socket_.fd(), buffer, sizeof buffer, 0,
                                        reinterpret_cast<sockaddr*>(&from), &length);
            if (got <= 0) continue;
            ++questions_;
            const auto reply = answer_({buffer, buffer + got});
            if (!reply.empty()) {
                ::sendto(socket_.fd(), reply.data(), reply.size(), 0,
                         reinterpret_cast<sockaddr*>(&from), length);
            }
        }
    }

    Socket socket_;
    std::uint16_t port_;
    std::atomic<int> questions_ = 0;
    std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)> answer_;
    std::jthread thread_;
};

ResolverConfig DnsOnly(std::vector<NameServer> servers, std::chrono::milliseconds timeout = 300ms) {
    ResolverConfig config;
    config.answersItself = config.useDns = true;
    config.servers = std::move(servers);
    config.timeout = timeout;
    return config;
}

TEST(CycleResolverTest, HostsFileFirstThenTheServer) {
    LoopbackServer server([](const std::vector<std::uint8_t>& question) {
        return Reply(question, 0x80, {Name({"from-dns", "lan"})});
    });
    ResolverConfig config = DnsOnly({{Ip("127.0.0.1"), server.port()}});
    config.useHostsFile = true;
    config.hostsNames = {{Ip("10.0.0.1"), "from-hosts.lan"}};
    const CycleResolver resolver(config);
    EXPECT_EQ(resolver.Lookup(Ip("10.0.0.1"), {}).name, "from-hosts.lan");
    EXPECT_EQ(server.questions(), 0);
    const auto answer = resolver.Lookup(Ip("10.0.0.2"), {});
    EXPECT_EQ(answer.outcome, CycleResolver::Outcome::Name);
    EXPECT_EQ(answer.name, "from-dns.lan");
}

TEST(CycleResolverTest, IgnoresForgeriesAndMovesOnFromASilentServer) {
    // The first server answers with a wrong identifier only; the second one properly.
    LoopbackServer forger([](std::vector<std::uint8_t> question) {
        question[0] ^= 0xFF;
        return Reply(question, 0x80, {Name({"forged", "lan"})});
    });
    LoopbackServer honest([](const std::vector<std::uint8_t>& question) {
        return Reply(question, 0x80, {Name({"honest", "lan"})});
    });
    const CycleResolver resolver(
        DnsOnly({{Ip("127.0.0.1"), forger.port()}, {Ip("127.0.0.1"), honest.port()}}));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(resolver.Lookup(Ip("10.0.0.9"), {}).name, "honest.lan");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms) << "waited out the first server";
}

TEST(CycleResolverTest, AServerThatRefusesIsNotAskedAgain) {
    // Nothing listens on the port: the system reports the refusal at once.
    const std::uint16_t port = LocalPort(OpenUdpBound(0, false).value());
    const CycleResolver resolver(DnsOnly({{Ip("127.0.0.1"), port}}, 5s));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(resolver.Lookup(Ip("10.0.0.9"), {}).outcome, CycleResolver::Outcome::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "no time-out waited";
    // A server that comes up later in the cycle is left alone until the next one.
    LoopbackServer late([](const std::vector<std::uint8_t>& question) {
        return Reply(question, 0x80, {Name({"late", "lan"})});
    }, port);
    EXPECT_EQ(resolver.Lookup(Ip("10.0.0.9"), {}).outcome, CycleResolver::Outcome::NoAnswer);
    EXPECT_EQ(late.questions(), 0);
    EXPECT_EQ(CycleResolver(DnsOnly({{Ip("127.0.0.1"), port}})).Lookup(Ip("10.0.0.9"), {}).name,
              "late.lan");
}

// A server that lets questions time out in a row is set aside: said once, asked by one lookup
// at a time while the others give NoAnswer at once, and used again as soon as it answers.
TEST(CycleResolverTest, ASilentServerIsSetAsideUntilItAnswers) {
    std::atomic<bool> answering = false;
    LoopbackServer server([&answering](const std::vector<std::uint8_t>& question) {
        return answering ? Reply(question, 0x80, {Name({"back", "lan"})}) : std::vector<std::uint8_t>{};
    });
    std::atomic<int> told = 0;
    const CycleResolver resolver(DnsOnly({{Ip("127.0.0.1"), server.port()}}, 200ms),
                                 [&told](const NameServer&) { ++told; });
    // The time-outs in a row add up over lookups.
    for (int i = 0; i < CycleResolver::kSilentAfter && told == 0; ++i) {
        EXPECT_EQ(resolver.Lookup(Ip("10.0.0.9"), {}).outcome, CycleResolver::Outcome::NoAnswer);
    }
    EXPECT_EQ(told, 1);
    const int asked = server.questions();
    EXPECT_EQ(asked, CycleResolver::kSilentAfter);

    // One lookup probes (one question, no second round); another meanwhile does not wait.
    std::jthread probe([&resolver] { resolver.Lookup(Ip("10.0.0.8"), {}); });
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(resolver.Lookup(Ip("10.0.0.9"), {}).outcome, CycleResolver::Outcome::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    probe.join();
    EXPECT_EQ(server.questions(), asked + 1);

    answering = true;
    EXPECT_EQ(resolver.Lookup(Ip("10.0.0.9"), {}).name, "back.lan");
    EXPECT_EQ(resolver.Lookup(Ip("10.0.0.7"), {}).name, "back.lan");
    EXPECT_EQ(told, 1) << "said once";
}

// A server that loses questions (here three in four, in a row) or answers slowly is never made
// silent and gives every name: the rounds go on while it answers other questions.
TEST(CycleResolverTest, ALossyOrSlowServerStillGivesEveryName) {
    std::atomic<int> n = 0;
    LoopbackServer lossy([&n](const std::vector<std::uint8_t>& question) {
        return ++n % 4 != 0 ? std::vector<std::uint8_t>{} : Reply(question, 0x80, {Name({"pc", "lan"})});
    });
    const CycleResolver resolver(DnsOnly({{Ip("127.0.0.1"), lossy.port()}}, 50ms));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(resolver.Lookup(Ip("10.0.0.9"), {}).name, "pc.lan") << i;
    LoopbackServer slow([](const std::vector<std::uint8_t>& question) {
        std::this_thread::sleep_for(150ms);
        return Reply(question, 0x80, {Name({"slow", "lan"})});
    });
    const CycleResolver patient(DnsOnly({{Ip("127.0.0.1"), slow.port()}}, 300ms));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(patient.Lookup(Ip("10.0.0.9"), {}).name, "slow.lan") << i;
}

TEST(CycleResolverTest, StopEndsTheWaitAndTruncationGoesToTheSystem) {
    LoopbackServer silent([](const std::vector<std::uint8_t>&) { return std::vector<std::uint8_t>{}; });
    const CycleResolver quiet(DnsOnly({{Ip("127.0.0.1"), silent.port()}}, 10s));
    std::stop_source stop;
    std::jthread stopper([&stop] {
        std::this_thread::sleep_for(100ms);
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(quiet.Lookup(Ip("10.0.0.9"), stop.get_token()).outcome, CycleResolver::Outcome::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

    LoopbackServer longAnswer([](const std::vector<std::uint8_t>& question) {
        return Reply(question, 0x80, {}, /*truncated=*/true);
    });
    const CycleResolver resolver(DnsOnly({{Ip("127.0.0.1"), longAnswer.port()}}));
    EXPECT_EQ(resolver.Lookup(Ip("10.0.0.9"), {}).outcome, CycleResolver::Outcome::AskTheSystem);
}

TEST(CycleResolverTest, ConfigFollowsTheHostsLine) {
    const std::string dir = ::testing::TempDir();
    auto write = [&dir](const char* name, const std::string& text) {
        const std::string path = dir + "/" + name;
        FILE* file = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), file);
        std::fclose(file);
        return path;
    };
    const auto hosts = write("vtx_hosts", "10.0.0.1 one.lan\n");
    struct Case {
        const char* line;
        bool answersItself, files, dns;
    };
    for (const auto& c : {Case{"hosts: files dns\n", true, true, true}, Case{"hosts: files\n", true, true, false},
                          Case{"hosts: dns\n", true, false, true},
                          Case{"hosts: files mdns4_minimal [NOTFOUND=return] dns\n", false, false, false},
                          Case{"hosts: dns files\n", false, false, false}, Case{"", false, false, false}}) {
        const auto config = ReadResolverConfig(write("vtx_nsswitch", c.line), hosts);
        EXPECT_EQ(config.answersItself, c.answersItself) << c.line;
        EXPECT_EQ(config.useHostsFile, c.files) << c.line;
        EXPECT_EQ(config.useDns, c.dns) << c.line;
        EXPECT_EQ(config.hostsNames.size(), c.files ? 1u : 0u) << c.line;
    }
    EXPECT_FALSE(ReadResolverConfig(dir + "/missing", hosts).answersItself);
}

}  // namespace
}  // namespace vtx
