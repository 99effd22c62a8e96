#pragma once
// The IP check: what the engine asks a node that came online (NetBIOS names, SNMP presence,
// precise hop distance, host name), and the pool of threads that runs the checks.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "common/snmp_access.h"
#include "engine/echo_reply.h"
#include "engine/query_lines.h"
#include "engine/scan_engine.h"

namespace vtx {

// A reverse lookup's result: a name, or none; or no answer at all (the name servers are silent),
// when the row keeps the name it shows.
struct ReverseName {
    ReverseName() = default;
    ReverseName(std::nullopt_t) {}
    ReverseName(const char* found) : name(found) {}
    ReverseName(std::string found) : name(std::move(found)) {}
    ReverseName(std::optional<std::string> found) : name(std::move(found)) {}
    static ReverseName NoAnswer() {
        ReverseName none;
        none.answered = false;
        return none;
    }

    std::optional<std::string> name;
    bool answered = true;
};

// The network work of one check, behind an interface so that tests can count and pace it.
// The two sends are called from the query lines' sender thread, every other method from a pool
// thread.
class IpCheckProbes {
public:
    virtual ~IpCheckProbes() = default;
    virtual void SendNbtQuery(Ipv4 address) = 0;   // caller holds nbtMutex
    // The presence request in the profile's SNMP version; snmpMutex held.
    virtual void SendSnmpQuery(Ipv4 address, const std::vector<std::string>& communities,
                               SnmpVersion version) = 0;
    virtual int PreciseHopCount(Ipv4 address, int estimate, std::stop_token stop) = 0;
    // The code of the reply to one echo request with code 30, or nothing without a reply.
    virtual std::optional<std::uint8_t> FirstPassReplyCode(Ipv4 address, std::uint32_t timeoutMs,
                                                            std::stop_token stop) = 0;
    // Gives up (no answer) at a stop, even while the system resolver still waits.
    virtual ReverseName ReverseLookup(Ipv4 address, std::stop_token stop) = 0;
    // A cycle starts (called on the cycle's thread before its first check): configuration that
    // holds for a whole cycle is read now.
    virtual void BeginCycle() {}
};

// The checks' query lines (QueryLines), by socket.
enum CheckLine : std::size_t { kNbtLine, kSnmpLine };
// The socket mutexes of the lines, in CheckLine order: nbtMutex, snmpMutex.
std::vector<std::mutex*> CheckLineMutexes(ScanEngine& engine);

// Runs the steps of one check on the row, in order; its queries leave through `lines` (made
// with CheckLineMutexes). The row must stay in the table until it returns. A stop request skips
// the remaining network work; the row is still finished ("-" for what did not answer, normal
// icon) and the check counted out.
void IpCheck(ScanEngine& engine, IpCheckProbes& probes, QueryLines& lines, NodeRow& row,
             std::stop_token stop);

// Runs IP checks on a bounded set of threads. A check is counted in activeIpChecks from the
// moment it is submitted until it has finished, so "no check running" means none queued either.
// The pool grows a thread whenever more checks wait than threads are idle, up to maxThreads.
// The checks' queries leave one at a time through the pool's query lines, so a few dozen
// threads keep those lines full. Name lookups run on the check's own thread (or, through the
// system's resolver, on the shared blocking-call pool), which keeps the whole process within 64
// threads.
//
// Threads: StartIpCheck is called from the echo receiver (with "VTXdata" held: it only queues);
// the checks run on the pool's threads, their queries are sent by the lines' sender thread; the
// destructor stops and joins the checks, then the sender.
class IpCheckPool : public IpCheckStarter {
public:
    static constexpr std::size_t kDefaultMaxThreads = 32;

    IpCheckPool(ScanEngine& engine, IpCheckProbes& probes,
                std::size_t maxThreads = kDefaultMaxThreads);
    ~IpCheckPool() override;

    void StartIpCheck(NodeRow& row) override;
    // Checks submitted from now on, and those queued, run against this stop token (the cycle's):
    // once it is stopped they finish at once without network work.
    void SetStopToken(std::stop_token stop);
    // A cycle starts: its stop token, and the probes' configuration for the cycle.
    void BeginCycle(std::stop_token stop);

    std::size_t threadCount();
    std::size_t peakThreadCount();

private:
    void Work(std::stop_token poolStop);

    ScanEngine& engine_;
    IpCheckProbes& probes_;
    const std::size_t maxThreads_;

    // Before the threads: destroyed after them, since a running check waits on it.
    QueryLines lines_;

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<NodeRow*> queue_;
    std::stop_token cycleStop_;
    std::size_t idle_ = 0;
    std::size_t peak_ = 0;
    std::vector<std::jthread> threads_;
};

}  // namespace vtx
