#include "engine/receivers.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "common/echo_request.h"
#include "common/icmp_view.h"
#include "common/sleep.h"
#include "engine/netbios.h"
#include "engine/snmp_probe.h"

namespace vtx {

namespace {

constexpr std::size_t kUdpBufferSize = 1024;
constexpr std::size_t kIcmpBufferSize = 1044;
constexpr int kPollSliceMs = 250;  // how often a blocked receiver looks at its stop token

// Copies a summary text into a record field, cut at its first blank.
void CopyCutAtBlank(char (&target)[16], const char (&source)[16]) {
    std::memset(target, 0, sizeof target);
    for (std::size_t i = 0; i < sizeof target - 1 && source[i] != '\0' && source[i] != ' '; ++i) {
        target[i] = source[i];
    }
}

std::uint32_t PingPauseMs(ScanEngine& engine) {
    std::lock_guard lock(engine.vtxData);
    return engine.network.pingPauseMs;
}

// Waits up to the back-off for the socket to become readable, in slices that look at the stop
// token. A datagram ends the wait at once, and even a back-off of 0 waits a millisecond, so an
// idle receiver never spins; false when stopped.
bool WaitReadable(const Socket& socket, std::uint32_t backoffMs, std::stop_token stop) {
    pollfd readable{socket.fd(), POLLIN, 0};
    std::uint32_t left = std::max<std::uint32_t>(backoffMs, 1);
    while (left > 0) {
        if (stop.stop_requested()) return false;
        const int slice = static_cast<int>(std::min<std::uint32_t>(left, kPollSliceMs));
        const int ready = ::poll(&readable, 1, slice);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return SleepFor(std::chrono::milliseconds(slice), stop);
        left -= static_cast<std::uint32_t>(slice);
    }
    return !stop.stop_requested();
}

// Reads the non-blocking socket under its mutex with the idle back-off, handing every datagram
// to `handle` (source, port, bytes).
template <class Handler>
void RunUdpReceiver(ScanEngine& engine, const Socket& socket, std::mutex& socketMutex,
                    std::stop_token stop, Handler handle) {
    std::uint32_t backoffMs = kFirstBackoffMs;
    std::array<std::uint8_t, kUdpBufferSize> buffer{};
    while (!stop.stop_requested()) {
        Ipv4 source = 0;
        std::uint16_t port = 0;
        long n;
        {
            std::lock_guard lock(socketMutex);
            n = ReceiveFrom(socket, buffer, source, port);
        }
        if (n < 0) {
            if (!WaitReadable(socket, backoffMs, stop)) return;
            backoffMs = GrowBackoff(backoffMs, PingPauseMs(engine));
            continue;
        }
        backoffMs = 0;
        handle(source, port, std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
    }
}

}  // namespace

void HandleNbtDatagram(ScanEngine& engine, Ipv4 source, std::uint16_t sourcePort,
                       std::span<const std::uint8_t> datagram, std::uint16_t peerPort) {
    const std::string dotted = FormatDotted(source);
    if (sourcePort != peerPort || !IsNbstatAnswer(datagram)) {
        engine.LogIfVisible("<- NetBios Corrupt Packet from ", dotted);
        return;
    }
    const NbtSummary summary = ParseNbstat(datagram);
    {
        std::lock_guard lock(engine.vtxData);
        const long found = engine.FindNode(source);
        if (found >= 0) {
            NodeRow& row = engine.nodes.row(static_cast<std::size_t>(found));
            NodeRecord& record = row.record;
            CopyCutAtBlank(record.nbtName, summary.name);
            CopyCutAtBlank(record.nbtUser, summary.user);
            record.nbtFileServer = summary.fileServer;
            record.nbtAnswered = 1;
            row.texts[kColNbtName] = record.nbtName;
            row.texts[kColNbtUser] = record.nbtUser;
            row.icons[kColNbtName] = icon::kValuePresent;
            engine.repaintRequest = true;
        }
    }
    engine.view().NbtSummaryArrived(source, summary);
    engine.LogIfVisible("<- NetBios Response from ", dotted);
}

void HandleSnmpDatagram(ScanEngine& engine, Ipv4 source, std::uint16_t sourcePort,
                        std::span<const std::uint8_t> datagram, std::uint16_t peerPort) {
    if (sourcePort != peerPort || !IsSnmpResponse(datagram)) return;
    {
        std::lock_guard lock(engine.vtxData);
        const long found = engine.FindNode(source);
        if (found < 0) return;
        NodeRow& row = engine.nodes.row(static_cast<std::size_t>(found));
        row.texts[kColSnmp] = text::kOn;
        row.icons[kColSnmp] = icon::kValuePresent;
    }
    engine.repaintRequest = true;
    engine.LogIfVisible("<- SNMP Response from ", FormatDotted(source));
}

void HandleIcmpDatagram(ScanEngine& engine, IpCheckStarter& checks,
                        std::span<const std::uint8_t> datagram,
                        std::chrono::steady_clock::time_point receivedAt) {
    const auto view = ReadIcmpDatagram(datagram);
    if (!view || view->identifier != engine.engineIcmpId || view->type != kIcmpEchoReply) return;
    // The receiver's own hello comes from loopback: it is neither counted nor handled.
    const bool fromPeer = view->source != kLoopbackAddress;
    if (fromPeer) ++engine.echoRepliesSeen;
    const bool accepted = fromPeer && HandleEchoReply(engine, checks, view->source, view->ttl, view->code, receivedAt);
    if (engine.view().LogVisible()) {
        std::string line = "<- Ping Response from " + FormatDotted(view->source);
        if (!accepted) line += " (ignored)";
        engine.view().Log(line);
    }
}

void RunNbtReceiver(ScanEngine& engine, const Socket& socket, std::uint16_t peerPort,
                    std::stop_token stop) {
    engine.view().Log("NetBios Scanner started...");
    RunUdpReceiver(engine, socket, engine.nbtMutex, stop,
                   [&](Ipv4 source, std::uint16_t port, std::span<const std::uint8_t> bytes) {
                       HandleNbtDatagram(engine, source, port, bytes, peerPort);
                   });
}

void RunSnmpReceiver(ScanEngine& engine, const Socket& socket, std::uint16_t peerPort,
                     std::stop_token stop) {
    engine.view().Log("SNMP Scanner started...");
    RunUdpReceiver(engine, socket, engine.snmpMutex, stop,
                   [&](Ipv4 source, std::uint16_t port, std::span<const std::uint8_t> bytes) {
                       HandleSnmpDatagram(engine, source, port, bytes, peerPort);
                   });
}

void RunEchoReceiver(ScanEngine& engine, IpCheckStarter& checks, const Socket& socket,
                     std::stop_token stop) {
    std::array<std::uint8_t, kIcmpBufferSize> buffer{};
    std::array<std::uint8_t, kEngineEchoLength> hello{};
    BuildEchoRequest(hello, 0, engine.engineIcmpId, 0);
    SendTo(socket, kLoopbackAddress, 0, hello);  // binds the socket before it is read
    pollfd readable{socket.fd(), POLLIN, 0};
    while (!stop.stop_requested()) {
        const int ready = ::poll(&readable, 1, kPollSliceMs);
        if (ready == 0) continue;
        Ipv4 from = 0;
        const long n = ready > 0 ? ReceiveFrom(socket, buffer, from) : -1;
        const auto receivedAt = std::chrono::steady_clock::now();
        if (n < 0) {
            engine.view().Log("No Packet to Read");
            SleepFor(std::chrono::milliseconds(10), stop);  // a lasting error must not spin
            continue;
        }
        HandleIcmpDatagram(engine, checks, {buffer.data(), static_cast<std::size_t>(n)}, receivedAt);
    }
}

}  // namespace vtx
