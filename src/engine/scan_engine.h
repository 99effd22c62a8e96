#pragma once
// The engine state of the open profile: the node and range tables, counters, flags, settings,
// the engine's ICMP identifier and the named locks. One object, owned by the program and shared
// by reference with the windows and the engine's threads.
//
// Locking rules:
// - vtxData ("VTXdata") guards the node rows and their records, the ranges' counters and the
//   totals, and the profile's settings. It is held only around a change, never over a network
//   wait or a sleep, and never while nbtMutex or snmpMutex is held.
// - nbtMutex / snmpMutex guard one send or read on their socket, nothing more: the IP checks'
//   queries are spaced by the pool's query lines (QueryLines), whose sender takes the mutex
//   only around the send. The lines' own lock is never held while either is taken.
// - reportMutex is always taken before vtxData.
// - The flags are atomics written by one side and polled by the other; nobody waits on them.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/code_zero_asks.h"
#include "engine/echo_send_times.h"
#include "engine/engine_view.h"
#include "engine/node_table.h"
#include "engine/settings.h"

namespace vtx {

class ScanEngine {
public:
    // `icmpId` is the identifier of every echo request of the cycles: the low 16 bits of the
    // creating (user-interface) thread's identifier.
    ScanEngine(EngineView& view, std::uint16_t icmpId);
    ScanEngine(const ScanEngine&) = delete;
    ScanEngine& operator=(const ScanEngine&) = delete;

    EngineView& view() { return view_; }

    // --- tables, under vtxData ---
    NodeTable nodes;
    std::vector<ScanRange> ranges;
    Counters totals;
    int sortKey = kSortByAddress;
    // Results of the last trapping step, dotted addresses in list order.
    std::vector<std::string> newList, backOnlineList, goneOfflineList;
    // The hardware addresses the last cycle saw change hands, in address order.
    struct MacChange {
        std::string address, before, now, vendor;
    };
    std::vector<MacChange> macChanges;
    NetworkSettings network;
    TrapSettings trap;
    SnmpSettings snmp;
    // The addresses the running cycle has asked with echo code 0, and when it sent to each.
    CodeZeroAsks codeZeroAsks;
    EchoSendTimes echoSends;

    // Row index of the address, or -1; takeLock holds vtxData for the search.
    long FindNode(const std::string& dotted, bool takeLock);
    long FindNode(Ipv4 address) const { return nodes.FindNode(address, sortKey); }
    // Index of the first range holding the address; 0 when none does. Under vtxData.
    std::size_t RangeOf(Ipv4 address) const;

    // Counter moves, under vtxData. The caller tells the view (UpdateCounters) once it has
    // released the lock.
    void CountNewNode(Ipv4 address);
    void CountBackOnline(Ipv4 address);

    // Removes every row `remove` picks (by index and row), with its counters; gives how many.
    // Waits first until no IP check runs, since a check writes into its row until it ends.
    // Not while a cycle runs (no new checks can start then). Takes vtxData itself.
    std::size_t RemoveNodes(const std::function<bool(std::size_t, const NodeRow&)>& remove);
    // Empties both tables and the totals (closing a profile), after the IP checks have ended.
    void ClearTables();
    // Waits until no IP check runs.
    void WaitForIpChecks();

    // Clears acceptReplies under vtxData: a reply handled after this returns starts nothing.
    void StopAcceptingReplies();

    // --- IP checks now running ---
    void IncActiveChecks();
    void DecActiveChecks();  // never below 0
    std::uint32_t ActiveChecks();

    // --- flags ---
    std::atomic<bool> refreshRunning{false};
    std::atomic<bool> acceptReplies{false};
    std::atomic<bool> reportRunning{false};
    std::atomic<bool> wizardPending{true};
    std::atomic<bool> repaintRequest{false};
    std::atomic<std::uint32_t> msLeft{0};
    std::atomic<std::uint32_t> refreshDone{0};
    std::atomic<std::uint32_t> scanDone{0};
    std::atomic<std::int32_t> mailQuietRefreshes{0};
    std::atomic<std::int64_t> lastRefreshTime{0};  // end of the last cycle, seconds since 1970
    // Running tallies since the program started: the cycles' echo requests and the replies to
    // them, and the trap mails sent and not sent.
    std::atomic<std::uint64_t> echoRequestsSent{0};
    std::atomic<std::uint64_t> echoRepliesSeen{0};
    std::atomic<std::uint64_t> trapMailsSent{0};
    std::atomic<std::uint64_t> trapMailsFailed{0};
    // The changes the cycles found since the start, by kind (what the trap lists held).
    std::atomic<std::uint64_t> newTotal{0};
    std::atomic<std::uint64_t> backOnlineTotal{0};
    std::atomic<std::uint64_t> goneOfflineTotal{0};
    std::atomic<std::uint64_t> macChangedTotal{0};
    // When each node last answered during this run, seconds since 1970, by address; nodes not
    // seen since the start are absent. Guarded by vtxData.
    std::unordered_map<Ipv4, std::int64_t> lastSeen;
    // The round-trip time of each node's answer in the cycle it last answered, in seconds, by
    // address; absent when its answer matched no send of that cycle. Guarded by vtxData.
    std::unordered_map<Ipv4, double> lastRoundTrip;

    const std::uint16_t engineIcmpId;

    // --- named locks and semaphores ---
    std::mutex vtxData;           // "VTXdata"
    std::mutex nbtMutex;          // "nbtMutex"
    std::mutex snmpMutex;         // "snmpMutex"
    std::mutex totIPthreadMutex;  // "totIPthreadMutex"
    std::mutex reportMutex;       // "reportMutex"
    std::mutex portscanMutex;     // "portscanMutex"
    std::mutex vistreeMutex;      // "vistreeMutex"
    std::counting_semaphore<192> dnsQueue{192};  // "DnsQueue": reverse lookups at once
    std::counting_semaphore<20> pHopCQueue{20};  // "PHopCQueue": hop-count probes at once

    // Log helpers: build and send the line only while the log is shown.
    void LogIfVisible(std::string_view marker, const std::string& address);

private:
    EngineView& view_;
    std::uint32_t activeIpChecks_ = 0;  // under totIPthreadMutex
};

}  // namespace vtx
