#include "engine/engine_runtime.h"

#include "common/icmp_filter.h"
#include "common/resolve.h"
#include "common/ticks.h"
#include "engine/netbios.h"
#include "engine/os_probe.h"
#include "engine/precise_hop.h"
#include "engine/receivers.h"
#include "engine/snmp_probe.h"

namespace vtx {

namespace {
constexpr int kEngineTtl = 30;
}

NetworkProbes::NetworkProbes(ScanEngine& engine, const Socket& nbtSocket,
                             const Socket& snmpSocket, std::uint16_t nbtPeer,
                             std::uint16_t snmpPeer, NameResolver resolver)
    : engine_(engine),
      nbtSocket_(nbtSocket),
      snmpSocket_(snmpSocket),
      nbtPeer_(nbtPeer),
      snmpPeer_(snmpPeer),
      resolver_(resolver ? resolver : &vtx::ReverseLookup),
      systemResolver_(!resolver) {}

void NetworkProbes::SendNbtQuery(Ipv4 address) {
    SendNbstatQuery(nbtSocket_, address, nbtPeer_);
}

void NetworkProbes::SendSnmpQuery(Ipv4 address, const std::vector<std::string>& communities,
                                  SnmpVersion version) {
    SendSnmpProbe(snmpSocket_, address, communities, snmpPeer_, version);
}

int NetworkProbes::PreciseHopCount(Ipv4 address, int estimate, std::stop_token stop) {
    HopProbeSettings settings;
    {
        std::lock_guard lock(engine_.vtxData);
        const NetworkSettings network = ClampNetworkSettings(engine_.network);
        settings = {network.pingCount, network.pingTimeoutMs};
    }
    return vtx::PreciseHopCount(engine_.view(), address, estimate, settings, stop);
}

std::optional<std::uint8_t> NetworkProbes::FirstPassReplyCode(Ipv4 address,
                                                              std::uint32_t timeoutMs,
                                                              std::stop_token stop) {
    return vtx::FirstPassReplyCode(address, timeoutMs, stop);
}

ReverseName NetworkProbes::ReverseLookup(Ipv4 address, std::stop_token stop) {
    std::shared_ptr<const CycleResolver> cycle;
    if (systemResolver_) {
        std::lock_guard lock(cycleResolverMutex_);
        cycle = cycleResolver_;
    }
    if (cycle && cycle->answersItself()) {
        // Answered on this thread: the waits are stop-aware, and nothing is read again.
        auto answer = cycle->Lookup(address, stop);
        switch (answer.outcome) {
            case CycleResolver::Outcome::Name: return std::move(answer.name);
            case CycleResolver::Outcome::NoName: return std::nullopt;
            case CycleResolver::Outcome::NoAnswer: return ReverseName::NoAnswer();
            case CycleResolver::Outcome::AskTheSystem: break;
        }
    }
    return LookUpUnlessStopped(resolver_, address, stop);
}

void NetworkProbes::BeginCycle() {
    if (!systemResolver_) return;
    EngineView& view = engine_.view();
    auto cycle = std::make_shared<const CycleResolver>(ReadResolverConfig(), [&view](const NameServer& server) {
        view.Log(" ! DNS server " + FormatDotted(server.address) +
                 " does not answer: names are kept as they are until it answers again");
    });
    std::lock_guard lock(cycleResolverMutex_);
    cycleResolver_ = std::move(cycle);
}

Result<Socket, SocketError> OpenProbeSocket(EngineView& view, std::uint16_t port,
                                            const char* what) {
    auto bound = OpenUdpBound(port, true);
    if (bound || port == 0 || bound.error().kind != SocketErrorKind::AddressInUse) return bound;
    // Another monitor (a running Vantorix, another vantorix-cli) holds the fixed port. Answers
    // come back to whichever port asked, so a port the system picks serves as well.
    auto any = OpenUdpBound(0, true);
    if (!any) return bound;
    view.Notice(std::string(what) + " port " + std::to_string(port) +
                " is in use by another program: using port " +
                std::to_string(LocalPort(any.value())) + " instead");
    return any;
}

std::string BindFailureText(const EngineSetupError& error) {
    return error.step == EngineSetupError::Step::NbtSocket
               ? "Failed to bind UDP port for NetBios Scan!"
               : "Failed to bind UDP port for SNMP Scan!";
}

std::string RawSocketHelp(const SocketError& error) {
    return "Vantorix cannot open raw ICMP sockets (" + DescribeSocketError(error) +
           ") Until then no host can be found and every node stays OFFLINE.";
}

Result<std::unique_ptr<EngineRuntime>, EngineSetupError> EngineRuntime::Start(
    ScanEngine& engine, EnginePorts ports, NameResolver resolver) {
    auto nbt = OpenProbeSocket(engine.view(), ports.nbtLocal, "NetBios");
    if (!nbt) return EngineSetupError{EngineSetupError::Step::NbtSocket, nbt.error()};
    auto snmp = OpenProbeSocket(engine.view(), ports.snmpLocal, "SNMP");
    if (!snmp) return EngineSetupError{EngineSetupError::Step::SnmpSocket, snmp.error()};
    return std::unique_ptr<EngineRuntime>(
        new EngineRuntime(engine, std::move(nbt.value()), std::move(snmp.value()), ports, resolver));
}

EngineRuntime::EngineRuntime(ScanEngine& engine, Socket nbt, Socket snmp, EnginePorts ports,
                             NameResolver resolver)
    : engine_(engine),
      nbtSocket_(std::move(nbt)),
      snmpSocket_(std::move(snmp)),
      probes_(engine, nbtSocket_, snmpSocket_, ports.nbtPeer, ports.snmpPeer, resolver),
      checks_(std::make_unique<IpCheckPool>(engine, probes_)) {
    // The receiver handles the echo replies to the cycle's requests and nothing else.
    auto raw = OpenIcmpReader(kEngineTtl, {.identifier = engine_.engineIcmpId});
    if (raw) {
        echoSocket_ = std::move(raw.value());
        echoReceiver_ = std::jthread([this](std::stop_token stop) {
            NameThisThread("vtx-echo-rx");
            RunEchoReceiver(engine_, *checks_, echoSocket_, stop);
        });
    } else {
        engine_.view().RawSocketsUnavailable(raw.error());
    }
    nbtReceiver_ = std::jthread([this, peer = ports.nbtPeer](std::stop_token stop) {
        NameThisThread("vtx-nbt-rx");
        RunNbtReceiver(engine_, nbtSocket_, peer, stop);
    });
    snmpReceiver_ = std::jthread([this, peer = ports.snmpPeer](std::stop_token stop) {
        NameThisThread("vtx-snmp-rx");
        RunSnmpReceiver(engine_, snmpSocket_, peer, stop);
    });
}

EngineRuntime::~EngineRuntime() {
    // Receivers first (no new checks), then the pool (running checks end), then the sockets.
    echoReceiver_ = {};
    nbtReceiver_ = {};
    snmpReceiver_ = {};
    checks_.reset();
}

}  // namespace vtx
