#pragma once
// The host-details window's own ICMP probes: four pings with their round-trip times, the
// operating-system test on the replies' code, and the traceroute. Each runs on its own thread
// with its own raw socket and identifier, and ends within 200 ms of a stop.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "common/address.h"

namespace vtx {

enum class HostOs { Unknown, Windows, NotWindows, FromServer };

// The label's test: the first reply to a request with a code other than 0 decides (the code
// was echoed back: not Windows; code 0: Windows) and later replies change nothing. A reply to
// a request with code 0 says nothing: every system answers it with code 0. The HTTP "Server:"
// line overrides it.
class OsTest {
public:
    // The class this reply to a request with `requestCode` decides, or nothing when it tells
    // nothing or the label was decided already.
    std::optional<HostOs> Decide(std::uint8_t requestCode, std::uint8_t replyCode);
    void Override() { state_ = static_cast<int>(HostOs::FromServer); }
    HostOs state() const { return static_cast<HostOs>(state_.load()); }
    void Reset() { state_ = static_cast<int>(HostOs::Unknown); }

private:
    std::atomic<int> state_{static_cast<int>(HostOs::Unknown)};
};

// "WINDOWS" / "NON WINDOWS".
const char* OsLabelText(HostOs os);

// One ping's outcome: the round-trip time, or nothing for a time-out; the reply's code.
using PingReport = std::function<void(int index, std::optional<std::uint32_t> rttMs, std::uint8_t code)>;

inline constexpr std::uint8_t kFirstPingCode = 30;
// The code of ping `index` of the four.
constexpr std::uint8_t PingRequestCode(int index) { return index == 0 ? kFirstPingCode : 0; }

// Four echo requests (code 30 on the first, 0 after), each waiting up to the time-out for its
// own reply. False when the raw socket cannot be opened (nothing is reported then).
bool PingFourTimes(Ipv4 address, std::uint32_t timeoutMs, const PingReport& report, std::stop_token stop);

struct TraceHop {
    int ttl = 0;
    bool silent = false;       // "...": no answer within the tries
    bool destination = false;  // "-->": the host itself answered
    Ipv4 address = 0;
    std::uint32_t elapsedMs = 0;
    std::uint8_t replyCode = 0;  // of the destination's echo reply
};

// Caption, address, host name and time texts of a row as the list shows them.
std::string TraceCaption(const TraceHop& hop);
std::string TraceAddressText(const TraceHop& hop);
std::string TraceTimeText(const TraceHop& hop);

struct TraceSettings {
    std::uint32_t timeoutMs = 1000;  // the profile's ping time-out
    std::uint32_t pingCount = 2;     // time-outs in a row before a hop counts as silent
    std::uint32_t startDelayMs = 300;
    int maxTtl = 35;
};

struct TraceOutcome {
    bool opened = false;   // the raw socket could be opened
    bool reached = false;  // the host answered
    std::size_t rows = 0;
};

// Walks the route hop by hop; every row is reported as it is found.
TraceOutcome RunTraceRoute(Ipv4 address, const TraceSettings& settings,
                           const std::function<void(const TraceHop&)>& row, std::stop_token stop);

}  // namespace vtx
