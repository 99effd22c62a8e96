#pragma once
// The running engine around a ScanEngine: its two UDP sockets, the raw ICMP receiver, the three
// receiver threads and the IP-check pool. Created once when the program starts and destroyed
// when it ends; the destructor stops every thread and closes every socket.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/cycle_resolver.h"
#include "common/resolve.h"
#include "common/result.h"
#include "common/socket.h"
#include "engine/ip_check.h"
#include "engine/scan_engine.h"

namespace vtx {

struct EnginePorts {
    std::uint16_t nbtLocal = 12035;
    std::uint16_t snmpLocal = 12066;
    std::uint16_t nbtPeer = 137;
    std::uint16_t snmpPeer = 161;
};

// Finds the host name of an address (the system's reverse lookup by default).
using NameResolver = NameLookup;

struct EngineSetupError {
    enum class Step { NbtSocket, SnmpSocket } step;
    SocketError socket;
};

// The real network work of IP checks: the engine's UDP sockets, raw-socket hop probes and the
// reverse lookups (with the system's configuration read once per cycle where the hosts file and
// DNS are all it names; through the system's resolver otherwise).
class NetworkProbes : public IpCheckProbes {
public:
    NetworkProbes(ScanEngine& engine, const Socket& nbtSocket, const Socket& snmpSocket,
                  std::uint16_t nbtPeer, std::uint16_t snmpPeer, NameResolver resolver);
    void SendNbtQuery(Ipv4 address) override;
    void SendSnmpQuery(Ipv4 address, const std::vector<std::string>& communities,
                       SnmpVersion version) override;
    int PreciseHopCount(Ipv4 address, int estimate, std::stop_token stop) override;
    std::optional<std::uint8_t> FirstPassReplyCode(Ipv4 address, std::uint32_t timeoutMs,
                                                   std::stop_token stop) override;
    ReverseName ReverseLookup(Ipv4 address, std::stop_token stop) override;
    // With the system's resolver: reads its files and name servers for the cycle.
    void BeginCycle() override;

private:
    ScanEngine& engine_;
    const Socket& nbtSocket_;
    const Socket& snmpSocket_;
    std::uint16_t nbtPeer_;
    std::uint16_t snmpPeer_;
    NameResolver resolver_;
    const bool systemResolver_;  // no resolver was given: the system's, read once per cycle
    std::mutex cycleResolverMutex_;
    std::shared_ptr<const CycleResolver> cycleResolver_;
};

class EngineRuntime {
public:
    // Binds the two UDP sockets (a failure is returned: the program cannot run without them),
    // opens the echo receiver's raw socket (a failure is told to the view once, and the engine
    // runs on with every node offline) and starts the receivers.
    static Result<std::unique_ptr<EngineRuntime>, EngineSetupError> Start(
        ScanEngine& engine, EnginePorts ports = {}, NameResolver resolver = nullptr);
    ~EngineRuntime();

    IpCheckPool& checks() { return *checks_; }
    const Socket& nbtSocket() const { return nbtSocket_; }
    const Socket& snmpSocket() const { return snmpSocket_; }
    bool rawSocketsAvailable() const { return echoSocket_.valid(); }

private:
    EngineRuntime(ScanEngine& engine, Socket nbt, Socket snmp, EnginePorts ports,
                  NameResolver resolver);

    ScanEngine& engine_;
    Socket nbtSocket_;
    Socket snmpSocket_;
    Socket echoSocket_;
    NetworkProbes probes_;
    std::unique_ptr<IpCheckPool> checks_;
    // Declared last: destroyed (stopped and joined) first, while sockets and pool still exist.
    std::jthread echoReceiver_;
    std::jthread nbtReceiver_;
    std::jthread snmpReceiver_;
};

// The UDP socket of a prober, bound to its fixed local port; when another program holds that
// port, to one the system picks (the view is told). Any other failure is returned.
Result<Socket, SocketError> OpenProbeSocket(EngineView& view, std::uint16_t port, const char* what);

// "Failed to bind UDP port for NetBios Scan!" or "... for SNMP Scan!".
std::string BindFailureText(const EngineSetupError& error);

// The sentence that tells the user how to grant the raw-socket right.
std::string RawSocketHelp(const SocketError& error);

}  // namespace vtx
